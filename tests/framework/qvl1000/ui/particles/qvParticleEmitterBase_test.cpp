// Emission: when particles come (rate, count, duration, the per-update cap, disabling), what
// each particle gets (offsets, impulses, gravity, scale, damping, the target's motion), the order
// of the random draws, the particle classes, and the engine that holds the emitters.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/qvl1000/ui/particles/particle_fixture.h"
#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/particles/qvParticleEngine.h"
#include "framework/qvl1000/ui/qv2DLayer.h"

namespace {

using platform::Args;
using platform::arr;
using platform::tbl;
using platform::Value;
using namespace qvl1000;

// Emitters are driven as in a running application: a frame calls the layer as an updater, the
// layer runs its particle engine, and each live emitter makes the particles that are due. A
// callback set by the options helper records each particle and its time, and most tests compare
// those records. Scripted random numbers make ranges exact and reveal the order of draws. Emission
// times depend on the first frame, which the fixture places at 1000 before any emitter exists.
constexpr const char* kBase = qvParticleBase::kModulePath;

class EmitterTest : public ptest::ParticleTest {
protected:
    // The frame at the start time gives the application its clock before emitters are added, so
    // their first particle is due at 1000 and not at some earlier time.
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        layer = qv2DLayer::create();
        app->addUpdater(layer);
        frameAt(start);
    }
    // Options with the base class and an efn that notes the clock time of each particle.
    Value options(std::initializer_list<std::pair<std::string, Value>> fields) {
        Value o = tbl(fields);
        // A test's own choice of class is kept, but a callback in its fields is replaced; a test
        // that needs its own callback must build the table itself.
        if (o.get("classes").isNil()) o.set("classes", kBase);
        o.set("efn", platform::fn([this](const Args& a) {
                  emittedAt.push_back(app->time);
                  made.push_back(a[0].as<qvParticleBase>());
                  return Value();
              }));
        return o;
    }
    // Frames 16 or 17 ms apart (60 a second) up to and including `until`.
    void framesUntil(double until) {
        // The frame counter lives in the fixture, so a later call carries on along the same grid:
        // 1016, 1033, 1050, 1066 and so on. The frame that would pass the limit is given back, and
        // the next call starts with it.
        while (true) {
            double t = start + std::floor(static_cast<double>(++frame) * 50.0 / 3.0);
            if (t > until) {
                --frame;
                return;
            }
            frameAt(t);
        }
    }
    // Particles made in one update at the given time.
    size_t burstAt(double t) {
        // Counting the difference allows several bursts in one test without clearing the list. The
        // same time may be passed again, which gives an update in which no time passes.
        size_t before = made.size();
        frameAt(t);
        return made.size() - before;
    }

    const double start = 1000;
    int frame = 0;
    std::shared_ptr<qv2DLayer> layer;
    std::vector<double> emittedAt;
    std::vector<std::shared_ptr<qvParticleBase>> made;
};

TEST_F(EmitterTest, CountedEmitterMakesOneEachRateThenStopsAndLeavesItsEngine) {
    // Particles are due at 1000, 1100 and 1200 but come only in a frame strictly later than that,
    // so the frames at exactly 1100 and 1200 make none. After the third particle the emitter is
    // still in its engine; the next update, at 1233, finds the count used up, stops it and drops
    // it.
    auto e = layer->emit(options({{"count", 3}, {"rate", 100}}));
    framesUntil(1216);
    EXPECT_EQ(emittedAt, (std::vector<double>{1016, 1116, 1216}));
    EXPECT_EQ(layer->PE->members.size(), 1u);
    framesUntil(1233);
    EXPECT_FALSE(e->emitting);
    EXPECT_TRUE(e->dead);
    EXPECT_TRUE(layer->PE->members.empty());
    EXPECT_EQ(made.size(), 3u);
}

