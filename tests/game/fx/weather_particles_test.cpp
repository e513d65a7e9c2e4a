// The weather particle and its emitter: a particle's life, display and forces, and the emitter's
// spawn modes, warm-up, removal window, kill rectangle and shape values, stepped by hand.
#include "framework/qvl1000/ui/particles/particle_fixture.h"

#include <cmath>
#include <set>

#include "game/comps/weather/weatherEmitter.h"
#include "game/comps/weather/weatherParticle.h"
#include "game/fx/partclasses.h"
#include "platform/display/display.h"

using platform::arr;
using platform::tbl;
using platform::Value;
using comps::weatherEmitter;
using comps::weatherParticle;

namespace {

struct WeatherParticles : ptest::ParticleTest {
    platform::GroupPtr root;
    comps::GeoInfo circle;
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        root = platform::display::newGroup();
        circle.type = "circle";
        circle.radius = 13;
        circle.name = std::string("dot");
    }
    void TearDown() override {
        root.reset();
        ptest::ParticleTest::TearDown();
    }
    comps::SpawnArgs args() {
        comps::SpawnArgs a;
        a.parent = root;
        a.geoinfo = &circle;
        return a;
    }
    // Emitter options on a point in the middle of the screen with a circle material.
    static Value dots(std::initializer_list<std::pair<const std::string, Value>> more) {
        Value o = tbl({{"maxparticles", 40},
                       {"geoinfo", tbl({{"type", "circle"}, {"radius", 5}, {"name", "dot"}})},
                       {"shape", tbl({{"type", "point"}, {"x", 480}, {"y", 320}})},
                       {"lifetime", 100}});
        for (const auto& [k, v] : more) o.set(k, v);
        return o;
    }
};

TEST_F(WeatherParticles, AParticleLivesItsLifetimeThenFadesAndIsDrawnAtItsSize) {
    weatherParticle p;
    auto a = args();
    a.size = a.endSize = 10;
    a.lifetime = 4;
    a.endFadeoutTime = 1;
    p.activate(a);
    ASSERT_TRUE(p.material);
    EXPECT_NEAR(p.material->xScale(), 10.0 / 26, 1e-9) << "a circle's width is twice its radius";
    EXPECT_NEAR(p.material->contentWidth(), 10, 1e-6);
    struct Step {
        int steps;  // of 0.25 s
        double alpha;
        bool alive;
    };
    // The step that reaches the lifetime already fades by its length.
    int done = 0;
    for (const Step s : {Step{8, 1, true}, Step{15, 1, true}, Step{16, 0.75, true}, Step{18, 0.25, true}, Step{20, 0, false}}) {
        for (; done < s.steps; ++done) p.update(0.25);
        EXPECT_NEAR(p.material->alpha(), s.alpha, 1e-9) << s.steps;
        EXPECT_EQ(p.isAlive(), s.alive) << s.steps;
    }
    // Past its life it keeps its end values until removed.
    weatherParticle q;
    a = args();
    a.size = 10, a.endSize = 20, a.alpha = 1, a.endAlpha = 0.2, a.rotation = 0, a.endRotation = 90, a.lifetime = 1;
    q.activate(a);
    for (int i = 0; i < 30; ++i) q.update(0.1);
    EXPECT_NEAR(q.size, 20, 1e-9);
    EXPECT_NEAR(q.material->alpha(), 0.2, 1e-9);
    EXPECT_NEAR(q.material->rotation(), 90, 1e-9);
    EXPECT_FALSE(q.isAlive());
}

TEST_F(WeatherParticles, DisplayObjectsAreReusedByNameOnly) {
    const auto* snow = fx::weatherLook("partsnowflakes");
    ASSERT_TRUE(snow);
    comps::MaterialInfo m{snow, 0, nullptr};
    rng->script = {0.9};  // the first display object takes frame 4 of 4
    weatherParticle p;
    auto a = args();
    a.geoinfo = nullptr;
    a.materialinfo = &m;
    p.activate(a);
    auto first = p.material;
    ASSERT_TRUE(first);
    rng->script = {0.0, 0.0};
    rng->next = 0;
    p.activate(a);
    EXPECT_EQ(p.material, first) << "the same material name keeps its object and its frame";
    EXPECT_EQ(rng->next, 0u) << "no new frame was drawn";
    // A named geometry (the shooting star's trail dots) keeps its shape from one activation to the next.
    a.materialinfo = nullptr;
    a.geoinfo = &circle;
    p.activate(a);
    auto dot = p.material;
    ASSERT_TRUE(dot);
    EXPECT_NE(dot, first);
    p.activate(a);
    EXPECT_EQ(p.material, dot) << "the same geometry name keeps its shape";
    EXPECT_FALSE(dot->isRemoved());
    // A geometry without a name is never reused.
    comps::GeoInfo unnamed;
    a.materialinfo = nullptr;
    a.geoinfo = &unnamed;
    p.activate(a);
    auto box = p.material;
    p.activate(a);
    EXPECT_NE(p.material, box);
    EXPECT_TRUE(box->isRemoved());
}

