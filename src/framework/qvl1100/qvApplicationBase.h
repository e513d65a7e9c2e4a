#pragma once
// The application base of library qvl1100: the one object that runs the program, published as
// the global `APP`. It takes the start-up options, publishes their globals, applies the addons,
// drives every frame (clock, the frame target, its own update, the updaters), reacts to the
// platform's start, suspend, resume and exit, enters the first views through the entry list and
// switches views through transitions with a history.
//
// One frame (onUpdate, on the platform's frame event once "applicationStart" came):
//   1. nothing at all while suspended (not even the clock);
//   2. idiff = frame time - time, fdiff = idiff / 1000;
//   3. gtime += idiff unless gpause;
//   4. the debug bar's frame times (and its text at each 250 ms boundary crossed);
//   5. time = frame time;
//   6. view's update (the running transition, or the current view);
//   7. the application's own update;
//   8. each updater's update, walking the live list by position.
//
// Start-up options: env, globals, defaultTransition (a path, or {path, args}), hideStatusBar,
// hideDebugbar, addons ({path, [options], path, ...}), entry (the entry view's path), splash (a
// path or a list of entries), forceSplash, delaybegin, and the sprite options.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.h"
#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/transitions/qvTransitionBase.h"
#include "framework/qvl1000/ui/debug/qvDebugTextBar.h"

namespace platform::render {
struct FrameCost;
}
#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace qvl1100 {

// One entry of the view history.
struct HistoryEntry {
    std::string path;
    platform::Value options;     // the very record handed to the view
    platform::Value transition;  // as given with the request; nil for the default
};

