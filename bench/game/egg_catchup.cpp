// The catch-up of 100 unwatched eggs across an absence: every stat of every egg is brought to the
// present band by band, so covering 30 days should cost about as much as covering 1 hour.
// Counter: days30_over_hour1 = time of the 30-day catch-up / time of the 1-hour one, measured in
// the same run on the same eggs (goal: close to 1; a per-second replay would give ~720).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"
#include "game/data/stats/stattables.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "game/util/random.h"

using data::models::modelEgg;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kStart = 1700000000;
constexpr const char* kStats[] = {"mood", "energy", "food", "jealousy", "clean1", "clean2", "clean3", "clean4"};

std::vector<std::shared_ptr<modelEgg>> makeEggs() {
    std::vector<std::shared_ptr<modelEgg>> eggs;
    for (int i = 0; i < 100; ++i) {
        auto egg = modelEgg::create(platform::tbl({{"new", true}, {"_id", "E" + std::to_string(i)}}));
        egg->data.set("status", "idle");
        eggs.push_back(egg);
    }
    return eggs;
}

// One catch-up of every egg to kStart + span, from a fresh copy of their stats.
double catchUp(std::vector<std::shared_ptr<modelEgg>>& eggs, const std::vector<platform::Value>& saved, double span) {
    for (size_t i = 0; i < eggs.size(); ++i)
        for (const char* k : {"food", "mood", "energy", "jealousy", "clean1", "clean2", "clean3", "clean4", "foodupdate",
                              "moodupdate", "energyupdate", "jealousyupdate", "cleanupdate", "growthLevel"})
            eggs[i]->data.set(k, saved[i][k]);
    auto t0 = Clock::now();
    for (auto& egg : eggs) {
        double start = egg->data["cleanupdate"].toNumber();
        for (const char* s : kStats) {
            modelEgg::StatOptions o;
            o.stat = s;
            o.endtime = kStart + span;
            o.updatedata = true;
            if (std::string(s).rfind("clean", 0) == 0) o.starttime = start;
            benchmark::DoNotOptimize(egg->calculateStat(o));
        }
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_EggCatchUp(benchmark::State& state) {
    platform::engine().reset();
    platform::engine().clock.setWallSeconds(kStart);
    util::installRandom();
    Log::debugLevel = Log::LEVEL_ERROR;
    auto eggs = makeEggs();
    std::vector<platform::Value> saved;
    for (auto& e : eggs) saved.push_back(e->data.table()->shallowCopy());
    double hour = 0, month = 0;
    for (auto _ : state) {
        hour += catchUp(eggs, saved, 3600);
        month += catchUp(eggs, saved, 30 * 86400.0);
    }
    state.counters["hour1_us"] = hour / static_cast<double>(state.iterations()) * 1e6;
    state.counters["days30_over_hour1"] = hour > 0 ? month / hour : 0;
}

}  // namespace

BENCHMARK(BM_EggCatchUp)->Unit(benchmark::kMicrosecond);