TEST_F(WeatherParticles, ForcesActWholeEachStepAndMassDividesThem) {
    struct Case {
        double mass, dt, vyAfterTwo;
    };
    // The spawn force acts in the first step, the constant force in the second; neither is
    // scaled by the step's length.
    for (const Case c : {Case{1, 0.1, 30}, Case{1, 0.5, 30}, Case{2, 0.1, 15}}) {
        weatherParticle p;
        auto a = args();
        a.mass = c.mass;
        a.forces = {0, 20};
        a.constantForce = {0, 10};
        a.lifetime = 10;
        p.activate(a);
        p.update(c.dt);
        p.update(c.dt);
        EXPECT_NEAR(p.vel.y, c.vyAfterTwo, 1e-9) << c.mass << " " << c.dt;
    }
    // A gust strength with no delay draws a new gust each step and never applies one.
    weatherParticle g;
    auto a = args();
    a.tuffacc = 50;
    a.tuffdelay = 0;
    a.lifetime = 10;
    g.activate(a);
    for (int i = 0; i < 5; ++i) g.update(0.1);
    EXPECT_NEAR(g.vel.x, 0, 1e-12);
    EXPECT_NEAR(g.vel.y, 0, 1e-12);
}

TEST_F(WeatherParticles, TheRateModeKeepsItsRemainderAndOtherModesNeedTheirOptions) {
    struct Case {
        const char* what;
        Value options;
        double dt;
        std::vector<size_t> activeAfter;
    };
    const std::vector<Case> cases = {
        {"rate 5, 0.1 s", dots({{"emitrate", 5}}), 0.1, {0, 1, 1, 2, 2, 3}},
        {"rate 5, 0.3 s", dots({{"emitrate", 5}}), 0.3, {1, 3, 4, 6}},
        {"no mode", dots({}), 0.3, {0, 0, 0}},
        {"burst without amount", dots({{"bursttime", 0.1}, {"burstamount", 0}}), 0.3, {0, 0}},
        {"burst of 3 each 0.25 s", dots({{"bursttime", 0.25}, {"burstamount", 3}}), 0.1, {0, 0, 3, 3, 3, 6}},
    };
    for (const auto& c : cases) {
        auto e = weatherEmitter::create(c.options, root);
        e->resume();
        std::vector<size_t> got;
        for (size_t i = 0; i < c.activeAfter.size(); ++i) {
            e->update(c.dt);
            got.push_back(e->active.size());
        }
        EXPECT_EQ(got, c.activeAfter) << c.what;
    }
    // A full pool drops spawns silently.
    auto e = weatherEmitter::create(dots({{"emitrate", 100}, {"maxparticles", 3}}), root);
    e->resume();
    e->update(0.1);
    EXPECT_EQ(e->active.size(), 3u);
    EXPECT_TRUE(e->dormant.empty());
}

TEST_F(WeatherParticles, WarmUpRunsItsStepsHiddenOverFramesThenShowsThem) {
    struct Case {
        double time, perFrame;
        std::vector<double> loopsLeft;  // after each frame
    };
    for (const Case& c : {Case{2, 0, {0}}, Case{2, 10, {20, 10, 0}}, Case{2.5, 1, {36.5, 35.5}}, Case{2.5, 0, {-0.5}}}) {
        Value o = dots({{"emitrate", 15}, {"warmuptime", c.time}});
        if (c.perFrame > 0) o.set("warmupmaxupdatesperframe", c.perFrame);
        auto e = weatherEmitter::create(o, root);
        e->update(1.0);
        EXPECT_EQ(e->frameCount, 0) << "paused until resumed";
        e->resume();
        for (size_t i = 0; i < c.loopsLeft.size(); ++i) {
            e->update(1.0);
            EXPECT_NEAR(e->warmUpLoops, c.loopsLeft[i], 1e-9) << c.time << " frame " << i;
            ASSERT_FALSE(e->active.empty());
            const bool done = c.loopsLeft[i] <= 0;
            EXPECT_EQ(e->active.front()->material->isVisible(), done) << "hidden while warming up";
        }
    }
    // 37.5 steps run as 38.
    auto e = weatherEmitter::create(dots({{"emitrate", 15}, {"warmuptime", 2.5}}), root);
    e->resume();
    e->update(1.0);
    EXPECT_EQ(e->frameCount, 38);
    e->update(0.5);
    EXPECT_EQ(e->frameCount, 39) << "then one step a frame";
}