class qvApplicationBase : public qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1100.qvApplicationBase";
    static constexpr int ENV_LIVE = 0;
    static constexpr int ENV_STAGING = 1;
    static constexpr int ENV_DEV = 2;
    static constexpr const char* kDefaultTransition = qvl1000::qvTransitionBase::kModulePath;
    static constexpr size_t kFrameTimes = 30;     // frame times the debug bar averages
    static constexpr double kDebugTextMs = 250;   // the bar's text changes at most this often

    static std::shared_ptr<qvApplicationBase> create(const platform::Value& options = {}) {
        return make<qvApplicationBase>(options);
    }
    const char* typeName() const override { return "qvApplicationBase"; }

    struct State {
        std::string name = "boot";  // "run" once the entry list started
    };

    State state;
    platform::Value addons;  // records the addons keep under their keys
    double env = ENV_LIVE;
    std::shared_ptr<qvl1000::qvUpdater> view;          // the frame target
    std::shared_ptr<qvl1000::qvViewBase> currentView;  // the view entered last
    std::string defaultTransition = kDefaultTransition;
    platform::Value defaultTransitionArgs;  // shared by every transition named by path alone
    double idiff = 0;  // ms between the previous frame and this one
    double fdiff = 0;  // idiff in seconds
    double time = 0;   // the platform's ms clock at the previous frame
    double gtime = 0;  // game time in ms
    bool gpause = false;
    bool suspended = false;
    std::vector<std::shared_ptr<qvl1000::qvUpdater>> updaters;
    platform::GroupPtr uui;  // holds the views and transitions
    std::shared_ptr<qvl1000::qvDebugTextBar> dbgt;
    std::vector<double> fpst;  // latest frame times, for the debug bar
    platform::Value entry;     // the entry list; nil once used up
    std::vector<HistoryEntry> history;
    std::string lastView;     // empty: none yet
    std::string orientation;  // of the last orientation event
    bool isExiting = false;

    void init(const platform::Value& options) override;

    // The entry list.
    void begin(double delayMs = 1);  // startEntry after the delay
    void startEntry();
    void nextSplash();

    // The frame listener, and the step it runs for a frame time.
    void onUpdate(const platform::Value& frameEvent);
    void frameStep(double frameTimeMs);

    // Position (from 1) of the added updater; 0, nothing added, when it is already there.
    int addUpdater(const std::shared_ptr<qvl1000::qvUpdater>& obj);
    // Removes the last occurrence; returns the object either way.
    std::shared_ptr<qvl1000::qvUpdater> removeUpdater(const std::shared_ptr<qvl1000::qvUpdater>& obj);
    // Removes and returns the updater at the position (from 1); null outside the list.
    std::shared_ptr<qvl1000::qvUpdater> removeUpdaterByIdx(int position);

    void pauseGame();
    void unpauseGame();  // the clock restarts from now
    void resetGTimer();  // gtime = 1

    void suspendApp();
    void resumeApp();
    void onSystemEvent(const platform::Value& event);
    // Stores the event's orientation name.
    virtual void onOrientation(const platform::Value& event);
    virtual void startApp() {}
    virtual void onSuspendApp() {}
    virtual void onResumeApp() {}

    void addDebugBar();
    void removeDebugBar();
    void toggleDebugBar();

    // Stops the frame loop, logs the message at FATAL with its arguments filling the "{}"
    // placeholders, and stops the program with it as a fatal error.
    void error(const platform::Value& message, const platform::Args& args = {});

    // ---- Navigation ----
    // name: a view's module path, "NEXT" or "PREV". transition: a module path or {path, args};
    // nil for the default. An unknown view or transition path is logged and changes nothing (a
    // "PREV" keeps its history); a view that cannot be built is logged, and the view left is
    // entered again once the old one has gone.
    virtual void gotoView(const std::string& name, platform::Value options = {}, platform::Value transition = {},
                          bool nohistory = false);
    void onTransitionDone(const platform::Value& report);
    // Whether a view's module path names a module that makes views. A module that cannot be loaded
    // is logged by the loader (err stays empty); err says why not otherwise, for the caller to log.
    static bool canEnter(const std::string& path, std::string* err = nullptr);
    // Path of the entry at count + offset (from 1); with strip only the part after the last ".".
    std::optional<std::string> getTopViewInStack(int offset = 0, bool strip = false) const;
    bool isViewInStack(std::string_view text) const;
    // Inserts {path, copy of options} at a position from 1 to the count; else nothing.
    void insertViewAtIndex(const std::string& path, int position, const platform::Value& options);
    // Position of the first entry with exactly that path, or -1.
    int getViewIndexByName(const std::string& path) const;
    std::shared_ptr<qvl1000::qvViewBase> getCurrentView() const { return currentView; }
    std::optional<std::string> getCurrentViewName() const;

    // Transitions created and not yet reported done.
    size_t runningTransitions() const { return running_.size(); }

    // Texture memory in use in bytes for the debug bar (a renderer sets it; 0 without one).
    static std::function<double()>& textureMemory();
    // The bar's text for an average frame time, memory in KB and texture memory in bytes.
    static std::string debugText(double avgMs, double memKb, double textureBytes);
    // The bar's second line where a window draws: what a frame costs (processor time), the share
    // of frames drawn (a still screen draws none) and the items left out under opaque pictures.
    static std::string costText(const platform::render::FrameCost& cost);

protected:
    // Sets isExiting, stops listening and takes the whole display tree down.
    void teardown() override;
    void registerFrameListener();
    void createDebugBar();

    struct Running {
        std::shared_ptr<qvl1000::qvTransitionBase> transition;
        platform::ListenerId doneListener = 0;
    };
    std::vector<Running> running_;
    // A transition whose new view could not be built: when it ends, the view left is entered again.
    const qvl1000::qvTransitionBase* rebuildOnDone_ = nullptr;
    platform::ListenerId frameListener_ = 0;
    platform::ListenerId systemListener_ = 0;
    platform::ListenerId orientationListener_ = 0;
    platform::TimerHandle beginTimer_;
    bool passing_ = false;  // in the updater pass
    std::vector<std::shared_ptr<qvl1000::qvUpdater>> removedInPass_;  // kept alive until the pass ends
};

// The published application object (`APP`), when it is one of these.
std::shared_ptr<qvApplicationBase> APP();

}  // namespace qvl1100
