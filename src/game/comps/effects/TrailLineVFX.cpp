/*
 * Steps a chain of nodes towards a target once per call of update and redraws the lines between
 * them. The constructor stacks the nodes on the target's position, so the trail starts with no
 * length and opens out as the target moves. Each update reads the target, moves the followers,
 * puts the head on the target and only then replaces the old line objects. Once the owner's group
 * is gone the nodes still move, but drawing stops.
 */
#include "game/comps/effects/TrailLineVFX.h"

#include <algorithm>

#include "platform/display/display.h"
#include "platform/display/object.h"

namespace comps {

using platform::Value;

namespace {
constexpr double kMinDamping = 0.01;
}

TrailLineVFX::TrailLineVFX(const Value& options) {
    if (auto g = options["parent"].as<platform::Group>()) {
        parent_ = g;
        // Kept apart because an expired weak pointer looks just like one that was never set:
        // update stops drawing in the first case and draws with a null parent in the second.
        hasParent_ = true;
    }
    target_ = options["target"].isNil() ? platform::tbl({{"x", Value(0)}, {"y", Value(0)}}) : options["target"];
    maxlines = static_cast<int>(options["maxlines"].toNumber(10));
    thickness = options["thickness"].toNumber(8);
    if (options["color"].isTable())
        for (int i = 0; i < 3; ++i) color[i] = options["color"][i + 1].toNumber(1);
    damping = options["damping"].toNumber(0.3);
    line_damping_decay = options["line_damping_decay"].toNumber(0.05);
    trail_decay = options["alpha_decay"].toNumber(0.1);
    line_alpha_decay = options["line_alpha_decay"].toNumber(0.2);
    line_thickness_decay = options["line_thickness_decay"].toNumber(0);
    double x = 0, y = 0;
    targetPoint(x, y);
    for (int k = 1; k <= maxlines; ++k) {
        RibbonNode n;
        n.x = x, n.y = y;
        // The head's share of 1 is not used by update, which sets the head straight on the target.
        // The fall by line_damping_decay begins at node 3.
        double d = k == 1 ? 1 : damping - (k - 2) * line_damping_decay;
        n.dampening = std::clamp(d, kMinDamping, 1.0);
        trailPoints.push_back(n);
    }
}

void TrailLineVFX::targetPoint(double& x, double& y) const {
    if (auto o = target_.as<platform::DisplayObject>()) {
        x = o->x(), y = o->y();
    } else {
        x = target_["x"].toNumber(0), y = target_["y"].toNumber(0);
    }
}

void TrailLineVFX::registerMaker() {
    addons::trailRibbonMaker() = [](const platform::Value& options) { return std::make_shared<TrailLineVFX>(options); };
}

void TrailLineVFX::update(double frameSeconds) {
    double tx = 0, ty = 0;
    targetPoint(tx, ty);
    const bool still = tx == lastX && ty == lastY;
    lastX = tx, lastY = ty;
    // Node 2 chases node 1 where it stood last frame, every later node its leader as just moved.
    for (size_t i = 1; i < trailPoints.size(); ++i) {
        const auto& lead = trailPoints[i - 1];
        trailPoints[i].update(lead.x, lead.y, lead.z);
    }
    if (!trailPoints.empty()) trailPoints[0].x = tx, trailPoints[0].y = ty, trailPoints[0].z = 0;
    // Movement restores full strength at once, while rest costs trail_decay per second: at 0.1,
    // two and a half seconds leave 0.75, and with a line decay of 0.2 the segments then get 0.75,
    // 0.55, 0.35 and so on.
    headalpha = still ? headalpha - trail_decay * frameSeconds : 1;

    auto parent = parent_.lock();
    if (hasParent_ && !parent) return;  // the owner removed the group: nothing more to draw
    double a = headalpha, w = thickness;
    for (size_t i = 0; i + 1 < trailPoints.size(); ++i) {
        auto& n = trailPoints[i];
        if (n.segment) n.segment->removeSelf();
        n.segment = nullptr;
        if (a < 0) {
            a = 0;
            // A node whose segment has faded out is pulled onto its leader, so the hidden tail
            // does not lag behind. The head has no leader and is left alone.
            if (i > 0) n.x = trailPoints[i - 1].x, n.y = trailPoints[i - 1].y, n.z = trailPoints[i - 1].z;
            continue;
        }
        const auto& next = trailPoints[i + 1];
        n.segment = platform::display::newLine(parent, n.x, n.y, next.x, next.y);
        n.segment->setStrokeColor(color[0], color[1], color[2], 1);
        n.segment->setAlpha(std::min(1.0, a));
        n.segment->setStrokeWidth(std::max(0.0, w));
        a -= line_alpha_decay;
        w -= line_thickness_decay;
    }
    // New lines go on top; a target drawn in the same group stays in front of its own trail.
    if (auto o = target_.as<platform::DisplayObject>(); o && parent && o->parentRaw() == parent.get()) o->toFront();
}

}  // namespace comps
