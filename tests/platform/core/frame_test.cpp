/*
 * Drives the shared engine frame by frame and checks the order and the lifetime of what runs in a
 * frame. Pollers come first, then due timers, frame listeners and the runtime's enterFrame event;
 * frame-end tasks and frame closers follow. The tests also cover what happens when a callback
 * changes this set, suspends the engine, reports a fatal error or steps the engine again from
 * inside a frame. Time comes from the engine's clock, which the steps move, so expected times can
 * be worked out exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"

using namespace platform;

namespace {
struct EngineFixture : ::testing::Test {
    // One engine serves all tests in the process, so it is reset on both sides of each test;
    // leftover listeners would otherwise run in the next one.
    Engine& e = engine();
    void SetUp() override { e.reset(); }
    void TearDown() override { e.reset(); }
};

struct Recorder : EventListener {
    std::vector<std::string> names;
    Value onEvent(const std::string& name, const Value&) override {
        names.push_back(name);
        return {};
    }
};
}  // namespace

TEST_F(EngineFixture, FramesAtConfiguredRateCarryTime) {
    std::vector<double> times;
    e.frames.addListener([&](const Value& ev) {
        EXPECT_EQ(ev["name"].str(), "enterFrame");
        // Frame numbers start at 1, so the first event finds an empty list and expects 0 + 1.
        EXPECT_EQ(ev["frame"].toInt(), static_cast<int64_t>(times.size() + 1));
        times.push_back(ev["time"].toNumber());
        return Value();
    });
    e.stepFrames(30);
    ASSERT_EQ(times.size(), 30u);
    EXPECT_DOUBLE_EQ(times.front(), 1000.0 / 30);
    EXPECT_EQ(times.back(), 1000.0);  // exact: a 1000 ms timer is due on frame 30
    EXPECT_TRUE(e.frames.setFps(60));
    e.stepFrames(60);
    // After the change of rate time goes on from 1000 ms: 60 frames at 60 per second add one more
    // second.
    EXPECT_EQ(times.back(), 2000.0);
    EXPECT_FALSE(e.frames.setFps(0));
}

TEST_F(EngineFixture, FrameOrderPollersTimersThenFrames) {
    std::vector<std::string> order;
    e.frames.addListener([&](const Value&) { order.push_back("frame"); return Value(); });
    e.events.addEventListener("enterFrame", [&](const Value&) { order.push_back("runtime"); return Value(); });
    // A delay of 1 ms is over by the first frame, at 1000 / 30 = 33.3 ms, so the timer has its
    // place in that frame.
    e.timers.performWithDelay(1, [&](const Value&) { order.push_back("timer"); });
    e.addPoller("net", [&](double) { order.push_back("poller"); });
    e.stepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"poller", "timer", "frame", "runtime"}));
}

TEST_F(EngineFixture, SuspendStopsFramesButKeepsClock) {
    std::vector<std::string> system;
    e.events.addEventListener("system", [&](const Value& ev) { system.push_back(ev["type"].str()); return Value(); });
    int frames = 0, timers = 0;
    e.frames.addListener([&](const Value&) { ++frames; return Value(); });
    e.timers.performWithDelay(100, [&](const Value&) { ++timers; });
    e.start();
    // Repeated start, suspend and resume calls have no effect: the system event list at the end
    // holds one entry for each change of state.
    e.start();
    e.stepFrame();
    e.suspend();
    e.suspend();
    e.stepFrames(10);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(timers, 0);
    // The ten suspended steps still move the clock: 1 + 10 steps of 33.3 ms make about 366.7 ms.
    EXPECT_NEAR(e.clock.platformMs(), 11 * 1000.0 / 30, 1e-9);
    e.resume();
    e.resume();
    e.stepFrame();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(timers, 1);  // overdue during the suspension: fires on the first frame back
    e.exit();
    // After exit a step runs no frame, so the count stays at 2.
    e.stepFrame();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(system, (std::vector<std::string>{"applicationStart", "applicationSuspend", "applicationResume",
                                                 "applicationExit"}));
}

TEST_F(EngineFixture, ListenersAddedOrRemovedDuringFrame) {
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference and reads the id
    // assigned further down. Zero means there is nothing left to remove.
    ListenerId second = 0;
    auto obj = std::make_shared<Recorder>();
    e.frames.addListener([&](const Value&) {
        calls.push_back("first");
        if (second) e.frames.removeListener(second);  // removed later in this frame: not called
        // A listener added during a frame waits for the next one. This adds another in every
        // frame, so the second frame sees the one from the first but not its own.
        e.frames.addListener([&](const Value&) { calls.push_back("added"); return Value(); });
        second = 0;
        return Value();
    });
    second = e.frames.addListener([&](const Value&) { calls.push_back("second"); return Value(); });
    e.frames.addListener(obj);
    e.stepFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(obj->names, (std::vector<std::string>{"enterFrame"}));
    calls.clear();
    e.stepFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    EXPECT_TRUE(e.frames.removeListener(obj));
    e.stepFrame();
    // Two frames were seen before the removal; the third must not add a name.
    EXPECT_EQ(obj->names.size(), 2u);
}

TEST_F(EngineFixture, SuspendFromFrameListenerStopsRestOfFrame) {
    int runtimeCalls = 0;
    e.frames.addListener([&](const Value&) { e.suspend(); return Value(); });
    e.events.addEventListener("enterFrame", [&](const Value&) { ++runtimeCalls; return Value(); });
    // The frame listeners come before the runtime event, so a suspension from one of them must
    // keep enterFrame from being sent at all in this frame.
    e.stepFrame();
    EXPECT_EQ(runtimeCalls, 0);
}

TEST_F(EngineFixture, PollersReplaceByNameAndRemoveThemselves) {
    std::vector<std::string> calls;
    e.addPoller("a", [&](double) { calls.push_back("a1"); });
    // Same name, so "a1" is replaced before it ever runs.
    e.addPoller("a", [&](double) { calls.push_back("a2"); });
    e.addPoller("once", [&](double) {
        calls.push_back("once");
        // Removes the poller while it is being called; it is gone by the second frame, where "a2"
        // runs alone.
        e.removePoller("once");
    });
    e.stepFrames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "once", "a2"}));
    EXPECT_FALSE(e.hasPoller("once"));
}

TEST_F(EngineFixture, FatalErrorStopsLoop) {
    int frames = 0;
    e.frames.addListener([&](const Value&) {
        ++frames;
        e.fail("boom");
        return Value();
    });
    // The first frame fails, and the two steps left do nothing.
    e.stepFrames(3);
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(e.running());
    EXPECT_EQ(e.failure(), "boom");
    e.reset();
    EXPECT_TRUE(e.running());
}

TEST_F(EngineFixture, NestedStepFrameDoesNothing) {
    int frames = 0;
    e.frames.addListener([&](const Value&) {
        ++frames;
        // A step from inside a frame returns without running listeners or moving the clock, which
        // prevents endless recursion; two outer steps give exactly two frame times.
        e.stepFrame();
        return Value();
    });
    e.stepFrames(2);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(e.clock.platformMs(), 2000.0 / 30);
}

TEST_F(EngineFixture, ClockJumpsRebaseFrames) {
    e.stepFrame();
    e.clock.advance(500);
    e.stepFrame();
    // The jump is kept, and the next frame lies one interval after the clock's new position: 33.3
    // + 500 + 33.3 = 566.7 ms. The frames skipped by the jump are not caught up.
    EXPECT_DOUBLE_EQ(e.clock.platformMs(), 1000.0 / 30 + 500 + 1000.0 / 30);
}

// Work asked for several times in a frame runs once, after everything else in that frame.
TEST_F(EngineFixture, FrameEndTasksRunOnceAfterTheFrame) {
    std::vector<std::string> order;
    e.frames.addListener([&](const Value&) {
        order.push_back("frame");
        // The first request under a name is kept and later ones are ignored until it has run.
        for (int i = 0; i < 3; ++i) e.atFrameEnd("save", [&] { order.push_back("save"); });
        e.atFrameEnd("other", [&] {
            order.push_back("other");
            e.atFrameEnd("save", [&] { order.push_back("late save"); });  // asked for while they run
        });
        return Value();
    });
    e.stepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "save", "other"}));
    order.clear();
    e.stepFrame();
    // The "late save" asked for during the first frame's tasks was still waiting, so it holds the
    // name and the three new "save" requests are dropped. It also runs before "other", because it
    // was queued earlier.
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "late save", "other"}));

    // Asked for outside a frame: at the end of the next frame that runs, not during a suspension.
    e.reset();
    // The reset also dropped the "late save" still waiting from the last frame; it would otherwise
    // hold the name and this request would be ignored.
    int runs = 0;
    e.atFrameEnd("save", [&] { ++runs; });
    e.start();
    e.suspend();
    e.stepFrame();
    EXPECT_EQ(runs, 0);
    e.resume();
    e.stepFrame();
    EXPECT_EQ(runs, 1);
}

// A closer runs at the close of every frame, after the frame-end tasks (it sees what they did),
// until removed; one of the same name replaces it, and none runs while suspended.
TEST_F(EngineFixture, FrameClosersSeeEveryFrameWhole) {
    std::vector<std::string> order;
    e.frames.addListener([&](const Value&) {
        order.push_back("frame");
        e.atFrameEnd("task", [&] { order.push_back("task"); });
        return Value();
    });
    e.addFrameCloser("close", [&] { order.push_back("close"); });
    e.stepFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "task", "close", "frame", "task", "close"}));
    order.clear();
    // Unlike a frame-end task, a closer gives way to a later one of the same name.
    e.addFrameCloser("close", [&] { order.push_back("close 2"); });
    e.stepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "task", "close 2"}));
    order.clear();
    e.start();
    e.suspend();
    e.stepFrame();
    EXPECT_TRUE(order.empty());
    e.resume();
    EXPECT_TRUE(e.removeFrameCloser("close"));
    EXPECT_FALSE(e.hasFrameCloser("close"));
    e.stepFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "task"}));
}
