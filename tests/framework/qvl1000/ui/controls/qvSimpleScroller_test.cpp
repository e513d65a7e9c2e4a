/*
 * Drives a vertical scroller with simulated touches and hand-made frames, checking its drags,
 * glides, limits, focus and mask. The fixture puts a tall rectangle into sui, whose y is the
 * scroll position: 0 shows the top and negative values show what lies further down. Touches move
 * the content, while step records positions and runs the glide, so a drag without frames between
 * its moves would give the release nothing to work out a speed from. A drag holds the shared input
 * focus from its start until it ends, is cancelled or is taken over, and the tests read that focus
 * as well as the position.
 */
#include "framework/qvl1000/ui/controls/qvSimpleScroller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/display.h"
#include "framework/qvl1000/ui/controls/touch_fixture.h"
#include "framework/utils/InputFocusManager.h"

namespace {

using platform::tbl;
using platform::Value;
using qvl1000::qvSimpleScroller;
namespace focus = utils::InputFocusManager;

constexpr double kFrame = 1.0 / 30;

class SimpleScrollerTest : public touchfx::TouchWorld {
protected:
    // A window 300 x 400 at the origin with content of the given height (its top at y 0).
    std::shared_ptr<qvSimpleScroller> makeScroller(double contentHeight, Value options = tbl({})) {
        options.set("width", 300.0);
        options.set("height", 400.0);
        auto s = qvSimpleScroller::create(options);
        // The rectangle is placed by its centre, so half its height puts the top at y 0: a height
        // of 1000 gives a centre at 500.
        content = platform::display::newRect(s->sui, 150, contentHeight / 2, 300, contentHeight);
        events.on(s->ui, qvSimpleScroller::MOVING_EVENT);
        return s;
    }
    // A drag from y0 to y1 in steps of 10 points, a frame between steps.
    void drag(qvSimpleScroller& s, double y0, double y1, bool release = true) {
        touch(150, y0, "began");
        double dir = y1 > y0 ? 10 : -10;
        for (double y = y0 + dir; dir > 0 ? y <= y1 : y >= y1; y += dir) {
            touch(150, y, "moved");
            s.step(kFrame);
        }
        if (release) touch(150, y1, "ended");
    }
    platform::RectObjectPtr content;
    touchfx::EventRecorder events;
};

TEST_F(SimpleScrollerTest, TakesItsSizeFromTheScreenWithoutOptions) {
    auto s = qvSimpleScroller::create();
    EXPECT_DOUBLE_EQ(s->sheight, AS().h80 + 20);
    EXPECT_DOUBLE_EQ(s->swidth, AS().width);
    EXPECT_FALSE(s->tmask->isVisible());
    EXPECT_TRUE(s->tmask->isHitTestable());
    EXPECT_EQ(s->group()->child(2), s->sui);  // the content above the touch area
}

TEST_F(SimpleScrollerTest, ShortContentNeitherScrollsNorTakesTheFocus) {
    auto s = makeScroller(200);
    // Content of 200 fits into the window of 400, so even 200 points of movement start no drag.
    drag(*s, 300, 100);
    EXPECT_DOUBLE_EQ(s->sui->y(), 0);
    EXPECT_TRUE(focus::canGetFocus());
    EXPECT_EQ(events.count("moving"), 0);
}

TEST_F(SimpleScrollerTest, TheDragStartsTwentyPointsFromTheGrab) {
    struct Case {
        double dy;
        bool drags;
    } cases[] = {{19, false}, {-19, false}, {20, true}, {-20, true}, {-35, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("dy = " + std::to_string(c.dy));
        auto s = makeScroller(1000);
        // Starting at -100 leaves room both ways, so no limit distorts the distances below.
        s->sui->setY(-100);
        events.clear();
        touch(150, 200, "began");
        touch(150, 200 + c.dy, "moved");
        EXPECT_EQ(s->hasfocus, c.drags);
        EXPECT_EQ(events.count("moving"), c.drags ? 1 : 0);
        // Once the threshold is reached the content follows the whole distance from the grab, not
        // just the part beyond 20: a dy of -35 gives -135.
        EXPECT_DOUBLE_EQ(s->sui->y(), c.drags ? -100 + c.dy : -100);
        if (c.drags) {
            EXPECT_EQ(focus::getFocusName(), "qvSimpleScroller");
        }
        touch(150, 200 + c.dy, "ended");
        EXPECT_TRUE(focus::canGetFocus());
        // Removes this scroller so that it cannot react to the touches of the next case.
        s->destroy();
    }
}

TEST_F(SimpleScrollerTest, DragsStopAtTheLimits) {
    auto s = makeScroller(1000);
    drag(*s, 100, 390, false);
    EXPECT_DOUBLE_EQ(s->sui->y(), 10);  // the top a little below the window's top
    touch(150, 390, "cancelled");
    drag(*s, 390, -1500, false);  // the finger leaves the window: the focus still brings it
    // The content may go 80 points further up than its height calls for: 400 - 1080 = -680,
    // although the finger travelled 1890 points.
    EXPECT_DOUBLE_EQ(s->sui->y(), 400 - (1000 + 80));
    EXPECT_DOUBLE_EQ(s->bottomLimit(), -680);
    touch(150, -1500, "cancelled");
    EXPECT_DOUBLE_EQ(s->vy, 0);  // a cancel flings nothing
}

TEST_F(SimpleScrollerTest, AReleaseGlidesOnAndComesToRest) {
    auto s = makeScroller(3000);
    s->sui->setY(-1000);
    drag(*s, 300, 200);
    // 20 x the distance from the mean of the last three positions recorded by the frames.
    EXPECT_NEAR(s->vy, 20 * (-1100 - (-1100 - 1090 - 1080) / 3.0), 1e-9);
    // The last three frames recorded -1080, -1090 and -1100, with a mean of -1090, so the speed is
    // 20 * -10 = -200. One frame then moves the content by -200 / 30, about -6.67, and leaves a
    // speed of -170.
    double y = s->sui->y(), v = s->vy;
    s->step(kFrame);
    EXPECT_NEAR(s->sui->y(), y + v * kFrame, 1e-9);
    EXPECT_NEAR(s->vy, v * 0.85, 1e-9);
    int frames = 1;
    // Falling by 15 percent per frame, 200 drops below 0.01 after about 61 frames. The cap of 1000
    // only keeps a glide that never ends from hanging the test.
    while (std::fabs(s->vy) > 0.01 && frames < 1000) {
        s->step(kFrame);
        ++frames;
    }
    EXPECT_LT(frames, 100);
    double rest = s->sui->y();
    s->step(kFrame);
    EXPECT_DOUBLE_EQ(s->sui->y(), rest);
    EXPECT_LT(rest, -1100);  // it went on the way it was flung
}

TEST_F(SimpleScrollerTest, AGlideTurnsBackAtALimit) {
    struct Case {
        const char* name;
        // At the bottom, -670 - 1000 * 0.1 = -770 is past the limit and becomes -680; the speed is
        // damped to -850 and then turned into 42.5. At the top, 5 + 30 = 35 becomes 10 and 300
        // ends as -12.75.
        double y, vy, wantY, wantVy;
    } cases[] = {
        {"bottom", -670, -1000, -680, 850 * 0.05},
        {"top", 5, 300, 10, -255 * 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = makeScroller(1000);
        s->sui->setY(c.y);
        s->vy = c.vy;
        // The damping is per step, not per second: this step of 0.1 s uses the same 0.85 as one of
        // kFrame.
        s->step(0.1);
        EXPECT_DOUBLE_EQ(s->sui->y(), c.wantY);
        EXPECT_NEAR(s->vy, c.wantVy, 1e-9);
        s->destroy();
    }
}

TEST_F(SimpleScrollerTest, NeverConsumesSoTheContentGetsItsTouches) {
    auto s = makeScroller(1000);
    int pressed = 0;
    // The listener returns an empty Value and so does not consume either, which leaves the results
    // below to show what the scroller does.
    content->addEventListener("touch", [&](const Value& e) {
        if (e.get("phase").str() == "began") ++pressed;
        return Value();
    });
    EXPECT_FALSE(touch(150, 100, "began"));
    // A move of 40 points is enough to start a drag, and even then the touch is not consumed.
    EXPECT_FALSE(touch(150, 60, "moved"));
    EXPECT_FALSE(touch(150, 60, "ended"));
    EXPECT_EQ(pressed, 1);
}

TEST_F(SimpleScrollerTest, DisableEndsTheDragAndIgnoresTouchesButLetsAGlideRun) {
    auto s = makeScroller(3000);
    s->sui->setY(-1000);
    drag(*s, 300, 200, false);
    ASSERT_TRUE(s->hasfocus);
    s->vy = -500;  // as if a glide had been under way
    s->disableScroll();
    EXPECT_FALSE(s->hasfocus);
    EXPECT_TRUE(focus::canGetFocus());
    touch(150, 100, "moved");
    touch(150, 100, "ended");
    // Taken before the drag, because drag() also steps frames and the glide is already moving the
    // content during them.
    double y = s->sui->y();
    drag(*s, 300, 100);
    EXPECT_TRUE(focus::canGetFocus());
    s->step(kFrame);
    EXPECT_LT(s->sui->y(), y);  // the glide goes on
    s->enableScroll();
    // Stops what is left of the glide, so the 50 points of the next drag are the only movement
    // measured.
    s->vy = 0;
    y = s->sui->y();
    drag(*s, 300, 250);
    EXPECT_DOUBLE_EQ(s->sui->y(), y - 50);
}

TEST_F(SimpleScrollerTest, ResetShowsTheTop) {
    auto s = makeScroller(1000);
    s->sui->setY(-300);
    s->reset();
    EXPECT_DOUBLE_EQ(s->sui->y(), 0);
}

TEST_F(SimpleScrollerTest, TheMaskCoversTheWindow) {
    auto s = makeScroller(1000, tbl({{"usemask", true}, {"maskfile", "art/scrollMaskRect256.png"}}));
    auto mask = s->ui->mask();
    ASSERT_TRUE(mask);
    // The mask is centred in the 300 x 400 window and stretched from 256 points to its size on
    // each axis, by 1.171875 and 1.5625.
    EXPECT_DOUBLE_EQ(mask->x, 150);
    EXPECT_DOUBLE_EQ(mask->y, 200);
    EXPECT_DOUBLE_EQ(mask->xScale, 300.0 / 256);
    EXPECT_DOUBLE_EQ(mask->yScale, 400.0 / 256);
    // A maskfile without usemask sets no mask.
    auto plain = makeScroller(1000, tbl({{"maskfile", "art/scrollMaskRect256.png"}}));
    EXPECT_FALSE(plain->ui->mask());
}

TEST_F(SimpleScrollerTest, AnotherControlTakingTheFocusEndsTheDrag) {
    auto s = makeScroller(1000);
    drag(*s, 300, 200, false);
    ASSERT_TRUE(s->hasfocus);
    auto owner = std::make_shared<platform::Object>();
    // The scroller must let go at once, before any further touch, or two controls would act on the
    // same finger.
    focus::setFocus(content, std::nullopt, Value(owner), "qvButtonBase");
    EXPECT_FALSE(s->hasfocus);
    EXPECT_EQ(focus::getFocusName(), "qvButtonBase");
    touch(150, 200, "ended");  // reaches the other holder, not the scroller
    EXPECT_EQ(focus::getFocusName(), "qvButtonBase");
}

// On the application's frames, a quick flick with the mouse.
TEST_F(SimpleScrollerTest, OnTheApplicationsFramesAFlickGlides) {
    auto app = startApp();
    auto s = makeScroller(3000);
    // From here the application's frames call the scroller, so the test makes no step calls of its
    // own.
    app->addUpdater(s);
    headless->stepFrames(1);
    touch(150, 380, "began");
    for (double y = 340; y >= 140; y -= 40) {
        touch(150, y, "moved");
        headless->stepFrames(1);
    }
    double atRelease = s->sui->y();
    touch(150, 140, "ended");
    EXPECT_LT(s->vy, 0);
    // Content of 3000 has its lower limit at 400 - 3080 = -2680, far beyond this flick, so the
    // glide ends by damping and not by turning back.
    headless->stepFrames(120);
    EXPECT_LT(s->sui->y(), atRelease - 100);
    EXPECT_LE(std::fabs(s->vy), 0.01);
}

}  // namespace
