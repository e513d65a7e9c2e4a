#pragma once
// pinchGestureOld: the two-finger pinch the wardrobe uses to scale and turn a clothing item.
//
// An invisible rectangle over the visible screen tracks at most two touches. When a second touch
// lands within minD points of the first, the gesture takes the input focus (for every touch,
// under "pinchGestureOld") and reports {state = "pinchstart"}; each move of either finger then
// reports "pinch" with the change of distance and angle; when the last finger lifts it releases the
// focus and reports "pinchdone". The first finger's touches pass on to the objects beneath until
// the pinch starts. When anyone else takes the input focus, the gesture forgets its touches.
//
// Report fields (D: squared distance of the two touches, r: angle in degrees of the vector from
// the second touch to the first, s: 1 when D >= startD else -1):
//   pinchstart  dd 0, drot 0, rot startR, d sqrt(startD), percent 1
//   pinch       dd s * sqrt(s * (D - startD)), drot r - startR, rot r, d sqrt(D), percent D / startD
//   pinchdone   state only

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/shapes.h"
#include "framework/qvl1100/gestures/gestureBase.h"

namespace qvl1100 {

class pinchGestureOld : public gestureBase {
public:
    static constexpr const char* FOCUS_NAME = "pinchGestureOld";
    static constexpr double kDefaultMinD = 400;
    static constexpr double kMarkerRadius = 40;

    static std::shared_ptr<pinchGestureOld> create(const platform::Value& options = {}) {
        return make<pinchGestureOld>(options);
    }
    const char* typeName() const override { return "pinchGestureOld"; }

    bool debug = false;
    std::vector<int64_t> touches;                      // tracked touch ids, in order of arrival
    std::map<int64_t, platform::Value> touchid;        // id -> its latest event
    std::map<int64_t, platform::DisplayObjectPtr> touchco;  // id -> debug marker
    double minDD = kDefaultMinD * kDefaultMinD;
    double leftMin = 0;
    platform::Value host;
    platform::GroupPtr parent;
    platform::RectObjectPtr tbg;
    platform::Value fn;  // called with each report record
    bool hasfocus = false;
    // A pinch took the focus since the last touch was let go: only then does "pinchdone" follow.
    bool pinched = false;
    std::optional<double> startD, startR;

    // Options: fn, minD (points), leftMin, host, debug.
    void init(const platform::Value& options) override;

    // True when it was disabled (multitouch is switched on); false when already enabled.
    bool enable();
    // True when it was enabled (multitouch off, touches forgotten); false when already disabled.
    bool disable();
    // Forgets every touch and the start values and releases the focus.
    void clearAll();
    // As clearAll, but drops the focus flag without releasing the focus (someone else holds it).
    void resetTouches();
    void clearFocus();

    // The rectangle's touch listener: true consumes, nil passes.
    platform::Value onDrag(const platform::Value& event);

protected:
    void teardown() override;
    virtual void report(const platform::Value& record);
    bool markers() const;

    // What the newer pinch gesture does differently.
    virtual const char* focusName() const { return FOCUS_NAME; }
    // Where the rectangle goes and whether the gesture follows the focus events.
    virtual void placeRectangle();
    virtual bool followsFocusEvents() const { return true; }
    // The focus taken when the second touch starts a pinch.
    virtual void takePinchFocus(const platform::Value& event);
    // A tracked touch moving while it is the only one; true consumes it.
    virtual bool onSingleMove(const platform::Value& /*event*/) { return false; }
    // Fields the newer gesture adds to "pinchstart" and "pinch".
    virtual void addStartFields(const platform::Value& /*record*/) const {}
    virtual void addPinchFields(const platform::Value& /*record*/) const {}
    // What the debug lines of a tracked and an untracked touch begin with.
    virtual std::string debugPrefix() const { return name + ":onDrag() "; }

    // Tracks a touch (marker and log); untracks one.
    void track(const platform::Value& event);
    void untrack(int64_t id);
    void removeMarker(int64_t id);
    // D and r of the two tracked touches.
    void measure(double& d2, double& angle) const;
    const platform::Value& tracked(size_t i) const { return touchid.at(touches[i]); }
    // The touched object of an event (the rectangle when the event names none).
    platform::DisplayObjectPtr targetOf(const platform::Value& event) const;

private:

    platform::ListenerId touchListener_ = 0, gainedListener_ = 0, lostListener_ = 0;
};

}  // namespace qvl1100
