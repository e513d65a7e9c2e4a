// Effect timelines in both bindings, the ray burst on the hatch data, and the beam's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/effects/EffectTimeline.h"
#include "game/comps/effects/BadgeReveal.h"
#include "game/comps/effects/ExplodeRays.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

using namespace comps::timeline;
using platform::Value;

namespace {

// Engine, display and globals are shared by the whole process, so both ends of a test reset them.
// The tests then step their timelines by hand and need no engine frames.
struct TimelineTest : ::testing::Test {
    LogCapture log;
    void SetUp() override {
        platform::engine().reset();
        platform::display::reset();
        qvl1000::resetGlobals();
        AS().refresh();
        Log::debugLevel = Lumarind::lmLog::LEVEL_DEBUG;
    }
    void TearDown() override {
        platform::engine().reset();
        platform::display::reset();
        qvl1000::resetGlobals();
    }
    // Builds a track for the display binding; the times are in milliseconds. An empty TVal means
    // that end is absent, and a null ease means linear.
    static Track track(std::string type, double s, double e, TVal from, TVal to, const platform::DisplayObjectPtr& o,
                       platform::EasingRaw ease = nullptr) {
        Track t;
        t.ease = ease;
        t.type = std::move(type);
        t.starttime = s;
        t.endtime = e;
        t.from = from;
        t.to = to;
        t.object = o;
        return t;
    }
};

// Records each evaluation (track index, time) before the display binding applies it.
struct Recording : DisplayBinding {
    std::vector<Track>* tracks = nullptr;
    std::vector<std::pair<int, double>> calls;
    // The index comes from the track's address inside the vector, so tracks must point at the
    // timeline's own list, and the timeline must hand over its elements by reference, not copies.
    bool handle(Track& t, double time) override {
        calls.emplace_back(static_cast<int>(&t - tracks->data()), time);
        return DisplayBinding::handle(t, time);
    }
};

TEST_F(TimelineTest, AFrameCrossingSeveralEndsWritesEachEndValueInListOrder) {
    auto r = platform::display::newRect(nullptr, 0, 0, 10, 10);
    Timeline tl;
    tl.tracks = {track("alpha", 0, 100, TVal::num(0), TVal::num(1), r),
                 track("alpha", 100, 200, TVal::num(1), TVal::num(0.5), r),
                 track("alpha", 150, 400, TVal::num(0.2), TVal::num(0.6), r)};
    Recording b;
    b.tracks = &tl.tracks;
    tl.start();
    // One step of 250 passes the first two ends and stops inside the third track. Finished tracks
    // are evaluated at their own end times, 100 and 200, and the running one at the clock's 250.
    EXPECT_FALSE(tl.step(250, b));
    EXPECT_EQ(b.calls, (std::vector<std::pair<int, double>>{{0, 100}, {1, 200}, {2, 250}}));
    // The third track runs from 150 to 400, so at 250 it is 100 of 250 through: 0.2 + 0.4 * 0.4 =
    // 0.36.
    EXPECT_NEAR(r->alpha(), 0.2 + 0.4 * 100 / 250, 1e-9);  // the later track wins
    // Step returns true when the last track has finished, and the timeline stops itself.
    EXPECT_TRUE(tl.step(1000, b));
    EXPECT_FALSE(tl.running());
    EXPECT_NEAR(r->alpha(), 0.6, 1e-9);
    b.calls.clear();
    tl.step(100, b);  // stopped: nothing more
    EXPECT_TRUE(b.calls.empty());
}

TEST_F(TimelineTest, DisplayKindsFollowTheirValueRules) {
    auto o = platform::display::newRect(nullptr, 0, 0, 10, 10);
    o->setScale(2, 3);
    bool called = false;
    Timeline tl;
    // A scale given as one number drives x only. Half way from 1 to 5 is 3, which happens to equal
    // the untouched y.
    tl.tracks = {track("scale", 0, 100, TVal::of(1), TVal::of(5), o),       // y keeps the current 3
                 track("show", 50, 60, {}, {}, o),                           // show false: hidden from 50
                 track("alpha", 80, 0, TVal::num(1), TVal::num(0.25), o),    // end before start: at 80, at once
                 track("rotation", 0, 100, {}, TVal::num(90), o, platform::easing::inCubic),
                 track("sparkle", 0, 0, {}, {}, o)};
    tl.tracks[1].show = false;
    Track fn;
    fn.type = "function";
    // A function track has no length: it is called when the clock passes its mark at 70, so not by
    // the step to 50 but by the one to 80.
    fn.starttime = fn.endtime = 70;
    fn.func = [&] { called = true; };
    tl.tracks.push_back(fn);
    DisplayBinding b;
    tl.start();
    tl.step(50, b);
    EXPECT_NEAR(o->xScale(), 3, 1e-9);  // linear without ease
    EXPECT_NEAR(o->yScale(), 3, 1e-9);
    EXPECT_FALSE(o->isVisible());
    // Half way through, inCubic gives 0.5 cubed, 0.125 of the 90 degrees.
    EXPECT_NEAR(o->rotation(), 90 * 0.125, 1e-9);
    EXPECT_NEAR(o->alpha(), 1, 1e-9);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.has("cannot load type: sparkle"));
    // The clock reaches 80, which passes the function's mark and lands exactly on the alpha
    // track's start. Since that track ends before it starts, its end value is written at once.
    tl.step(30, b);
    EXPECT_TRUE(called);
    EXPECT_NEAR(o->alpha(), 0.25, 1e-9);
    EXPECT_TRUE(tl.step(20, b));  // the unknown kind counted as completed
    EXPECT_NEAR(o->xScale(), 5, 1e-9);
    EXPECT_NEAR(o->rotation(), 90, 1e-9);
}

