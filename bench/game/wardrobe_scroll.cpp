// One scrolling frame of a wardrobe tab of 1,000 clothes against one of 50, both scrolled near the
// top of the list: the shelf's frame (the scroller's step and the culling walk, pictures made for
// the icons that come into view and dropped for those that leave it, and the screen's walk of the
// shelf into the draw list). Frames are timed in runs.
// Counter: big_over_small = time of a frame of the 1,000-item tab / time of a frame of the 50-item
// tab, measured in the same run (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/config.h"
#include "game/comps/shelf/wardrobeInventory.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/render/capture.h"

using Clock = std::chrono::steady_clock;
using platform::tbl;
using platform::Value;

namespace {

std::vector<comps::ItemPtr> clothes(int n) {
    std::vector<comps::ItemPtr> out;
    for (int i = 0; i < n; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "ht%05d", i);
        out.push_back(comps::ItemBase::create(tbl({{"def", tbl({{"id", id}, {"type", 640}, {"src", "clothes"}, {"slots", 1},
                                                                 {"cost", 100}, {"img", "menus/wardrobe/tab_hat"}})}})));
    }
    return out;
}

std::shared_ptr<comps::wardrobeInventory> shelfOf(int n) {
    auto w = comps::wardrobeInventory::create(tbl({}));
    w->setItems(clothes(n));
    return w;
}

// A run of frames: the list moves a little (up and back within the first rows), the shelf updates
// and the screen's walk takes what it shows into a draw list. Timed as a run: one frame is
// shorter than the clock's own cost.
constexpr int kRun = 50;
double frames(comps::wardrobeInventory& w, int& i, platform::render::SceneDrawer* drawer) {
    platform::render::DrawList list;
    auto t0 = Clock::now();
    for (int f = 0; f < kRun; ++f, ++i) {
        w.scroll->setOffset(-120 + 120 * std::sin(i * 0.2));
        w.scroll->stopped = false;
        w.update();
        if (drawer) {
            list.clear();
            drawer->append(*w.group(), list);
        }
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_WardrobeScrollFrame(benchmark::State& state) {
    Log::debugLevel = Log::LEVEL_ERROR;
    platform::engine().reset();
    platform::display::reset();
    platform::display::attachToEngine();
    // The game's 960 x 640 content, so the view holds a few rows as on the screen.
    game::config::apply();
    AS().refresh();
    auto big = shelfOf(1000);
    auto small = shelfOf(50);
    platform::render::SceneDrawer* drawer = platform::render::graphics().scene();
    double bigTime = 0, smallTime = 0;
    int i = 0, j = 0;
    for (auto _ : state) {
        bigTime += frames(*big, i, drawer);
        smallTime += frames(*small, j, drawer);
    }
    const double n = static_cast<double>(state.iterations()) * kRun;
    state.counters["big_frame_us"] = bigTime / n * 1e6;
    state.counters["small_frame_us"] = smallTime / n * 1e6;
    state.counters["big_over_small"] = smallTime > 0 ? bigTime / smallTime : 0;
    state.counters["shown_big"] = big->shownCount();
    state.counters["shown_small"] = small->shownCount();
    big->destroy();
    small->destroy();
}
BENCHMARK(BM_WardrobeScrollFrame)->Iterations(400);

}  // namespace
