#pragma once
// qvSimpleScroller: a vertical drag-to-scroll window. Callers put their content into `sui`; the
// finger drags it up and down after a dead zone of 20 points, a release flings it on with damping,
// and hard limits (the top at 10, the end of the content plus 80 points at the window's bottom)
// stop it with a small rebound. An optional mask picture clips it to the window. The owner calls
// update once a frame.
//
// The touch handler never consumes a touch, so the content's own controls get every touch too;
// while dragging, the scroller holds the input focus under "qvSimpleScroller".

#include <memory>
#include <optional>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "framework/qvl1000/ui/controls/qvControlsCommon.h"
#include "framework/qvl1000/ui/qvSpriteBase.h"

namespace qvl1000 {

class qvSimpleScroller : public qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.controls.qvSimpleScroller";
    static constexpr const char* FOCUS_NAME = "qvSimpleScroller";
    static constexpr const char* MOVING_EVENT = "moving";
    static constexpr double kDeadZone = 20;     // points the finger moves before the drag starts
    static constexpr double kTopLimit = 10;     // highest y of the content
    static constexpr double kEndSpace = 80;     // room below the content's end at the bottom limit
    static constexpr double kFlingFactor = 20;  // release speed per point of the last movement
    static constexpr double kRestSpeed = 0.01;  // a glide stops within this speed (points/s)
    static constexpr double kMaskSize = 256;    // the mask picture is read as 256 x 256 by default

    static std::shared_ptr<qvSimpleScroller> create(const platform::Value& options = {}) {
        return make<qvSimpleScroller>(options);
    }
    const char* typeName() const override { return "qvSimpleScroller"; }

    double sheight = 0, swidth = 0;
    platform::RectObjectPtr tmask;  // the touch area, (0, 0) to (swidth, sheight)
    platform::GroupPtr sui;         // the content; its y is the scroll position
    bool senabled = true;
    bool hasfocus = false;          // dragging
    std::optional<double> sy;       // grab offset: touch start y - content y; none without a grab
    std::vector<double> lasty;      // newest first, at most 3
    double damp = 0.85;
    double bounce = 0.05;
    // vy (points per second) is the sprite base's.

    // Options: height (default AS.h80 + 20), width (AS.width), debug (draw the touch area),
    // usemask with maskfile (and masksize, the side its picture is read as), and the sprite options.
    void init(const platform::Value& options) override;

    // Content back at y 0.
    void reset();
    // One frame with the application's frame time.
    void update() override;
    // One frame of frameSeconds.
    void step(double frameSeconds);
    // Ends a drag under way (focus released); touches are ignored until enableScroll. A glide
    // already under way goes on.
    void disableScroll();
    void enableScroll();

    // The touch handler of ui; always nil (the touch passes on).
    platform::Value onTouch(const platform::Value& event);

    // The content's lowest y: the window height minus (content height + 80).
    double bottomLimit() const;
    // Whether the content is at least as tall as the window (shorter content does not scroll).
    bool scrollable() const;

protected:
    void teardown() override;

private:
    // Forgets the grab and the drag; releases the focus when release is true and a drag held it.
    void endDrag(bool release);
    double clampToLimits(double y) const;

    platform::ListenerId touchListener_ = 0;
    controls::FocusWatch focusWatch_;
};

}  // namespace qvl1000
