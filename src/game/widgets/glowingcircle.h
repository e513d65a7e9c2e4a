#pragma once
// The glowing ring the tutorial puts around what the player must touch (and the badge box and the
// sticker book around new badges and stickers): the ring's opacity breathes between 1 and 0.5, and
// a copy grows and fades at the start of each breath. An invisible copy at the pulse's largest
// scale gives the group the bounds of the pulse; the ring corrects a caller's scale by that ratio
// on the next frame, so a scale computed from the group's content size gives the ring that size.
// Removing the group stops its tweens and frame listener.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace widgets {

struct GlowingCircleOptions {
    platform::GroupPtr parent;
    std::optional<double> animTime;  // ms of one breath; B.GLOWING_CIRCLE_ANIM_TIME_MS
    double pulseScale = 2;
};

class glowingcircle : public platform::Object {
public:
    static constexpr const char* kSheet = "art/global_assets/tutorial/vfx_tutorial_rings";

    // The ring, centred on the content area; it lives until its group is removed.
    static std::shared_ptr<glowingcircle> create(const GlowingCircleOptions& options = {});
    const char* typeName() const override { return "glowingcircle"; }

    // "circle" or "ellipse" on all three sprites; measures the ratios again.
    void setSequence(const std::string& name);
    void enterFrame();

    platform::GroupPtr group;
    platform::SpriteObjectPtr path, pulse, _hidden;
    double xScalePrev = 1, yScalePrev = 1;
    double _sxm = 1, _sym = 1;
    double animTime = 1200, pulseScale = 2;

    // The breath's opacity at fraction p of the period.
    static double breath(double p);

private:
    void measure();
    void startPulse();
    void cleanup();
    platform::ListenerId frameListener_ = 0;
};

}  // namespace widgets
