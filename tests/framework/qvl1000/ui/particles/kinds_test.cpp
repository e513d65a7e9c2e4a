// The particle kinds: where 2D and screen particles leave the stage, the gravity each kind takes,
// the 3D bounce and settling, the plane kinds' required ground, and the physics kind on Box2D.
#include <gtest/gtest.h>

#include "platform/display/shapes.h"
#include "framework/qvl1000/ui/particles/particle_fixture.h"
#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "framework/qvl1000/ui/particles/qv2DPhyParticle.h"
#include "framework/qvl1000/ui/particles/qv3DParticle.h"
#include "framework/qvl1000/ui/particles/qvPlaneParticle.h"
#include "framework/qvl1000/ui/particles/qvPlaneScreenParticle.h"
#include "framework/qvl1000/ui/particles/qvScreenParticle.h"

namespace {

using platform::tbl;
using platform::Value;
using namespace qvl1000;

// Each test builds a particle from an options table, sets the frame time with setDt, calls update
// by hand and then reads back its death flag, speed, position or size. The edge tests use a frame
// time of zero, so a particle is judged exactly where its options put it. Limits are taken from
// AS(), which keeps the cases relative to the current screen. The physics tests have their own
// fixture, because there a shared world moves the bodies and must be stepped separately from the
// particle.
class ParticleKindsTest : public ptest::ParticleTest {};

// ---- qv2DParticle ----

TEST_F(ParticleKindsTest, FlatParticleDiesTenPointsBeyondTheSidesAndBottomButNeverAboveTheTop) {
    // The flat kind is tested against the visible screen rectangle, whose left and top need not be
    // zero, while the screen kind further down is tested against the content width and height.
    const auto& s = AS().screen;
    const double L = s.left, R = s.left + s.width, T = s.top, B = s.top + s.height;
    ASSERT_GT(s.width, 0);
    ASSERT_GT(s.height, 0);
    struct Case {
        const char* name;
        double x, y;
        bool dies;
    };
    // A point 9 outside survives and one 10 outside dies, so the limit itself already counts as
    // outside. The top is left out by default, which is why even 500 above it is harmless.
    const Case cases[] = {
        {"inside", (L + R) / 2, (T + B) / 2, false},
        {"9 left of the left edge", L - 9, (T + B) / 2, false},
        {"10 left of the left edge", L - 10, (T + B) / 2, true},
        {"9 right of the right edge", R + 9, (T + B) / 2, false},
        {"10 right of the right edge", R + 10, (T + B) / 2, true},
        {"10 below the bottom", (L + R) / 2, B + 10, true},
        {"far above the top", (L + R) / 2, T - 500, false},
    };
    // With no time passing, neither gravity nor speed can carry a particle over an edge, so a
    // one-point difference between two cases decides the result.
    setDt(0);
    for (const auto& c : cases) {
        auto p = qv2DParticle::create(tbl({{"x", c.x}, {"y", c.y}, {"gy", 0}}));
        p->update();
        EXPECT_EQ(p->dead, c.dies) << c.name;
    }
    auto top = qv2DParticle::create(tbl({{"x", (L + R) / 2}, {"y", T - 10}, {"gy", 0}, {"ignoreTop", false}}));
    top->update();
    EXPECT_TRUE(top->dead) << "with ignoreTop false the top edge counts";
}

TEST_F(ParticleKindsTest, FlatParticleEdgesOptionsAndParentOffset) {
    struct Case {
        const char* name;
        Value options;
        bool dies;
    };
    // A pad of 0 removes the margin, so x 95 is already outside a left edge of 100. The parent
    // offset is added at the left (95 + 10 = 105, inside) but subtracted at the right (205 - 10 =
    // 195, under 200) and at the bottom (305 - 10 = 295, under 300). A left edge of -1000 keeps
    // that side from deciding the other cases.
    const Case cases[] = {
        {"own edges", tbl({{"x", 95}, {"left", 100}, {"hpad", 0}}), true},
        {"ignoreLeft", tbl({{"x", 95}, {"left", 100}, {"hpad", 0}, {"ignoreLeft", true}}), false},
        {"offset pushes it in from the left", tbl({{"x", 95}, {"left", 100}, {"hpad", 0},
                                                    {"parentOffset", tbl({{"x", 10}, {"y", 0}})}}), false},
        {"right edge tests x minus the offset", tbl({{"x", 205}, {"left", -1000}, {"right", 200}, {"hpad", 0},
                                                     {"parentOffset", tbl({{"x", 10}, {"y", 0}})}}), false},
        {"bottom edge tests y minus the offset", tbl({{"x", 0}, {"left", -1000}, {"y", 305}, {"down", 300},
                                                      {"vpad", 0}, {"parentOffset", tbl({{"x", 0}, {"y", 10}})}}),
         false},
        {"ignoreDown", tbl({{"x", 0}, {"left", -1000}, {"y", 5000}, {"down", 300}, {"ignoreDown", true}}), false},
    };
    setDt(0);
    for (const auto& c : cases) {
        Value o = c.options;
        o.set("gy", 0);
        auto p = qv2DParticle::create(o);
        p->update();
        EXPECT_EQ(p->dead, c.dies) << c.name;
    }
}

TEST_F(ParticleKindsTest, GravityOfTheFlatAndTheGroundKinds) {
    struct Case {
        const char* name;
        Value options;
        std::optional<double> appGravity;
        double flat, ground;
    };
    // The flat kind falls towards larger y and the ground kind towards smaller z, so the
    // application's 600 becomes 600 for one and -600 for the other. Values given in the options
    // are taken with their sign as they are: gravity 50 yields 50 for both. Zero counts as a given
    // value and does not fall back to the application or to the defaults of 500 and -100.
    const Case cases[] = {
        {"the application's gravity", tbl({}), 600.0, 600, -600},
        {"no application gravity", tbl({}), std::nullopt, 500, -100},
        {"gy / gz 0 switch it off", tbl({{"gy", 0}, {"gz", 0}}), 600.0, 0, 0},
        {"gravity 0 switches it off", tbl({{"gravity", 0}}), 600.0, 0, 0},
        {"gravity wins over gy / gz", tbl({{"gravity", 50}, {"gy", 70}, {"gz", 70}}), 600.0, 50, 50},
        {"gy / gz alone", tbl({{"gy", 70}, {"gz", 70}}), std::nullopt, 70, 70},
    };
    for (const auto& c : cases) {
        // The field has to be set before create, since the particle's gravity is read straight
        // after it without any update. Setting it to nil clears what an earlier case left behind.
        if (c.appGravity) setGravity(*c.appGravity);
        else setAppField(app, "gravity", Value());
        EXPECT_EQ(qv2DParticle::create(c.options)->gy, c.flat) << c.name;
        EXPECT_EQ(qv3DParticle::create(c.options)->gz, c.ground) << c.name;
    }
}

// ---- qv3DParticle ----

TEST_F(ParticleKindsTest, GroundParticleBouncesWithAThirdOfItsSpeedAndLosesATenthOfItsGlide) {
    // The step takes z from 1 to 1 - 100 * 0.02 = -1, and the landing puts it back to exactly 0.
    // The downward 100 turns into an upward 36, while vx 50 and vy 20 keep nine tenths. The
    // particle is not on the ground yet, because it leaves again at that upward speed.
    auto p = qv3DParticle::create(tbl({{"y", 300}, {"z", 1}, {"vz", -100}, {"vx", 50}, {"vy", 20}, {"gz", 0}}));
    setDt(0.02);  // one step takes it 2 points down, below the ground
    p->update();
    EXPECT_DOUBLE_EQ(p->z, 0);
    EXPECT_DOUBLE_EQ(p->vz, 36);
    EXPECT_DOUBLE_EQ(p->vx, 45);
    EXPECT_DOUBLE_EQ(p->vy, 18);
    EXPECT_DOUBLE_EQ(p->ui->y(), p->y) << "drawn on the ground";
    EXPECT_FALSE(p->onground);
}

TEST_F(ParticleKindsTest, GroundParticleThatCannotLiftOffSettlesAndFadesOut) {
    // This gravity changes vz by -100000 * 0.02 = -2000 in every step, so the upward speed left by
    // the first landing is used up within the second update.
    auto p = qv3DParticle::create(tbl({{"z", 1}, {"vz", -100}, {"gz", -100000}}));
    setDt(0.02);
    p->update();  // lands and bounces
    ASSERT_FALSE(p->onground);
    p->update();  // the bounce is beaten by gravity at once: settles
    EXPECT_TRUE(p->onground);
    EXPECT_EQ(p->vz, 0);
    EXPECT_DOUBLE_EQ(p->alphaRate, -0.05);
    int updates = 0;
    // The bound of 100 ends the loop if the particle never dies. The expected count is 1 / 0.05 =
    // 20, with one update of tolerance because 0.05 has no exact binary form and the repeated
    // subtraction may miss zero by a hair.
    while (!p->dead && updates < 100) {
        p->update();
        ++updates;
    }
    EXPECT_TRUE(p->dead);
    EXPECT_NEAR(updates, 20, 1) << "alpha 1 at 0.05 an update";
}

TEST_F(ParticleKindsTest, GroundParticleMeasuresItsSizeOnce) {
    // The sizes are half the group's height (30 to 15) and half its width (40 to 20). They are
    // taken at the first update, not at creation, so content must be in the group by then; the
    // much larger rectangle added later changes nothing.
    auto p = qv3DParticle::create(tbl({{"gz", 0}}));
    platform::display::newRect(p->group(), 0, 0, 40, 30);
    setDt(0);
    p->update();
    EXPECT_DOUBLE_EQ(p->size, 15);
    EXPECT_DOUBLE_EQ(p->sizew, 20);
    platform::display::newRect(p->group(), 0, 0, 400, 300);
    p->update();
    EXPECT_DOUBLE_EQ(p->size, 15);
}

// ---- Screen and plane kinds ----

TEST_F(ParticleKindsTest, ScreenParticleLeavesTheContentAreaByAHundred) {
    const double W = AS().width, H = AS().height;
    struct Case {
        const char* name;
        Value options;
        bool dies;
    };
    // The margin here is 100, again with the limit itself counting as outside. Unlike in the flat
    // kind, the offset is added on the right too: W + 99 + 1 reaches W + 100 and dies. In the last
    // case y is -99 - 1 = -100 and dies, although a height of -50 would draw the particle lower,
    // at -49; the height plays no part in the top test.
    const Case cases[] = {
        {"inside", tbl({{"x", W / 2}, {"y", H / 2}}), false},
        {"99 left", tbl({{"x", -99}, {"y", H / 2}}), false},
        {"100 left", tbl({{"x", -100}, {"y", H / 2}}), true},
        {"100 right", tbl({{"x", W + 100}, {"y", H / 2}}), true},
        {"100 below", tbl({{"x", W / 2}, {"y", H + 100}}), true},
        {"far above", tbl({{"x", W / 2}, {"y", -1000}}), false},
        {"above, top counted", tbl({{"x", W / 2}, {"y", -100}, {"ignoreTop", false}}), true},
        {"offset on the left", tbl({{"x", -100}, {"y", H / 2}, {"parentOffset", tbl({{"x", 1}, {"y", 0}})}}), false},
        {"offset on the right", tbl({{"x", W + 99}, {"y", H / 2}, {"parentOffset", tbl({{"x", 1}, {"y", 0}})}}),
         true},
        {"top uses the model y", tbl({{"x", W / 2}, {"y", -99}, {"z", -50}, {"ignoreTop", false},
                                      {"parentOffset", tbl({{"x", 0}, {"y", -1}})}}),
         true},
    };
    setDt(0);
    for (const auto& c : cases) {
        auto p = qvScreenParticle::create(c.options);
        p->update();
        EXPECT_EQ(p->dead, c.dies) << c.name;
    }
}

TEST_F(ParticleKindsTest, PlaneKindsNeedAGround) {
    // The accepted case comes first because the refused one puts the engine into its failed state,
    // after which the first check could not hold. The ground value is kept as it was given, and
    // both plane kinds report the same message.
    auto ok = qvPlaneParticle::create(tbl({{"ground", 1}}));
    EXPECT_FALSE(platform::engine().failed());
    EXPECT_EQ(ok->ground, Value(1));
    qvPlaneScreenParticle::create();
    EXPECT_TRUE(platform::engine().failed());
    EXPECT_EQ(platform::engine().failure(), qvPlaneParticle::kNoGround);
    EXPECT_TRUE(log->has(qvPlaneParticle::kNoGround));
}

TEST_F(ParticleKindsTest, PlaneScreenParticleRunsThePlaneStepThenTheScreenTest) {
    // The override notes whether the particle was already dead when the plane step ran. With x at
    // -100 the screen test is sure to kill it, so "plane:alive" can only appear if the plane step
    // came first.
    struct Counting : qvPlaneScreenParticle {
        std::vector<std::string> seen;
        void updatePlane() override { seen.push_back(dead ? "plane:dead" : "plane:alive"); }
    };
    auto p = qvClassBase::make<Counting>(tbl({{"ground", true}, {"x", -100}, {"y", 10}}));
    EXPECT_EQ(p->size, 0);
    setDt(0);
    p->update();
    EXPECT_EQ(p->seen, std::vector<std::string>{"plane:alive"});
    EXPECT_TRUE(p->dead);
}

// ---- qv2DPhyParticle ----

class PhysicsParticleTest : public ptest::ParticleTest {
protected:
    // The base set-up runs first to provide a new engine and application. The world is then
    // emptied and started, so that the body counts below cover the bodies of one test only.
    void SetUp() override {
        ptest::ParticleTest::SetUp();
        platform::physics::world().reset();
        platform::physics::world().start();
    }
    // The radius goes into the options because the group is still empty when the particle is
    // created; with it the body can be made at once, and the circle drawn afterwards only gives
    // the particle something to show.
    std::shared_ptr<qv2DPhyParticle> ball(Value options) {
        options.set("radius", 10);
        auto p = qv2DPhyParticle::create(options);
        platform::display::newCircle(p->group(), 0, 0, 10);
        return p;
    }
};

TEST_F(PhysicsParticleTest, MovesWhereTheWorldPutsItAndTakesImpulsesOnTheBody) {
    auto p = ball(tbl({{"x", 100}, {"y", 100}, {"gy", 0}}));
    ASSERT_TRUE(p->body);
    EXPECT_EQ(platform::physics::world().bodyCount(), 1u);
    p->applyImpulseV(qvVector3(5, 0, 0));
    // The world is stepped directly, 30 times 1/60 or half a second, and the particle only takes
    // over the body's position in the update that follows. With gy 0 in the options, the fall can
    // come from the world alone.
    for (int i = 0; i < 30; ++i) platform::physics::world().step(1.0 / 60);
    p->update();
    EXPECT_GT(p->y, 100) << "falls under the world's gravity, not its own";
    EXPECT_GT(p->x, 100) << "pushed sideways";
    EXPECT_EQ(p->x, p->ui->x());
    EXPECT_FALSE(p->dead);
    // Destroying the particle must also take its body out of the world, or the body would go on
    // being simulated with nothing to show it.
    p->destroy();
    EXPECT_EQ(platform::physics::world().bodyCount(), 0u);
}

TEST_F(PhysicsParticleTest, DiesBelowTheScreenByTheFlatTest) {
    const auto& s = AS().screen;
    // The particle starts 20 below the bottom edge, past the margin of 10, so the first update
    // kills it without a world step.
    auto p = ball(tbl({{"x", s.left + s.width / 2}, {"y", s.top + s.height + 20}}));
    p->update();
    EXPECT_TRUE(p->dead);
}

TEST_F(PhysicsParticleTest, RefusedBodiesAreLoggedAndLeaveNone) {
    auto bad = qv2DPhyParticle::create(tbl({{"radius", 10}, {"type", "floating"}}));
    EXPECT_FALSE(bad->body);
    EXPECT_TRUE(log->has("unknown body type"));
    // With neither a radius nor any content there is no shape to derive, so creation leaves the
    // body unset. Once a rectangle is in the group, createPhysics succeeds, and calling it again
    // swaps the body, so the count stays at 1.
    auto empty = qv2DPhyParticle::create();
    EXPECT_FALSE(empty->body) << "an empty group has nothing to give a body";
    platform::display::newRect(empty->group(), 0, 0, 20, 20);
    EXPECT_TRUE(empty->createPhysics(tbl({{"density", 1}})));
    EXPECT_TRUE(empty->createPhysics(tbl({})));
    EXPECT_EQ(platform::physics::world().bodyCount(), 1u) << "a second createPhysics replaces the body";
}

}  // namespace
