#pragma once
// Touch and key input.
//
// Hit test: objects under a content point, front to back. An object takes part when it is visible
// or hit-testable (alpha does not matter); a group's children are looked at only when the group
// takes part, and a container's only inside its box. A leaf is hit inside its box in its own frame
// (exact under rotation and scale), circles and polygons inside their exact shape. A group counts as
// hit when one of its children is, right after its hit children; the stage is hit everywhere and
// comes last.
//
// Delivery of a touch {name = "touch", phase, x, y, xStart, yStart, id, target, time}: to the
// object holding the focus for its id (or for all touches) alone, even outside its bounds; otherwise
// to each hit object with a "touch" listener in front-to-back order until one answers true. The
// runtime "touch" listeners run beside them for every touch (target nil). With multitouch off only
// the first finger down is delivered until it lifts. A touch that ends within tapDistance of where
// it began also sends "tap" {numTaps, x, y, target, time} to the hit objects and the runtime.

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

    bool deliverTap(double x, double y, double timeMs);
};

TouchInput& input();

}  // namespace platform::display