TEST_F(EmitterTest, FractionalCountsRoundHalfUp) {
    struct Case {
        double count;
        size_t made;
    };
    // The first burst uses up the rounded count and the second lets the emitter notice that and
    // die. A count of 0.4 rounds to 0 and ends without a single particle.
    for (Case c : {Case{2.5, 3}, Case{0.4, 0}, Case{1, 1}}) {
        made.clear();
        auto e = layer->emit(options({{"count", c.count}, {"rate", 0}}));
        burstAt(app->time + 16);
        EXPECT_EQ(made.size(), c.made) << "count " << c.count;
        burstAt(app->time + 16);
        EXPECT_TRUE(e->dead) << "count " << c.count;
    }
}

TEST_F(EmitterTest, RateZeroEmitsTheWholeCountAtOnceEvenWithoutTimePassing) {
    // The burst repeats the time of the last frame. A positive rate would need the clock to move
    // past the due time, but with rate 0 there is nothing to wait for.
    layer->emit(options({{"count", 10}, {"rate", 0}}));
    EXPECT_EQ(burstAt(app->time), 10u);
}

TEST_F(EmitterTest, RateZeroWithoutACountMakesTheCapEveryUpdate) {
    // The loop ends once the count has gone past maxpercycle, so a cap of 3 gives 4 particles in
    // each update. The second burst at the same time shows that the cap applies per update and not
    // per span of time.
    layer->emit(options({{"rate", 0}, {"maxpercycle", 3}}));
    EXPECT_EQ(burstAt(1016), 4u);
    EXPECT_EQ(burstAt(1016), 4u);
}

TEST_F(EmitterTest, LongFrameIsCappedAndTheBacklogFollows) {
    // At 2000 a hundred particles are due, but 51 is the most one update makes. Two such updates
    // move the due time to 1000 + 102 * 10 = 2020, so the frame at 2033 makes those of 2020 and
    // 2030. The frame at 2050 makes only the one of 2040, as a particle due at that very moment
    // waits for the next frame.
    layer->emit(options({{"rate", 10}}));
    EXPECT_EQ(burstAt(2000), 51u);
    EXPECT_EQ(burstAt(2016), 51u);
    EXPECT_EQ(burstAt(2033), 2u);  // the clock at 2020 catches up by 10 ms a particle
    EXPECT_EQ(burstAt(2050), 1u);
    EXPECT_EQ(burstAt(2066), 2u);
}

TEST_F(EmitterTest, DurationStopsAtTheFirstUpdatePastItsEnd) {
    // At 2000 exactly the duration is reached but not passed, so the emitter is still running. At
    // 2016 the end is checked before emission, so the particle due at 2000 is never made and the
    // total stays at the ten due from 1000 to 1900.
    auto e = layer->emit(options({{"duration", 1000}, {"rate", 100}}));
    framesUntil(2000);
    EXPECT_TRUE(e->emitting);
    size_t n = made.size();
    framesUntil(2016);
    EXPECT_TRUE(e->dead);
    EXPECT_EQ(made.size(), n);
    EXPECT_EQ(n, 10u);
}

TEST_F(EmitterTest, EmitterThatOutlivesAStopCanRunAgain) {
    // With emitDie false a stop leaves the emitter alive and in its engine. Each start after a
    // stop grants the full count again, so 2 more come at 1050 and at 1066. Calling start twice
    // does not double it.
    auto e = layer->emit(options({{"count", 2}, {"rate", 0}, {"emitDie", false}}));
    burstAt(1016);
    burstAt(1033);  // count used up: stops, stays
    EXPECT_FALSE(e->emitting);
    EXPECT_FALSE(e->dead);
    EXPECT_EQ(layer->PE->members.size(), 1u);
    e->start();
    EXPECT_EQ(burstAt(1050), 2u) << "a full new cycle";
    e->stop();
    e->start();
    e->start();  // a second start while emitting changes nothing
    EXPECT_EQ(burstAt(1066), 2u);
}

TEST_F(EmitterTest, DisabledEmitterResumesAtItsRateWithoutABurst) {
    auto e = layer->emit(options({{"rate", 100}}));
    framesUntil(1500);
    size_t before = made.size();
    // The emitter stays disabled for two seconds, in which twenty particles would have fallen due.
    // They are not made up for: the first frame after enabling makes exactly one.
    e->disable();
    framesUntil(3500);
    EXPECT_EQ(made.size(), before);
    e->enable();
    framesUntil(3516);
    EXPECT_EQ(made.size(), before + 1);
}

