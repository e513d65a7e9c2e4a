// One frame of the egg-balance world (its ground chunks recycled and bent, 40 live props moved,
// started, grown and passed) against a plain loop that moves and scales as many images, on the
// thread's processor time. Counter: frame_over_plain (goal: at most 2).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "game/app/Application.h"
#include "game/minigames/eggbalance/ebRules.h"
#include "game/minigames/eggbalance/scrollingBackground.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace {

namespace eb = minigames::eggbalance;

constexpr size_t kProps = 40;
constexpr double kFrameMs = 1000.0 / 60;

// Tops the world up to 40 live props: made at the horizon at speed 0, as the world makes them.
void topUp(eb::ScrollingBackground& w) {
    const double speed = w.getScrollSpeed();
    w.setScrollSpeed(0);
    for (int i = 0; i < 20000 && w.props.size() < kProps; ++i) w.updateScroll(kFrameMs);
    w.setScrollSpeed(speed);
}

void BM_EggBalanceWorldFrame(benchmark::State& state) {
    Log::debugLevel = Log::LEVEL_ERROR;
    if (!harness::startGame("eggbalance", 10, &state)) return;
    const auto tables = eb::loadTables();
    auto parent = platform::display::newGroup();
    auto w = eb::ScrollingBackground::create(parent, tables.road, false);
    if (!w) return state.SkipWithError("no world");
    w->setScrollSpeed(eb::mphToPoints(15, tables.constants));
    // Props under way at every stage: a few seconds of walking, then topped up.
    for (int i = 0; i < 600; ++i) {
        if (w->props.size() < kProps) topUp(*w);
        w->updateScroll(kFrameMs);
    }
    topUp(*w);
    // The baseline: as many images, each moved and scaled.
    auto plainGroup = platform::display::newGroup();
    std::vector<platform::DisplayObjectPtr> plain;
    const size_t images = w->chunks.size() + kProps;
    for (size_t i = 0; i < images; ++i)
        plain.push_back(platform::display::newRect(plainGroup, static_cast<double>(i * 7 % 960), static_cast<double>(i * 13 % 640), 20, 20));
    constexpr int kRun = 20;
    double frame = 0, base = 0, live = 0;
    int flip = 0;
    for (auto _ : state) {
        // Keep 40 props alive outside the timing.
        topUp(*w);
        live += static_cast<double>(w->props.size());
        const double t0 = harness::threadSeconds();
        for (int f = 0; f < kRun; ++f) w->updateScroll(kFrameMs);
        const double t1 = harness::threadSeconds();
        for (int f = 0; f < kRun; ++f) {
            ++flip;
            const double d = (flip & 1) ? 1 : -1;
            for (auto& p : plain) {
                p->setPosition(p->x() + d, p->y() + d);
                p->setScale(p->xScale() * (1 + 0.001 * d), p->yScale() * (1 + 0.001 * d));
            }
        }
        const double t2 = harness::threadSeconds();
        frame += t1 - t0;
        base += t2 - t1;
    }
    harness::ratioCounters(state, "frame", frame, base, static_cast<double>(state.iterations()) * kRun);
    state.counters["live_props"] = live / static_cast<double>(state.iterations());
    w->destroy();
    if (auto a = game::APP()) a->destroy();
}
BENCHMARK(BM_EggBalanceWorldFrame)->Iterations(500);

}  // namespace
