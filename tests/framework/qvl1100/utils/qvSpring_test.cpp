/*
 * Drives a spring one frame at a time and checks the numbers and flags it leaves behind. Most
 * cases build a spring from an options record, call update with a frame time, then read the value
 * cv, the target tv, the velocity vx and the force fx. An update moves by the force stored before
 * it, then stores a new one, so a spring starting at rest needs two updates before its value
 * changes. After the move it may snap to the target value, and last it hands cv to its target
 * object or callback. The fixture resets the engine, display and globals around each case.
 */
#include "framework/qvl1100/utils/qvSpring.h"

#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1100/qvApplicationBase.h"

using namespace platform;
using qvl1100::qvSpring;

namespace {

constexpr double kFrame = 1.0 / 30;

class SpringTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        display::reset();
    }
    void TearDown() override {
        // An APP global left over from one case would otherwise supply the frame time to update()
        // in the next.
        qvl1000::resetGlobals();
        display::reset();
        engine().reset();
    }
};

TEST_F(SpringTest, ForceIsFoundAtTheEndOfAStep) {
    auto s = qvSpring::create(tbl({{"tv", 1}}));
    // The step is 1/30 * 1.5 = 0.05, with a pull factor of 0.9 and damping of 0.5 by default.
    // Update 1 has no force yet, so cv stays 0 and the force becomes 0.9. Update 2 gives vx = 0.9
    // * 0.05 = 0.045 and cv = 0.045 * 0.05 = 0.00225. Update 3 starts from the force 0.99775 * 0.9
    // = 0.897975, loses 0.045 * 0.5 to damping and brings cv to 0.0066886875.
    const double want[] = {0, 0.00225, 0.0066886875};
    for (double w : want) {
        s->update(kFrame);
        EXPECT_DOUBLE_EQ(s->cv, w);
    }
}

TEST_F(SpringTest, UpdateReadsTheApplicationFrameTime) {
    auto app = std::make_shared<qvl1100::qvApplicationBase>();
    app->fdiff = kFrame;
    qvl1000::setGlobal("APP", Value(app));
    auto viaApp = qvSpring::create(tbl({{"tv", 1}}));
    auto direct = qvSpring::create(tbl({{"tv", 1}}));
    for (int i = 0; i < 5; ++i) {
        viaApp->update();
        direct->update(kFrame);
    }
    EXPECT_DOUBLE_EQ(viaApp->cv, direct->cv);

    // Without an application nothing moves.
    qvl1000::resetGlobals();
    // viaApp still has speed and app is still alive, so only the missing global can hold the value
    // in place.
    double before = viaApp->cv;
    viaApp->update();
    EXPECT_DOUBLE_EQ(viaApp->cv, before);
}

TEST_F(SpringTest, ALongFrameCountsAsATenthOfASecond) {
    auto longFrame = qvSpring::create(tbl({{"tv", 10}, {"autoSnap", false}}));
    auto capped = qvSpring::create(tbl({{"tv", 10}, {"autoSnap", false}}));
    // One round would prove nothing: the first update only stores a force, and cv stays 0 whatever
    // the frame time.
    for (int i = 0; i < 4; ++i) {
        longFrame->update(0.5);
        capped->update(0.1);
        EXPECT_DOUBLE_EQ(longFrame->cv, capped->cv);
        EXPECT_DOUBLE_EQ(longFrame->vx, capped->vx);
    }
    EXPECT_GT(capped->cv, 0);
}

TEST_F(SpringTest, AutoSnapSettlesExactlyAndStaysDone) {
    auto s = qvSpring::create(tbl({{"tv", 1}, {"t", 10}}));
    int frames = 0;
    // The frame limit makes a spring that never settles fail the assertion below instead of
    // hanging the test.
    while (!s->done && frames < 2000) {
        s->update(kFrame);
        ++frames;
    }
    ASSERT_TRUE(s->done);
    EXPECT_EQ(s->cv, 1);  // snapped, not merely close
    EXPECT_EQ(s->vx, 0);
    EXPECT_EQ(s->fx, 0);
    EXPECT_TRUE(s->isDone());

    // Moving the target again: still reported done while it moves, snaps again when close.
    s->tv = 3;
    // The snap zeroed the force, so this first update leaves cv at 1 and only stores a pull toward
    // 3; the second one moves it.
    s->update(kFrame);
    s->update(kFrame);
    EXPECT_GT(s->cv, 1);
    EXPECT_TRUE(s->isDone());
}

TEST_F(SpringTest, WithoutAutoSnapDoneMeansClose) {
    auto s = qvSpring::create(tbl({{"tv", 1}, {"t", 10}, {"d", 0.6}, {"autoSnap", false}}));
    int frames = 0;
    while (!s->isClose() && frames < 2000) {
        s->update(kFrame);
        ++frames;
    }
    ASSERT_TRUE(s->isDone());
    // Without a snap the flag stays false, and isDone() answers from the distance to the target
    // instead.
    EXPECT_FALSE(s->done);
    EXPECT_NE(s->cv, 1.0);  // close, never snapped
    for (int i = 0; i < 3000; ++i) s->update(kFrame);
    EXPECT_NEAR(s->cv, 1.0, 1e-9);

    s->tv = 1.005;  // 0.005 away: close by the default 0.01, not by 0.001
    EXPECT_TRUE(s->isDone());
    EXPECT_FALSE(s->isDone(0.001));
    // The stored force is close to zero after the long rest, so this update barely moves cv and
    // the gap of 0.005 stays wider than 0.001.
    s->update(kFrame);
    EXPECT_FALSE(s->isClose(0.001));
}

