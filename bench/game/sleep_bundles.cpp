// Twenty sleep-minigame bundles stepping with their per-frame work (the world's step with its
// display read-back, each bundle's sheep, item and rope positions read as the game reads them)
// against a plain Box2D world of the same bodies and joints stepped alone. Counter
// "bundles_over_plain" (goal at most 2).
//
// The sleep game's frame: the view's update (bundle upkeep, waves, the swipe's trail) with twelve
// bundles on the screen, one move of a swipe across all their ropes (the cut test of every line)
// and the world's step, against the same bodies and joints stepped by plain Box2D with the game's
// iterations. Counter "frame_over_plain" (goal at most 2).

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/minigames/sleep/bundle.h"
#include "game/util/random.h"
#include "game/minigames/sleep/svSleepMinigame.h"
#include "framework/Lumarind/lmLog.h"
#include "game/app/Application.h"
#include "platform/core/files.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/physics/physics.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using minigames::sleep::dreambindle;
namespace phys = platform::physics;
constexpr int kBundles = 20;
constexpr float kScale = 30;  // points per metre, the world's default

// The bodies and joints of the bundles, as plain Box2D bodies in a world of their own.
void mirror(b2World& plain, const std::vector<std::shared_ptr<dreambindle>>& bundles) {
    const int n = dreambindle::numSegments();
    for (const auto& b : bundles) {
        auto body = [&](double x, double y, bool circle, bool sensor, float gravity, uint16_t category, uint16_t mask) {
            b2BodyDef d;
            d.type = b2_dynamicBody;
            d.position.Set(static_cast<float>(x) / kScale, static_cast<float>(y) / kScale);
            d.gravityScale = gravity;
            d.fixedRotation = circle;
            b2Body* bb = plain.CreateBody(&d);
            b2CircleShape c;
            c.m_radius = 40 / kScale;
            b2PolygonShape p;
            p.SetAsBox(10 / kScale, 20 / kScale);
            b2FixtureDef f;
            f.shape = circle ? static_cast<b2Shape*>(&c) : &p;
            f.density = 1;
            f.isSensor = sensor;
            f.filter.categoryBits = category;
            f.filter.maskBits = mask;
            bb->CreateFixture(&f);
            return bb;
        };
        b2Body* above = body(b->getSheepX(), b->getSheepY(), true, false, -0.2f, 2, 19);
        for (int i = 1; i <= n + 1; ++i) {
            const bool item = i == n + 1;
            b2Body* next = item ? body(b->getItemX(), b->getItemY(), false, false, 1, 8, 0)
                                : body(b->getRopeSegmentX(i).toNumber(), b->getRopeSegmentY(i).toNumber(), false, true, 1, 4, 1);
            b2RevoluteJointDef j;
            j.Initialize(above, next, next->GetPosition());
            j.enableLimit = true;
            j.lowerAngle = -0.5f;
            j.upperAngle = 0.5f;
            plain.CreateJoint(&j);
            above = next;
        }
    }
}

void BM_SleepBundles(benchmark::State& state) {
    platform::engine().reset();
    platform::display::reset();
    qvl1000::resetGlobals();
    AS().refresh();
    util::installRandom();
    phys::world().reset();
    phys::world().start();
    dreambindle::Options o;
    o.parent = platform::display::newGroup();
    o.imagedata = art::loadTable("art/minigames/sleepmg/sleeping");
    o.imagesheet = art::newSheet("art/minigames/sleepmg/sleeping");
    auto seq = [](const char* name) { return platform::tbl({{"name", name}, {"start", 1}, {"count", 1}}); };
    o.sequencedata = platform::arr({seq("default"), seq("surprised"), seq("released"), seq("intact"), seq("frayed"),
                                    seq("severed"), seq("burning")});
    std::vector<std::shared_ptr<dreambindle>> bundles;
    for (int i = 0; i < kBundles; ++i) {
        o.style = i % 4 + 1;
        bundles.push_back(dreambindle::create(o));
    }
    // The same bodies and joints in a world of its own.
    b2World plain(b2Vec2(0, 9.8f));
    mirror(plain, bundles);
    double ours = 0, theirs = 0, sink = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        phys::world().step(1 / 30.0);
        for (const auto& b : bundles) {
            sink += b->getSheepX() + b->getItemY() + b->getRopeSegmentX(3).toNumber();
            sink += b->isReleased() ? 1 : 0;
        }
        auto t1 = Clock::now();
        plain.Step(1 / 30.0f, 8, 3);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink);
    harness::ratioCounters(state, "bundles", ours, theirs, static_cast<double>(state.iterations()));
    for (auto& b : bundles) b->removeBindle();
    phys::world().reset();
    platform::display::reset();
}
BENCHMARK(BM_SleepBundles);

