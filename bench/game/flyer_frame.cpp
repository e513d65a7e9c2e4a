// One frame of the space flyer's run with its pools on screen (every visible pooled object moved,
// turned, tested for leaving and hit-tested against the ship) against a plain loop that moves,
// turns and tests as many images kept in a vector. Objects that leave come back at the right edge,
// outside the timing. Counter: frame_over_plain (goal: at most 2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/minigames/flyer/flyerRules.h"
#include "game/minigames/flyer/svVuvirEzu.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace {

namespace fl = minigames::flyer;
using minigames::svVuvirEzu;

// As many objects as a busy third dimension shows: the lanes' obstacles, meteors, coins, a star.
constexpr int kAsteroids = 12, kMeteors = 4, kCoins = 3, kStars = 1;

struct Plain {
    platform::DisplayObjectPtr obj;
    double vx, vy, rot, w, h;
};

void BM_FlyerFrame(benchmark::State& state) {
    Log::debugLevel = Log::LEVEL_ERROR;
    if (!harness::startGame("flyer", 10, &state)) return;
    auto v = svVuvirEzu::create(platform::tbl({}));
    if (!v || !v->pools[fl::Asteroid]) return state.SkipWithError("no flyer");
    v->playState = svVuvirEzu::PLAYING;
    v->playerGroup->setY(-2000);  // nothing hits the ship: every object is tested every frame
    auto place = [&](fl::Kind k, int i) {
        auto ob = v->pools[k]->getObject();
        if (!ob) return;
        ob->setPosition(v->screenL + 60 + (i * 131) % 840, k == fl::Meteor ? 100 + i * 120 : v->laneY[static_cast<size_t>(i % 4)]);
    };
    auto fill = [&] {
        int on[fl::kKinds] = {};
        for (auto* t : v->things) on[t->kind] += t->obj->isVisible();
        for (int i = on[fl::Asteroid]; i < kAsteroids; ++i) place(fl::Asteroid, i);
        for (int i = on[fl::Meteor]; i < kMeteors; ++i) place(fl::Meteor, i);
        for (int i = on[fl::Coin]; i < kCoins; ++i) place(fl::Coin, i);
        for (int i = on[fl::Star]; i < kStars; ++i) place(fl::Star, i);
    };
    fill();
    // The same count of images for the plain loop.
    auto parent = platform::display::newGroup();
    std::vector<Plain> plain;
    for (auto* t : v->things)
        if (t->obj->isVisible()) {
            auto img = platform::display::newImage(parent, v->sheet, 1);
            img->setPosition(t->obj->x(), t->obj->y());
            plain.push_back({img, t->vx, t->vy, t->rot, t->hitW, t->hitH});
        }
    const fl::Box box = v->playerBox();
    double ours = 0, theirs = 0, sink = 0;
    for (auto _ : state) {
        const auto [a, b] = harness::timeBoth(
            [&] {
                v->handleObjectPool(1);
                v->checkPlayerCollision();
            },
            [&] {
                for (auto& p : plain) {
                    auto& o = *p.obj;
                    o.setPosition(o.x() + v->scrollSpeed + p.vx, o.y() + p.vy);
                    if (p.rot != 0) o.setRotation(o.rotation() + p.rot);
                    if (o.x() + p.w / 2 <= v->screenL || o.y() - p.h / 2 >= v->screenB || o.y() + p.h / 2 <= v->screenT)
                        o.setPosition(v->screenR + p.w / 2, o.y() < v->screenT || o.y() > v->screenB ? 320 : o.y());
                    sink += fl::overlaps(box, o.x(), o.y(), p.w, p.h) ? 1 : 0;
                }
            });
        ours += a;
        theirs += b;
        state.PauseTiming();
        fill();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sink);
    harness::ratioCounters(state, "frame", ours, theirs, static_cast<double>(state.iterations()));
    v->destroy();
    if (auto a = game::APP()) a->destroy();
}
BENCHMARK(BM_FlyerFrame);

}  // namespace
