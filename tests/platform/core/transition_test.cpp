/*
 * Steps Transitions through made-up times and checks the numbers left on the targets and how often
 * each callback ran. Transitions reads and writes a target through the Tweenable interface: Probe
 * keeps its values in a map, and SlotProbe also logs the route each write takes. Without a clock,
 * the first step after to() fixes the start time, so a test usually begins with a step that moves
 * nothing and measures from there. The last tests cover ValueTweenable, which adapts a Value table
 * as a target, and the reading of TransitionOptions from such a table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/transition.h"
#include "platform/core/value_tweenable.h"

using namespace platform;

namespace {

// A target with a fixed set of numeric properties.
struct Probe : Tweenable {
    // std::less<> lets find take a string_view without building a std::string first.
    std::map<std::string, double, std::less<>> p;
    int writes = 0;
    explicit Probe(std::map<std::string, double, std::less<>> init = {{"x", 0}, {"y", 0}}) : p(std::move(init)) {}
    bool tweenGet(std::string_view prop, double& out) const override {
        auto it = p.find(prop);
        if (it == p.end()) return false;
        out = it->second;
        return true;
    }
    // Refuses an unknown name instead of adding it, so a test can see that a missing property was
    // never created.
    bool tweenSet(std::string_view prop, double v) override {
        auto it = p.find(prop);
        if (it == p.end()) return false;
        it->second = v;
        ++writes;
        return true;
    }
    double x() const { return p.at("x"); }
    double y() const { return p.at("y"); }
};

struct Counts {
    int start = 0, complete = 0, cancel = 0, repeat = 0, pause = 0, resume = 0;
};

// Replaces all six callbacks and leaves the rest of `o` as it was, so a test sets a callback of
// its own after this call. `c` is held by reference and must outlive the transitions that use it.
TransitionOptions counted(Counts& c, TransitionOptions o = {}) {
    o.onStart = [&c](const TweenablePtr&) { ++c.start; };
    o.onComplete = [&c](const TweenablePtr&) { ++c.complete; };
    o.onCancel = [&c](const TweenablePtr&) { ++c.cancel; };
    o.onRepeat = [&c](const TweenablePtr&) { ++c.repeat; };
    o.onPause = [&c](const TweenablePtr&) { ++c.pause; };
    o.onResume = [&c](const TweenablePtr&) { ++c.resume; };
    return o;
}

// Linear by default, so that expected values are plain proportions of the time passed.
TransitionOptions opts(double time, double delay = 0, const char* easing = "linear") {
    TransitionOptions o;
    o.time = time;
    o.delay = delay;
    o.easing = easing;
    return o;
}

class TransitionsTest : public ::testing::Test {
protected:
    Transitions tr;
    std::shared_ptr<Probe> a = std::make_shared<Probe>();
    std::shared_ptr<Probe> b = std::make_shared<Probe>();
    Counts ca, cb;
};

}  // namespace

TEST_F(TransitionsTest, ToMovesFromTheCurrentValueAndLandsExactly) {
    a->p["x"] = 0.1;
    auto h = tr.to(a, {{"x", 0.3}, {"y", 100}}, counted(ca));  // default time 500, linear
    tr.step(1000);
    // The step at 1000 fixes the start time. With no delay onStart runs right away, and x stays at
    // 0.1 because no time has passed.
    EXPECT_EQ(ca.start, 1);
    EXPECT_DOUBLE_EQ(a->x(), 0.1);
    tr.step(1250);
    // 250 of 500 ms: 0.1 + (0.3 - 0.1) * 0.5 = 0.2.
    EXPECT_DOUBLE_EQ(a->x(), 0.2);
    EXPECT_DOUBLE_EQ(a->y(), 50);
    EXPECT_TRUE(tr.isActive(h));
    tr.step(1700);  // well past the end
    // Compared exactly, unlike the halfway values: the end must be the number passed in, not the
    // start plus a rounded difference.
    EXPECT_EQ(a->x(), 0.3);
    EXPECT_EQ(a->y(), 100);
    EXPECT_EQ(ca.complete, 1);
    EXPECT_EQ(ca.start, 1);
    EXPECT_EQ(tr.activeCount(), 0u);
    EXPECT_FALSE(tr.isActive(h));
    tr.step(2000);
    EXPECT_EQ(ca.complete, 1);
}

TEST_F(TransitionsTest, EveryEasingEndsExactlyOnTheTarget) {
    for (const char* e : {"inSine", "outElastic", "inOutBack", "outBounce", "inExpo"}) {
        auto p = std::make_shared<Probe>(std::map<std::string, double, std::less<>>{{"x", 0.7}});
        tr.to(p, {{"x", 0.1}}, opts(300, 0, e));
        tr.step(0);
        // Just short of the end, so the last step has to replace a curve value that is close but
        // not equal.
        tr.step(299.9);
        tr.step(301);
        EXPECT_EQ(p->x(), 0.1) << e;
    }
    // continuousLoop comes back to where it began.
    a->p["x"] = 5;
    tr.to(a, {{"x", 9}}, opts(100, 0, "continuousLoop"));
    tr.step(0);
    // This curve reaches the target at half time and then heads back, so its exact end value is
    // the start, 5, and not 9.
    tr.step(50);
    EXPECT_DOUBLE_EQ(a->x(), 9);
    tr.step(140);
    EXPECT_EQ(a->x(), 5);
}

TEST_F(TransitionsTest, DelayHoldsTheStartAndReadsTheValueWhenItEnds) {
    auto o = counted(ca, opts(200, 100));
    tr.to(a, {{"x", 100}}, o);
    tr.step(0);
    // One millisecond before the delay ends there is still no onStart and no write.
    tr.step(99);
    EXPECT_EQ(ca.start, 0);
    EXPECT_EQ(a->writes, 0);
    a->p["x"] = 50;  // changed during the delay: the move starts from here
    tr.step(100);
    EXPECT_EQ(ca.start, 1);
    // 100 of the 200 ms after the delay: 50 + (100 - 50) * 0.5 = 75.
    tr.step(200);
    EXPECT_DOUBLE_EQ(a->x(), 75);
    tr.step(300);
    EXPECT_EQ(a->x(), 100);
    EXPECT_EQ(ca.complete, 1);
}

TEST_F(TransitionsTest, DeltaIsRelativeToTheStart) {
    a->p = {{"x", 10}, {"y", 3}};
    auto o = opts(100);
    // With delta the given numbers are added to the start values: x goes to 10 + 5 = 15 and y to 3
    // - 3 = 0.
    o.delta = true;
    tr.to(a, {{"x", 5}, {"y", -3}}, o);
    tr.step(0);
    tr.step(50);
    EXPECT_DOUBLE_EQ(a->x(), 12.5);
    tr.step(100);
    EXPECT_EQ(a->x(), 15);
    EXPECT_EQ(a->y(), 0);
}

TEST_F(TransitionsTest, FromShowsTheGivenValuesAtOnceAndReturns) {
    a->p["x"] = 100;
    b->p["x"] = 100;
    // The start value is written by the call itself, before any step and in spite of the 50 ms
    // delay.
    tr.from(a, {{"x", 0}}, opts(100, 50));
    auto o = opts(100);
    o.delta = true;
    // With delta the start lies relative to the current value: 100 - 20 = 80, and the move goes
    // back up to 100.
    tr.from(b, {{"x", -20}}, o);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(b->x(), 80);
    tr.step(0);
    // For `a` the delay has just ended, so it still shows 0. `b` has no delay and is halfway: 80 +
    // 20 * 0.5 = 90.
    tr.step(50);
    EXPECT_EQ(a->x(), 0);
    EXPECT_DOUBLE_EQ(b->x(), 90);
    tr.step(100);
    EXPECT_DOUBLE_EQ(a->x(), 50);
    tr.step(150);
    EXPECT_EQ(a->x(), 100);
    EXPECT_EQ(b->x(), 100);
}

TEST_F(TransitionsTest, IterationsRestartFromTheStartAndCountRepeats) {
    auto o = counted(ca, opts(100));
    o.iterations = 3;
    tr.to(a, {{"x", 100}}, o);
    for (int t = 0; t <= 250; t += 10) tr.step(t);
    EXPECT_DOUBLE_EQ(a->x(), 50);  // halfway through the third run
    EXPECT_EQ(ca.repeat, 2);
    EXPECT_EQ(ca.complete, 0);
    for (int t = 260; t <= 400; t += 10) tr.step(t);
    // The end of the last run calls onComplete and not onRepeat, so three iterations give two
    // repeats.
    EXPECT_EQ(ca.repeat, 2);
    EXPECT_EQ(ca.complete, 1);
    EXPECT_EQ(ca.start, 1);
    EXPECT_EQ(a->x(), 100);

    // A single long frame passes over several iterations: they still count, then it completes.
    auto o2 = counted(cb, opts(100));
    o2.iterations = 4;
    tr.to(b, {{"x", 10}}, o2);
    tr.step(1000);
    // 230 ms after the start: two whole runs passed in one step and 30 ms of the third, so x is 10
    // * 0.3 = 3.
    tr.step(1230);
    EXPECT_EQ(cb.repeat, 2);
    EXPECT_DOUBLE_EQ(b->x(), 3);
    // Passes the end of the third run, which is the third repeat, and then the end of the fourth,
    // which completes.
    tr.step(5000);
    EXPECT_EQ(cb.repeat, 3);
    EXPECT_EQ(cb.complete, 1);
    EXPECT_EQ(b->x(), 10);
}

TEST_F(TransitionsTest, EndlessAndHugeIterationCounts) {
    // Zero and negative counts run without end. The largest int64_t is finite, but so big that the
    // arithmetic on runs must not overflow.
    for (int64_t n : {int64_t(0), int64_t(-1), std::numeric_limits<int64_t>::max()}) {
        SCOPED_TRACE(n);
        Counts c;
        Transitions t;
        auto p = std::make_shared<Probe>();
        auto o = counted(c, opts(1));
        o.iterations = n;
        auto h = t.to(p, {{"x", 10}}, o);
        t.step(0);
        t.step(0.5);
        EXPECT_DOUBLE_EQ(p->x(), 5);
        // 10^12 iterations in one frame: bounded callbacks, exact phase, still running.
        t.step(1e12 + 0.25);
        // A step calls onRepeat at most kMaxRepeatsPerStep times. The runs beyond that pass
        // without a call, so a huge jump in time can't stall the frame.
        EXPECT_EQ(c.repeat, Transitions::kMaxRepeatsPerStep);
        // A quarter into a 1 ms run: 10 * 0.25 = 2.5. The tolerance leaves room for rounding in
        // times this large.
        EXPECT_NEAR(p->x(), 2.5, 1e-3);
        EXPECT_TRUE(t.isActive(h));
        EXPECT_EQ(c.complete, 0);
        // From 0.25 to 1.75 crosses one run's end, so there is one more repeat and the phase is
        // 0.75.
        t.step(1e12 + 1.75);
        EXPECT_EQ(c.repeat, Transitions::kMaxRepeatsPerStep + 1);
        EXPECT_NEAR(p->x(), 7.5, 1e-3);
        // Further than any count can reach: the finite one ends exactly, the endless ones go on.
        t.step(1e300);
        // 1e300 runs of 1 ms are far more than an int64_t can count (about 9.2e18), so the finite
        // transition is over.
        EXPECT_EQ(t.isActive(h), n <= 0);
        EXPECT_EQ(c.complete, n <= 0 ? 0 : 1);
        if (n > 0) {
            EXPECT_EQ(p->x(), 10);
        }
        t.step(INFINITY);  // not a time
        EXPECT_EQ(t.isActive(h), n <= 0);
    }
}

TEST_F(TransitionsTest, CancelByHandleTagAndTarget) {
    auto c = std::make_shared<Probe>();
    Counts cc;
    auto ot = counted(ca, opts(100));
    ot.tag = "wobble";
    auto h1 = tr.to(a, {{"x", 100}}, ot);
    auto h2 = tr.to(a, {{"y", 100}}, counted(ca, opts(100)));
    // counted() swaps the callbacks in the copy of `ot` but keeps its tag, so h1 and h3 share
    // "wobble" while counting separately.
    auto h3 = tr.to(b, {{"x", 100}}, counted(cb, ot));
    auto h4 = tr.to(c, {{"x", 100}}, counted(cc, opts(100)));
    tr.step(0);
    tr.step(50);
    EXPECT_EQ(tr.activeCount(), 4u);

    tr.cancel(std::string("wobble"));  // h1 and h3
    EXPECT_EQ(ca.cancel, 1);
    EXPECT_EQ(cb.cancel, 1);
    EXPECT_FALSE(tr.isActive(h1));
    EXPECT_FALSE(tr.isActive(h3));
    EXPECT_EQ(tr.activeCount(), 2u);

    // By target: h1 on the same target is already gone, so only h2 adds to the count.
    tr.cancel(TweenablePtr(a));  // h2
    EXPECT_EQ(ca.cancel, 2);
    tr.cancel(h4);
    EXPECT_EQ(cc.cancel, 1);
    tr.cancel(h4);  // twice: no second callback
    EXPECT_EQ(cc.cancel, 1);
    EXPECT_EQ(tr.activeCount(), 0u);

    tr.step(100);
    EXPECT_DOUBLE_EQ(a->x(), 50);  // frozen where the cancel found them
    EXPECT_DOUBLE_EQ(a->y(), 50);
    EXPECT_EQ(ca.complete + cb.complete + cc.complete, 0);

    // Cancelling a finished transition, an unknown tag or a foreign handle does nothing.
    auto done = tr.to(a, {{"x", 1}}, counted(ca, opts(10)));
    // The first of these steps starts the 10 ms run and the second ends it, so the cancel comes
    // after completion.
    tr.step(200);
    tr.step(300);
    tr.cancel(done);
    tr.cancel(std::string("nobody"));
    Transitions other;
    auto foreign = other.to(b, {{"x", 1}}, counted(cb, opts(10)));
    // A handle made by another Transitions isn't found here, and its transition stays active
    // there.
    tr.cancel(foreign);
    EXPECT_EQ(ca.cancel, 2);
    EXPECT_EQ(cb.cancel, 1);
    EXPECT_TRUE(other.isActive(foreign));
}

TEST_F(TransitionsTest, PauseKeepsElapsedTime) {
    auto o = counted(ca, opts(500));
    o.tag = "t";
    auto h = tr.to(a, {{"x", 100}}, o);
    tr.to(b, {{"x", 100}}, counted(cb, opts(500)));
    tr.step(0);
    tr.step(100);
    EXPECT_DOUBLE_EQ(a->x(), 20);

    tr.pause(h);
    tr.pause(h);  // already paused: no second callback
    EXPECT_EQ(ca.pause, 1);
    EXPECT_TRUE(tr.isPaused(h));
    // Steps taken while paused move `b` on to 350 of 500 ms, 70, but leave `a` at 20.
    tr.step(300);
    tr.step(350);
    EXPECT_DOUBLE_EQ(a->x(), 20);
    EXPECT_DOUBLE_EQ(b->x(), 70);
    tr.resume(std::string("t"));
    EXPECT_EQ(ca.resume, 1);
    tr.step(400);
    EXPECT_DOUBLE_EQ(a->x(), 30);  // 100 ms before the pause + 50 after

    // Time counts from the last step that saw it paused: 400 ms before, 50 ms after.
    tr.pause(TweenablePtr(b));
    tr.step(500);
    tr.resume(TweenablePtr(b));
    tr.step(550);
    EXPECT_DOUBLE_EQ(b->x(), 90);
    EXPECT_EQ(cb.pause, 1);
    EXPECT_EQ(cb.resume, 1);

    // A transition paused in its delay keeps the rest of its delay.
    auto c = std::make_shared<Probe>();
    auto hd = tr.to(c, {{"x", 100}}, opts(100, 100));
    tr.step(600);
    // 50 of the 100 ms delay are used when everything pauses. After the resume at 2000 the delay
    // ends at 2050, and 2100 is halfway through the move.
    tr.step(650);
    tr.pauseAll();
    tr.step(2000);
    tr.resumeAll();
    tr.step(2050);
    EXPECT_EQ(c->x(), 0);
    tr.step(2100);
    EXPECT_DOUBLE_EQ(c->x(), 50);
    EXPECT_TRUE(tr.isActive(hd));
}

TEST_F(TransitionsTest, TargetDestroyedMidWayEndsSilently) {
    auto record = tbl({{"alpha", 1}});
    auto vt = ValueTweenable::make(record);
    Counts c;
    tr.to(vt, {{"alpha", 0}}, counted(c, opts(100)));
    tr.to(a, {{"x", 10}}, opts(100));
    tr.step(0);
    tr.step(50);
    EXPECT_DOUBLE_EQ(record["alpha"].toNumber(), 0.5);
    // This was the only strong reference: Transitions doesn't keep its targets alive. The record
    // itself lives on in `record`, so its last value can still be read.
    vt.reset();
    tr.step(60);
    // The next step drops the transition whose target is gone, calling neither onComplete nor
    // onCancel, and the other one carries on.
    EXPECT_EQ(tr.activeCount(), 1u);
    tr.step(200);
    EXPECT_EQ(c.complete + c.cancel, 0);
    EXPECT_DOUBLE_EQ(record["alpha"].toNumber(), 0.5);
    EXPECT_EQ(a->x(), 10);
    // A dead target makes no transition at all.
    EXPECT_EQ(tr.to(nullptr, {{"x", 1}}), nullptr);
}

TEST_F(TransitionsTest, CallbacksMayCancelTheirOwnTransition) {
    TransitionHandle self;
    auto o = counted(ca, opts(100));
    o.iterations = 5;
    // Set after counted(), replacing the onRepeat it installed, so the counter has to be raised
    // here as well.
    o.onRepeat = [&](const TweenablePtr&) {
        ++ca.repeat;
        tr.cancel(self);
    };
    self = tr.to(a, {{"x", 100}}, o);
    tr.step(0);
    tr.step(50);
    // Passes the end of the first run at 100. onRepeat comes before the write for the new run, so
    // a cancel there leaves x at 50 rather than moving it to 20.
    tr.step(120);
    EXPECT_EQ(ca.repeat, 1);
    EXPECT_EQ(ca.cancel, 1);
    EXPECT_DOUBLE_EQ(a->x(), 50);  // not moved after the cancel
    tr.step(1000);
    EXPECT_EQ(ca.complete, 0);
    EXPECT_EQ(tr.activeCount(), 0u);

    // Cancelling itself from onComplete is harmless: it's over already.
    TransitionHandle h2;
    auto o2 = counted(cb, opts(10));
    o2.onComplete = [&](const TweenablePtr&) {
        ++cb.complete;
        tr.cancel(h2);
    };
    h2 = tr.to(b, {{"x", 1}}, o2);
    tr.step(2000);
    tr.step(2010);
    EXPECT_EQ(cb.complete, 1);
    // The transition no longer counts as active by the time onComplete runs, so the cancel inside
    // it calls no onCancel.
    EXPECT_EQ(cb.cancel, 0);
}

TEST_F(TransitionsTest, CallbacksMayStartCancelAndPauseOthersDuringAStep) {
    auto c = std::make_shared<Probe>();
    TransitionHandle hb, hc, started;
    // This transition is made first, so its onComplete runs before the step gets to hb and hc.
    auto oa = opts(100);
    oa.onComplete = [&](const TweenablePtr&) {
        // Starts at this step's time, even though the step ran past the end.
        started = tr.to(a, {{"y", 100}}, opts(100));
        tr.cancel(hb);   // later in the list: never stepped again
        tr.pause(hc);
    };
    tr.to(a, {{"x", 100}}, oa);
    hb = tr.to(b, {{"x", 100}}, counted(cb, opts(1000)));
    hc = tr.to(c, {{"x", 100}}, opts(1000));
    tr.step(0);
    tr.step(150);
    EXPECT_EQ(cb.cancel, 1);
    EXPECT_DOUBLE_EQ(b->x(), 0);
    EXPECT_DOUBLE_EQ(c->x(), 0);  // paused before its turn in this step
    EXPECT_TRUE(tr.isPaused(hc));
    // The paused hc and the one just started: a paused transition still counts as active.
    EXPECT_EQ(tr.activeCount(), 2u);
    // Counted from the step at 150, so y is halfway. Had it started when the first move was due to
    // end, at 100, it would be finished by now.
    tr.step(200);
    EXPECT_DOUBLE_EQ(a->y(), 50);
    tr.step(250);
    EXPECT_EQ(a->y(), 100);
    EXPECT_FALSE(tr.isActive(started));
}

TEST_F(TransitionsTest, ClearingEverythingFromACallbackIsSafe) {
    auto o = opts(100);
    // Empties the list, adds to it and empties it again while the outer step is still going
    // through it, including the very transition whose callback this is.
    o.onStart = [&](const TweenablePtr&) {
        tr.cancelAll();
        tr.to(b, {{"x", 5}}, opts(10));
        tr.clear();
        tr.step(5);  // nested step is ignored
    };
    tr.to(a, {{"x", 100}}, o);
    tr.to(b, {{"x", 100}}, opts(100));
    tr.step(0);
    EXPECT_EQ(tr.activeCount(), 0u);
    tr.step(50);
    // Neither target ever moved: the first transition was cancelled in onStart, the second before
    // its turn, and the one made in the callback was cleared at once.
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(b->x(), 0);
    // Still usable afterwards.
    tr.to(a, {{"x", 10}}, opts(10));
    tr.step(60);
    tr.step(70);
    EXPECT_EQ(a->x(), 10);
}

TEST_F(TransitionsTest, MissingPropertiesAreSkippedAndEmptyPropsActAsATimer) {
    tr.to(a, {{"x", 10}, {"nope", 3}}, opts(100));
    // With no properties there is nothing to write, but the transition still runs its 100 ms and
    // calls onStart and onComplete.
    auto h = tr.to(b, {}, counted(cb, opts(100)));
    tr.step(0);
    tr.step(100);
    EXPECT_EQ(a->x(), 10);
    // The unknown name neither stops x from landing nor gets added to the target.
    EXPECT_EQ(a->p.count("nope"), 0u);
    EXPECT_EQ(cb.start, 1);
    EXPECT_EQ(cb.complete, 1);
    EXPECT_FALSE(tr.isActive(h));
}

TEST_F(TransitionsTest, StartTimeOutsideAStep) {
    // Without a clock the first step starts it; with one, the clock does.
    tr.to(a, {{"x", 100}}, opts(100));
    tr.step(500);
    EXPECT_EQ(a->x(), 0);
    double now = 1000;
    tr.setClock([&] { return now; });
    tr.to(b, {{"x", 100}}, opts(100));
    // The clock read 1000 when to() was called, so this first step already finds 50 of 100 ms gone
    // instead of starting the move.
    tr.step(1050);
    EXPECT_DOUBLE_EQ(b->x(), 50);
}

TEST_F(TransitionsTest, CallerCurvesAndZeroTime) {
    auto o = opts(100);
    int calls = 0;
    // A hand-written linear curve that lands a hair short of the end.
    o.easingFn = [&](double t, double d, double b0, double c) {
        ++calls;
        return b0 + c * (t / d) * (1 - 1e-13);
    };
    a->p["x"] = 1;
    tr.to(a, {{"x", 3}}, o);
    tr.step(0);
    tr.step(50);
    EXPECT_NEAR(a->x(), 2, 1e-9);
    tr.step(100);
    // Exactly 3 although the curve falls short, so the end value doesn't come from the curve.
    EXPECT_EQ(a->x(), 3);
    EXPECT_GT(calls, 0);

    // No run time, only a delay: the step at 110 starts the 20 ms wait, and the one at 130 jumps
    // to the target and completes in the same step.
    tr.to(b, {{"x", 7}}, counted(cb, opts(0, 20)));
    tr.step(110);
    EXPECT_EQ(b->x(), 0);
    tr.step(130);
    EXPECT_EQ(b->x(), 7);
    EXPECT_EQ(cb.complete, 1);
}

namespace {

// A target that gives slots to some of its names (slot numbers from the table, -1 for the rest)
// and logs how every write arrives: "s3=5" through a slot, "n:x=5" by name, "|" between the
// calls of one batch and the next.
struct SlotProbe : Probe {
    std::map<std::string, int, std::less<>> slotOf;
    std::vector<std::string> log;
    SlotProbe(std::map<std::string, double, std::less<>> init, std::map<std::string, int, std::less<>> slots)
        : Probe(std::move(init)), slotOf(std::move(slots)) {}
    std::string nameOf(int slot) const {
        for (const auto& [n, s] : slotOf)
            if (s == slot) return n;
        return "?";
    }
    int tweenSlot(std::string_view prop) const override {
        auto it = slotOf.find(prop);
        return it == slotOf.end() ? -1 : it->second;
    }
    void tweenSetSlot(int slot, double v) override {
        // The cast drops any fraction, so the cases use targets whose halfway values are whole
        // numbers.
        log.push_back("s" + std::to_string(slot) + "=" + std::to_string(static_cast<int>(v)));
        p[nameOf(slot)] = v;
    }
    // Marks the batch and leaves the writing to the base class, which hands each value to
    // tweenSetSlot. A "|" in the log therefore tells a batched write from single slot writes.
    void tweenSetSlots(const int* slots, const double* values, size_t n) override {
        log.push_back("|");
        Tweenable::tweenSetSlots(slots, values, n);
    }
    bool tweenSet(std::string_view prop, double v) override {
        log.push_back("n:" + std::string(prop) + "=" + std::to_string(static_cast<int>(v)));
        return Probe::tweenSet(prop, v);
    }
    std::string joined() const {
        std::string s;
        for (const auto& l : log) s += l + " ";
        return s;
    }
};

}  // namespace

TEST_F(TransitionsTest, SlotsCarryTheSameWritesAsNames) {
    // Each case picks a route for the writes. Order follows the properties as given and not the
    // slot numbers, so {y, x} with slots 1 and 0 writes s1 before s0. A batch needs every track
    // slotted, no caller curve, few enough tracks and small slot numbers; otherwise the tracks are
    // written one by one.
    struct Case {
        const char* what;
        std::map<std::string, int, std::less<>> slots;
        TweenProps props;
        bool callerCurve;
        std::string firstStep;  // what the step at half time writes, in order
    } cases[] = {
        {"all slotted: one batch in track order", {{"x", 0}, {"y", 1}}, {{"y", 20}, {"x", 10}}, false,
         "| s1=10 s0=5 "},
        {"mixed: slot or name, track by track", {{"y", 1}}, {{"x", 10}, {"y", 20}, {"z", 30}}, false,
         "n:x=5 s1=10 n:z=15 "},
        {"a caller curve goes track by track", {{"x", 0}, {"y", 1}}, {{"x", 10}, {"y", 20}}, true,
         "s0=5 s1=10 "},
        {"more tracks than one batch holds", {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}},
         {{"a", 2}, {"b", 4}, {"c", 6}, {"d", 8}, {"e", 10}}, false, "s0=1 s1=2 s2=3 s3=4 s4=5 "},
        {"a slot number too big to pack", {{"x", 1000}}, {{"x", 10}}, false, "s1000=5 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Transitions t;
        auto p = std::make_shared<SlotProbe>(
            std::map<std::string, double, std::less<>>{{"x", 0}, {"y", 0}, {"z", 0}, {"a", 0}, {"b", 0},
                                                       {"c", 0}, {"d", 0}, {"e", 0}},
            c.slots);
        auto o = opts(100);
        if (c.callerCurve) o.easingFn = [](double et, double d, double b0, double ch) { return b0 + ch * et / d; };
        t.to(p, c.props, o);
        t.step(0);
        // Drops what was logged up to and including the starting step, so only the halfway writes
        // are compared.
        p->log.clear();
        t.step(50);
        EXPECT_EQ(p->joined(), c.firstStep);
        t.step(100);
        // Whichever route was used, each property must end exactly on its target.
        for (const auto& [name, value] : c.props) EXPECT_EQ(p->p.at(name), value) << name;
    }

    // A from() shows its start values through the slots too.
    auto p = std::make_shared<SlotProbe>(std::map<std::string, double, std::less<>>{{"x", 4}, {"y", 0}},
                                         std::map<std::string, int, std::less<>>{{"x", 0}});
    tr.from(p, {{"x", 40}, {"y", 8}}, opts(100));
    // Written by the from() call itself, one track at a time: x through its slot, y by name as it
    // has none.
    EXPECT_EQ(p->joined(), "s0=40 n:y=8 ");
    EXPECT_EQ(p->x(), 40);
    tr.step(0);
    tr.step(100);
    EXPECT_EQ(p->x(), 4);
    EXPECT_EQ(p->y(), 0);
}

TEST_F(TransitionsTest, EndlessLoopsWrapTheSameWithAndWithoutRepeatCallbacks) {
    // Without onRepeat an endless loop wraps in the step's own fast path; with it, through the
    // callbacks' path: every frame, a stalled one included, must read the same.
    auto quiet = std::make_shared<Probe>();
    auto loud = std::make_shared<Probe>();
    int repeats = 0;
    auto o = opts(70, 0, "inOutQuad");
    o.iterations = 0;
    tr.to(quiet, {{"x", 100}, {"y", -30}}, o);
    // Added only after `quiet` was made, so the two transitions differ in nothing but this
    // callback.
    o.onRepeat = [&](const TweenablePtr&) { ++repeats; };
    tr.to(loud, {{"x", 100}, {"y", -30}}, o);
    double now = 0;
    for (int i = 0; i < 300; ++i) {
        // Frames of 16 to 22 ms against runs of 70 ms make the wraps fall at varying points. Frame
        // 150 stalls for 12345.5 ms, about 176 runs at once.
        now += i == 150 ? 12345.5 : 16.0 + (i % 7);
        tr.step(now);
        // Exact equality, since both paths must arrive at the same double and not merely a close
        // one. The assert stops at the first frame that differs.
        ASSERT_EQ(quiet->x(), loud->x()) << "frame " << i;
        ASSERT_EQ(quiet->y(), loud->y()) << "frame " << i;
    }
    // The ordinary frames alone cover about 68 runs or more, so this shows that the callback path
    // was really taken.
    EXPECT_GT(repeats, 60);
}

TEST(ValueTweenable, ReadsThroughTheLookupRecordAndWritesItsOwnTable) {
    auto cls = tbl({{"alpha", 1}, {"name", "x"}});
    auto obj = tbl({{"x", 10}, {"label", "5"}});
    // obj has no alpha of its own, so the read finds the 1 in cls. The write must then create
    // alpha in obj and leave cls, which other records could share, unchanged.
    obj.table()->setLookupRecord(cls.table());
    ValueTweenable vt(obj);
    double v = 0;
    EXPECT_TRUE(vt.tweenGet("x", v));
    EXPECT_EQ(v, 10);
    EXPECT_TRUE(vt.tweenGet("alpha", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(vt.tweenGet("label", v));  // a numeric-looking string is not a number
    EXPECT_FALSE(vt.tweenGet("name", v));
    EXPECT_FALSE(vt.tweenGet("missing", v));
    EXPECT_TRUE(vt.tweenSet("alpha", 0.5));
    EXPECT_EQ(obj["alpha"].toNumber(), 0.5);
    EXPECT_EQ(cls["alpha"].toNumber(), 1);

    // Wraps a number instead of a table, so reads and writes both report failure.
    ValueTweenable none(Value(3));
    EXPECT_FALSE(none.tweenGet("x", v));
    EXPECT_FALSE(none.tweenSet("x", 1));
}

TEST(TransitionOptionsFromValue, ReadsEveryKeyAndTheProperties) {
    Value seen;
    int curveCalls = 0;
    // Keys that aren't options become properties if their value is a number, in the order they
    // stand: x, then y. "label" holds text and is left out.
    auto options = tbl({
        {"time", 200},
        {"delay", 10},
        {"transition", "outQuad"},
        {"x", 5},
        {"delta", true},
        {"iterations", 3},
        {"tag", "pop"},
        {"label", "not a number"},
        {"y", -2},
        {"onComplete", fn([&](const Args& a) {
             seen = a.empty() ? Value() : a[0];
             return Value();
         })},
    });
    TweenProps props;
    auto o = TransitionOptions::fromValue(options, &props);
    EXPECT_EQ(o.time, 200);
    EXPECT_EQ(o.delay, 10);
    EXPECT_EQ(o.easing, "outQuad");
    EXPECT_TRUE(o.delta);
    EXPECT_EQ(o.iterations, 3);
    EXPECT_EQ(o.tag, "pop");
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[0], (std::pair<std::string, double>{"x", 5}));
    EXPECT_EQ(props[1], (std::pair<std::string, double>{"y", -2}));
    // A callback key that isn't in the table leaves the function empty.
    EXPECT_FALSE(o.onStart);
    ASSERT_TRUE(o.onComplete);

    // Callbacks receive the record of a Value target.
    auto rec = tbl({{"x", 0}, {"y", 0}});
    auto vt = ValueTweenable::make(rec);
    Transitions tr;
    tr.to(vt, props, o);
    tr.step(0);
    tr.step(10);
    // The 10 ms delay and three runs of 200 ms end at 610, so this step completes the transition.
    // With delta and a start of 0, x ends at 5 and y at -2.
    tr.step(1000);
    // The callback is handed the table itself, not the ValueTweenable around it.
    EXPECT_EQ(seen, rec);
    EXPECT_EQ(rec["x"].toNumber(), 5);
    EXPECT_EQ(rec["y"].toNumber(), -2);

    // A function easing is called with (t, d, b, c).
    auto o2 = TransitionOptions::fromValue(tbl({{"transition", fn([&](const Args& a) {
                                                     ++curveCalls;
                                                     return Value(a[2].toNumber() + a[3].toNumber() * a[0].toNumber() / a[1].toNumber());
                                                 })}}),
                                           nullptr);
    // The properties pointer may be null when the caller only wants the options.
    ASSERT_TRUE(o2.easingFn);
    EXPECT_EQ(o2.time, 500);
    // b + c * t / d = 2 + 4 * 25 / 100 = 3.
    EXPECT_DOUBLE_EQ(o2.easingFn(25, 100, 2, 4), 3);
    EXPECT_EQ(curveCalls, 1);
}

TEST(TransitionOptionsFromValue, OddValuesGiveSafeOptions) {
    // Negative times become 0 and a NaN delay does too, while text is no number, so "300" leaves
    // the default 500. Iteration counts too large for an int64_t, infinity included, become 0,
    // which means endless; 0.5 becomes 1 so that a fraction doesn't turn into an endless loop. An
    // unknown easing name falls back to linear.
    struct Case {
        Value options;
        double time, delay;
        int64_t iterations;
        const char* easing;
    } cases[] = {
        {Value(), 500, 0, 1, "linear"},
        {tbl({{"time", -5}, {"delay", -1}}), 0, 0, 1, "linear"},
        {tbl({{"iterations", 1e30}}), 500, 0, 0, "linear"},
        {tbl({{"iterations", -1}}), 500, 0, -1, "linear"},
        {tbl({{"iterations", 0.5}}), 500, 0, 1, "linear"},
        {tbl({{"iterations", std::numeric_limits<double>::infinity()}}), 500, 0, 0, "linear"},
        {tbl({{"transition", "wobbly"}}), 500, 0, 1, "linear"},
        {tbl({{"transition", "inOutBack"}, {"time", "300"}}), 500, 0, 1, "inOutBack"},
        {tbl({{"delay", std::numeric_limits<double>::quiet_NaN()}}), 500, 0, 1, "linear"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.describe());
        TweenProps props;
        auto o = TransitionOptions::fromValue(c.options, &props);
        EXPECT_EQ(o.time, c.time);
        EXPECT_EQ(o.delay, c.delay);
        EXPECT_EQ(o.iterations, c.iterations);
        EXPECT_EQ(o.easing, c.easing);
        // An option key with an unusable value is still an option, so it must not show up as a
        // property to move.
        EXPECT_TRUE(props.empty());
    }
}