TEST_F(SpringTest, AutoSnapOptionIsOnOnlyWhenExactlyTrue) {
    // A nil value leaves the option unset, which counts as on. Values that merely look true, such
    // as "yes" or 1, turn it off.
    struct Case {
        Value given;
        bool want;
    } cases[] = {{Value(), true}, {Value(true), true}, {Value(false), false}, {Value("yes"), false}, {Value(1), false}};
    for (const auto& c : cases) {
        Value o = tbl();
        o.set("autoSnap", c.given);
        EXPECT_EQ(qvSpring::create(o)->autoSnap, c.want) << c.given.describe();
    }
}

TEST_F(SpringTest, SnapMovesOnlyTheCurrentValue) {
    auto s = qvSpring::create(tbl({{"tv", 5}, {"autoSnap", false}}));
    // Speed and force are planted here so that the zeros after snap(0) show it clears both.
    s->vx = 3;
    s->fx = 2;
    s->snap(0);
    EXPECT_EQ(s->cv, 0);
    EXPECT_EQ(s->tv, 5);
    EXPECT_EQ(s->vx, 0);
    EXPECT_EQ(s->fx, 0);
    for (int i = 0; i < 3; ++i) s->update(kFrame);
    EXPECT_GT(s->cv, 0);  // pulled back toward 5

    s->snap();
    EXPECT_EQ(s->cv, 5);
}

TEST_F(SpringTest, AnImpulseIsDampedByTheVelocityAtTheNextUpdate) {
    auto s = qvSpring::create(tbl({{"autoSnap", false}}));
    s->vx = 2;
    s->fx += 1;  // the push
    const double h = kFrame * 1.5;
    // With these numbers the damping cancels the push: 1 - 2 * 0.5 = 0. So vx stays 2, cv becomes
    // 2 * 0.05 = 0.1 and the newly stored force is -0.1 * 0.9 = -0.09.
    double fx = 1 - 2 * 0.5;  // damped by the current velocity
    double vx = 2 + fx * h;
    double cv = vx * h;
    s->update(kFrame);
    EXPECT_DOUBLE_EQ(s->vx, vx);
    EXPECT_DOUBLE_EQ(s->cv, cv);
    EXPECT_DOUBLE_EQ(s->fx, (0 - cv) * 0.9);
}

TEST_F(SpringTest, TargetsReceiveTheValueAfterEachUpdate) {
    auto rect = display::newRect(nullptr, 0, 0, 10, 10);
    Value record = tbl();
    int calls = 0;
    double seen = -1;
    auto s = qvSpring::create(tbl({{"tv", 40}, {"target", Value(rect)}, {"prop", "rotation"}}));
    EXPECT_TRUE(s->isTob);
    s->update(kFrame);
    s->update(kFrame);
    EXPECT_DOUBLE_EQ(rect->rotation(), s->cv);
    EXPECT_GT(rect->rotation(), 0);

    s->setTarget(record, Value("angle"));
    EXPECT_FALSE(s->isTfn);
    s->update(kFrame);
    EXPECT_DOUBLE_EQ(record["angle"].toNumber(), s->cv);

    s->setTarget(fn([&](const Args& a) {
        ++calls;
        seen = a.at(0).as<qvSpring>()->cv;
        return Value();
    }));
    EXPECT_TRUE(s->isTfn);
    EXPECT_FALSE(s->isTob);
    EXPECT_TRUE(s->tobProp.empty());
    // Neither setTarget nor snap calls the function, so the count is exactly 1 after the single
    // update below.
    s->snap(40);
    s->fx = s->vx = 0;
    s->update(kFrame);  // close: snaps, then the callback sees the snapped value
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 40);

    s->destroy();
    EXPECT_TRUE(s->target.isNil());
}

TEST_F(SpringTest, ARecordWithoutAPropertyNameMovesButWritesNothing) {
    auto rect = display::newRect(nullptr, 0, 0, 10, 10);
    auto s = qvSpring::create(tbl({{"tv", 40}, {"target", Value(rect)}}));
    // Writing to an object takes both a target and a prop, so a target alone leaves the flag off.
    EXPECT_FALSE(s->isTob);
    for (int i = 0; i < 3; ++i) s->update(kFrame);
    EXPECT_GT(s->cv, 0);
    EXPECT_EQ(rect->rotation(), 0);
    EXPECT_EQ(rect->x(), 0);
}

TEST_F(SpringTest, TargetsOfOtherKindsAreKeptWithAWarning) {
    LogCapture log;
    // The warning is raised inside create, so the level has to let warnings through before that
    // call.
    Log::debugLevel = Log::LEVEL_WARN;
    auto s = qvSpring::create(tbl({{"target", 12}, {"prop", "x"}}));
    EXPECT_FALSE(s->isTfn);
    EXPECT_FALSE(s->isTob);
    EXPECT_EQ(s->target.toNumber(), 12);
    EXPECT_TRUE(log.has("qvSpring: Not sure what to do with target of type \"number\""));
    s->update(kFrame);  // nothing to write to, nothing breaks
}

}  // namespace