TEST_F(TimelineTest, EasedProgressOfNoDurationIsOneAndEasingsAreCalledAsGiven) {
    // A duration of zero or less counts as finished, which also avoids a division by zero. Time
    // beyond the duration is held at 1.
    EXPECT_EQ(easedProgress(0, 0), 1);
    EXPECT_EQ(easedProgress(-5, -10), 1);
    EXPECT_NEAR(easedProgress(50, 100), 0.5, 1e-12);
    EXPECT_NEAR(easedProgress(500, 100), 1, 1e-12);
    EXPECT_NEAR(easedProgress(50, 100, platform::easing::inCubic), 0.125, 1e-12);
}

// A parameter target that counts its calls.
struct Target : ParamTarget {
    double len = 7;
    int calls = 0;
    ParamRecord last;
    // Supplies the current values that a track falls back on when it leaves something out; a name
    // it does not know gives an empty list.
    std::vector<double> paramField(const std::string& n) const override {
        if (n == "len") return {len};
        if (n == "alpha") return {0.5};
        return {};
    }
    void setParameters(const ParamRecord& r) override {
        ++calls;
        last = r;
    }
};

TEST_F(TimelineTest, TheParameterBindingGivesEveryTargetOneRecordPerFrame) {
    Target a, b;
    ParamBinding pb;
    // A track's target number is an index into this list: 0 is a, and 9 lies beyond its end.
    pb.targets = {&a, &b};
    Timeline tl;
    auto t = [](std::string type, double s, double e, TVal from, TVal to, int target) {
        Track k;
        k.type = std::move(type);
        k.target = target;
        k.starttime = s;
        k.endtime = e;
        k.from = from;
        k.to = to;
        return k;
    };
    // Five tracks, each for its own rule: an absent start, a plain number, a colour without alpha,
    // an absent end, and a target that does not exist.
    tl.tracks = {t("len", 0, 0, {}, TVal::num(10), 0),  // from absent: the target's own 7
                 t("angle", 0, 100, TVal::num(0), TVal::num(100), 0),
                 t("color1", 0, 100, TVal::of(0, 0, 0), TVal::of(1, 1, 1), 0),
                 t("position2", 0, 100, TVal::of(0, 1), {}, 0),
                 t("set", 0, 0, {}, {}, 9)};  // no ray 10: drives nothing
    tl.tracks.back().args = {{"len", {1}}};
    tl.start();
    // However many tracks drive a target, their values are gathered into one record and passed in
    // one call; b has no track and gets an empty one.
    tl.step(50, pb);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);  // also a target no track touched
    EXPECT_TRUE(b.last.empty());
    EXPECT_EQ(a.last["len"], (std::vector<double>{10}));
    EXPECT_EQ(a.last["angle"], (std::vector<double>{50}));
    EXPECT_EQ(a.last["color1"], (std::vector<double>{0.5, 0.5, 0.5, 0.5}));  // alpha from the target's field
    EXPECT_EQ(a.last["position2"], (std::vector<double>{0, 1}));           // to absent: from
    tl.step(50, pb);
    EXPECT_EQ(a.calls, 2);
    // Each frame's record is built afresh. The zero-length track finished in the first step, so
    // its value is not sent again.
    EXPECT_EQ(a.last.count("len"), 0u);  // the instant track does not repeat
}