TEST_F(EmitterTest, EmissionClockIgnoresTheTimeFactor) {
    // If the factor sped up emission there would be about 25 particles in this second instead of
    // 10. It is handed on to the particles, whose motion it scales.
    layer->emit(options({{"rate", 100}, {"timek", 2.5}}));
    framesUntil(2000);
    EXPECT_EQ(made.size(), 10u);
    EXPECT_EQ(made.front()->timek, 2.5);
}

TEST_F(EmitterTest, FlatParticlesWithoutAGravityRangeFallAtTheApplicationsGravity) {
    setGravity(600);
    // With gMin false the emitter imposes no gravity, and the flat particle takes the
    // application's 600. A range given to the emitter wins over that, and equal bounds make the
    // result exactly 30.
    layer->emit(options({{"count", 1}, {"rate", 0}, {"classes", qv2DParticle::kModulePath}, {"gMin", false}}));
    burstAt(1016);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->gy, 600);
    made.clear();
    layer->emit(options({{"count", 1}, {"rate", 0}, {"classes", qv2DParticle::kModulePath},
                         {"gMin", arr({0, 30, 0})}, {"gMax", arr({0, 30, 0})}}));
    burstAt(1033);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->gy, 30);
}

TEST_F(EmitterTest, ImpulseRangesDrawWholeNumbersPerAxis) {
    struct Case {
        double u;
        double vx;
    };
    // A draw gives floor(u * 601) - 300: 0 gives -300, 0.5 gives floor(300.5) - 300 = 0, and
    // 0.9999 gives 600 - 300 = 300, so both ends can be reached.
    for (Case c : {Case{0, -300}, Case{0.5, 0}, Case{0.9999, 300}}) {
        rng->script = {0.5, 0, c.u, 0.3, 0.7};  // scale, class, then the impulse's x, y, z
        // The generator is shared by all cases, so its position and its record of draws must be
        // reset along with the script.
        rng->next = 0;
        rng->draws.clear();
        made.clear();
        layer->emit(options({{"count", 1}, {"rate", 0}, {"forMin", arr({-300, 20, 800})},
                             {"forMax", arr({300, 20, 800})}}));
        burstAt(app->time);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->vx, c.vx) << "u " << c.u;
        EXPECT_EQ(made[0]->vy, 20);
        EXPECT_EQ(made[0]->vz, 800);
        // Axes with equal bounds still use up a draw for the impulse, unlike those of offsets and
        // gravity, so a script has to supply a number for each of the three.
        EXPECT_EQ(rng->draws, (std::vector<std::string>{"u", "1,1", "-300,300", "20,20", "800,800"}));
    }
}

TEST_F(EmitterTest, DirectNotationReadsTheRangeAsAngleLengthAndHeight) {
    // The flag sits on the upper bound's table alone. Angle 0 with length 100 gives 100 along x
    // and nothing along y, and the third number is used as the height speed directly.
    Value forMax = arr({0, 100, 5});
    forMax.set("directnotation", true);
    layer->emit(options({{"count", 1}, {"rate", 0}, {"forMin", arr({0, 100, 5})}, {"forMax", forMax}}));
    burstAt(app->time);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0]->vx, 100, 1e-9);
    EXPECT_NEAR(made[0]->vy, 0, 1e-9);
    EXPECT_EQ(made[0]->vz, 5);
}

TEST_F(EmitterTest, DrawsComeInAFixedOrder) {
    // Offsets and gravity draw only on the axes whose bounds differ.
    platform::modules().registerFactory("test.particles.Other", [](const Value& o) {
        return Value(qvParticleBase::create(o));
    });
    rng->fallback = 0.5;
    // The record reads: offset x, gravity y, two plain draws for damping and scale, the class as
    // an index from 1 to 2, then the three impulse axes. Changing this order would hand scripted
    // numbers to the wrong property. At 0.5 gravity is floor(0.5 * 101) + 100 = 150 and damping is
    // 0.2 + 0.5 * 0.2 = 0.3.
    layer->emit(options({{"count", 1}, {"rate", 0}, {"offMin", arr({-5, 0, 0})}, {"offMax", arr({5, 0, 0})},
                         {"gMin", arr({0, 100, 0})}, {"gMax", arr({0, 200, 0})}, {"dampenMin", 0.2},
                         {"dampenMax", 0.4}, {"classes", arr({kBase, kBase})}}));
    burstAt(app->time);
    EXPECT_EQ(rng->draws, (std::vector<std::string>{"-5,5", "100,200", "u", "u", "1,2", "0,0", "0,0", "0,0"}));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->gy, 150);
    EXPECT_DOUBLE_EQ(*made[0]->dampening, 0.3);
}

