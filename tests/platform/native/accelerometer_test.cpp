/*
 * Feeds an Accelerometer made-up clock times in milliseconds and collects the events it sends, so
 * no test waits for real time. Readings set with tilt and shake are held until an update reaches
 * the next due slot, and only then reach the listeners. Intervals are given as events per second,
 * so the default of 10 means a slot each 100 ms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "native_fixtures.h"
#include "platform/native/accelerometer.h"

using namespace platform;
using namespace platform::native;

namespace {

class AccelTest : public ::testing::Test {
protected:
    // The update at 0 sends nothing but starts the clock, so the first event falls due at 100 with
    // a deltaTime of 0.1 s.
    void SetUp() override {
        id = acc.addListener([this](const AccelerometerEvent& e) { events.push_back(e); });
        acc.update(0);
    }
    Accelerometer acc;
    Accelerometer::ListenerId id = 0;
    std::vector<AccelerometerEvent> events;
};

TEST_F(AccelTest, TenTimesASecondByDefault) {
    EXPECT_DOUBLE_EQ(acc.interval(), 10);
    acc.update(99);
    EXPECT_TRUE(events.empty());
    acc.update(100);
    ASSERT_EQ(events.size(), 1u);
    // Refers into events, which may reallocate as it grows, so it must not be read after the loop
    // below.
    const auto& e = events[0];
    EXPECT_DOUBLE_EQ(e.xGravity, 0);
    EXPECT_DOUBLE_EQ(e.yGravity, 0);
    EXPECT_DOUBLE_EQ(e.zGravity, -1);
    EXPECT_FALSE(e.isShake);
    EXPECT_DOUBLE_EQ(e.deltaTime, 0.1);
    for (double t = 101; t < 1000; t += 1) acc.update(t);
    EXPECT_EQ(events.size(), 9u) << "one event per 100 ms";
}

TEST_F(AccelTest, IntervalIsSettableAndClamped) {
    EXPECT_TRUE(acc.setInterval(50));
    for (double t = 1; t <= 1000; t += 1) acc.update(t);
    // 50 a second is one per 20 ms, and 1000 / 20 = 50.
    EXPECT_EQ(events.size(), 50u);

    struct Case {
        double hz;
        bool ok;
        double result;
    } cases[] = {{5, true, 10}, {200, true, 100}, {30, true, 30}, {0, false, 30}, {-1, false, 30},
                 {std::nan(""), false, 30}, {INFINITY, false, 30}};
    native_fixtures::LogCapture log;
    // Cases run on one object: finite positive rates are clamped to 10..100, while zero, negative
    // and non-finite ones are refused and leave the 30 set before them.
    for (const auto& c : cases) {
        EXPECT_EQ(acc.setInterval(c.hz), c.ok) << c.hz;
        EXPECT_DOUBLE_EQ(acc.interval(), c.result) << c.hz;
    }
}

TEST_F(AccelTest, LongFramesSkipSlotsInsteadOfBursting) {
    // Ten slots have passed, but one event covers them all, with a deltaTime of the full second.
    // The next is due at 1100, not at once.
    acc.update(1000);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].deltaTime, 1.0);
    acc.update(1099);
    EXPECT_EQ(events.size(), 1u);
    acc.update(1100);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(AccelTest, TiltAndShake) {
    acc.tilt(0.5, -0.5, -0.7);
    acc.update(100);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].xGravity, 0.5);
    EXPECT_DOUBLE_EQ(events[0].yGravity, -0.5);
    EXPECT_DOUBLE_EQ(events[0].zGravity, -0.7);
    EXPECT_DOUBLE_EQ(events[0].xInstant, 0.5);
    // The instant values are the change since the last event: z went from the resting -1 to -0.7.
    // The subtraction isn't exact in binary, hence the tolerance.
    EXPECT_NEAR(events[0].zInstant, 0.3, 1e-12);

    acc.shake();
    acc.update(200);
    acc.update(300);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[1].isShake);
    EXPECT_GT(std::fabs(events[1].xInstant), 1.0);
    EXPECT_FALSE(events[2].isShake) << "one event per shake";
    // The tilt hasn't changed since the event before, so with the shake spent the difference is 0.
    EXPECT_DOUBLE_EQ(events[2].xInstant, 0);

    native_fixtures::LogCapture log;
    // One bad component discards the whole reading, so the earlier tilt stays in force and one
    // line is logged.
    acc.tilt(std::nan(""), 0, 0);
    EXPECT_DOUBLE_EQ(events[2].xGravity, 0.5);
    acc.update(400);
    EXPECT_DOUBLE_EQ(events[3].xGravity, 0.5) << "a bad reading is dropped";
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(AccelTest, ListenersMayRemoveThemselvesAndAddOthers) {
    Accelerometer::ListenerId self = 0;
    int selfCalls = 0, lateCalls = 0;
    self = acc.addListener([&](const AccelerometerEvent&) {
        ++selfCalls;
        // self is captured by reference because the id is known only once addListener has
        // returned; the listener first runs at the update after that.
        acc.removeListener(self);
        acc.addListener([&](const AccelerometerEvent&) { ++lateCalls; });
    });
    acc.update(100);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(lateCalls, 0) << "added during the event: called from the next one";
    acc.update(200);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(lateCalls, 1);
    // The fixture's own listener missed nothing while the list changed around it.
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(acc.removeListener(id));
    EXPECT_FALSE(acc.removeListener(id));
    // An empty callback isn't registered and gets id 0.
    EXPECT_EQ(acc.addListener(nullptr), 0u);
}

TEST(AccelEvent, AsAGameTable) {
    // Only two fields are set, so the zGravity of -1 checked below is the default for a device at
    // rest.
    AccelerometerEvent e;
    e.yGravity = -1;
    e.isShake = true;
    Value v = e.toValue();
    EXPECT_EQ(v["name"].str(), "accelerometer");
    EXPECT_DOUBLE_EQ(v["yGravity"].toNumber(), -1);
    EXPECT_DOUBLE_EQ(v["zGravity"].toNumber(), -1);
    EXPECT_TRUE(v["isShake"].toBool());
    for (const char* k : {"xGravity", "xInstant", "yInstant", "zInstant", "deltaTime"}) EXPECT_TRUE(v[k].isNumber()) << k;
}

}  // namespace
