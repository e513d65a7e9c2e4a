// The catch-up of 100 unwatched eggs across an absence: every stat of every egg is brought to the
// present band by band, so covering 30 days should cost about as much as covering 1 hour.
// Counter: days30_over_hour1 = time of the 30-day catch-up / time of the 1-hour one, measured in
// the same run on the same eggs (goal: close to 1; a per-second replay would give ~720).
// BM_ResumeWithRequests: the whole resume of 100 watched eggs, sick, with pending requests,
// tantrums and time-outs: the stat engine's catch-up and the rebuilt request timers (which end what
// fell due). Counter resume_days30_over_hour1, same goal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/data/models/modelOwner.h"
#include "game/data/stats/statengine.h"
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
        auto egg = modelEgg::create(platform::tbl({{"new", true}, {"_id", std::string("E").append(std::to_string(i))}}));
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

// Egg i is sick and has a request (i % 3 == 0), a tantrum (1) or a time-out (2), due 10 minutes,
// 1 hour and 3 days after the start.
void giveTroubles(modelEgg& egg, int i) {
    egg.data.set("status", "sick");
    egg.data.set("sickness", "eggterror");
    egg.data.set("sicknessTime", kStart);
    if (i % 3 == 0)
        egg.data.set("request", platform::tbl({{"name", "fdtangelo"}, {"kind", "food"}, {"lastTime", kStart},
                                               {"count", 1}, {"expiry", kStart + 600}}));
    else if (i % 3 == 1)
        egg.data.set("tantrum", platform::tbl({{"name", "brawl"}, {"ready", true}, {"expiry", kStart + 3600}}));
    else
        egg.data.set("timeout", platform::tbl({{"expiry", kStart + 3 * 86400.0}}));
}

// One resume span seconds after kStart, from a fresh copy of the eggs' records.
double resume(const std::shared_ptr<data::stats::statengine>& engine, addons::addonEggPrefs& prefs,
              std::vector<std::shared_ptr<modelEgg>>& eggs, const std::vector<platform::Value>& saved, double span) {
    platform::engine().clock.setWallSeconds(kStart);
    for (size_t i = 0; i < eggs.size(); ++i) {
        saved[i].table()->forEach([&](const platform::Value& k, const platform::Value& v) {
            eggs[i]->data.set(k, v.isTable() ? platform::Value(v.table()->shallowCopy()) : v);
            return true;
        });
    }
    platform::engine().clock.setWallSeconds(kStart + span);
    auto t0 = Clock::now();
    engine->onSystem(platform::tbl({{"name", "system"}, {"type", "applicationResume"}}));
    prefs.createPreferencesTimers();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ResumeWithRequests(benchmark::State& state) {
    platform::engine().reset();
    platform::engine().clock.setWallSeconds(kStart);
    util::installRandom();
    Log::debugLevel = Log::LEVEL_ERROR;
    auto owner = std::make_shared<data::models::modelOwner>();
    data::models::setOwner(owner);
    auto engine = data::stats::statengine::create();
    data::stats::setEggtimer(engine);
    auto prefs = addons::addonEggPrefs::apply(owner);
    auto eggs = makeEggs();
    std::vector<platform::Value> saved;
    for (size_t i = 0; i < eggs.size(); ++i) {
        giveTroubles(*eggs[i], static_cast<int>(i));
        owner->eggs[eggs[i]->_id] = eggs[i];
        engine->add(eggs[i]);
        saved.push_back(eggs[i]->data.table()->shallowCopy());
    }
    double hour = 0, month = 0;
    for (auto _ : state) {
        hour += resume(engine, *prefs, eggs, saved, 3600);
        month += resume(engine, *prefs, eggs, saved, 30 * 86400.0);
    }
    state.counters["resume_hour1_us"] = hour / static_cast<double>(state.iterations()) * 1e6;
    state.counters["resume_days30_over_hour1"] = hour > 0 ? month / hour : 0;
    prefs->destroy();
    engine->destroy();
    data::stats::setEggtimer(nullptr);
    data::models::setOwner(nullptr);
}

}  // namespace

BENCHMARK(BM_EggCatchUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResumeWithRequests)->Unit(benchmark::kMicrosecond);
