// One backyard frame with 13 yards and 78 placed creatures (their props, trees and harvest trees
// beside them) plus a depth sort of the creature layer, against the same number of plain images
// in one group moved and sorted by y, on the thread's processor time. Counter: frame_over_plain
// (goal: at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/app/Application.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/data/eggs/eggmanager.h"
#include "game/views/nhood/vBackyard.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"
#include "support/game_harness.h"
#include "support/harness.h"

using platform::tbl;
using platform::Value;

namespace {

const char* const kIds[] = {"normalcute", "coralpretty", "emberathletic", "galaxynerdy", "sproutnormal", "sugardark"};

std::shared_ptr<game::views::vBackyard> stockedBackyard() {
    // The virtual clock: frames stepped here must carry their 1/60 s each, or the 200 ms between
    // placements pass in real time and only the first creatures ever come (the stall this benchmark
    // once showed).
    if (!harness::startGame("backyard", 30)) return nullptr;
    auto app = game::APP();
    auto user = app->manager ? app->manager->currentuser : nullptr;
    if (!user) return nullptr;
    user->sess("tutIntro", "done");
    user->sess("tutAll", "done");
    while (user->getBackyard().length() < 13) user->addBackyard();
    int n = 0;
    for (int yard = 1; yard <= 13; ++yard)
        for (int slot = 1; slot <= 6; ++slot) {
            std::string egg = "b";
            egg += std::to_string(++n);  // (not "b" + ...: GCC 12 warns falsely on it at -O3)
            Value r = data::models::modelHouse::makeCritterData(
                tbl({{"id", kIds[(yard + slot) % 6]}, {"yard", yard}, {"slot", slot}, {"egg_id", egg}}));
            r.set("rewarded", true);
            user->addCritter(r);
        }
    data::balancing::B().set("BACKYARD_MAX_LOADED_CREATURES", 78);
    app->gotoView("views.vBackyard");
    platform::engine().stepFrames(10);
    auto s = std::dynamic_pointer_cast<game::views::vBackyard>(app->getCurrentView());
    if (!s) return nullptr;
    // Every yard in view at the smallest scale, so all 78 load.
    s->mgui->setScale(0.05, 0.05);
    platform::engine().stepFrames(1200);
    s->mgui->setScale(1, 1);
    return s;
}

void BM_BackyardFrame(benchmark::State& state) {
    Log::debugLevel = Log::LEVEL_ERROR;
    auto s = stockedBackyard();
    if (!s || s->critcount != 78) {
        state.SkipWithError("the backyard did not load its 78 creatures");
        return;
    }
    // The baseline: as many plain images in one group, each moved and the group sorted by y.
    auto plain = platform::display::newGroup();
    const int children = s->cui->numChildren();
    for (int i = 0; i < children; ++i) platform::display::newRect(plain, i * 7 % 960, i * 13 % 640, 20, 20);
    // Each iteration times a run of frames, then as many plain steps, on the thread's own processor
    // time: a machine busy with other work then stretches neither side.
    constexpr int kRun = 20;
    double frame = 0, base = 0;
    int flip = 0;
    for (auto _ : state) {
        const double t0 = harness::threadSeconds();
        for (int f = 0; f < kRun; ++f) {
            s->update();
            s->depthSort(s->cui);
        }
        const double t1 = harness::threadSeconds();
        for (int f = 0; f < kRun; ++f) {
            ++flip;
            std::vector<platform::DisplayObjectPtr> kids = plain->children();
            for (auto& k : kids) k->setPosition(k->x(), k->y() + ((flip & 1) ? 1 : -1));
            std::stable_sort(kids.begin(), kids.end(), [](const auto& a, const auto& b) { return a->y() < b->y(); });
            for (size_t i = 0; i < kids.size(); ++i)
                if (plain->children()[i] != kids[i]) plain->insert(static_cast<int>(i + 1), kids[i]);
        }
        const double t2 = harness::threadSeconds();
        frame += t1 - t0;
        base += t2 - t1;
    }
    harness::ratioCounters(state, "frame", frame, base, static_cast<double>(state.iterations()) * kRun);
    state.counters["children"] = children;
}
BENCHMARK(BM_BackyardFrame)->Iterations(1000);

}  // namespace