TEST_F(TimelineTest, TheRayBurstRunsTheHatchDataOnItsCappedScaledClock) {
    auto burst = comps::ExplodeRays::create(platform::tbl({{"timescale", 0.8}}), comps::burstTimeline());
    ASSERT_EQ(burst->shellRays.size(), 13u);
    ASSERT_EQ(burst->timeline.tracks.size(), 39u);
    auto& ray1 = *burst->shellRays[0];
    auto& ray13 = *burst->shellRays[12];
    burst->start();
    burst->updatetimeline(200);  // capped at 34, scaled: 27.2 ms
    EXPECT_NEAR(*burst->timeline.tick, 27.2, 1e-9);
    // The ray grows to 555 over 300 ms, so 27.2 ms give about 50.3.
    EXPECT_NEAR(ray1.len, 555 * 27.2 / 300, 1e-9);
    EXPECT_NEAR(ray1.group->alpha(), 27.2 / 300, 1e-9);
    while (*burst->timeline.tick < 600) burst->updatetimeline(34);
    // The loop stops at 23 steps of 27.2, 625.6 on the burst's clock, the first value past 600.
    EXPECT_EQ(ray1.group->alpha(), 0);  // its fade-out ends before it starts: gone at once at 600
    EXPECT_GT(burst->shellRays[1]->group->alpha(), 0.5);
    EXPECT_NEAR(ray13.len, 248, 1e-9);
    // Counts the updates left; the limit of 100 only keeps a burst that never ends from hanging
    // the test.
    int frames = 0;
    while (burst->timeline.running() && frames++ < 100) burst->updatetimeline(34);
    EXPECT_EQ(frames, 3);  // 652.8, 680, 707.2: it ends at 700 of its clock (875 ms at 0.8)
    for (auto& r : burst->shellRays) EXPECT_EQ(r->group->alpha(), 0);
    // Replayed from 0 with every ray transparent; the data keeps its own marks untouched.
    burst->start();
    for (auto& r : burst->shellRays) EXPECT_EQ(r->group->alpha(), 0);
    // The same first step must give the same alpha as in the first run, which shows that neither
    // the clock nor the track marks carry anything over.
    burst->updatetimeline(34);
    EXPECT_NEAR(ray1.group->alpha(), 27.2 / 300, 1e-9);
    burst->destroy();
}

