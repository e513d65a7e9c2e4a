#pragma once
// The gesture component of the wide scenes: an invisible scrim over the host's screen turns
// touches into a horizontal drag of the scroll object (dead zone, release momentum with friction,
// optional rubber-band overscroll with bounce-back) and a two-finger pinch that scales it between
// minScale and 1. A child object (a background) follows through the view's parallax functions.
// The view hears every gesture through `fn`, which may veto a scroll or zoom step by returning
// true; the game hears "evtPinchStarted", "evtPinchFinished" and "evtStartScroll".
//
// A view keeps its instance in its field `pinchZoom`; buttons, popups and menus call disable while
// they handle a touch and enable afterwards only when disable returned true.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"
#include "game/widgets/button.h"

namespace util {

class pinchZoom : public platform::Object {
public:
    static constexpr const char* kModulePath = "util.pinchZoom";
    static constexpr const char* FOCUS_OWNER = "pinchZoom";

    struct Options {
        platform::DisplayObjectPtr scrollObject;  // required
        platform::GroupPtr host;                  // required: the view's ui group or any group
        // (largest allowed x, smallest allowed x) of the scroll object; required.
        std::function<std::pair<double, double>(pinchZoom&)> getBounds;
        std::function<void(pinchZoom&)> boundsCheck;  // the default clamp when empty
        bool overscroll = false;
        platform::DisplayObjectPtr childObject;
        std::function<double(double)> childPosition;  // required with childObject
        std::function<double(double)> childScale;     // identity when empty
        std::function<bool(const platform::Value&)> fn;  // true vetoes the step
        std::optional<double> minD;                   // the visible screen width when absent
        std::optional<double> leftMin;                // the visible screen's left edge when absent
        bool debug = false;
    };

    // The class defaults read from B the first time an instance is made.
    struct Defaults {
        double scrollOnReleaseSpeed, damping, scrollOnReleaseThreshold, deadZone, zoomSpeedReduction;
    };
    static const Defaults& defaults();
    // Reads B again on the next create (tests change B).
    static void forgetDefaults();

    static std::shared_ptr<pinchZoom> create(Options options);
    ~pinchZoom() override;
    const char* typeName() const override { return "pinchZoom"; }

    // Both return true when they changed the state, nothing when it already was so.
    std::optional<bool> enable();
    std::optional<bool> disable();
    platform::Value onDrag(const platform::Value& touch);
    void enterFrame();
    static double getEDist(const platform::Value& a, const platform::Value& b, double* angle = nullptr);
    void addTouch(const platform::Value& touch);
    void removeTouch(const platform::Value& touch);
    void clearFocus();
    void clearAll();
    void manualZoom(double scale, double focusX);
    void transitionZoom(double amount, double focusX, double stepMs, int steps);
    void destroy();
    // The default bounds check: at or above the largest -> largest; then at or below the smallest
    // -> smallest (crossed bounds hold the smallest).
    void defaultBoundsCheck();

    std::string name = "gesture";
    bool enabled = false;
    double scrollOnReleaseSpeed = 0, damping = 0, scrollOnReleaseThreshold = 0, deadZone = 0, zoomSpeedReduction = 0;
    double vx = 0, vy = 0;
    bool debug = false;

    platform::DisplayObjectPtr scrollObject, childObject;
    platform::GroupPtr host;
    std::function<std::pair<double, double>(pinchZoom&)> getBounds;
    std::function<void(pinchZoom&)> boundsCheck;
    std::function<double(double)> childPosition, childScale;
    std::function<bool(const platform::Value&)> fn;
    bool overscroll = false;
    double minDD = 0, leftMin = 0;

    std::vector<platform::Value> touches;  // the records each held touch began with, in order
    std::map<int64_t, platform::Value> touchid;  // id -> latest record
    std::map<int64_t, platform::DisplayObjectPtr> touchco;  // id -> debug marker
    double minScale = 0.5;
    platform::RectObjectPtr scrim;
    bool touchingScreen = false;
    std::optional<double> lastX;
    double xOffset = 0;
    bool startScroll = false;
    std::optional<std::vector<double>> distancesPerFrame;  // newest first, at most three
    std::optional<bool> pinchEnabled;  // false leaves one-finger dragging only
    bool startZoom = false;
    std::optional<double> startD, startR, startPoint, pinchDistance;
    double scaleOffset = 0;
    bool hasfocus = false;
    platform::TransitionHandle transition, childTransition;
    bool destroyed = false;

private:
    pinchZoom() = default;
    void build(Options options);
    bool callFn(const platform::Value& record);
    void resetDrag(const platform::Value& touch);
    void endPinch();
    void cancelTransitions();
    void keepPinchPoint(double oldScale, double newScale, double focusX);
    bool pastBounds();
    platform::Value pinchMove();
    platform::Value dragMove(const platform::Value& touch);
    platform::Value touchEnded(const platform::Value& touch);
    void bounceBack(double bound);
    void setChildX();

    platform::ListenerId touchListener_ = 0, frameListener_ = 0;
};

// The component as the buttons see it: a gesture a press switches off while it is held (a view's
// GestureView::pinchZoom answers one of these).
class pinchZoomSwitch : public widgets::PinchSwitch {
public:
    explicit pinchZoomSwitch(std::weak_ptr<pinchZoom> z) : zoom_(std::move(z)) {}
    bool disable() override {
        auto z = zoom_.lock();
        return z && z->disable().value_or(false);
    }
    void enable() override {
        if (auto z = zoom_.lock()) z->enable();
    }

private:
    std::weak_ptr<pinchZoom> zoom_;
};

}  // namespace util
