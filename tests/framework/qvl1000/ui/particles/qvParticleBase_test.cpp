// The particle step: fading, damping, the time factor, gravity on and off the ground, forces and
// impulses, and the hidden start.
#include <gtest/gtest.h>

#include "framework/qvl1000/ui/particles/particle_fixture.h"
#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"

namespace {

using platform::arr;
using platform::tbl;
using platform::Value;
using qvl1000::qvParticleBase;

// Single particles are stepped with a fixed frame time and their speed, position, alpha and
// rotation are compared with values worked out by hand. The fixture writes the frame time into the
// application, where the particle's update reads it. Round steps such as 1, 0.5 and 0.1 seconds
// make the order of operations inside an update visible in the results.
class ParticleBaseTest : public ptest::ParticleTest {};

TEST_F(ParticleBaseTest, FadesByItsRateEachUpdateAndDiesAtZeroUnlessToldNotTo) {
    struct Case {
        bool alphaDie;
        bool deadAtEnd;
    };
    // The rate is subtracted once per update whatever the frame time. A quarter is exact in
    // binary, so the alphas can be compared without tolerance. The extra update at the end shows
    // that alpha stays at 0 when the particle lives on.
    for (Case c : {Case{true, true}, Case{false, false}}) {
        auto p = qvParticleBase::create(tbl({{"alphaRate", -0.25}, {"alphaDie", c.alphaDie}}));
        setDt(0.016);
        std::vector<double> alphas;
        std::vector<bool> deads;
        for (int i = 0; i < 4; ++i) {
            p->update();
            alphas.push_back(p->ui->alpha());
            deads.push_back(p->dead);
        }
        EXPECT_EQ(alphas, (std::vector<double>{0.75, 0.5, 0.25, 0}));
        EXPECT_EQ(deads, (std::vector<bool>{false, false, false, c.deadAtEnd})) << "alphaDie " << c.alphaDie;
        p->update();
        EXPECT_EQ(p->ui->alpha(), 0);
    }
}

TEST_F(ParticleBaseTest, ARisingAlphaStopsAtOneAndNeverKills) {
    // Alpha goes from 0.5 to 0.8, and the next step to 1.1 is held at 1, where the remaining
    // updates leave it.
    auto p = qvParticleBase::create(tbl({{"alpha", 0.5}, {"alphaRate", 0.3}}));
    setDt(0.016);
    for (int i = 0; i < 5; ++i) p->update();
    EXPECT_EQ(p->ui->alpha(), 1);
    EXPECT_FALSE(p->dead);
}

TEST_F(ParticleBaseTest, ParticleWithoutFadeLivesOnAtAlphaZero) {
    // Only a fade kills: a particle drawn at alpha 0 that does not fade stays.
    auto p = qvParticleBase::create(tbl({{"alpha", 0}}));
    setDt(0.016);
    p->update();
    EXPECT_FALSE(p->dead);
}

TEST_F(ParticleBaseTest, DampingHalvesTheFlatVelocityOverOneSecondAndLeavesTheHeightAlone) {
    // Over a full second the distance equals the speed used for the move, so x 50 instead of 100
    // shows that damping is applied before the position.
    auto p = qvParticleBase::create(tbl({{"vx", 100}, {"vy", -40}, {"vz", 30}, {"dampening", 0.5}}));
    setDt(1);
    p->update();
    EXPECT_DOUBLE_EQ(p->vx, 50);
    EXPECT_DOUBLE_EQ(p->vy, -20);
    EXPECT_DOUBLE_EQ(p->vz, 30);
    // The position moves at the damped velocity.
    EXPECT_DOUBLE_EQ(p->x, 50);
    EXPECT_DOUBLE_EQ(p->y, -20);
    EXPECT_DOUBLE_EQ(p->z, 30);
}

TEST_F(ParticleBaseTest, TimeFactorScalesMotionButNotTheFadeOrTheSpinDecay) {
    // Both turn at 90 a second for 0.1 seconds: 9 degrees, or 22.5 with the factor 2.5. The angle
    // uses the spin from before its decay, otherwise it would be 4.5. The decay itself is applied
    // per update, 90 * 0.5 = 45 for both.
    auto slow = qvParticleBase::create(tbl({{"vx", 100}, {"alphaRate", -0.1}, {"rotRate", 0.5}}));
    auto fast = qvParticleBase::create(tbl({{"vx", 100}, {"alphaRate", -0.1}, {"rotRate", 0.5}, {"timek", 2.5}}));
    // The spin is set on the object because the base class takes no option for it.
    slow->rot = 90;
    fast->rot = 90;
    setDt(0.1);
    slow->update();
    fast->update();
    EXPECT_DOUBLE_EQ(slow->x, 10);
    EXPECT_DOUBLE_EQ(fast->x, 25);
    EXPECT_DOUBLE_EQ(slow->ui->alpha(), fast->ui->alpha());
    EXPECT_DOUBLE_EQ(slow->ui->rotation(), 9);
    EXPECT_DOUBLE_EQ(fast->ui->rotation(), 22.5);
    EXPECT_DOUBLE_EQ(*slow->rot, 45);
    EXPECT_DOUBLE_EQ(*fast->rot, 45);
}

TEST_F(ParticleBaseTest, GravityIsSteppedVelocityFirstAndTheGroupDrawsTheHeightUpward) {
    // Speed changes first: vy = 200 * 0.5 = 100, then y = 100 + 100 * 0.5 = 150; moving first
    // would have left y at 100. Likewise vz is -50 and z is 20 - 25 = -5, which the base class
    // lets pass below zero. The group is then drawn at 150 + 5 = 155.
    auto p = qvParticleBase::create(tbl({{"x", 10}, {"y", 100}, {"z", 20}, {"gy", 200}, {"gz", -100}}));
    EXPECT_EQ(p->ui->y(), 80);  // y - z from the start
    setDt(0.5);
    p->update();
    EXPECT_DOUBLE_EQ(p->vy, 100);
    EXPECT_DOUBLE_EQ(p->y, 150);
    EXPECT_DOUBLE_EQ(p->vz, -50);
    EXPECT_DOUBLE_EQ(p->z, -5);
    EXPECT_DOUBLE_EQ(p->ui->x(), 10);
    EXPECT_DOUBLE_EQ(p->ui->y(), 155);
}

TEST_F(ParticleBaseTest, OnTheGroundTheFlatAccelerationIsScaledByFriction) {
    auto p = qvParticleBase::create(tbl({{"gx", 100}, {"gy", 100}, {"friction", 0.25}}));
    // The flag is set by hand as no landing takes place here. One second of 100 scaled by 0.25
    // adds 25 to each flat speed.
    p->onground = true;
    setDt(1);
    p->update();
    EXPECT_DOUBLE_EQ(p->vx, 25);
    EXPECT_DOUBLE_EQ(p->vy, 25);
}

TEST_F(ParticleBaseTest, ImpulsesDivideByMassAndForcesActForOneStep) {
    // With mass 2 an impulse of 10 adds 5 to vx, and a further 2 adds 1 to make 6. Both a plain
    // array and a vector's table form are accepted.
    auto p = qvParticleBase::create();
    p->mass = 2;
    p->applyImpulseV(arr({10, 20, 30}));
    EXPECT_DOUBLE_EQ(p->vx, 5);
    EXPECT_DOUBLE_EQ(p->vy, 10);
    EXPECT_DOUBLE_EQ(p->vz, 15);
    p->applyImpulseV(qvl1000::qvVector3(2, 0, 0).toValue());
    EXPECT_DOUBLE_EQ(p->vx, 6);

    // Clearing the speeds keeps the earlier impulses out of the force check, where 40 / 2 over one
    // second gives 20.
    p->vx = p->vy = p->vz = 0;
    p->applyForceV(qvl1000::qvVector3(40, 0, 0));
    setDt(1);
    p->update();
    EXPECT_DOUBLE_EQ(p->vx, 20);
    p->update();
    EXPECT_DOUBLE_EQ(p->vx, 20) << "a force acts on the next step only";

    // A value that is no vector is logged and leaves the speed as it was.
    p->applyImpulseV(Value("sideways"));
    EXPECT_TRUE(log->has("not a vector"));
    EXPECT_DOUBLE_EQ(p->vx, 20);
}

TEST_F(ParticleBaseTest, OptionsAndDefaults) {
    auto p = qvParticleBase::create(tbl({{"pargs", tbl({{"id", "coin"}})}}));
    EXPECT_EQ(p->idParticle, "coin");
    EXPECT_TRUE(p->particle);
    EXPECT_DOUBLE_EQ(p->friction, 0.3);
    EXPECT_DOUBLE_EQ(p->bounce, 0.7);
    EXPECT_FALSE(p->rot.has_value()) << "the base takes no rot option; subclasses set it";
    EXPECT_FALSE(p->dampening.has_value());
    EXPECT_EQ(qvParticleBase::create()->idParticle, "idParticle");
}

TEST_F(ParticleBaseTest, StaysHiddenUntilALayerTakesItIn) {
    // Even an explicit visible option does not show the particle, and neither does an update; only
    // joining a layer does.
    auto p = qvParticleBase::create(tbl({{"visible", true}}));
    EXPECT_FALSE(p->ui->isVisible());
    setDt(0.016);
    p->update();
    EXPECT_FALSE(p->ui->isVisible());
    auto layer = qvl1000::qv2DLayer::create();
    layer->add(p);
    EXPECT_TRUE(p->ui->isVisible());
}

TEST_F(ParticleBaseTest, WithoutAnApplicationTheClockStandsStill) {
    // With the application gone and the globals cleared there is no frame time to read. It then
    // counts as 0, so a speed of 100 moves nothing.
    app->destroy();
    qvl1000::resetGlobals();
    auto p = qvParticleBase::create(tbl({{"vx", 100}}));
    p->update();
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(qvParticleBase::frameSeconds(), 0);
}

}  // namespace
