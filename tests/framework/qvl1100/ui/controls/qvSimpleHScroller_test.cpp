/*
 * Drives a horizontal scroller with synthetic touches and hand-stepped frames and checks where its
 * content comes to rest. The fixture builds a 400-wide area with a content strip of chosen width
 * and records the "moving" and "snapped" events. A drag sends touches and steps the scroller
 * between them, so that release speed can be worked out. The tests then step further frames for
 * the glide, the return from beyond an end and the snap. Focus is shared between controls, so
 * several tests check that it has been released.
 */
#include "framework/qvl1100/ui/controls/qvSimpleHScroller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/display.h"
#include "framework/qvl1000/ui/controls/touch_fixture.h"
#include "framework/utils/InputFocusManager.h"

namespace {

using platform::tbl;
using platform::Value;
using qvl1100::qvSimpleHScroller;
namespace focus = utils::InputFocusManager;

constexpr double kFrame = 1.0 / 30;

class SimpleHScrollerTest : public touchfx::TouchWorld {
protected:
    // An area 400 x 200 at the origin; content of the given width from x 0.
    std::shared_ptr<qvSimpleHScroller> makeScroller(double contentWidth, Value options = tbl({})) {
        options.set("width", 400.0);
        options.set("height", 200.0);
        auto s = qvSimpleHScroller::create(options);
        // The rectangle is placed by its centre, so half the width as x puts its left edge at 0.
        platform::display::newRect(s->sui, contentWidth / 2, 100, contentWidth, 100);
        events.on(s->ui, "moving");
        events.on(s->ui, "snapped");
        return s;
    }
    // Moves in steps of 10 points with one frame after each. With release false the touch stays
    // down, which leaves the scroller in the middle of a drag.
    void drag(qvSimpleHScroller& s, double x0, double x1, bool release = true) {
        touch(x0, 100, "began");
        double dir = x1 > x0 ? 10 : -10;
        for (double x = x0 + dir; dir > 0 ? x <= x1 : x >= x1; x += dir) {
            touch(x, 100, "moved");
            s.step(kFrame);
        }
        if (release) touch(x1, 100, "ended");
    }
    static void run(qvSimpleHScroller& s, int frames) {
        for (int i = 0; i < frames; ++i) s.step(kFrame);
    }
    touchfx::EventRecorder events;
};

TEST_F(SimpleHScrollerTest, NarrowContentDoesNotScroll) {
    auto s = makeScroller(300);
    drag(*s, 300, 100);
    run(*s, 10);
    EXPECT_DOUBLE_EQ(s->sui->x(), 0);
    EXPECT_TRUE(focus::canGetFocus());
}

TEST_F(SimpleHScrollerTest, DragsOneToOneAfterTwentyPointsWithinTenBeyondTheEnds) {
    auto s = makeScroller(1000);
    touch(300, 100, "began");
    // 15 points of travel is still below the threshold. At 270 the travel is 30, and the content
    // moves by all 30, not by the 10 beyond the threshold.
    touch(285, 100, "moved");
    EXPECT_FALSE(s->hasfocus);
    touch(270, 100, "moved");
    EXPECT_TRUE(s->hasfocus);
    EXPECT_EQ(focus::getFocusName(), "qvSimpleHScroller");
    EXPECT_EQ(events.count("moving"), 1);
    EXPECT_DOUBLE_EQ(s->sui->x(), -30);
    for (double x = 250; x >= -900; x -= 50) touch(x, 100, "moved");
    EXPECT_DOUBLE_EQ(s->sui->x(), s->minX() - 10);
    EXPECT_DOUBLE_EQ(s->minX(), 400 - 1010);
    for (double x = -850; x <= 900; x += 50) touch(x, 100, "moved");
    EXPECT_DOUBLE_EQ(s->sui->x(), s->maxX() + 10);
    touch(900, 100, "ended");
    EXPECT_TRUE(focus::canGetFocus());
    run(*s, 5);
    EXPECT_LE(s->sui->x(), s->maxX());
}

TEST_F(SimpleHScrollerTest, AFlickGlidesAndStopsInsideTheRange) {
    auto s = makeScroller(3000);
    drag(*s, 350, 250);
    // The last three positions are -80, -90 and -100 with mean -90, so the speed is 10 * (-100 +
    // 90) = -100. Losing a tenth per frame, it falls under 0.01 after 88 frames, well within the
    // 200 run below.
    EXPECT_NEAR(s->vx, 10 * (-100 - (-100 - 90 - 80) / 3.0), 1e-9);
    double v = s->vx;
    run(*s, 1);
    EXPECT_NEAR(s->vx, v * 0.9, 1e-9);
    run(*s, 200);
    EXPECT_LT(s->sui->x(), -100);
    EXPECT_GE(s->sui->x(), s->minX());
    EXPECT_LE(std::fabs(s->vx), 0.01);
}

TEST_F(SimpleHScrollerTest, WithSnapOnItRestsOnAMultipleAndReportsIt) {
    auto s = makeScroller(1600, tbl({{"snapon", 200.0}}));
    drag(*s, 350, 120);
    run(*s, 200);
    double x = s->sui->x();
    EXPECT_DOUBLE_EQ(std::fmod(-x, 200.0), 0);
    ASSERT_EQ(events.count("snapped"), 1);
    const Value& e = events.events.back();
    EXPECT_EQ(e.get("idx").toInt(), static_cast<int64_t>(-x / 200) + 1);
    EXPECT_EQ(e.get("oldidx").toInt(), 1);
    EXPECT_EQ(s->idx, e.get("idx").toInt());
    // Dragged past the far end, it comes back to the last multiple that fits.
    for (int i = 0; i < 4; ++i) drag(*s, 390, 10);
    // Four drags of 380 points go past the end at -1210. The last multiple of 200 before it is
    // -1200, and 1200 / 200 + 1 gives index 7.
    run(*s, 300);
    EXPECT_DOUBLE_EQ(s->sui->x(), -1200);
    EXPECT_EQ(s->idx, 7);
}

TEST_F(SimpleHScrollerTest, DisableEndsTheDragAndResetGoesBack) {
    auto s = makeScroller(1000);
    drag(*s, 350, 200, false);
    ASSERT_TRUE(s->hasfocus);
    s->disableScroll();
    EXPECT_TRUE(focus::canGetFocus());
    double x = s->sui->x();
    drag(*s, 350, 100);
    EXPECT_DOUBLE_EQ(s->sui->x(), x);
    s->enableScroll();
    s->reset();
    EXPECT_DOUBLE_EQ(s->sui->x(), 0);
}

}  // namespace