TEST_F(EmitterTest, ParticlesGetThePointTheScaleAndTheArguments) {
    auto target = qvl1000::qvSpriteBase::create(tbl({{"x", 100}, {"y", 50}, {"z", 5}}));
    rng->fallback = 0.5;
    // The emitter's own point is added to the target's: 100 + 10 and 50 + 20, with the height
    // coming from the target. A pair of scales is a range, so 0.5 between 1 and 3 gives 2, whereas
    // the single number used below is taken as it is for both axes.
    layer->emit(options({{"count", 1}, {"rate", 0}, {"x", 10}, {"y", 20}, {"target", Value(target)},
                         {"scale", arr({1, 3})}, {"pargs", tbl({{"id", "spark"}})}}));
    burstAt(app->time);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->x, 110);
    EXPECT_EQ(made[0]->y, 70);
    EXPECT_EQ(made[0]->z, 5);
    EXPECT_EQ(made[0]->ui->xScale(), 2);
    EXPECT_EQ(made[0]->idParticle, "spark");
    EXPECT_TRUE(made[0]->ui->isVisible());
    // Positions in the layer count from 1, so this is its first member.
    EXPECT_EQ(layer->indexOf(made[0].get()), 1u);

    made.clear();
    layer->emit(options({{"count", 1}, {"rate", 0}, {"scale", 2}}));
    burstAt(app->time);
    EXPECT_EQ(made[0]->ui->xScale(), 2);
    EXPECT_EQ(made[0]->ui->yScale(), 2);
}

TEST_F(EmitterTest, TrailTakesItsTargetsVelocityEvenAfterItWasStopped) {
    auto target = qvl1000::qvSpriteBase::create(tbl({{"x", 0}}));
    auto e = layer->emit(options({{"count", 1}, {"rate", 0}, {"target", Value(target)},
                                  {"useTargetVelocity", true}, {"autostart", false}}));
    // A speed needs two positions, so this frame only notes where the target is. Five points in
    // the next 10 ms give 500 a second, measured although the emitter has not started, so the
    // first particle after start already has the speed.
    frameAt(1010);  // first sight of the target
    target->x += 5;
    frameAt(1020);
    EXPECT_DOUBLE_EQ(e->targetVelX, 500);
    e->start();
    target->x += 5;
    frameAt(1030);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_DOUBLE_EQ(made[0]->vx, 500);
}

TEST_F(EmitterTest, ClassesByPathByModuleAndByFunction) {
    const std::string path = "test.particles.Mine";
    // Registering the class under a path also makes it available through the module table, so the
    // path and the required module lead to the same class.
    classes().add<qv2DParticle>(path);
    Value module = platform::modules().require(path);
    ASSERT_TRUE(module.isTable());
    Value maker = platform::fn([](const Args& a) { return Value(qvParticleBase::create(a[0])); });
    for (const Value& cls : {Value(path), module, maker}) {
        made.clear();
        layer->emit(options({{"count", 1}, {"rate", 0}, {"classes", cls}}));
        burstAt(app->time);
        ASSERT_EQ(made.size(), 1u) << cls.describe();
    }
    // The list now holds the particle of the last case, the function's. As it is not a flat
    // particle, the function's own result was used.
    EXPECT_TRUE(std::dynamic_pointer_cast<qv2DParticle>(made[0]) == nullptr);
}

