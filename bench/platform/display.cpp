// One frame of display logic on a tree of 2,000 objects with 500 transitions running: the
// transitions step (moving objects through their named properties), one touch is hit-tested
// against the whole tree, and the content bounds of the moved objects are read. The baseline is a
// plain loop doing the same arithmetic on flat arrays (easing, world matrices of the moved objects,
// their bounds, an inverse-transformed point test of every object). Counter "ratio" = tree / plain
// (goal: <= 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/easing.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

using namespace platform;

namespace {

// 20 groups of 100 rectangles give 2,000 leaves, plus the groups themselves: 2,020 nodes on the
// plain side.
constexpr int kGroups = 20;
constexpr int kPerGroup = 100;
constexpr int kMoving = 500;
const char* const kEasings[] = {"linear", "inOutQuad", "outCubic", "outSine"};

// The baseline: the same objects as plain arrays, parents before children.
struct Flat {
    // parent is an index into nodes, or -1 for a top-level node. world and inverse are cached
    // results and go stale when the position changes until world() runs again.
    struct Node {
        int parent;
        double x, y, rot, sx, sy, w, h;
        Affine world, inverse;
    };
    std::vector<Node> nodes;
    // Times are in milliseconds. bx and by are the starting values, cx and cy the distance to
    // travel, which is the form the easing functions take.
    struct Move {
        int node;
        double t0, dur, bx, cx, by, cy;
        EasingRaw ease;
    };
    std::vector<Move> moves;
    std::vector<Bounds> bounds;
    int hits = 0;

