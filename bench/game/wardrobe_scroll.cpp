// One scrolling frame of a wardrobe tab of 1,000 clothes against one of 50, both scrolled near the
// top of the list: the shelf's frame (the scroller's step and the culling walk, pictures made for
// the icons that come into view and dropped for those that leave it).
// Counter: big_over_small = time of a frame of the 1,000-item tab / time of a frame of the 50-item
// tab, measured in the same run (goal: below 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/config.h"
#include "game/comps/wardrobeInventory.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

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

// One frame: the list moves a little (up and back within the first rows) and the shelf updates.
double frame(comps::wardrobeInventory& w, int i) {
    auto t0 = Clock::now();
    w.scroll->setOffset(-120 + 120 * std::sin(i * 0.2));
    w.scroll->stopped = false;
    w.update();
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
    double bigTime = 0, smallTime = 0;
    int i = 0;
    for (auto _ : state) {
        bigTime += frame(*big, i);
        smallTime += frame(*small, i);
        ++i;
    }
    const double n = static_cast<double>(state.iterations());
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
