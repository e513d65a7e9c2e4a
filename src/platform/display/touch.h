#pragma once
// Touch and key input.
//
// Hit test: objects under a content point, front to back. Only what is drawn takes part: an object
// hidden, or faded (its alpha times its groups' rounds to nothing on screen), takes no input and
// blocks none, nor does anything in a hidden or faded group; an invisible leaf (a hit area) takes
// part when it is hit-testable itself, and a modal object whatever its groups' alpha. A point off
// the screen hits only the stage. A group's children are looked at only inside a container's box.
// A leaf is hit inside its box in its own frame (exact under rotation and scale), circles and
// polygons inside their exact shape; one whose touch area is Drawn only where its picture is drawn.
// A group counts as hit when one of its children is, right after its hit children; the stage is hit
// everywhere and comes last.
//
// One finger, one owner: a touch that begins goes to the object holding the focus for its id (or
// for all touches) alone, even outside its bounds; otherwise to each hit object with a "touch"
// listener, front to back, until one answers true, or one with a "tap" listener or a modal object
// is reached: that one owns the finger until it lifts. Only an object that answers false and has no
// tap listener passes the finger on. The finger's later phases go to the focus holder when there is
// one; otherwise to the objects in front of the owner that it passed (where they are still hit,
// until one answers true), then to the owner while it is hit, or to nothing. A touch that ends
// within tapDistance of where it began sends "tap" {numTaps, x, y, target, time} to its owner
// alone; an owner without a tap listener drops it, it never passes on.
//
// A scroller, a ring or a dragged scene (setDragTaker) takes a finger that one of its descendants
// has once the finger moves past its dead zone: the child hears "cancelled", the taker a "began" at
// the finger's start and then the finger's moves and end; no tap follows. A touch that stays in the
// dead zone is the child's tap.
//
// The runtime "touch" and "tap" listeners run after the objects for every input (target nil). One
// that acts on a part of the screen (a bubble, a swipe, a gesture) asks isOwnPoint before it acts:
// it acts only on input that nothing in front of it took. Builds with seam checks report an input
// that two unrelated handlers both acted on, and a tap acted on by another than its touch, naming
// both.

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
    // A modal layer stands on the screen: one in the stage's tree, shown or a hidden hit area,
    // whose groups are all shown (alpha aside: a scrim may be clear).
    bool modalShown() const;
    // A scroller, a ring or a dragged scene: a finger that one of obj's descendants holds (owns, or
    // holds by its focus) is handed to obj once it has moved past deadZone (tapDistance when below 0)
    // from where it began. obj hears a "began" at the finger's start; answering true takes the
    // finger (the child hears "cancelled", loses its focus for that finger and gets no tap), false
    // leaves it with the child. The nearest taker above the child asks; a taker that holds the
    // finger itself keeps it. Kept until obj is removed or set off.
    void setDragTaker(const DisplayObjectPtr& obj, bool on = true, double deadZone = -1);
    bool isDragTaker(const DisplayObject& obj) const;
    void reset();

    double tapDistance = 10;   // content units a tap may move
    double tapInterval = 350;  // ms between taps that count together

private:
    // A finger down now: where it began, and who has it.
    struct TouchState {
        double xStart = 0, yStart = 0, maxMove = 0, startTime = 0;
        std::weak_ptr<DisplayObject> owner;                 // what the began made its owner, or none
        std::vector<std::weak_ptr<DisplayObject>> passers;  // in front of the owner, they passed the began on
        // What acted on its touches (an object's own listener, a runtime listener's claim), for the
        // report of a tap that another acted on.
        std::vector<std::pair<std::weak_ptr<DisplayObject>, std::string>> actors;
        bool handed = false;  // a drag taker was asked for it (no tap after that)
    };
    std::map<int64_t, std::shared_ptr<TouchState>> touches_;
    std::map<int64_t, bool> ignored_;  // ids refused while multitouch is off
    std::weak_ptr<DisplayObject> focusAll_;
    std::map<int64_t, std::weak_ptr<DisplayObject>> focusById_;
    bool multitouch_ = false;
    double lastTapTime_ = -1e18, lastTapX_ = 0, lastTapY_ = 0;
    int lastTaps_ = 0;
    std::vector<DisplayObjectPtr> hits_;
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
    std::vector<std::pair<std::weak_ptr<DisplayObject>, double>> dragTakers_;  // with their dead zones

    // The nearest drag taker above holder, with its dead zone; null when none or holder is one.
    DisplayObjectPtr dragTakerOf(const DisplayObjectPtr& holder, double& deadZone) const;
    // Hands the finger from holder to the drag taker above it once it is past the taker's dead zone.
    void handOver(const DisplayObjectPtr& holder, int64_t id, double x, double y, double timeMs, TouchState& finger);

    bool deliverTap(double x, double y, double timeMs, const DisplayObjectPtr& owner, TouchState& finger);
    // Runs the runtime listeners; finger, when given, gathers what acted on its touch, or is what
    // its tap is compared with.
    bool dispatchRuntime(Delivery d, Value& event, TouchState* finger = nullptr, bool isTap = false);
};

TouchInput& input();

}  // namespace platform::display
