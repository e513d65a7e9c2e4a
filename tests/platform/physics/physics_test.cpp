/*
 * Runs small scenes through a physics World and compares them with results worked out from Box2D's
 * integration and rigid-body formulas. A test attaches a body to a Target, steps the world, then
 * reads the Target, since each step writes the body's motion back to it. Positions and velocities
 * are in points and degrees, while masses, forces and impulses are in SI units. A world has to be
 * started before it will step, and its scale has to be set before its first body. It doesn't keep
 * targets alive, so a test must hold the pointer for as long as it needs the body.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/physics.h"

using namespace platform;
using namespace platform::physics;

namespace {

// Sixty of these steps make one simulated second.
constexpr double kDt = 1.0 / 60.0;

// A stand-in display object: the numeric properties a body reads and writes.
struct Target : Object, Tweenable {
    double x = 0, y = 0, rotation = 0, width = 0, height = 0;
    // When false, width and height can't be read, so the object offers no bounds from which a body
    // could take its shape.
    bool sized = true;
    // An unknown name returns false and leaves out untouched, which lets a caller tell a missing
    // property from one that is zero.
    bool tweenGet(std::string_view p, double& out) const override {
        if (p == "x") out = x;
        else if (p == "y") out = y;
        else if (p == "rotation") out = rotation;
        else if (sized && p == "width") out = width;
        else if (sized && p == "height") out = height;
        else return false;
        return true;
    }
    // Width and height are deliberately not writable here: a body moves and turns its object but
    // doesn't resize it.
    bool tweenSet(std::string_view p, double v) override {
        if (p == "x") x = v;
        else if (p == "y") y = v;
        else if (p == "rotation") rotation = v;
        else return false;
        return true;
    }
};
using TargetPtr = std::shared_ptr<Target>;

// x and y are the centre. The returned pointer is the object's sole owner, so a body made from a
// temporary loses its target when the statement ends and is removed at the next step.
TargetPtr at(double x, double y, double w = 20, double h = 20) {
    auto t = std::make_shared<Target>();
    t->x = x;
    t->y = y;
    t->width = w;
    t->height = h;
    return t;
}

// Keeps the expected refusals out of the test output, and lets a test look at them.
struct QuietLog {
    std::vector<std::string> lines;
    LogSink saved;
    QuietLog() {
        // setLogSink() hands back the previous sink, which is kept for the destructor. The new
        // sink points at this object, so a QuietLog must not be copied or moved while it is
        // installed.
        saved = setLogSink([this](int, const std::string& m) { lines.push_back(m); });
    }
    // Puts the old sink back before lines is destroyed, so no later message can reach a dead
    // vector.
    ~QuietLog() { setLogSink(saved); }
};

// Bounce is set to 0 so that a landing box stays down. With a rebound it could leave the floor and
// touch it again, and tests that expect a single Began would see more.
BodyOptions dynamicBox(double w = 20, double h = 20) {
    BodyOptions o;
    o.type = BodyType::Dynamic;
    Shape s = Shape::box(w, h);
    s.bounce = 0;
    o.shapes = {s};
    return o;
}

BodyOptions staticBox(double w, double h) {
    BodyOptions o = dynamicBox(w, h);
    o.type = BodyType::Static;
    return o;
}

class PhysicsTest : public ::testing::Test {
protected:
    // The shared world starts out running. Worlds that tests create for themselves have to be
    // started by hand before step() succeeds.
    void SetUp() override { w.start(); }
    void steps(int n, double dt = kDt) {
        // A failed step ends this loop but not the test that called it, because a fatal assertion
        // returns from the current function alone.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(w.step(dt));
    }
    // A 400 x 20 floor whose top is at y = 290, and a 20 x 20 box whose bottom starts 30 points above.
    void floorAndBox(const BodyOptions& floorOpts = staticBox(400, 20), const BodyOptions& boxOpts = dynamicBox()) {
        floorT = at(200, 300, 400, 20);
        boxT = at(200, 250);
        // The floor is added before the box, and tests depend on that order: it decides who hears
        // a collision first and which body is object1 in the world's event.
        floor = w.addBody(floorT, floorOpts);
        box = w.addBody(boxT, boxOpts);
        ASSERT_TRUE(floor && box);
    }
    World w;
    // Declared after the world and so destroyed before it. Anything the world logs while being
    // torn down goes to the restored sink, not to this one.
    QuietLog quiet;
    // These pointers keep the display objects alive, and with them the bodies. Resetting one is
    // how a test simulates an object that has gone away.
    TargetPtr floorT, boxT;
    BodyPtr floor, box;
};

// ---- gravity and the frame loop ---------------------------------------------------------------

TEST_F(PhysicsTest, FallingBoxMovesItsTargetByTheIntegratedDistance) {
    struct Case {
        double scale, gy, gravityScale, dt;
        int n;
    } cases[] = {
        {30, 9.8, 1, kDt, 60},     // the defaults
        {60, 9.8, 1, kDt, 30},     // more points per metre: more points fallen
        {30, 9.8, 0.5, kDt, 60},   // half gravity
        {30, -5, 1, 1.0 / 30, 40}, // gravity up, coarser steps
        {30, 9.8, 0, kDt, 60},     // no gravity on this body
    };
    for (const auto& c : cases) {
        World world;
        // The scale goes in before addBody(), because a world that has bodies refuses to change
        // it.
        ASSERT_TRUE(world.setScale(c.scale));
        ASSERT_TRUE(world.setGravity(0, c.gy));
        world.start();
        auto t = at(100, 50);
        t->rotation = 0;
        BodyOptions o = dynamicBox();
        o.gravityScale = c.gravityScale;
        auto b = world.addBody(t, o);
        ASSERT_TRUE(b);
        for (int i = 0; i < c.n; ++i) ASSERT_TRUE(world.step(c.dt));
        // Box2D integrates v += g dt, then x += v dt: after n steps g dt^2 n (n + 1) / 2 metres.
        double g = c.gy * c.gravityScale;
        // With the defaults this is 30 * 9.8 / 3600 * 60 * 61 / 2 = 149.45 points. The continuous
        // formula would give 147, which is outside the tolerance, so the test really checks the
        // step-by-step integration.
        double expected = c.scale * g * c.dt * c.dt * c.n * (c.n + 1) / 2;
        // The relative part allows for Box2D's single-precision floats. The absolute part keeps
        // the tolerance above zero in the case without gravity.
        double tol = 1e-4 * std::fabs(expected) + 1e-3;
        EXPECT_NEAR(t->y - 50, expected, tol) << "scale " << c.scale << " g " << g;
        EXPECT_NEAR(b->y(), t->y, 1e-5);
        EXPECT_NEAR(t->x, 100, 1e-3);
        EXPECT_NEAR(t->rotation, 0, 1e-9);
        double vx = 0, vy = 0;
        ASSERT_TRUE(b->getLinearVelocity(vx, vy));
        // With the defaults, one second of fall gives 30 * 9.8 = 294 points per second.
        EXPECT_NEAR(vy, c.scale * g * c.dt * c.n, 1e-4 * std::fabs(vy) + 1e-3) << "points per second";
    }
}

TEST_F(PhysicsTest, UpdateTakesFixedStepsFromTheFrameClock) {
    auto t = at(0, 0);
    auto b = w.addBody(t, dynamicBox());
    ASSERT_TRUE(b);
    // There is no earlier time to measure from, so this call sets the starting point and takes no
    // step.
    w.update(1000);
    EXPECT_EQ(w.stepCount(), 0u) << "the first call only takes the time";
    // Each frame lasts 33.3 ms and holds two steps of 16.7 ms. The total must be exactly 60, so
    // rounding in the leftover time must not lose or add a step.
    for (int f = 1; f <= 30; ++f) w.update(1000 + f * (1000.0 / 30));
    EXPECT_EQ(w.stepCount(), 60u) << "30 frames of a second at 1/60 s steps";

    w.pause();
    w.update(3000);
    EXPECT_EQ(w.stepCount(), 60u);
    w.start();
    // The first update after start() again just takes the time. Otherwise the seven seconds since
    // the last call would be simulated at once.
    w.update(10000);
    EXPECT_EQ(w.stepCount(), 60u) << "paused time is not caught up";
    w.update(20000);
    // Ten seconds would be 600 steps, but a single update is limited to 8. This keeps a long stall
    // from making the next frames slower still.
    EXPECT_EQ(w.stepCount(), 68u) << "a stall is cut to a few steps";
    w.update(20000 + 1000.0 / 60);
    // A normal frame after the stall takes a single step, which shows that the other 592 were
    // discarded.
    EXPECT_EQ(w.stepCount(), 69u) << "and not carried over";

    EXPECT_FALSE(w.setTimeStep(0));
    EXPECT_FALSE(w.setTimeStep(std::nan("")));
    ASSERT_TRUE(w.setTimeStep(0.1));
    w.update(20000 + 1000.0 / 60 + 250);
    // 250 ms holds two whole steps of 100 ms. The remaining 50 ms isn't enough for a third.
    EXPECT_EQ(w.stepCount(), 71u);
}

TEST_F(PhysicsTest, StepRefusesWhenNotRunningOrGivenABadStep) {
    // Zero, negative and NaN steps are refused, and so is one as long as five seconds. None of
    // them counts as a step taken.
    EXPECT_FALSE(w.step(0));
    EXPECT_FALSE(w.step(-kDt));
    EXPECT_FALSE(w.step(std::nan("")));
    EXPECT_FALSE(w.step(5));
    w.pause();
    EXPECT_FALSE(w.isRunning());
    EXPECT_FALSE(w.step(kDt));
    EXPECT_EQ(w.stepCount(), 0u);
    EXPECT_FALSE(w.setIterations(0, 3));
    // Both counts are accepted together or not at all, and each must be above zero.
    EXPECT_TRUE(w.setIterations(10, 4));
    EXPECT_EQ(w.velocityIterations(), 10);
    EXPECT_EQ(w.positionIterations(), 4);
}

TEST_F(PhysicsTest, ScaleIsFixedOnceBodiesExist) {
    EXPECT_DOUBLE_EQ(w.scale(), 30);
    double gx = 1, gy = 0;
    w.getGravity(gx, gy);
    EXPECT_EQ(gx, 0);
    EXPECT_DOUBLE_EQ(gy, 9.8);
    EXPECT_FALSE(w.setScale(0));
    EXPECT_FALSE(w.setScale(INFINITY));
    // The target is a temporary and is gone after this line, but its body stays until a step
    // notices. The body therefore still blocks the change of scale below.
    ASSERT_TRUE(w.addBody(at(0, 0), dynamicBox()));
    EXPECT_FALSE(w.setScale(60));
    EXPECT_DOUBLE_EQ(w.scale(), 30);
    // Stopping removes the bodies as well as halting the world, which is what makes the scale
    // changeable again.
    w.stop();
    EXPECT_EQ(w.bodyCount(), 0u);
    EXPECT_TRUE(w.setScale(60));
}

// ---- contacts ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, FloorStopsTheBoxAndBeganArrivesOnceAfterTheStep) {
    floorAndBox();
    // A copy of what the listener could see at the moment of the call, checked after the run, when
    // the live objects have moved on.
    struct Seen {
        Phase phase;
        double targetY, bodyY;
        bool stepFromListener;
        bool addedBody;
        Value value;
        CollisionEvent ev;
    };
    std::vector<Seen> seen;
    int floorBegan = 0, worldBegan = 0;
    std::vector<std::string> order;
    Value worldValue;
    // Registered on the box before the floor has a listener, so the order checked below can't come
    // from the order of registration.
    box->addCollisionListener([&](const CollisionEvent& e) {
        order.push_back("box");
        // Members are initialised from left to right, so both positions are read before the nested
        // step is tried. That step must be refused, as the outer one is still delivering its
        // events.
        Seen s{e.phase, boxT->y, box->y(), w.step(kDt), false, e.value, e};
        // The world is not locked in a listener: Box2D itself would refuse a body inside its step.
        s.addedBody = w.addBody(at(1000, -1000), dynamicBox()) != nullptr;
        seen.push_back(s);
    });
    floor->addCollisionListener([&](const CollisionEvent& e) {
        order.push_back("floor");
        floorBegan += e.phase == Phase::Began;
    });
    w.addCollisionListener([&](const CollisionEvent& e) {
        order.push_back("world");
        // The comma joins two actions under the one if, so the value is kept for the Began event
        // and not overwritten by a later phase.
        if (e.phase == Phase::Began) ++worldBegan, worldValue = e.value;
    });
    // The box has 30 points to fall and arrives at about step 27. The remaining steps let it rest,
    // which must not produce more events.
    steps(120);
    // The floor's top is at 290 and half the box is 10, so the centre comes to rest at 280. Box2D
    // lets resting shapes overlap or stand apart slightly, hence the tolerance.
    EXPECT_NEAR(boxT->y, 280, 1.0) << "resting on the floor's top";
    EXPECT_NEAR(boxT->x, 200, 0.5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(floorBegan, 1);
    EXPECT_EQ(worldBegan, 1);

    const Seen& s = seen[0];
    EXPECT_EQ(s.phase, Phase::Began);
    EXPECT_EQ(order, (std::vector<std::string>{"floor", "box", "world"})) << "the body added first hears first";
    EXPECT_FALSE(s.stepFromListener);
    EXPECT_TRUE(s.addedBody);
    EXPECT_DOUBLE_EQ(s.targetY, s.bodyY) << "targets are written before delivery";
    EXPECT_EQ(s.ev.self, box);
    EXPECT_EQ(s.ev.other, floor);
    // Elements are numbered from 1, so a body with a single shape reports 1 and not 0.
    EXPECT_EQ(s.ev.selfElement, 1);
    EXPECT_EQ(s.ev.otherElement, 1);
    ASSERT_TRUE(s.ev.hasPoint);
    EXPECT_NEAR(s.ev.y, 290, 1.0);
    // The box covers x from 190 to 210, and the contact point must lie within that span, give or
    // take one point.
    EXPECT_GE(s.ev.x, 189);
    EXPECT_LE(s.ev.x, 211);

    // The same event as a table of named fields. Here "other" and "target" are display objects,
    // while the bodies have keys of their own, such as "otherBody".
    const Value& v = s.value;
    EXPECT_EQ(v["name"].str(), "collision");
    EXPECT_EQ(v["phase"].str(), "began");
    EXPECT_EQ(v["other"].object(), std::static_pointer_cast<Object>(floorT)) << "the display object";
    EXPECT_EQ(v["target"].object(), std::static_pointer_cast<Object>(boxT));
    EXPECT_EQ(v["otherBody"].object(), std::static_pointer_cast<Object>(floor));
    EXPECT_DOUBLE_EQ(v["x"].toNumber(), s.ev.x);
    EXPECT_DOUBLE_EQ(v["y"].toNumber(), s.ev.y);
    EXPECT_EQ(v["selfElement"].toNumber(), 1);
    EXPECT_EQ(worldValue["name"].str(), "collision");
    // The world's event has no self and other. It numbers the two sides, with the floor first
    // because it was added first.
    EXPECT_EQ(worldValue["object1"].object(), std::static_pointer_cast<Object>(floorT));
    EXPECT_EQ(worldValue["object2"].object(), std::static_pointer_cast<Object>(boxT));
    EXPECT_EQ(worldValue["body2"].object(), std::static_pointer_cast<Object>(box));
}

TEST_F(PhysicsTest, SensorsReportOverlapsButDoNotPush) {
    // One sensor is enough to turn off the push, whichever of the two bodies carries it. Both
    // bodies still take part in the overlap report.
    for (bool sensorOnFloor : {true, false}) {
        World world;
        world.start();
        BodyOptions fo = staticBox(400, 20), bo = dynamicBox();
        (sensorOnFloor ? fo : bo).shapes[0].isSensor = true;
        auto ft = at(200, 300, 400, 20), bt = at(200, 250);
        auto f = world.addBody(ft, fo);
        auto b = world.addBody(bt, bo);
        ASSERT_TRUE(f && b);
        std::vector<Phase> phases;
        b->addCollisionListener([&](const CollisionEvent& e) {
            phases.push_back(e.phase);
            if (e.phase == Phase::Began) { EXPECT_TRUE(e.hasPoint && e.x > 180 && e.x < 220); }
        });
        for (int i = 0; i < 90; ++i) ASSERT_TRUE(world.step(kDt));
        // At y = 330 the top of the box is at 320, clear of the floor's bottom at 310. The box has
        // therefore left the floor, and Ended must have arrived.
        EXPECT_GT(bt->y, 330) << "fell through, sensor on floor: " << sensorOnFloor;
        ASSERT_EQ(phases.size(), 2u) << sensorOnFloor;
        EXPECT_EQ(phases[0], Phase::Began);
        EXPECT_EQ(phases[1], Phase::Ended);
        EXPECT_EQ(b->isSensor(), !sensorOnFloor);
    }
}

TEST_F(PhysicsTest, FilterBitsDecideWhoCollides) {
    struct Case {
        const char* name;
        // The three numbers are category bits, mask bits and group index. Two shapes in the same
        // non-zero group follow its sign: positive collides, negative doesn't. Otherwise each mask
        // must contain the other's category. 0xFFFD lacks bit value 2, so a box with that mask
        // ignores a floor of category 2 although the floor's mask would accept the box.
        Filter box, floor;
        bool collides;
    } cases[] = {
        {"defaults", {}, {}, true},
        {"floor's mask leaves out the box's category", {2, 0xFFFF, 0}, {1, 0x0001, 0}, false},
        {"box's mask leaves out the floor's category", {1, 0xFFFD, 0}, {2, 0xFFFF, 0}, false},
        {"categories in both masks", {2, 0x0004, 0}, {4, 0x0002, 0}, true},
        {"one negative group never collides", {1, 0xFFFF, -3}, {1, 0xFFFF, -3}, false},
        {"one positive group always collides", {2, 0x0000, 5}, {4, 0x0000, 5}, true},
    };
    for (const auto& c : cases) {
        World world;
        world.start();
        BodyOptions fo = staticBox(400, 20), bo = dynamicBox();
        fo.shapes[0].filter = c.floor;
        bo.shapes[0].filter = c.box;
        auto bt = at(200, 250);
        auto ft = at(200, 300, 400, 20);
        auto f = world.addBody(ft, fo);
        auto b = world.addBody(bt, bo);
        ASSERT_TRUE(f && b);
        int began = 0;
        // Adds 1 for a Began and 0 for any other phase, so a box that lands and rests gives
        // exactly 1.
        world.addCollisionListener([&](const CollisionEvent& e) { began += e.phase == Phase::Began; });
        for (int i = 0; i < 90; ++i) ASSERT_TRUE(world.step(kDt));
        EXPECT_EQ(began, c.collides ? 1 : 0) << c.name;
        if (c.collides) { EXPECT_NEAR(bt->y, 280, 1.0) << c.name; }
        else { EXPECT_GT(bt->y, 330) << c.name; }
    }
}

// ---- units -------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ImpulsesForcesAndVelocitiesConvertBetweenPointsAndMetres) {
    struct Case {
        // The values are chosen so that points and metres can't be mixed up unnoticed. The first
        // box is 1 x 1 m with a mass of 1, the second 0.5 x 1 m with a mass of 1, and the third 4
        // x 2 m with a mass of 4.
        double scale, density, width, height;
    } cases[] = {{30, 1, 30, 30}, {60, 2, 30, 60}, {10, 0.5, 40, 20}};
    for (const auto& c : cases) {
        World world;
        ASSERT_TRUE(world.setScale(c.scale));
        ASSERT_TRUE(world.setGravity(0, 0));
        world.start();
        auto t = at(100, 100);
        BodyOptions o = dynamicBox(c.width, c.height);
        o.shapes[0].density = c.density;
        auto b = world.addBody(t, o);
        ASSERT_TRUE(b);
        const double wm = c.width / c.scale, hm = c.height / c.scale;
        const double m = c.density * wm * hm;
        // Moment of inertia of a solid rectangle about its centre, m (w² + h²) / 12 in metres. For
        // the first case this is 1/6.
        const double inertia = m * (wm * wm + hm * hm) / 12;
        EXPECT_NEAR(b->mass(), m, 1e-5 * m);

        // An impulse at the centre: N*s in, points per second out.
        ASSERT_TRUE(b->applyLinearImpulse(2, -1, 100, 100));
        double vx = 0, vy = 0;
        b->getLinearVelocity(vx, vy);
        // Impulse divided by mass gives metres per second, and the scale turns that into points.
        // In the first case 2 / 1 * 30 = 60.
        EXPECT_NEAR(vx, 2 / m * c.scale, 1e-4 * std::fabs(vx));
        EXPECT_NEAR(vy, -1 / m * c.scale, 1e-4 * std::fabs(vy));
        // The impulse went through the centre, so it has no lever arm and must not cause any spin.
        EXPECT_NEAR(b->angularVelocity(), 0, 1e-6);

        // Velocities set in points per second come back as set and move the target that much.
        ASSERT_TRUE(b->setLinearVelocity(90, -30));
        b->getLinearVelocity(vx, vy);
        EXPECT_NEAR(vx, 90, 1e-3);
        EXPECT_NEAR(vy, -30, 1e-3);
        ASSERT_TRUE(world.step(kDt));
        // 90 points per second for 1/60 s moves the target 1.5 points.
        EXPECT_NEAR(t->x, 100 + 90 * kDt, 1e-3);
        EXPECT_NEAR(t->y, 100 - 30 * kDt, 1e-3);

        // A force for one step: dv = F / m dt.
        ASSERT_TRUE(b->setLinearVelocity(0, 0));
        // Applied at the body's present centre, which is no longer (100, 100) after the step
        // above. At the old point the force would also turn the body.
        ASSERT_TRUE(b->applyForce(3, 0, b->x(), b->y()));
        ASSERT_TRUE(world.step(kDt));
        b->getLinearVelocity(vx, vy);
        // A force acts over the length of the step, unlike an impulse, which changes the velocity
        // at once. In the first case 3 / 1 / 60 * 30 = 1.5 points per second.
        EXPECT_NEAR(vx, 3 / m * kDt * c.scale, 1e-3 * std::fabs(vx));

        // Angular: degrees per second both ways; an impulse pushing the top edge right spins the
        // body clockwise on screen, which is a growing rotation.
        ASSERT_TRUE(b->setLinearVelocity(0, 0));
        ASSERT_TRUE(b->setAngularVelocity(0));
        // y grows downwards, so the top edge is at the centre minus half the height. In the first
        // case the lever arm is 0.5 m and the spin 0.5 * 0.5 / (1/6) = 1.5 radians per second, or
        // about 86 degrees.
        ASSERT_TRUE(b->applyLinearImpulse(0.5, 0, b->x(), b->y() - c.height / 2));
        EXPECT_NEAR(b->angularVelocity(), 0.5 * hm / 2 / inertia * 180 / M_PI, 1e-3 * b->angularVelocity());
        EXPECT_GT(b->angularVelocity(), 0);
        ASSERT_TRUE(b->setAngularVelocity(90));
        EXPECT_NEAR(b->angularVelocity(), 90, 1e-3);
        double before = t->rotation;
        ASSERT_TRUE(world.step(kDt));
        EXPECT_NEAR(t->rotation - before, 90 * kDt, 1e-3);

        ASSERT_TRUE(b->setAngularVelocity(0));
        ASSERT_TRUE(b->applyAngularImpulse(0.25));
        // An angular impulse needs no lever arm: 0.25 / (1/6) is again 1.5 radians per second in
        // the first case.
        EXPECT_NEAR(b->angularVelocity(), 0.25 / inertia * 180 / M_PI, 1e-3 * b->angularVelocity());
        ASSERT_TRUE(b->setAngularVelocity(0));
        ASSERT_TRUE(b->applyTorque(0.5));
        ASSERT_TRUE(world.step(kDt));
        // Torque works through the step like a force: 0.5 / (1/6) / 60 = 0.05 radians per second,
        // about 2.9 degrees.
        EXPECT_NEAR(b->angularVelocity(), 0.5 / inertia * kDt * 180 / M_PI, 1e-3 * b->angularVelocity());
    }
}

TEST_F(PhysicsTest, MovingTheObjectMovesTheBody) {
    // Without gravity, any movement seen here comes from the changes the test makes.
    ASSERT_TRUE(w.setGravity(0, 0));
    auto t = at(100, 100);
    auto b = w.addBody(t, dynamicBox());
    ASSERT_TRUE(b);
    steps(1);
    // Written straight to the object, as game code would do. The next step must notice the
    // difference and carry it into the body, not overwrite it with the body's old position.
    t->x = 400;
    t->rotation = 45;
    steps(1);
    EXPECT_NEAR(b->x(), 400, 1e-3);
    EXPECT_NEAR(b->rotation(), 45, 1e-3);
    EXPECT_NEAR(t->x, 400, 1e-3);

    // The other direction: a setter on the body updates the object without waiting for a step.
    ASSERT_TRUE(b->setPosition(10, 20));
    EXPECT_NEAR(t->x, 10, 1e-3) << "written through at once";
    EXPECT_NEAR(t->y, 20, 1e-3);
    ASSERT_TRUE(b->setRotation(-30));
    EXPECT_NEAR(t->rotation, -30, 1e-3);
}

TEST_F(PhysicsTest, FixedRotationKeepsRotationAtZero) {
    struct Case {
        // Fixed rotation can be asked for when the body is made or switched on later. Both ways
        // must have the same effect.
        bool fromOptions, viaSetter;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        World world;
        world.start();
        // The box covers x from 200 to 260, while the post reaches from 190 to 210. It is
        // supported on its leftmost 10 points alone, so a free box must tip. The post's size comes
        // from the options passed to addBody(), not from the 400-point width of its object.
        auto ft = at(200, 300, 400, 20), bt = at(230, 250);
        auto f = world.addBody(ft, staticBox(20, 20));  // a post under the box's left half
        BodyOptions bo = dynamicBox(60, 20);
        bo.isFixedRotation = c.fromOptions;
        auto b = world.addBody(bt, bo);
        ASSERT_TRUE(f && b);
        if (c.viaSetter) { ASSERT_TRUE(b->setFixedRotation(true)); }
        bool fixed = c.fromOptions || c.viaSetter;
        EXPECT_EQ(b->isFixedRotation(), fixed);
        // Pushes the right end upwards, off centre, so that even before landing a free box has
        // some spin to show.
        ASSERT_TRUE(b->applyLinearImpulse(0, -0.5, bt->x + 25, bt->y));
        double most = 0;
        for (int i = 0; i < 60; ++i) {
            ASSERT_TRUE(world.step(kDt));
            most = std::max(most, std::fabs(bt->rotation));
        }
        // Exactly zero, with no tolerance, because a body with fixed rotation doesn't turn at all.
        if (fixed) { EXPECT_EQ(most, 0) << "options " << c.fromOptions; }
        else { EXPECT_GT(most, 5) << "a free box tips off the post"; }
    }
}

// ---- joints ------------------------------------------------------------------------------------

TEST_F(PhysicsTest, PivotLimitsHoldTheSwing) {
    struct Case {
        const char* name;
        // The bar is 100 points long and the pivot is at (100, 100), so either position puts one
        // end of the bar on the pin and the centre 50 points from it.
        double barX;  // the bar hangs right of the pivot (swings clockwise) or left (counter-clockwise)
        bool limit;
        double lower, upper;
    } cases[] = {
        {"free", 150, false, 0, 0},
        {"upper limit", 150, true, -10, 30},
        {"lower limit", 50, true, -20, 10},
    };
    for (const auto& c : cases) {
        World world;
        world.start();
        BodyOptions anchorOpts = staticBox(10, 10);
        // With an empty mask the anchor collides with nothing. It overlaps the end of the bar, and
        // contact between them would disturb the swing.
        anchorOpts.shapes[0].filter.maskBits = 0;
        auto anchorT = at(100, 100);
        auto anchor = world.addBody(anchorT, anchorOpts);
        auto barT = at(c.barX, 100);
        auto bar = world.addBody(barT, dynamicBox(100, 10));
        ASSERT_TRUE(anchor && bar);
        auto j = world.newPivotJoint(anchor, bar, 100, 100);
        ASSERT_TRUE(j);
        EXPECT_EQ(j->jointType(), JointType::Pivot);
        if (c.limit) {
            // Limits are in degrees from the pose in which the joint was made. Setting them isn't
            // enough, as they take effect once the limit is enabled.
            ASSERT_TRUE(j->setRotationLimits(c.lower, c.upper));
            ASSERT_TRUE(j->setLimitEnabled(true));
            double lo = 0, hi = 0;
            ASSERT_TRUE(j->getRotationLimits(lo, hi));
            EXPECT_NEAR(lo, c.lower, 1e-4);
            EXPECT_NEAR(hi, c.upper, 1e-4);
        }
        EXPECT_EQ(j->isLimitEnabled(), c.limit);
        // Start at zero, the initial rotation, and record the extremes of the whole swing. A limit
        // that was passed for a moment would be missed by looking at the final angle.
        double lowest = 0, highest = 0;
        for (int i = 0; i < 120; ++i) {
            ASSERT_TRUE(world.step(kDt));
            lowest = std::min(lowest, barT->rotation);
            highest = std::max(highest, barT->rotation);
            // The pin holds: the bar's centre stays 50 points from the pivot.
            ASSERT_NEAR(std::hypot(barT->x - 100, barT->y - 100), 50, 0.5) << c.name << " step " << i;
        }
        // The anchor is static and the bar started at rotation 0, so the angle between the two is
        // simply the bar's rotation.
        EXPECT_NEAR(j->jointAngle(), barT->rotation, 1e-3);
        if (!c.limit) {
            // A free bar released level hangs straight down at 90 degrees, so its swing has to go
            // past 80.
            EXPECT_GT(highest, 80) << c.name;
        } else if (c.barX > 100) {
            EXPECT_LE(highest, c.upper + 1.5) << c.name;
            // Two seconds are enough for the bar to fall against its stop and stay there. The
            // small excess allowed above covers the solver's softness when it hits.
            EXPECT_NEAR(barT->rotation, c.upper, 2) << c.name;
        } else {
            EXPECT_GE(lowest, c.lower - 1.5) << c.name;
            EXPECT_NEAR(barT->rotation, c.lower, 2) << c.name;
        }
        EXPECT_FALSE(j->setRotationLimits(30, -10)) << "lower above upper";
        // Pivot and touch joints share one interface, and a call meant for the other kind returns
        // false.
        EXPECT_FALSE(j->setTarget(0, 0)) << "not a touch joint";
    }
}

TEST_F(PhysicsTest, PivotMotorTurnsTheBody) {
    ASSERT_TRUE(w.setGravity(0, 0));
    auto anchorT = at(100, 100);
    auto anchor = w.addBody(anchorT, staticBox(10, 10));
    auto wheelT = at(100, 100);
    // The type is left at its default, which has to be one that a motor can turn.
    BodyOptions o;
    o.shapes = {Shape::circle(20)};
    auto wheel = w.addBody(wheelT, o);
    auto j = w.newPivotJoint(anchor, wheel, 100, 100);
    ASSERT_TRUE(j);
    ASSERT_TRUE(j->setMotorSpeed(90));
    ASSERT_TRUE(j->setMaxMotorTorque(1000));
    // The motor needs all three settings. In Box2D a speed has no effect while the maximum torque
    // is zero or the motor is switched off.
    ASSERT_TRUE(j->setMotorEnabled(true));
    steps(60);
    EXPECT_NEAR(j->jointSpeed(), 90, 0.5);
    // One second at 90 degrees per second. The three degrees of tolerance leave room for getting
    // up to speed.
    EXPECT_NEAR(wheelT->rotation, 90, 3);
    EXPECT_FALSE(j->setMaxMotorTorque(-1));
    EXPECT_FALSE(w.newPivotJoint(wheel, wheel, 0, 0)) << "a body pinned to itself";
}

TEST_F(PhysicsTest, TouchJointDragsTheBodyToItsTarget) {
    for (double gy : {0.0, 9.8}) {
        World world;
        ASSERT_TRUE(world.setGravity(0, gy));
        world.start();
        auto t = at(100, 100);
        auto b = world.addBody(t, dynamicBox());
        auto j = world.newTouchJoint(b, 100, 100);
        ASSERT_TRUE(j);
        EXPECT_EQ(j->jointType(), JointType::Touch);
        // The default strength grows with the mass, so heavy and light bodies follow equally well.
        // At 1000 N per kg against gravity's 9.8, the joint holds the body up easily.
        EXPECT_NEAR(j->maxForce(), 1000 * b->mass(), 1e-3);
        EXPECT_DOUBLE_EQ(j->frequency(), 5);
        EXPECT_DOUBLE_EQ(j->dampingRatio(), 0.7);
        for (int i = 1; i <= 20; ++i) {  // a finger moving right
            // The finger ends at (300, 0) after 20 moves. The body trails behind on the joint's
            // spring and gets the following second to catch up.
            ASSERT_TRUE(j->setTarget(100 + 10 * i, 100 - 5 * i));
            ASSERT_TRUE(world.step(kDt));
        }
        for (int i = 0; i < 60; ++i) ASSERT_TRUE(world.step(kDt));
        double tx = 0, ty = 0;
        ASSERT_TRUE(j->getTarget(tx, ty));
        EXPECT_NEAR(tx, 300, 1e-3);
        EXPECT_NEAR(t->x, 300, 2) << "gravity " << gy;
        EXPECT_NEAR(t->y, 0, 2) << "gravity " << gy;

        ASSERT_TRUE(j->setFrequency(2));
        ASSERT_TRUE(j->setDampingRatio(1));
        ASSERT_TRUE(j->setMaxForce(50));
        // A spring with a frequency of zero is refused, and so is a setting that belongs to pivot
        // joints.
        EXPECT_FALSE(j->setFrequency(0));
        EXPECT_FALSE(j->setRotationLimits(0, 1)) << "not a pivot joint";

        // Let go: under gravity it falls.
        ASSERT_TRUE(world.removeJoint(j));
        // The joint object outlives its removal because the test still holds it. It must report
        // itself invalid and refuse further calls.
        EXPECT_FALSE(j->isValid());
        EXPECT_EQ(world.jointCount(), 0u);
        EXPECT_FALSE(j->setTarget(0, 0));
        double y0 = t->y;
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(world.step(kDt));
        // Half a second of fall is about 38 points, so 10 is a comfortable margin. In the case
        // without gravity there is nothing to fall.
        if (gy > 0) { EXPECT_GT(t->y, y0 + 10); }
    }
    auto s = w.addBody(at(0, 0), staticBox(10, 10));
    EXPECT_FALSE(w.newTouchJoint(s, 0, 0)) << "a static body cannot be dragged";
}

// ---- removal -----------------------------------------------------------------------------------

TEST_F(PhysicsTest, RemovingBodiesInsideCollisionListenersIsSafe) {
    enum Actor { ByFloor, ByBox, ByWorld };
    enum Action { RemoveSelf, RemoveOther, RemoveBoth, Stop, RemoveSelfTwice };
    struct Case {
        const char* name;
        Actor actor;
        Action action;
        // A listener that removes a body ends the delivery of that collision. When the floor's
        // listener removes the box, neither the box's listener nor the world's is called, so the
        // row expects 1, 0, 0.
        int floorCalls, boxCalls, worldCalls;  // listeners run: floor first (added first), box, world
        bool floorLeft, boxLeft;
    } cases[] = {
        {"floor removes the box", ByFloor, RemoveOther, 1, 0, 0, true, false},
        {"box removes itself", ByBox, RemoveSelf, 1, 1, 0, true, false},
        {"box removes the floor", ByBox, RemoveOther, 1, 1, 0, false, true},
        {"world listener removes both", ByWorld, RemoveBoth, 1, 1, 1, false, false},
        {"floor stops the world", ByFloor, Stop, 1, 0, 0, false, false},
        {"box removes itself twice", ByBox, RemoveSelfTwice, 1, 1, 0, true, false},
    };
    for (const auto& c : cases) {
        World world;
        world.start();
        auto ft = at(200, 300, 400, 20), bt = at(200, 250);
        auto f = world.addBody(ft, staticBox(400, 20));
        auto b = world.addBody(bt, dynamicBox());
        ASSERT_TRUE(f && b);
        auto pivot = world.newPivotJoint(f, b, 200, 250);
        ASSERT_TRUE(pivot);
        // The first call takes the joint out of the world and the second finds it already gone.
        // The touch joint created next is therefore the world's single joint.
        EXPECT_TRUE(pivot->removeSelf());
        EXPECT_FALSE(pivot->removeSelf());
        auto drag = world.newTouchJoint(b, 200, 250, {1e-3, 5, 0.7});  // too weak to hold the box up
        ASSERT_TRUE(drag);
        int floorCalls = 0, boxCalls = 0, worldCalls = 0;
        bool secondRefused = false;
        // The three listeners share this function, and it acts for the one named by the case. The
        // others merely count their calls.
        auto act = [&](Actor who, const CollisionEvent& e) {
            if (who != c.actor) return;
            switch (c.action) {
            case RemoveSelf: EXPECT_TRUE(e.self->removeSelf()); break;
            case RemoveSelfTwice:
                EXPECT_TRUE(world.removeBody(e.self));
                // The body is already out of the world, even though delivery is still going on, so
                // a second removal has to be refused and not queued again.
                secondRefused = !world.removeBody(e.self);
                break;
            case RemoveOther: EXPECT_TRUE(world.removeBody(e.other)); break;
            case RemoveBoth:
                EXPECT_TRUE(world.removeBody(e.self));
                EXPECT_TRUE(world.removeBody(e.other));
                break;
            case Stop: world.stop(); break;
            }
            // Out of the simulation at once, though Box2D destroys it after delivery.
            if (c.action != RemoveOther) { EXPECT_FALSE(e.self->isValid()) << c.name; }
        };
        f->addCollisionListener([&](const CollisionEvent& e) { ++floorCalls, act(ByFloor, e); });
        b->addCollisionListener([&](const CollisionEvent& e) { ++boxCalls, act(ByBox, e); });
        world.addCollisionListener([&](const CollisionEvent& e) { ++worldCalls, act(ByWorld, e); });
        // stop() inside a listener ends the loop through isRunning(). The step in which it happens
        // still returns true.
        for (int i = 0; i < 120 && world.isRunning(); ++i) ASSERT_TRUE(world.step(kDt));

        EXPECT_EQ(floorCalls, c.floorCalls) << c.name;
        EXPECT_EQ(boxCalls, c.boxCalls) << c.name;
        EXPECT_EQ(worldCalls, c.worldCalls) << c.name;
        EXPECT_EQ(f->isValid(), c.floorLeft) << c.name;
        EXPECT_EQ(b->isValid(), c.boxLeft) << c.name;
        // Each flag converts to 0 or 1, so the sum is the number of bodies that should remain.
        EXPECT_EQ(world.bodyCount(), size_t(c.floorLeft) + size_t(c.boxLeft)) << c.name;
        EXPECT_EQ(drag->isValid(), c.boxLeft) << c.name << ": the touch joint goes with its body";
        // The touch joint holds the box, not the floor. It disappears with the box and stays when
        // just the floor is removed.
        EXPECT_EQ(world.jointCount(), c.boxLeft ? 1u : 0u) << c.name;
        if (c.action == RemoveSelfTwice) { EXPECT_TRUE(secondRefused); }
        if (c.boxLeft) {
            EXPECT_GT(bt->y, 330) << "the floor is gone: the box falls on";
            continue;
        }
        // The handle to a removed body can still be used: setters return false and the mass reads
        // as 0.
        EXPECT_FALSE(b->setLinearVelocity(1, 1));
        EXPECT_EQ(b->mass(), 0);
        EXPECT_FALSE(drag->setTarget(0, 0));
        double y = bt->y;
        // Needed for the case that stopped the world. In the others it is already running.
        world.start();
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(world.step(kDt));
        // Compared exactly, because a removed body must not write to its object at all.
        EXPECT_EQ(bt->y, y) << c.name << ": a removed body's object stays put";
    }
}

TEST_F(PhysicsTest, ADeadTargetTakesItsBodyAtTheNextStep) {
    floorAndBox();
    auto extra = at(500, 100);
    auto eb = w.addBody(extra, dynamicBox());
    // Joins a second body to the floor, so that its removal also has to take a joint along while
    // the floor itself stays. The pin is at the body's own centre, which keeps it hanging in place
    // beside the floor.
    auto j = w.newPivotJoint(floor, eb, 500, 100);
    ASSERT_TRUE(eb && j);
    int boxEvents = 0, floorEvents = 0;
    box->addCollisionListener([&](const CollisionEvent&) { ++boxEvents; });
    floor->addCollisionListener([&](const CollisionEvent&) { ++floorEvents; });
    steps(60);
    ASSERT_EQ(floorEvents, 1) << "the box landed";
    ASSERT_EQ(w.bodyCount(), 3u);

    // The world doesn't own the display object, so this frees it. The body and its contact with
    // the floor still exist until the next step finds the target gone.
    boxT.reset();  // the display object is gone while resting on the floor
    extra.reset();
    EXPECT_EQ(w.bodyCount(), 3u) << "nothing happens until the next step";
    steps(1);
    EXPECT_EQ(w.bodyCount(), 1u);
    EXPECT_FALSE(box->isValid());
    EXPECT_FALSE(box->target());
    EXPECT_FALSE(eb->isValid());
    EXPECT_FALSE(j->isValid());
    EXPECT_EQ(w.jointCount(), 0u);
    steps(30);
    // The contact ends because a body was removed, not because the shapes separated, and that must
    // not reach the floor's listener as an event.
    EXPECT_EQ(floorEvents, 1) << "no ended from a removal";
    EXPECT_EQ(boxEvents, 1);
    // The floor can still be found by its object, so clearing out the dead targets did not disturb
    // the living one.
    EXPECT_FALSE(w.bodyOf(floorT.get()) == nullptr);

    // A new object (perhaps at the dead one's address) gets a body of its own, and only one.
    auto again = at(200, 250);
    EXPECT_TRUE(w.addBody(again, dynamicBox()));
    // The first body is still there, so the object already has one and the second request is
    // refused.
    EXPECT_FALSE(w.addBody(again, dynamicBox())) << "one body per object";
}

// ---- options -----------------------------------------------------------------------------------

TEST_F(PhysicsTest, OptionsTablesBuildBodies) {
    // One call to addBody() with its options given as a script table. For rows that are refused,
    // the element count and the mass are not looked at.
    struct Case {
        const char* name;
        const char* type;
        Value options;
        bool ok;
        size_t elements;
        // For dynamic bodies this is density times area in square metres. The object's own 30 x 60
        // points make 1 x 2 m and a mass of 2, and a radius of 15 is 0.5 m, giving 2 * pi * 0.25.
        // Static and kinematic bodies have a mass of 0.
        double mass;  // at 30 points per metre; < 0: not checked
    } cases[] = {
        {"nil options: the object's bounds", "dynamic", Value(), true, 1, 30.0 * 60 / 900},
        {"circle", "dynamic", tbl({{"radius", 15}, {"density", 2}}), true, 1, 2 * M_PI * 0.25},
        {"box table", "static", tbl({{"box", tbl({{"width", 60}, {"height", 30}, {"angle", 45}})}}), true, 1, 0},
        {"half sizes", "dynamic", tbl({{"box", tbl({{"halfWidth", 15}, {"halfHeight", 15}})}}), true, 1, 1},
        {"width and height at the top", "kinematic", tbl({{"width", 30}, {"height", 30}}), true, 1, 0},
        {"two elements", "dynamic",
         Value(Table::array({tbl({{"radius", 15}}),
                             tbl({{"box", tbl({{"width", 30}, {"height", 30}, {"x", 30}})}, {"isSensor", true}})})),
         true, 2, -1},
        {"filter", "dynamic", tbl({{"filter", tbl({{"categoryBits", 4}, {"maskBits", 65535}, {"groupIndex", -2}})}}),
         true, 1, -1},
        {"bad type", "floating", Value(), false, 0, 0},
        {"density of the wrong kind", "dynamic", tbl({{"density", "heavy"}}), false, 0, 0},
        {"negative friction", "dynamic", tbl({{"friction", -1}}), false, 0, 0},
        {"circle and box", "dynamic", tbl({{"radius", 5}, {"box", tbl({{"width", 5}, {"height", 5}})}}), false, 0, 0},
        {"box without height", "dynamic", tbl({{"box", tbl({{"width", 5}})}}), false, 0, 0},
        {"zero radius", "dynamic", tbl({{"radius", 0}}), false, 0, 0},
        {"mask out of range", "dynamic", tbl({{"filter", tbl({{"maskBits", 70000}})}}), false, 0, 0},
        {"fractional category", "dynamic", tbl({{"filter", tbl({{"categoryBits", 1.5}})}}), false, 0, 0},
        {"element not a table", "dynamic", Value(Table::array({tbl({{"radius", 5}}), Value(3)})), false, 0, 0},
        {"NaN bounce", "dynamic", tbl({{"bounce", std::nan("")}}), false, 0, 0},
        {"body keys", "dynamic", tbl({{"isFixedRotation", true}, {"gravityScale", 0.5}, {"linearDamping", 2}}), true,
         1, -1},
    };
    for (const auto& c : cases) {
        World world;
        auto t = at(100, 100, 30, 60);
        // Messages from earlier rows are still in the list, so each refusal is checked by growth
        // and not by the list being non-empty.
        size_t logged = quiet.lines.size();
        auto b = world.addBody(t, c.type, c.options);
        EXPECT_EQ(b != nullptr, c.ok) << c.name;
        // A refusal leaves nothing behind. With two elements of which the second is bad, the good
        // first one must not produce a body either.
        EXPECT_EQ(world.bodyCount(), c.ok ? 1u : 0u) << c.name;
        if (!c.ok) {
            EXPECT_GT(quiet.lines.size(), logged) << c.name << ": a refusal is logged";
            continue;
        }
        EXPECT_EQ(b->elementCount(), c.elements) << c.name;
        // The type name goes in as text and comes back the same, which checks both directions of
        // the conversion.
        EXPECT_EQ(bodyTypeName(b->bodyType()), std::string(c.type)) << c.name;
        if (c.mass >= 0) { EXPECT_NEAR(b->mass(), c.mass, 1e-4) << c.name; }
    }

    World world;
    auto fixedT = at(0, 0);
    auto fixed = world.addBody(fixedT, "dynamic", tbl({{"isFixedRotation", true}, {"gravityScale", 0.5}}));
    ASSERT_TRUE(fixed);
    EXPECT_TRUE(fixed->isFixedRotation());
    EXPECT_DOUBLE_EQ(fixed->gravityScale(), 0.5);

    auto unsized = std::make_shared<Target>();
    // The options give no shape either, so there is nothing to build an element from and the body
    // is refused.
    unsized->sized = false;
    EXPECT_FALSE(world.addBody(unsized, "dynamic", Value())) << "no shape and no bounds";
    EXPECT_FALSE(world.addBody(nullptr, "dynamic", Value()));
}

TEST_F(PhysicsTest, BodyPropertiesReadBackAndInactiveBodiesStayOut) {
    floorAndBox();
    EXPECT_TRUE(box->setGravityScale(2));
    EXPECT_DOUBLE_EQ(box->gravityScale(), 2);
    EXPECT_TRUE(box->setLinearDamping(0.5));
    EXPECT_DOUBLE_EQ(box->linearDamping(), 0.5);
    // Refused values follow accepted ones on the same body: negative damping, and velocities or
    // forces that are not finite numbers.
    EXPECT_FALSE(box->setLinearDamping(-1));
    EXPECT_TRUE(box->setAngularDamping(0.25));
    EXPECT_DOUBLE_EQ(box->angularDamping(), 0.25);
    EXPECT_TRUE(box->setBullet(true));
    EXPECT_TRUE(box->isBullet());
    EXPECT_TRUE(box->setSleepingAllowed(false));
    EXPECT_FALSE(box->isSleepingAllowed());
    EXPECT_FALSE(box->setLinearVelocity(NAN, 0));
    EXPECT_FALSE(box->applyForce(INFINITY, 0, 0, 0));
    EXPECT_FALSE(floor->applyLinearImpulse(1, 1, 0, 0)) << "static bodies take no impulse";

    ASSERT_TRUE(box->setActive(false));
    EXPECT_FALSE(box->isActive());
    steps(30);
    // Exact equality: an inactive body isn't simulated, so not even rounding may change its
    // object's position.
    EXPECT_EQ(boxT->y, 250) << "inactive: no motion";
    ASSERT_TRUE(box->setActive(true));
    ASSERT_TRUE(box->setBodyType(BodyType::Kinematic));
    ASSERT_TRUE(box->setLinearVelocity(0, 60));
    steps(60);
    // One second at 60 points per second from 250. A kinematic body keeps its velocity and is
    // stopped neither by gravity nor by static bodies, so it moves right into the floor.
    EXPECT_NEAR(boxT->y, 310, 0.5) << "a kinematic body passes through the static floor";
    ASSERT_TRUE(box->setBodyType(BodyType::Dynamic));
    // Back to dynamic first, then put to sleep by hand. The flag is read without a step in
    // between, since contact with the floor could wake the body.
    ASSERT_TRUE(box->setAwake(false));
    EXPECT_FALSE(box->isAwake());
}

TEST(PhysicsWorld, TheGamesWorldResetsToDefaults) {
    // This world is shared by the whole program, unlike the ones the fixture creates, so whatever
    // a test does to it would be seen by later users.
    World& w = world();
    QuietLog quiet;
    w.setGravity(1, 2);
    w.start();
    ASSERT_TRUE(w.addBody(at(0, 0), dynamicBox()));
    w.addCollisionListener([](const CollisionEvent&) {});
    // Goes further than stop(): besides removing the bodies and halting, it brings gravity back
    // from (1, 2) to its default.
    w.reset();
    EXPECT_FALSE(w.isRunning());
    EXPECT_EQ(w.bodyCount(), 0u);
    double gx = 0, gy = 0;
    w.getGravity(gx, gy);
    EXPECT_EQ(gx, 0);
    EXPECT_DOUBLE_EQ(gy, 9.8);
    EXPECT_DOUBLE_EQ(w.timeStep(), 1.0 / 60);
}

}  // namespace