TEST_F(TimelineTest, ABeamIsAQuadFromItsNearToItsFarCorners) {
    comps::DynamicSunbeamVFX beam(platform::tbl({{"angle", 90}, {"len", 100}, {"nearwidth", 20}, {"farwidth", 60}}));
    // The corners: the offsets plus the 1 x 1 rectangle's own corners.
    auto corners = [&] {
        // The rectangle is centred on the origin, so its corners lie at plus or minus 0.5, and the
        // path holds only offsets from them. Corners 1 and 2 are on the left, 3 and 4 on the
        // right.
        auto& p = *beam.rect->path();
        return std::vector<double>{p.x1 - 0.5, p.y1 - 0.5, p.x2 - 0.5, p.y2 + 0.5, p.x3 + 0.5, p.y3 + 0.5, p.x4 + 0.5, p.y4 - 0.5};
    };
    // Pointing down (angle 90, y down): N2 (10, 0), N1 (-10, 0), F1 (-30, 100), F2 (30, 100).
    std::vector<double> want{10, 0, -10, 0, -30, 100, 30, 100};
    auto got = corners();
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    beam.setParameters({});  // an empty record rebuilds the same shape
    got = corners();
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    // With no length the far corners drop to y 0 but keep their own half-width, 30, so the far
    // edge lies along the near one. Indices 4 and 5 are the x and y of F1.
    beam.setParameters({{"len", {0}}});  // collapses onto the near edge
    got = corners();
    EXPECT_NEAR(got[5], 0, 1e-9);
    EXPECT_NEAR(got[4], -30, 1e-9);
    ASSERT_TRUE(beam.rect->fillEffect());
    EXPECT_EQ(beam.rect->fillEffect()->name, "generator.linearGradient");
}

}  // namespace

namespace {

TEST_F(TimelineTest, ABadgeRevealFrameJumpingPastItsEndLandsOnEveryEndValue) {
    // D and F share one picture, and an empty grade falls back to a default picture.
    EXPECT_EQ(comps::gradeBadgeImage("D"), comps::gradeBadgeImage("F"));
    EXPECT_EQ(comps::gradeBadgeImage(""), "art/books/scrapbook/mpda_aa.png");
    auto b = comps::BadgeReveal::create(platform::tbl({{"badge", "B"}}));
    ASSERT_EQ(b->timeline.tracks.size(), 14u);
    EXPECT_FALSE(b->badge->isVisible());
    EXPECT_TRUE(b->shouldStart());
    b->start();
    // At 400 ms the glow is already showing while the particles are still held back.
    b->step(400);
    EXPECT_TRUE(b->glow->isVisible());
    EXPECT_FALSE(b->updateparticles);
    // One step far past the end must leave everything as if each frame had been played: glow, rays
    // and ring faded out, the badge visible and the particles released.
    b->step(2000);
    EXPECT_FALSE(b->timeline.running());
    EXPECT_TRUE(b->completedtimeline);
    EXPECT_NEAR(b->glow->xScale(), 3, 1e-9);
    EXPECT_EQ(b->glow->alpha(), 0);
    EXPECT_EQ(b->rayGroup->alpha(), 0);
    EXPECT_NEAR(b->ring->xScale(), 2.3, 1e-9);
    EXPECT_EQ(b->ring->alpha(), 0);
    EXPECT_TRUE(b->badge->isVisible());
    EXPECT_TRUE(b->updateparticles);
    EXPECT_FALSE(b->shouldStart());
    b->destroy();
}

TEST_F(TimelineTest, TheBadgeButtonWorksOnlyBetweenEnableAndHide) {
    auto b = comps::BadgeReveal::create(platform::tbl({{"egg", "an egg"}}));
    // A full press is began and then ended with the same touch id, sent to the button at the
    // badge's own position.
    auto press = [&] {
        for (const char* phase : {"began", "ended"})
            b->buttonGroup->dispatchEvent(platform::tbl({{"name", "touch"}, {"phase", phase}, {"x", b->x}, {"y", b->y}, {"id", 1}}));
    };
    // Before enableButton the button exists but must ignore a press, so the counter stays at 0.
    press();
    EXPECT_EQ(b->reportCardOpened, 0);
    b->start();
    // Only part of the reveal has run, so show() has to finish it from the middle.
    b->step(300);
    b->show();  // skipped: badge shown, particles gone
    EXPECT_TRUE(b->badge->isVisible());
    EXPECT_FALSE(b->shouldStart());
    EXPECT_EQ(b->layer->numChildren(), 0u);
    b->enableButton();
    press();
    EXPECT_EQ(b->reportCardOpened, 1);
    // Hiding switches the button off again: the last press leaves the counter at 1.
    b->hide();
    press();
    EXPECT_EQ(b->reportCardOpened, 1);
    b->destroy();
}

}  // namespace