TEST_F(EmitterTest, UnknownClassIsAnErrorAndTheEmitterMakesNothing) {
    auto e = layer->emit(options({{"count", 2}, {"rate", 0}, {"classes", arr({"no.such.Particle"})}}));
    // The name is resolved while the emitter is being created, so the error is logged before any
    // frame. The emitter remains usable but empty, and a direct call of emit returns null, which
    // callers must expect.
    EXPECT_TRUE(log->has("Invalid particle class: no.such.Particle"));
    EXPECT_TRUE(e->classes.empty());
    EXPECT_EQ(burstAt(app->time), 0u);
    EXPECT_EQ(e->emit(), nullptr);
}

TEST_F(EmitterTest, EngineTakesEveryEmitterAndLinksItToItsLayer) {
    // One more than the engine's max of 200 is added and all are kept, so that number does not
    // limit how many emitters an engine takes. Autostart is off because only membership matters
    // here.
    for (int i = 0; i < 201; ++i) layer->emit(tbl({{"autostart", false}, {"classes", kBase}}));
    EXPECT_EQ(layer->PE->members.size(), 201u);
    auto e = layer->PE->emitters().back();
    // The links back to the layer and the engine are weak and must be locked before use, so an
    // emitter does not keep its owners alive.
    EXPECT_EQ(e->_layer.lock(), layer);
    EXPECT_EQ(e->_engine.lock(), layer->PE);
    EXPECT_EQ(layer->PE->max, 200);
}

TEST_F(EmitterTest, EngineWithAPlainGroupShowsParticlesWithoutSteppingThem) {
    auto g = platform::display::newGroup();
    auto engine = qvParticleEngine::create(tbl({{"layer", Value(g)}}));
    auto e = qvParticleEmitterBase::create(options({{"count", 1}, {"rate", 0}}));
    // Nothing calls this engine from the frame, so the test updates it by hand; rate 0 lets the
    // particle come without any time passing.
    engine->add(e);
    engine->update();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->ui->parent(), g);
    EXPECT_TRUE(made[0]->ui->isVisible());
}

TEST_F(EmitterTest, LayerWritesItsTimeFactorIntoRecordsWithoutOne) {
    auto slow = qv2DLayer::create(tbl({{"timek", 2.5}}));
    Value rec = tbl({{"autostart", false}});
    // The factor is written into the caller's own table, so a record reused with another layer
    // would carry 2.5 along. A record that already has a factor keeps it, and a ready-made emitter
    // is taken in as the same object with its own factor unchanged.
    auto e = slow->emit(rec);
    EXPECT_EQ(rec.get("timek"), Value(2.5));
    EXPECT_EQ(e->timek, 2.5);
    Value own = tbl({{"autostart", false}, {"timek", 1}});
    EXPECT_EQ(slow->emit(own)->timek, 1);
    auto ready = qvParticleEmitterBase::create(tbl({{"autostart", false}}));
    EXPECT_EQ(slow->emit(Value(ready)), ready);
    EXPECT_EQ(ready->timek, 1);
}

TEST_F(EmitterTest, EfnHearsEachParticleWithItsEmitter) {
    std::vector<std::pair<Value, Value>> heard;
    // The table is built here without the options helper, which would put its own callback in
    // place of this one.
    auto e = layer->emit(tbl({{"count", 2}, {"rate", 0}, {"classes", kBase}, {"efn", platform::fn([&](const Args& a) {
                                                                                heard.emplace_back(a[0], a[1]);
                                                                                return Value();
                                                                            })}}));
    burstAt(app->time);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].second.as<qvParticleEmitterBase>(), e);
    EXPECT_TRUE(heard[0].first.as<qvParticleBase>() != nullptr);
}

TEST_F(EmitterTest, RandomFIsUniformOverTheRange) {
    struct Case {
        double u, expected;
    };
    // The result is 10 + u * 10 and is not rounded: 0.75 gives 17.5, where the whole-number draws
    // used for impulses would give an integer.
    for (Case c : {Case{0, 10}, Case{0.5, 15}, Case{0.75, 17.5}}) {
        rng->script = {c.u};
        rng->next = 0;
        EXPECT_DOUBLE_EQ(qvParticleEmitterBase::randomF(10, 20), c.expected);
    }
}

}  // namespace
