#pragma once
// Touch and key input.
//
// Hit test: objects under a content point, front to back. An object takes part when it is visible
// or hit-testable (alpha does not matter); a group's children are looked at only when the group
// takes part, and a container's only inside its box. A leaf is hit inside its box in its own frame
// (exact under rotation and scale), circles and polygons inside their exact shape; one whose touch
// area is Drawn only where its picture is drawn. A group counts as
// hit when one of its children is, right after its hit children; the stage is hit everywhere and
// comes last.
//
// One path for every input: a touch {name = "touch", phase, x, y, xStart, yStart, id, target, time}
// goes to the object holding the focus for its id (or for all touches) alone, even outside its
// bounds; otherwise to each hit object with a "touch" listener, front to back, until one answers
// true or a modal object is reached (it takes the touch whatever it answers). A touch that ends
// within tapDistance of where it began sends "tap" {numTaps, x, y, target, time} the same way: to
// each hit object with a "tap" listener until one answers true or a modal object is reached, so a
// modal layer holds taps as well as touches and nothing behind it gets either. With multitouch off
// only the first finger down is delivered until it lifts.
//
// The runtime "touch" and "tap" listeners run after the objects for every input (target nil). One
// that acts on a part of the screen (a bubble, a swipe, a gesture) asks isOwnPoint before it acts:
// it acts only on input that nothing in front of it took. Builds with seam checks report an input
// that two unrelated handlers both acted on, naming both.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/group.h"

namespace platform::display {

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* touchPhaseName(TouchPhase p);
bool touchPhaseFromName(std::string_view name, TouchPhase& out);

// Objects under (x, y) in content coordinates, front to back (out is cleared first).
void hitTest(const GroupPtr& root, double x, double y, std::vector<DisplayObjectPtr>& out);
std::vector<DisplayObjectPtr> hitTest(const GroupPtr& root, double x, double y);

class TouchInput {
public:
    // Delivers a touch at content point (x, y) to the stage's objects; timeMs < 0 takes the display
    // clock. True when an object or a runtime listener answered true.
    bool touch(TouchPhase phase, double x, double y, int64_t id = 1, double timeMs = -1);
    // Focus for every touch; null clears every focus.
    void setFocus(const DisplayObjectPtr& obj);
    // Focus for one touch id; null clears that id's focus.
    void setFocus(const DisplayObjectPtr& obj, int64_t id);
    // The object that gets touch id now (its own focus, else the focus for all), or null.
    DisplayObjectPtr focus(int64_t id) const;
    void setMultitouch(bool on) { multitouch_ = on; }
    bool multitouch() const { return multitouch_; }
    // Sends {name = "key", keyName, phase = "down" | "up"} to the runtime; true when a listener
    // answered true (the key was taken).
    bool key(const std::string& keyName, const std::string& phase);
    // Touches down now.
    int activeTouches() const { return static_cast<int>(touches_.size()); }
    // Whether the input being delivered now is obj's own at content point (x, y): obj (or one of
    // its children) is hit there, no modal object lies over it there, nothing in front of it took
    // the input (an object whose listener answered true, the focus holder, an earlier claim) and no
    // modal object took it at all.
    // A runtime listener asks right before it acts; with claim a yes is its claim on the input, and
    // a claim beside another handler's action is reported. Outside a delivery only the hit and
    // modal rules apply.
    bool isOwnPoint(const DisplayObjectPtr& obj, double x, double y, bool claim = true);
    // The object that took the input being delivered now (null outside a delivery or when none did).
    DisplayObjectPtr taker() const;
    // A modal object takes every touch and tap that reaches it, whatever its listeners answer:
    // nothing behind it gets them (a popup's scrim). Kept until it is removed or set off.
    void setModal(const DisplayObjectPtr& obj, bool on = true);
    bool isModal(const DisplayObject& obj) const;
    void reset();

    double tapDistance = 10;   // content units a tap may move
    double tapInterval = 350;  // ms between taps that count together

private:
    struct TouchState {
        double xStart = 0, yStart = 0, maxMove = 0, startTime = 0;
    };
    std::map<int64_t, TouchState> touches_;
    std::map<int64_t, bool> ignored_;  // ids refused while multitouch is off
    std::weak_ptr<DisplayObject> focusAll_;
    std::map<int64_t, std::weak_ptr<DisplayObject>> focusById_;
    bool multitouch_ = false;
    double lastTapTime_ = -1e18, lastTapX_ = 0, lastTapY_ = 0;
    int lastTaps_ = 0;
    std::vector<DisplayObjectPtr> hits_;
    // What took each touch down now, for its tap.
    std::map<int64_t, std::weak_ptr<DisplayObject>> takers_;
    // The inputs being delivered (a listener may touch again), innermost last.
    struct Delivery {
        std::string what;
        double x = 0, y = 0;
        std::weak_ptr<DisplayObject> taker;
        bool answered = false;  // the taker's listener answered true (it acted)
        std::vector<std::pair<std::weak_ptr<DisplayObject>, std::string>> claims;  // claimant, where it asked
    };
    std::vector<Delivery> deliveries_;
    std::vector<std::weak_ptr<DisplayObject>> modals_;

    bool deliverTap(double x, double y, double timeMs, const DisplayObjectPtr& touchTaker);
    bool dispatchRuntime(Delivery d, Value& event);
};

TouchInput& input();

}  // namespace platform::display
