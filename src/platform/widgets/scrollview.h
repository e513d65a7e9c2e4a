#pragma once
// ScrollView: a clipped window onto a content group that the player drags and flings.
//
// options: id, x, y or left, top; width, height; scrollWidth, scrollHeight (0 or absent: the
// content's own extent, measured when needed); topPadding, bottomPadding, leftPadding,
// rightPadding; hideBackground, backgroundColor; horizontalScrollDisabled,
// verticalScrollDisabled; isBounceEnabled (true); friction (0.972, the share of speed kept per
// 1/60 s of a fling); takeOverDistance (10 content units); maskFile (a mask over the window);
// hideScrollBar; listener (function of the scroll events); isLocked; parent.
//
// Content coordinates: a child at (0, 0) of the content sits at the window's top-left corner when
// the list is at its top (plus the top padding). getContentPosition() is where the content's
// top-left lies relative to the window's: y runs from topPadding down to
// min(topPadding, height - scrollHeight - bottomPadding).
//
// Touch: a touch that begins on the window (on the background or on a child that does not take
// it) is the view's; once it has moved past takeOverDistance along a free axis the content
// follows the finger, and on release it flings with the speed of the last 100 ms, slowing by
// friction every frame. A touch that a child took (it holds the touch focus, or it was the front
// object listening there) is taken over once it moves past takeOverDistance along a free axis:
// the child gets "cancelled" and the view holds the touch from there. The listener gets the
// view's touches ({phase = "began" | "moved" | "ended" | "cancelled", x, y, xStart, yStart, id,
// target = the view}) and {name = "scrollEvent", limitReached = true, direction = "up" | "down" |
// "left" | "right"} when a fling or a drag meets an end.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/transition.h"
#include "platform/widgets/widget.h"

namespace platform::widgets {

class ScrollView;
using ScrollViewPtr = std::shared_ptr<ScrollView>;

class ScrollView : public Container {
public:
    static ScrollViewPtr create(const Value& options);

    const std::string& id() const { return id_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);

    // ---- Content ----
    const GroupPtr& view() const { return content_; }
    // These put objects into the scrolled content, not into the window itself.
    bool insert(const DisplayObjectPtr& obj);
    bool insert(int index, const DisplayObjectPtr& obj);
    bool remove(const DisplayObjectPtr& obj);

    // ---- Scroll area ----
    void setScrollWidth(double w);
    void setScrollHeight(double h);
    double scrollWidth() const;   // the set width, else the content's right edge
    double scrollHeight() const;  // the set height, else the content's bottom edge
    double topPadding = 0, bottomPadding = 0, leftPadding = 0, rightPadding = 0;
    bool horizontalScrollDisabled = false, verticalScrollDisabled = false;
    bool bounceEnabled = true;
    double friction = 0.972;
    double takeOverDistance = 10;

    // Locks both axes (or "horizontal" / "vertical" alone): no dragging or flinging there.
    void setIsLocked(bool locked, const std::string& axis = "");

    // ---- Position ----
    Point getContentPosition() const;
    // Within the limits; time 0 jumps there (the listener is not called).
    void scrollToPosition(double x, double y, double timeMs = 400, std::function<void()> onComplete = nullptr);
    // {x, y, time, onComplete}; an absent x or y keeps that axis.
    void scrollToPosition(const Value& options);
    // "top", "bottom", "left", "right" with {time, onComplete}.
    void scrollTo(const std::string& where, const Value& options = Value());
    bool isDragging() const { return drag_ && drag_->dragging; }
    // A fling or a scrollTo is under way.
    bool isMoving() const { return flinging_ || static_cast<bool>(tween_); }
    Point velocity() const { return {vx_, vy_}; }  // content units per ms
    Bounds limits() const;                          // xMin..xMax, yMin..yMax of the content position

    // Hands a touch to the view, as if it had moved past the threshold on it: for a child that
    // wants to let the list scroll (it has stopped handling the touch itself).
    bool takeFocus(const Value& touchEvent);

    // The view's touch handler (its "touch" listener).
    Value touch(const Value& event);

    const DisplayObjectPtr& background() const { return background_; }
    const DisplayObjectPtr& scrollBar() const { return scrollBar_; }

    // Tweenable: "scrollX", "scrollY" (the content position).
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;

protected:
    ScrollView(double w, double h) : Container(w, h) {}
    virtual bool init(const Value& options);
    void onRemoved() override;

private:
    struct Drag {
        int64_t id = 0;
        bool dragging = false;
        double grabX = 0, grabY = 0;    // touch point the drag is anchored at
        double grabCX = 0, grabCY = 0;  // content position then
        struct Sample { double t, x, y; };
        std::deque<Sample> samples;
    };
    struct Pending {
        double xStart = 0, yStart = 0;
        std::vector<std::weak_ptr<DisplayObject>> children;
    };

    void setContentPosition(double x, double y);
    void stopMotion();
    void startDrag(int64_t id, double x, double y, double t, bool dragging);
    void dragTo(double x, double y, double t);
    void endDrag(const Value& event, bool cancelled);
    bool pastThreshold(double dx, double dy) const;
    void onFrame(double nowMs);
    void settle(double timeMs);
    void updateScrollBar();
    void notify(const Value& event);
    void limitReached(const char* direction);
    void watchTouch(const Value& event);

    std::string id_;
    bool enabled_ = true;
    double setScrollW_ = 0, setScrollH_ = 0;
    GroupPtr content_;
    DisplayObjectPtr background_, scrollBar_;
    bool hideScrollBar_ = false;
    double cx_ = 0, cy_ = 0;  // content position
    Value listener_;

    std::optional<Drag> drag_;
    std::map<int64_t, Pending> pending_;
    bool flinging_ = false;
    double vx_ = 0, vy_ = 0, lastFrameMs_ = 0;
    bool limitSent_ = false;
    TransitionHandle tween_;
    ListenerId frameListener_ = 0, runtimeListener_ = 0;
};

}  // namespace platform::widgets