    // Reads the parent's cached matrix, so the parent must have been computed first. The inverse
    // is refreshed together with it because the hit test uses only that.
    void world(Node& n) {
        Affine local = Affine::trs(n.x, n.y, n.rot, n.sx, n.sy);
        n.world = n.parent >= 0 ? nodes[static_cast<size_t>(n.parent)].world * local : local;
        n.world.inverse(n.inverse);
    }
    void frame(double now, double px, double py) {
        ease(now);
        geometry(px, py);
    }
    void ease(double now) {
        for (auto& m : moves) {
            double phase = now - m.t0;
            // Restarts a finished move by whole durations, so a long gap loses no phase: with t0 =
            // 0, dur = 400 and now = 1000, t0 becomes 800 and the phase 200.
            if (phase >= m.dur) {
                m.t0 += std::floor(phase / m.dur) * m.dur;
                phase = now - m.t0;
            }
            Node& n = nodes[static_cast<size_t>(m.node)];
            n.x = m.ease(phase, m.dur, m.bx, m.cx);
            n.y = m.ease(phase, m.dur, m.by, m.cy);
        }
    }
    // Recomputes the matrices of the moved nodes only. That is enough because groups stay still
    // and the other nodes keep the result of the setup pass. It must follow ease(), which sets the
    // new positions.
    void geometry(double px, double py) {
        for (size_t i = 0; i < moves.size(); ++i) {
            Node& n = nodes[static_cast<size_t>(moves[i].node)];
            world(n);
            bounds[i] = n.world.mapBox(Bounds::box(-n.w / 2, -n.h / 2, n.w / 2, n.h / 2));
        }
        hits = 0;
        for (size_t i = nodes.size(); i-- > 0;) {
            const Node& n = nodes[i];
            // Mapping the point into the node's own space lets a rotated or scaled rectangle be
            // tested as a plain box centred on the origin.
            Point p = n.inverse.apply(px, py);
            if (p.x >= -n.w / 2 && p.x <= n.w / 2 && p.y >= -n.h / 2 && p.y <= n.h / 2) ++hits;
        }
    }
};

void BM_DisplayFrame(benchmark::State& state) {
    // The function can be called more than once per run, so it starts from an empty stage and
    // engine instead of adding another 2,000 rectangles to the last tree.
    engine().reset();
    display::reset();
    Flat flat;
    std::vector<DisplayObjectPtr> moving;
    for (int g = 0; g < kGroups; ++g) {
        auto group = display::newGroup();
        double gx = 48.0 * g, gy = 32.0 * (g % 5), gr = g % 3 == 0 ? 15 : 0, gs = g % 4 == 0 ? 1.5 : 1;
        group->setPosition(gx, gy);
        group->setRotation(gr);
        group->setScale(gs, gs);
        // The group's index is taken before it is pushed, and its children follow it, which gives
        // the parents-first order that world() relies on.
        int gi = static_cast<int>(flat.nodes.size());
        flat.nodes.push_back({-1, gx, gy, gr, gs, gs, 0, 0, {}, {}});
        for (int i = 0; i < kPerGroup; ++i) {
            // A 10 by 10 grid with a step of 9: i = 37 lands at (63, 27) with size 10 x 7. Widths
            // run from 8 to 12, so neighbours can overlap.
            double x = (i % 10) * 9.0, y = (i / 10) * 9.0, w = 8 + i % 5, h = 6 + i % 3;
            auto r = display::newRect(group, x, y, w, h);
            r->setRotation(i % 7 == 0 ? 30 : 0);
            flat.nodes.push_back({gi, x, y, r->rotation(), 1, 1, w, h, {}, {}});
            int idx = g * kPerGroup + i;
            // Every fourth rectangle moves; over 2,000 indices that is exactly 500, the last being
            // index 1996.
            if (idx % 4 == 0 && static_cast<int>(moving.size()) < kMoving) {
                TransitionOptions o;
                o.time = 400 + (idx % 5) * 100;
                o.easing = kEasings[idx % 4];
                // The plain side repeats its moves without end, so the transition has to repeat
                // too, or the bounds compared after the loop would drift apart.
                o.iterations = 0;
                double tx = x + 40, ty = y + 30;
                engine().transitions.to(r, {{"x", tx}, {"y", ty}}, o);
                moving.push_back(r);
                // Pushed in step with moving, so entry k of both lists is the same rectangle. The
                // node index is that of the rectangle just added.
                flat.moves.push_back({static_cast<int>(flat.nodes.size()) - 1, 0, o.time, x, tx - x, y, ty - y,
                                      easingRawByName(o.easing)});
            }
        }
    }
    // One full pass in parents-first order fills the matrices that geometry() later leaves alone.
    for (auto& n : flat.nodes) flat.world(n);
    flat.bounds.resize(flat.moves.size());
    // Both sides begin at time 0: the plain moves carry t0 = 0, and the engine is stepped at 0
    // before the loop advances the clock.
    engine().transitions.step(0);

    std::vector<DisplayObjectPtr> hits;
    std::vector<Bounds> bounds(moving.size());
    using Clock = std::chrono::steady_clock;
    double now = 0, tTree = 0, tFlat = 0, tTreeTween = 0, tFlatTween = 0;
    double px = 250, py = 60;
    auto secs = [](Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); };
    for (auto _ : state) {
        now += 1000.0 / 30;
        auto a = Clock::now();
        engine().transitions.step(now);
        auto a2 = Clock::now();
        display::hitTest(display::stage(), px, py, hits);
        for (size_t i = 0; i < moving.size(); ++i) bounds[i] = moving[i]->contentBounds();
        auto b = Clock::now();
        // Easing and geometry are called separately so that each can be timed against its
        // counterpart in the tree.
        flat.ease(now);
        auto b2 = Clock::now();
        flat.geometry(px, py);
        auto c = Clock::now();
        benchmark::DoNotOptimize(bounds.data());
        benchmark::DoNotOptimize(flat.bounds.data());
        benchmark::ClobberMemory();
        double dt = secs(a, b);
        tTree += dt;
        tTreeTween += secs(a, a2);
        tFlat += secs(b, c);
        tFlatTween += secs(b, b2);
        state.SetIterationTime(dt);
    }
    // Entry 7 is rectangle 28, which is rotated by 30 inside group 0, itself rotated by 15 and
    // scaled by 1.5. Agreement here therefore covers easing, nesting, rotation and scale, in the
    // last frame.
    if (std::fabs(bounds[7].xMin - flat.bounds[7].xMin) > 1e-6) state.SkipWithError("tree and plain loop disagree");
    state.counters["ratio"] = tFlat > 0 ? tTree / tFlat : 0;
    // The two halves: the transitions against the plain easing, and the tree's hit test and bounds
    // against the plain geometry.
    state.counters["ratio_transitions"] = tFlatTween > 0 ? tTreeTween / tFlatTween : 0;
    // Subtracting the easing time from each total leaves hit test plus bounds on both sides.
    state.counters["ratio_tree"] = tFlat - tFlatTween > 0 ? (tTree - tTreeTween) / (tFlat - tFlatTween) : 0;
    state.counters["us_tree"] = tTree * 1e6 / static_cast<double>(state.iterations());
    state.counters["us_plain"] = tFlat * 1e6 / static_cast<double>(state.iterations());
    state.counters["hits"] = static_cast<double>(hits.size());
    display::reset();
    engine().reset();
}
BENCHMARK(BM_DisplayFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
