#pragma once
// qvSimpleHScroller: a horizontal scroller with one content group (`sui`) that the finger drags
// 1:1 after 20 points, when the content is at least as wide as the area. On release it glides on,
// damped each frame, and bounces at the ends, which keep `sidepad` points of margin; with `snapon`
// it comes to rest on a multiple of snapon and reports it with "snapped" {idx, oldidx} (1-based).
// A drag holds the input focus under "qvSimpleHScroller" and starts with "moving" on ui.

#include <memory>
#include <optional>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "framework/qvl1000/ui/controls/qvControlsCommon.h"
#include "framework/qvl1100/ui/controls/qvCoverFlow.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace qvl1100 {

class qvSimpleHScroller : public qvSpriteBase, public qvTouchSharer {
public:
    static constexpr const char* FOCUS_NAME = "qvSimpleHScroller";
    static constexpr double kDeadZone = 20;
    static constexpr double kOverDrag = 10;
    static constexpr double kFlingFactor = 10;
    static constexpr double kRestSpeed = 0.01;
    static constexpr double kSnapSpeed = 20;   // below this speed (points/s) a snapping glide settles
    static constexpr double kSnapEase = 0.25;  // share of the way to the rest point taken a frame
    static constexpr double kMaskSize = 256;

    static std::shared_ptr<qvSimpleHScroller> create(const platform::Value& options = {}) {
        return make<qvSimpleHScroller>(options);
    }
    const char* typeName() const override { return "qvSimpleHScroller"; }

    double swidth = 0, sheight = 0;
    platform::RectObjectPtr tmask;
    platform::GroupPtr sui;
    bool senabled = true, hasfocus = false;
    std::optional<double> sx;  // grab offset: touch start x - content x
    std::vector<double> lastx;
    double damp = 0.9, bounce = 0.05, sidepad = 10;
    double snapon = 0;  // 0: no snapping
    int idx = 1, oldidx = 0;
    // vx (points per second) is the sprite base's.

    // Options: width (AS.width), height (AS.height), snapon, damp, bounce, sidepad, debug,
    // usemask with maskfile, and the sprite options.
    void init(const platform::Value& options) override;
    void update() override;
    void step(double frameSeconds);
    void reset();
    void disableScroll();
    void enableScroll();
    platform::Value onTouch(const platform::Value& event) override;

    // Rest range of the content's x: [minX, maxX].
    double maxX() const { return sidepad; }
    double minX() const;
    bool scrollable() const { return sui->width() >= swidth; }

protected:
    void teardown() override;

private:
    void endDrag(bool release);
    void settle(double frameSeconds);
    platform::ListenerId touchListener_ = 0;
    qvl1000::controls::FocusWatch focusWatch_;
};

}  // namespace qvl1100