constexpr int kFrameBundles = 12;

void BM_SleepFrame(benchmark::State& state) {
    Log::debugLevel = Log::LEVEL_ERROR;
    if (!harness::startGame("sleep", 10, &state)) return;
    auto& world = phys::world();
    // Still air: the bundles stay on the screen for the whole run, in both worlds, with the slicer
    // and the walls in ours alone (plain Box2D has no finger).
    world.setGravity(0, 0);
    auto view = game::views::svSleepMinigame::create(
        platform::tbl({{"parent", platform::Value(std::static_pointer_cast<platform::Object>(platform::display::newGroup()))}}));
    view->playState = game::views::svSleepMinigame::PLAY_STATE_PLAYING;
    view->gameStep = 1;
    view->nextWaveTime = 1e12;
    auto& as = AS();
    for (int i = 0; i < kFrameBundles; ++i) {
        auto b = view->spawnBindle(dreambindle::SMALL + i % 3);
        // Spread over the screen, still.
        auto& r = *b->bindle;
        const double dx = 60 + i * 70 - r.sheep->x(), dy = 60 - r.sheep->y();
        std::vector<platform::DisplayObjectPtr> parts = {r.sheep, r.item};
        for (auto& seg : r.rope) parts.push_back(seg.sprite);
        for (auto& p : parts) p->setPosition(p->x() + dx, p->y() + dy);
        for (auto* body : {&r.sheepBody, &r.itemBody}) (*body)->setLinearVelocity(0, 0);
    }
    // Awake, as bundles on their way up are: a resting world would let Box2D skip them.
    for (const auto& body : world.bodies()) body->setSleepingAllowed(false);
    world.step(1 / 60.0);
    b2World plain(b2Vec2(0, 0));
    plain.SetAllowSleeping(false);
    mirror(plain, view->bindle);
    // A swipe held across the ropes, below every cut line's box, so it tests every line and cuts none.
    const double y = as.h100 - 10;
    view->touch(platform::tbl({{"phase", "began"}, {"x", 0}, {"y", y}, {"xStart", 0}, {"yStart", y}}));
    double ours = 0, theirs = 0, tTouch = 0, tUpdate = 0, tStep = 0;
    bool right = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        view->touch(platform::tbl({{"phase", "moved"}, {"x", right ? as.w100 : 0}, {"y", y}}));
        auto ta = Clock::now();
        view->update();
        auto tb = Clock::now();
        world.step(1 / 60.0);
        auto t1 = Clock::now();
        tTouch += std::chrono::duration<double>(ta - t0).count();
        tUpdate += std::chrono::duration<double>(tb - ta).count();
        tStep += std::chrono::duration<double>(t1 - tb).count();
        plain.Step(1 / 60.0f, world.velocityIterations(), world.positionIterations());
        auto t2 = Clock::now();
        right = !right;
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    size_t cut = 0;
    for (const auto& b : view->bindle) cut += b->isReleased() ? 1 : 0;
    const double it = static_cast<double>(state.iterations());
    state.counters["bundles"] = static_cast<double>(view->bindle.size());
    state.counters["cut"] = static_cast<double>(cut);
    state.counters["touch_us"] = tTouch / it * 1e6;
    state.counters["update_us"] = tUpdate / it * 1e6;
    state.counters["step_us"] = tStep / it * 1e6;
    harness::ratioCounters(state, "frame", ours, theirs, it);
    view->destroy();
    if (auto a = game::APP()) a->destroy();
}
BENCHMARK(BM_SleepFrame);

}  // namespace
