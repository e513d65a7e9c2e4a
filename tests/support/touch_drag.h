#pragma once
// A finger on the stage as the runner sends it: one phase at a point, a stroke through points, and
// the swipe that sweeps an egg's wish cloud away.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

namespace testsupport {

inline void touchAt(double x, double y, const char* phase, int id = 1) {
    platform::display::TouchPhase p;
    platform::display::touchPhaseFromName(phase, p);
    platform::display::input().touch(p, x, y, id);
}

// Down at the first point, moved through the others, up at the last, with about stepMs of frames
// after each (0: all within one frame).
inline void touchDrag(const std::vector<std::pair<double, double>>& points, double stepMs = 0) {
    if (points.empty()) return;
    auto wait = [stepMs] {
        if (stepMs > 0) platform::engine().stepFrames(static_cast<int64_t>(std::ceil(stepMs / platform::engine().frames.frameMs())));
    };
    for (size_t i = 0; i < points.size(); ++i) {
        touchAt(points[i].first, points[i].second, i == 0 ? "began" : i + 1 == points.size() ? "ended" : "moved");
        if (i + 1 < points.size()) wait();
    }
}

// The swipe across an egg's wish cloud that dismisses the wish: from just inside the drawn cloud's
// left edge (its cell's margins are no part of it) 80 points to the right.
inline void sweepWishCloud(const platform::DisplayObject& cloud) {
    const platform::Bounds b = cloud.worldTransform().mapBox(cloud.drawnBox());
    const double y = (b.yMin + b.yMax) / 2;
    touchDrag({{b.xMin + 4, y}, {b.xMin + 40, y + 4}, {b.xMin + 84, y + 6}}, 34);
}

}  // namespace testsupport