TEST_F(WeatherParticles, DeadParticlesLeaveAsTheRemovalWindowReachesThem) {
    // 25 particles without a lifetime are dead at once; each step examines about n / 30 + 1.
    auto e = weatherEmitter::create(dots({{"lifetime", Value()}, {"maxparticles", 25}}), root);
    for (int i = 0; i < 25; ++i) e->spawn();
    e->resume();
    e->update(0.01);
    ASSERT_EQ(e->active.size(), 23u) << "step 0 examines indices 1 and 2";
    int steps = 1;
    while (!e->active.empty() && steps < 40) {
        e->updateEmitter(0.01);
        ++steps;
    }
    EXPECT_LE(steps, 30) << "every index is examined within 30 steps";
    // A fade-out time keeps a particle without a lifetime until it leaves the kill rectangle.
    auto f = weatherEmitter::create(dots({{"emitrate", 10}, {"lifetime", Value()}, {"fadeoutLifeEnd", 1}, {"maxparticles", 1}}), root);
    f->resume();
    for (int i = 0; i < 40; ++i) f->update(0.1);
    EXPECT_EQ(f->active.size(), 1u);
}

TEST_F(WeatherParticles, KillSidesAndShapeValuesResolveOnTheLandscapeScreen) {
    const auto& s = AS().screen;
    const double aw = s.right - s.left, ah = s.bottom - s.top;
    auto e = weatherEmitter::create(dots({{"screenkillbounds", tbl({{"left", "default"}, {"bottom", "default"}, {"top", -5}})}}), root);
    EXPECT_DOUBLE_EQ(e->kill.left, s.left);
    EXPECT_DOUBLE_EQ(e->kill.bottom, s.bottom);
    EXPECT_DOUBLE_EQ(e->kill.top, -5);
    EXPECT_DOUBLE_EQ(e->kill.right, s.right + aw) << "a missing side: one screen beyond";
    (void)ah;
    struct Case {
        Value v;
        double want;
    };
    Log::debugLevel = Log::LEVEL_WARN;
    for (const Case& c : {Case{"screen-center-x", 480}, Case{"screen-center-y", 320}, Case{"screen-width", 960},
                          Case{"screen-height", 640}, Case{12.5, 12.5}, Case{"middle", 0}})
        EXPECT_DOUBLE_EQ(weatherEmitter::fixupValue(c.v), c.want) << c.v.toString();
    EXPECT_TRUE(log->has("fixupValue() - unknown value middle"));
    // Particles that leave through a killing side go back to the pool, each at its next window
    // (30 steps cover the whole list); the pool neither grows nor loses one on the way.
    auto g = weatherEmitter::create(dots({{"emitrate", 30}, {"maxparticles", 3}, {"velAngle", 270}, {"velSpeed", 2000},
                                          {"lifetime", 100}, {"screenkillbounds", tbl({{"bottom", "default"}})}}), root);
    g->resume();
    g->update(0.1);
    ASSERT_EQ(g->active.size(), 3u);
    const std::set<weatherParticle*> first(g->active.begin(), g->active.end());
    std::set<weatherParticle*> returned;
    for (int i = 0; i < 31; ++i) {
        g->updateEmitter(0.1);
        EXPECT_EQ(g->active.size() + g->dormant.size(), 3u) << "step " << i;
        for (auto* p : g->dormant) returned.insert(p);
    }
    EXPECT_EQ(returned, first) << "each fell past the bottom and went back to the pool";
}

TEST_F(WeatherParticles, AnInheritedVelocityVariesWithinItsAngle) {
    auto e = weatherEmitter::create(dots({{"inheritPosition", true}, {"inheritVelocity", true}, {"velAngleVariance", 2},
                                          {"velSpeedVariance", 0}, {"emitrate", 30}, {"gravitySpeed", 0}}), root);
    e->setPosition(100, 100);
    e->setVelocity(60 * std::cos(350 * M_PI / 180), -60 * std::sin(350 * M_PI / 180));
    e->resume();
    e->update(1.0);
    ASSERT_FALSE(e->active.empty());
    for (auto* p : e->active) {
        const double speed = std::hypot(p->vel.x, p->vel.y);
        double ang = -std::atan2(p->vel.y, p->vel.x) * 180 / M_PI;
        if (ang < 0) ang += 360;
        EXPECT_NEAR(speed, 60, 1e-6);
        EXPECT_NEAR(ang, 350, 2.0001);
    }
}

}  // namespace
