#pragma once
// A fading ribbon of straight segments behind a moving object: a chain of nodes follows the target,
// each chasing the one before it by its own share per frame, and a segment is drawn between
// neighbours with an opacity and width that fall along the chain. The trail draws into its owner's
// group (the stage when none) and is stepped by its owner once a frame; destroy leaves the last
// segments in that group. A target in that same group is kept in front of the lines each frame
// (the lines are made anew every frame, on top).
//
// Node dampings are kept within (0, 1]: with the defaults node k gets 0.3 - 0.05 (k - 2), which
// reaches 0 at node 8; a node at 0 would never move (and below 0 would run away), so every
// damping is clamped to [0.01, 1].

#include <memory>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "game/addons/addonDisplayEffects.h"

namespace comps {

struct RibbonNode {
    double x = 0, y = 0, z = 0;
    double dampening = 1;
    platform::LineObjectPtr segment;
    // Moves by (leader - pos) * dampening; one step per frame whatever its length.
    void update(double lx, double ly, double lz) {
        x += (lx - x) * dampening;
        y += (ly - y) * dampening;
        z += (lz - z) * dampening;
    }
};

class TrailLineVFX : public addons::TrailRibbon {
public:
    // The display effects' "linetrail" makes its ribbon through here (called at start).
    static void registerMaker();
    // Options: parent, target (a display object or {x, y}), maxlines 10, thickness 8, color {1,1,1},
    // damping 0.3, line_damping_decay 0.05, alpha_decay 0.1, line_alpha_decay 0.2,
    // line_thickness_decay 0.
    explicit TrailLineVFX(const platform::Value& options);
    std::vector<RibbonNode> trailPoints;
    double headalpha = 0;
    double lastX = 0, lastY = 0;
    int maxlines = 10;
    double thickness = 8, damping = 0.3, line_damping_decay = 0.05, trail_decay = 0.1, line_alpha_decay = 0.2,
           line_thickness_decay = 0;
    double color[3] = {1, 1, 1};

    // One frame of frameSeconds.
    void update(double frameSeconds) override;
    void destroy() {}

private:
    platform::Value target_;
    std::weak_ptr<platform::Group> parent_;
    bool hasParent_ = false;
    void targetPoint(double& x, double& y) const;
};

}  // namespace comps
