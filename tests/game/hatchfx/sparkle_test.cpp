// The sparkle text, the sparkle wipe and the reward banner, stepped frame by frame on the engine's
// virtual clock (50 frames a second).
#include <gtest/gtest.h>

#include <cmath>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/effects/KoreanSparkleWipe.h"
#include "game/comps/hud/RewardBanner.h"
#include "game/comps/effects/SparkleText.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/fx/particles.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "game/comps/effects/scriptplayer.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/defaults.h"
#include "platform/display/display.h"

using platform::tbl;
using platform::Value;

namespace {

// The engine, the display and the qvl1000 globals are shared by the whole process, so they are
// reset before each test and again after it; what one test leaves in them must not reach the next.
struct SparkleTest : ::testing::Test {
    LogCapture log;
    void SetUp() override {
        platform::engine().reset();
        // Fifty frames a second makes a frame 20 ms, the same 20 that frames() passes to step() as
        // a literal. Change one and the other must follow, or the effects drift from the engine's
        // timers and transitions.
        platform::engine().frames.setFps(50);
        platform::display::reset();
        platform::display::attachToEngine();
        qvl1000::resetGlobals();
        AS().refresh();
        util::installRandom();
        data::resetTweakHatchSequence();
    }
    void TearDown() override {
        platform::engine().reset();
        platform::display::reset();
        qvl1000::resetGlobals();
    }
    // n frames of 20 ms: the engine (timers, transitions), then each effect's step.
    template <class... E> static void frames(int n, const E&... effects) {
        // The engine goes first, so timers and transitions due in a frame have already run when
        // the effects take their own step for it.
        for (int i = 0; i < n; ++i) {
            platform::engine().stepFrames(1);
            (effects->step(20), ...);
        }
    }
    // With a time of 1000 the wipe lasts 50 frames, and the colour change of 600 lasts 30. The
    // colour carries an alpha of 0.5 on purpose: the first test checks that the text ends opaque
    // all the same.
    static Value title(const char* type, double x = 480, double y = 100) {
        return tbl({{"text", "Congratulations"}, {"type", type}, {"time", 1000}, {"x", x}, {"y", y}, {"size", 50},
                    {"color", platform::arr({0.2, 0.4, 0.6, 0.5})}, {"unrevealcolor", platform::arr({1, 1, 1})},
                    {"colortime", 600}});
    }
    // For effects that are driven by their layer's update instead of a step of their own. A null
    // layer is allowed and moves only the engine's clock.
    static void layerFrames(int n, const std::shared_ptr<qvl1000::qv2DLayer>& layer) {
        for (int i = 0; i < n; ++i) {
            platform::engine().stepFrames(1);
            if (layer) layer->update();
        }
    }
    static platform::Color fillColor(const platform::DisplayObjectPtr& o) { return o->fill().color; }
    // The effect's parameter runs against the share shown, so 1 minus it is that share: a
    // parameter of 0.25 means 0.75 is showing. Without an effect the answer is -1, which no real
    // share can be mistaken for.
    static double progress(const platform::FillEffectPtr& f) { return f ? 1 - f->params->get("progress") : -1; }
};

// A full-screen "filltoright": the ball enters 250 left of the screen, the text starts to show when
// the ball reaches its left edge and is whole when the ball passes its right edge; the done event
// comes in the frame the wipe ends, once, however long the last frame.
TEST_F(SparkleTest, AFullScreenTitleRevealsBetweenItsEdgesAndRaisesItsEventAsTheWipeEnds) {
    Value o = title("filltoright");
    o.set("fullscreenwipe", true);
    int completions = 0;
    o.set("oncomplete", platform::fn([&](const platform::Args&) -> Value {
              ++completions;
              return {};
          }));
    auto t = comps::SparkleText::create(o);
    auto player = tutorial::scriptplayer::create({});
    const auto& sc = AS().screen;
    // The title's group sits at x 480, so a screen position becomes a group position by taking 480
    // off; the other 250 is the run-up outside the screen.
    EXPECT_DOUBLE_EQ(t->emittargetX, sc.left - 480 - 250);  // in the group's coordinates
    const double left = t->textEdges.startX, right = t->textEdges.endX;
    ASSERT_LT(left, right);
    t->start(tbl({{"events", tbl({{"done", "congrats_done"}})}}), player);
    // The pointer is held here because the text drops its fill effect when the wipe ends, while
    // the loop reads the parameter every frame.
    auto fill = t->text->fillEffect();
    ASSERT_TRUE(fill);
    bool sawNothingBeforeTheEdge = true, sawPartway = false;
    // Stops one frame short: 49 frames are 980 of the 1000 ms, so the event must still be unraised
    // after the loop.
    for (int i = 0; i < 49; ++i) {
        frames(1, t);
        const double p = 1 - fill->params->get("progress");
        if (t->emittargetX < left && p != 0) sawNothingBeforeTheEdge = false;
        // Away from both ends, the share must follow the ball exactly: a quarter of the way
        // between the text's edges means 0.25 shown. The flag proves that this check ran at least
        // once.
        if (p > 0.2 && p < 0.8) {
            sawPartway = true;
            EXPECT_NEAR(p, (t->emittargetX - left) / (right - left), 1e-9);
        }
    }
    EXPECT_TRUE(sawNothingBeforeTheEdge);
    EXPECT_TRUE(sawPartway);
    EXPECT_FALSE(player->isRaised("congrats_done"));
    EXPECT_GT(t->layer->group()->numChildren(), 0) << "sparkles along the way";
    // Stepped by hand instead of through frames(), so that the engine sees an ordinary 20 ms while
    // the effect alone gets 5000.
    platform::engine().stepFrames(1);
    t->step(5000);  // a frame far longer than what is left
    EXPECT_TRUE(player->isRaised("congrats_done"));
    // The ball stops exactly at its end point, 50 beyond the right edge, however far the long step
    // would have carried it.
    EXPECT_DOUBLE_EQ(t->emittargetX, sc.right - 480 + 50);
    EXPECT_FALSE(t->text->fillEffect()) << "the whole text is drawn";
    EXPECT_TRUE(t->transitionDone);
    // Clears the raised event, so that a second raise during the frames that follow would show.
    player->resetEvent("congrats_done", true);
    // 40 frames are 800 ms, enough for the 600 ms colour change but not for the last sparkles.
    frames(40, t);  // the colour change: red, green and blue only, fully opaque
    EXPECT_FALSE(player->isRaised("congrats_done")) << "raised once";
    const platform::Color c = fillColor(t->text);
    EXPECT_NEAR(c.r, 0.2, 1e-9);
    EXPECT_NEAR(c.b, 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(c.a, 1);
    EXPECT_EQ(completions, 0) << "sparkles still fading";
    // Completion waits for the sparkles as well as the text: three more seconds let them fade, and
    // only then is oncomplete called, once.
    frames(150, t);
    EXPECT_TRUE(t->isComplete());
    EXPECT_EQ(completions, 1);
    t->destroy();
}

TEST_F(SparkleTest, TheWipeTypesRunAlongTheirOwnAxisAndAHideRightAfterStartEndsEverything) {
    struct Case {
        const char* type;
        bool horizontal, growing;  // the axis; the shown share grows (fill) or shrinks (clear)
    } cases[] = {{"filltoright", true, true},  {"filltoleft", true, true},  {"filltobottom", false, true},
                 {"filltotop", false, true},   {"cleartoleft", true, false}, {"cleartobottom", false, false}};
    for (const auto& c : cases) {
        auto t = comps::SparkleText::create(title(c.type));
        auto fill = t->text->fillEffect();
        t->start();
        // 25 frames are 500 of 1000 ms. Half is half whether the text is being filled or cleared,
        // so one expected value serves every type; a single frame is worth 0.02, within the
        // tolerance.
        frames(25, t);  // half way
        const double p = 1 - fill->params->get("progress");
        EXPECT_NEAR(p, 0.5, 0.03) << c.type;
        // Picks the coordinate across the wipe: y for a type that runs sideways, x for one that
        // runs up or down.
        const double moved = c.horizontal ? t->emittargetY : t->emittargetX;  // the group's own coordinates
        EXPECT_NEAR(moved, 0, 1e-9) << c.type << ": the ball keeps to the text's centre across the axis";
        // The second 25 frames bring the wipe to its full 1000 ms, where the fill effect is taken
        // off again.
        frames(25, t);
        EXPECT_FALSE(t->text->fillEffect()) << c.type;
        t->destroy();
    }
    auto player = tutorial::scriptplayer::create({});
    int completions = 0;
    Value o = title("filltoright");
    o.set("oncomplete", platform::fn([&](const platform::Args&) -> Value {
              ++completions;
              return {};
          }));
    auto t = comps::SparkleText::create(o);
    t->start(tbl({{"events", tbl({{"done", "hatchrewardtext_done"}})}}), player);
    // Only 60 ms in, so the hide cuts off a wipe that is really running and has its event and its
    // completion still to come.
    frames(3, t);
    t->hide();
    EXPECT_EQ(t->layer->group()->numChildren(), 0) << "no sparkle left on the screen";
    // Four seconds outlast the wipe, the colour change and the fading, so a late event or
    // completion would have been caught.
    frames(200, t);
    EXPECT_FALSE(player->isRaised("hatchrewardtext_done"));
    EXPECT_EQ(completions, 0);
    t->start();
    EXPECT_FALSE(t->tick) << "each effect runs once";
    t->destroy();

    // An unknown type still gives an object that can be used: it logs the error, counts as
    // complete from the start, and starting it creates no layer.
    auto bad = comps::SparkleText::create(title("sideways"));
    EXPECT_TRUE(log.has("invalid sparkle direction"));
    EXPECT_TRUE(bad->isComplete());
    bad->start();
    frames(5, bad);
    EXPECT_FALSE(bad->layer);
    bad->destroy();
}

TEST_F(SparkleTest, ASparkleWipeWaitsItsDelayClearsAndLetsARemovedTargetGo) {
    // Centred on 480 and 600 wide, the picture spans x 180 to 780. A wipe to the left therefore
    // starts with its ball at 780.
    auto picture = platform::display::newRect(nullptr, 480, 320, 600, 400);
    int completions = 0;
    auto done = platform::fn([&](const platform::Args&) -> Value {
        ++completions;
        return {};
    });
    auto w = comps::KoreanSparkleWipe::create(tbl({{"target", Value(std::static_pointer_cast<platform::Object>(picture))},
                                                   {"type", "cleartoleft"}, {"time", 1000}, {"delay", 200},
                                                   {"hidewhendone", true}, {"oncomplete", done}}));
    auto fill = picture->fillEffect();
    ASSERT_TRUE(fill);
    // Nine frames are 180 of the 200 ms delay.
    layerFrames(9, w->layer);  // inside the delay: nothing moves, nothing is born
    EXPECT_DOUBLE_EQ(w->emittargetX, 780);
    EXPECT_DOUBLE_EQ(progress(fill), 1);
    EXPECT_EQ(w->layer->group()->numChildren(), 0);
    // Now at 780 ms, of which 580 belong to the wipe: ball, share and sparkles must all have moved
    // on.
    layerFrames(30, w->layer);
    EXPECT_LT(w->emittargetX, 780);
    EXPECT_LT(progress(fill), 1);
    EXPECT_GT(w->layer->group()->numChildren(), 0);
    // 1280 ms in all, past the 1200 at which delay and wipe end. The target is finished and
    // hidden, but completion still waits for the sparkles.
    layerFrames(25, w->layer);
    EXPECT_FALSE(picture->fillEffect());
    EXPECT_DOUBLE_EQ(picture->alpha(), 0) << "hidden when done";
    EXPECT_EQ(completions, 0);
    layerFrames(30, w->layer);
    EXPECT_EQ(completions, 1) << "once the last sparkle (ten frames) has gone, at a 100 ms poll";
    w->destroy();

    // Removed mid-way: the sparkles stop at once and the target is never touched again.
    auto other = platform::display::newRect(nullptr, 480, 320, 600, 400);
    completions = 0;
    auto w2 = comps::KoreanSparkleWipe::create(tbl({{"target", Value(std::static_pointer_cast<platform::Object>(other))},
                                                    {"type", "filltoright"}, {"time", 1000}, {"oncomplete", done}}));
    // 400 of 1000 ms, so the target is taken away in the middle of its wipe.
    layerFrames(20, w2->layer);
    other->removeSelf();
    // Read with no frame in between: the removal itself must clear the emitter and the target, not
    // the next update.
    EXPECT_FALSE(w2->emitter);
    EXPECT_FALSE(w2->target());
    const double alphaThen = other->alpha();
    // 1600 ms more, well beyond the wipe's planned end; the alpha is compared exactly because
    // nothing may write to it. Completion is still reported, once.
    layerFrames(80, w2->layer);
    EXPECT_EQ(other->alpha(), alphaThen);
    EXPECT_EQ(completions, 1);
    w2->destroy();

    auto kept = platform::display::newRect(nullptr, 480, 320, 600, 400);
    auto w3 = comps::KoreanSparkleWipe::create(tbl({{"target", Value(std::static_pointer_cast<platform::Object>(kept))},
                                                    {"type", "diagonal"}, {"time", 500}, {"oncomplete", done}}));
    EXPECT_TRUE(log.has("invalid sparkle swipe type"));
    EXPECT_FALSE(kept->fillEffect());
    // With no layer given only the engine's clock runs, 1200 ms against a time of 500. The count
    // below is still the 1 left by the wipe before.
    layerFrames(60, nullptr);
    EXPECT_EQ(completions, 1) << "an unknown type never completes";
    w3->destroy();
}

// A heart in a layer of a body's own frame keeps the bounds it is given (top and bottom included);
// without them the screen's edges bound it. Emitters name it "parts.partheart".
TEST_F(SparkleTest, AHeartKeepsItsOwnBoundsAndIsFoundByItsModulePath) {
    auto layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
    // Both hearts start 100 below the screen. The bounded one has its own bottom 200 lower still,
    // so after one shared update only the bounds can explain why one lives and the other dies.
    const double below = AS().screen.bottom + 100;
    auto bounded = fx::partheart::create(tbl({{"x", 0}, {"y", below}, {"left", -500}, {"right", 500}, {"top", -500},
                                              {"bottom", below + 200}}));
    auto plain = fx::partheart::create(tbl({{"x", 0}, {"y", below}}));
    layer->add(bounded);
    layer->add(plain);
    layer->update();
    EXPECT_FALSE(bounded->dead);
    EXPECT_TRUE(plain->dead) << "beyond the screen's bottom";
    EXPECT_EQ(std::string(fx::partheart::DEFAULT_IMAGE), "art/global_assets/particles/hearts_small.png");
    // Registration has to come before the lookups, since the class registry finds particles by
    // these path names.
    fx::registerEffectParticles();
    EXPECT_TRUE(qvl1000::classes().has("parts.partheart"));
    EXPECT_TRUE(qvl1000::classes().has("parts.partcandy"));
    layer->destroy();
}

// Takes its colours from the tweak data, which SetUp resets before every test. A wipe of 1200 is
// 60 frames here, and its colour change of 600 is 30.
struct RewardBannerTest : SparkleTest {
    std::shared_ptr<comps::RewardBanner> banner() {
        auto tv = data::TweakHatchSequence();
        return comps::RewardBanner::create(tbl({{"x", 480}, {"y", 118}, {"color", tv["RewardBannerTextColor"]},
                                                {"unrevealcolor", tv["RewardBannerTextTransitionColor"]},
                                                {"hitcolor", tv["RewardBannerTextHitColor"]}, {"time", 1200},
                                                {"colortime", 600}}));
    }
};

TEST_F(RewardBannerTest, CountsAccumulateInWholeNumbersAndAFadeOutShowsTheEndAtOnce) {
    // Rounds to the nearest whole number, with a half going up (0.5 gives 1), and groups thousands
    // with a comma.
    EXPECT_EQ(comps::formatReward(1234.6), "1,235");
    EXPECT_EQ(comps::formatReward(0.5), "1");
    auto b = banner();
    b->fadein();
    b->animateTotal(tbl({{"total", 100}, {"time", 700}}));
    frames(17, b);  // 340 ms
    // Half a frame on top of 340 ms makes 350 of 700, exactly half way from 0 to 100.
    b->step(10);
    EXPECT_EQ(b->text->text(), "50");
    // A total is an amount to add, not a new end value: 50 on top of the pending 100 gives an end
    // of 150, and the new count sets off from the 50 now shown.
    b->animateTotal(tbl({{"total", 50}, {"time", 700}}));
    frames(1, b);  // 20 ms into a new 700 ms count from 50 to 150
    EXPECT_NEAR(b->rewardTotal, 50 + 100 * 20.0 / 700, 1e-9);
    EXPECT_EQ(b->text->text().find('.'), std::string::npos);
    // 36 frames since the second call are 720 ms, just past its 700.
    frames(35, b);
    EXPECT_EQ(b->text->text(), "150");
    // A hit count faded out half way: its end at once, no particle left.
    b->animateTotal(tbl({{"total", 1000}, {"time", 700}, {"hit", true}}));
    frames(5, b);
    EXPECT_GT(b->layer->group()->numChildren(), 0) << "the line rain falls";
    // Fading out does not wait for the count: the text jumps to 150 + 1000 and the rain is removed
    // in the same call.
    b->fadeout(tbl({{"time", 300}}));
    EXPECT_EQ(b->text->text(), "1,150");
    EXPECT_EQ(b->layer->group()->numChildren(), 0);
    EXPECT_FALSE(b->raining());
    b->destroy();
}

TEST_F(RewardBannerTest, AHitFlashesAndSwellsWhileCountingThenHoldsAndReturns) {
    auto b = banner();
    b->fadein();
    // Read before the first hit, to have the colour the text must come back to.
    const platform::Color normal = fillColor(b->text);
    b->animateTotal(tbl({{"total", 10}, {"time", 700}, {"hit", true}}));
    frames(5, b);
    b->animateTotal(tbl({{"total", 10}, {"time", 700}, {"hit", true}}));  // 100 ms later
    EXPECT_EQ(b->coinGroup->numChildren(), 3) << "the coin and two overlapping glows";
    frames(30, b);  // counting: swollen and at the hit colour
    EXPECT_NEAR(b->text->xScale(), 1.3, 1e-6);
    EXPECT_NEAR(fillColor(b->text).g, 177.0 / 255, 1e-6);
    EXPECT_EQ(b->coinGroup->numChildren(), 1) << "the glows are gone";
    // At 940 ms this is inside the hold, which runs from 800 to 1000; the next 15 frames reach
    // 1240, past the return's end at 1200.
    frames(12, b);  // the count ended (800 ms); the colour holds 200 ms, then returns in 200
    frames(15, b);
    EXPECT_NEAR(fillColor(b->text).g, normal.g, 1e-6);
    frames(30, b);
    EXPECT_NEAR(b->text->xScale(), 1, 1e-6);
    b->destroy();
}

TEST_F(RewardBannerTest, TheWipeUncoversFromTheLeftWithItsTrailsAndTurnsTheTextToItsColour) {
    auto b = banner();
    // A fade of 1 ms is over after a single frame, so the wipe starts on a fully shown banner.
    b->fadein(tbl({{"time", 1}}));
    frames(1, b);
    ASSERT_TRUE(b->mask);
    EXPECT_EQ(b->mask->texture.magFilter, "nearest") << "a hard edge however far it is scaled";
    // The mask needs the nearest filter, but that default is shared by the display, so it must be
    // linear again for whatever is created next.
    EXPECT_EQ(platform::display::getDefault("magTextureFilter").str(), "linear") << "the default put back";
    b->startWipeTransition(tbl({{"time", 1200}}));
    EXPECT_FALSE(b->coinGroup->isVisible());
    EXPECT_EQ(fillColor(b->text), (platform::Color{1, 1, 1, 1}));
    const double span0 = b->emitBannerStartX, span1 = b->emitBannerEndX;
    bool trailOutside = false, trailInside = false;
    double lastMask = b->mask->x;
    for (int i = 0; i < 60; ++i) {
        frames(1, b);
        // Turns the ball's position into 0 at the start of its span and 1 at the end. The trail
        // must be silent in the outer tenths and must have emitted somewhere in the middle.
        const double along = (b->voyagerX - span0) / (span1 - span0);
        if (b->gravitytrail->emitting && (along < 0.1 || along > 0.9)) trailOutside = true;
        if (b->gravitytrail->emitting && along > 0.2 && along < 0.8) trailInside = true;
        EXPECT_GE(b->mask->x, lastMask);
        lastMask = b->mask->x;
        // The mask's white half-width is its x scale: its right edge is the ball.
        if (b->tick) {
            // Holds only while the wipe is running: when it ends, the mask goes to its resting
            // offset and leaves the ball.
            EXPECT_NEAR(b->mask->x + b->mask->xScale, b->voyagerX, 1e-6);
            EXPECT_EQ(fillColor(b->text), (platform::Color{1, 1, 1, 1}));
        }
    }
    EXPECT_FALSE(trailOutside);
    EXPECT_TRUE(trailInside);
    EXPECT_FALSE(b->tick);
    EXPECT_DOUBLE_EQ(b->mask->x, b->maskOffset);
    frames(30, b);
    EXPECT_NEAR(fillColor(b->text).r, 84.0 / 255, 1e-6) << "the normal colour after 600 ms";
    // Rain called again while raining lasts to the later stop.
    b->startLineRain(200);
    // After 100 ms the second call asks for 400 more, which moves the stop from 200 to 500. The
    // checks fall at 340, past the first stop, and at 540, past the second.
    frames(5, b);
    b->startLineRain(400);
    frames(12, b);
    EXPECT_TRUE(b->raining());
    frames(10, b);
    EXPECT_FALSE(b->raining());
    b->destroy();
}

}  // namespace
