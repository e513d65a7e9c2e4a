#pragma once
// Light beams and the ray burst.
// DynamicSunbeamVFX: one beam, a 1 x 1 rectangle whose four corners are moved onto a quad built
// from origin, angle, length and the near and far widths, filled with a linear gradient from color1
// (at the origin) to color2 (at the far end).
// ExplodeRays: thirteen beams in a fixed fan driven by a data timeline in the parameter binding
// (comps/EffectTimeline); the frame step is capped at 34 ms, then scaled by `timescale`. An updater
// of the application while it lives.

#include <memory>
#include <vector>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "game/comps/effects/EffectTimeline.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"

namespace comps {

class DynamicSunbeamVFX : public timeline::ParamTarget {
public:
    // Options: the parameters below plus parent and blendMode ("normal").
    explicit DynamicSunbeamVFX(const platform::Value& options);
    platform::GroupPtr group;
    platform::RectObjectPtr rect;
    double beamx = 0, beamy = 0, angle = 1, len = 300, nearwidth = 30, farwidth = 130, alpha = 1;
    std::vector<double> color1{1, 1, 1, 1}, color2{0, 0, 0, 1}, position1{0, 0}, position2{1, 0};

    std::vector<double> paramField(const std::string& name) const override;
    // Applies the fields the record holds, keeps the others, then rebuilds the shape.
    void setParameters(const timeline::ParamRecord& record) override;
    void updateBeam();
    void destroy();
};

class ExplodeRays : public qvl1000::qvUpdater, public std::enable_shared_from_this<ExplodeRays> {
public:
    static constexpr double kMaxStep = 34;
    // Options: parent, x, y, timescale (1); the tracks are copied, each bound to its ray.
    static std::shared_ptr<ExplodeRays> create(const platform::Value& options,
                                               const std::vector<timeline::Track>& tracks);
    platform::GroupPtr group;
    std::vector<std::unique_ptr<DynamicSunbeamVFX>> shellRays;
    timeline::Timeline timeline;
    double timescale = 1;
    double x = 0, y = 0;

    // From time 0 with every ray transparent; also replays a finished burst.
    void start();
    void update() override;
    // One frame of frameMs (capped, then scaled).
    void updatetimeline(double frameMs);
    void destroy();

private:
    timeline::ParamBinding binding_;
    bool destroyed_ = false;
};

// The burst's 39 tracks (three per ray: fade in, growth, fade out), the same for hatch and unlock.
std::vector<timeline::Track> burstTimeline();

}  // namespace comps
