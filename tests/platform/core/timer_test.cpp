/*
 * Drives Timers with a hand-set clock and checks which callbacks run in a step, in what order and
 * how often. The fixture's time source returns `now`, and stepTo sets `now` before it steps, so
 * the tests never wait on real time. named() makes timers that append their name to `fired`, and
 * most checks compare that log with the expected firings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/timer.h"

using namespace platform;

namespace {
struct TimerFixture : ::testing::Test {
    Timers timers;
    double now = 0;
    std::vector<std::string> fired;
    void SetUp() override { timers.setTimeSource([this] { return now; }); }
    void stepTo(double t) {
        // Set before the step, so that a callback asking the time source gets the step's own time.
        now = t;
        timers.step(t);
    }
    TimerHandle named(double delay, const std::string& name, int64_t iterations = 1) {
        return timers.performWithDelay(delay, [this, name](const Value&) { fired.push_back(name); }, iterations);
    }
};
}  // namespace

TEST_F(TimerFixture, DueTimersFireByDueTimeThenOrderMade) {
    struct Case {
        std::vector<std::pair<double, std::string>> made;  // delay, name (all made at 0)
        double stepAt;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}}, 33, {"a", "b", "c", "d"}},
        {{{20, "late"}, {1, "early"}, {1, "early2"}}, 33, {"early", "early2", "late"}},
        {{{1, "a"}, {50, "not yet"}, {0, "zero"}}, 33, {"zero", "a"}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so timers, log and clock all go back to the start before
        // delays are counted from 0 again.
        timers.clear();
        fired.clear();
        now = 0;
        for (auto& [d, n] : c.made) named(d, n);
        stepTo(c.stepAt);
        EXPECT_EQ(fired, c.expected);
    }
}

TEST_F(TimerFixture, IterationsCountAndEventFields) {
    std::vector<std::pair<int64_t, double>> seen;  // count, time
    TimerHandle h;
    h = timers.performWithDelay(
        100,
        [&](const Value& e) {
            EXPECT_EQ(e["name"].str(), "timer");
            EXPECT_EQ(e["source"].object().get(), h.get());
            seen.emplace_back(e["count"].toInt(), e["time"].toNumber());
        },
        3);
    // The timer is due at 100, 200 and 300. The steps on to 1000 show that nothing fires after the
    // third.
    for (double t = 0; t <= 1000; t += 50) stepTo(t);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(int64_t{1}, 100.0));
    EXPECT_EQ(seen[2], std::make_pair(int64_t{3}, 300.0));
    EXPECT_TRUE(h->finished());
    EXPECT_EQ(timers.activeCount(), 0u);
}

TEST_F(TimerFixture, ForeverTimerFiresOncePerLongStepAndKeepsPhase) {
    auto h = named(100, "t", 0);
    stepTo(1000);  // due ten times: fires once
    EXPECT_EQ(fired.size(), 1u);
    stepTo(1050);  // next due is 1100, not a burst of missed firings
    EXPECT_EQ(fired.size(), 1u);
    stepTo(1100);
    EXPECT_EQ(fired.size(), 2u);
    // Only firings count: the nine periods missed before 1000 add nothing.
    EXPECT_EQ(h->count(), 2);
}

TEST_F(TimerFixture, TimerMadeInCallbackWaitsForNextStep) {
    timers.performWithDelay(1, [&](const Value&) {
        fired.push_back("outer");
        // Due at once by its zero delay, yet left for the next step.
        named(0, "inner");
    });
    stepTo(10);
    EXPECT_EQ(fired, (std::vector<std::string>{"outer"}));
    stepTo(11);
    EXPECT_EQ(fired, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(TimerFixture, CancelFromOwnCallbackAndOfLaterTimer) {
    // Captured by reference because the callback is made before either handle is set. `later` is
    // made second with the same due time, so `self` runs first and can cancel it.
    TimerHandle self, later;
    self = timers.performWithDelay(
        10,
        [&](const Value& e) {
            fired.push_back("self" + std::to_string(e["count"].toInt()));
            if (e["count"].toInt() == 2) {
                EXPECT_TRUE(timers.cancel(self));
            }
            timers.cancel(later);  // due in this same step, must not fire
        },
        0);
    later = named(10, "later");
    for (double t = 10; t <= 100; t += 10) stepTo(t);
    EXPECT_EQ(fired, (std::vector<std::string>{"self1", "self2"}));
    EXPECT_FALSE(timers.cancel(self));
    EXPECT_EQ(timers.activeCount(), 0u);
}

TEST_F(TimerFixture, PauseKeepsRemainingTimeResumeRestartsCountdown) {
    auto h = named(100, "t");
    stepTo(30);
    // pause returns the time left, 100 - 30 = 70, or -1 when there is nothing to pause.
    EXPECT_DOUBLE_EQ(timers.pause(h), 70);
    EXPECT_EQ(timers.pause(h), -1);  // already paused
    stepTo(500);
    EXPECT_TRUE(fired.empty());
    // Resumed at 500 with 70 left, so it's due at 570: 569 is still too early.
    EXPECT_DOUBLE_EQ(timers.resume(h), 70);
    stepTo(569);
    EXPECT_TRUE(fired.empty());
    stepTo(570);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(timers.resume(h), -1);
}

TEST_F(TimerFixture, CallbackReleasedWhenTimerEnds) {
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> weak = token;
    auto h = timers.performWithDelay(5, [token](const Value&) {});
    // Now the callback's copy is the only owner, so `weak` expires only if the ended timer drops
    // its callback while `h` still lives.
    token.reset();
    stepTo(5);
    EXPECT_TRUE(weak.expired());  // the handle alone keeps nothing alive
    EXPECT_TRUE(h->finished());
}

TEST_F(TimerFixture, ValueListeners) {
    int calls = 0;
    Value table = tbl();
    // A table listener has its "timer" function called with the table first and the event second.
    table.set("timer", fn([&](const Args& a) {
        EXPECT_TRUE(a.at(0) == table);
        EXPECT_EQ(a.at(1)["name"].str(), "timer");
        ++calls;
        return Value();
    }));
    EXPECT_TRUE(timers.performWithDelay(1, table));
    EXPECT_TRUE(timers.performWithDelay(1, fn([&](const Args&) { ++calls; return Value(); })));
    // A number can't be called, so no timer is made.
    EXPECT_FALSE(timers.performWithDelay(1, Value(3)));
    stepTo(1);
    EXPECT_EQ(calls, 2);
}
