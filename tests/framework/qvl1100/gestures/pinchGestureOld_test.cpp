/*
 * Drives pinchGestureOld with simulated touches and checks what it reports and when it holds the
 * input focus. A pinch needs two tracked fingers: the second to land takes the focus and gives
 * pinchstart, moves give pinch, and lifting the last finger gives pinchdone and frees the focus.
 * The fixture collects the reports in order, and tests clear that list midway to see only what a
 * later step adds. The focus manager is shared state, so several tests look at it after a pinch
 * ends or is cut short.
 */
#include "framework/qvl1100/gestures/pinchGestureOld.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/display.h"
#include "framework/qvl1000/ui/controls/touch_fixture.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "framework/utils/InputFocusManager.h"

namespace {

using platform::tbl;
using platform::Value;
using qvl1100::pinchGestureOld;
namespace focus = utils::InputFocusManager;

class PinchTest : public touchfx::TouchWorld {
protected:
    void SetUp() override {
        touchfx::TouchWorld::SetUp();
        // Creating a gesture does not switch multitouch on, so the fixture does it before any
        // touch.
        focus::enableMultitouch(true);  // as the wardrobe's enable does
    }
    std::shared_ptr<pinchGestureOld> makeGesture(Value options = tbl({})) {
        options.set("fn", platform::fn([this](const platform::Args& a) {
                        reports.push_back(a[0]);
                        return Value();
                    }));
        return pinchGestureOld::create(options);
    }
    std::vector<std::string> states() const {
        std::vector<std::string> out;
        for (const auto& r : reports) out.push_back(r.get("state").str());
        return out;
    }
    const Value& last() const { return reports.back(); }
    // Two fingers down: id 1 at (x1, y), id 2 at (x2, y).
    void twoDown(double x1, double x2, double y = 300) {
        // The order matters: rot points from the second finger to land towards the first, so
        // swapping them would turn the angle by 180 degrees.
        touch(x1, y, "began", 1);
        touch(x2, y, "began", 2);
    }
    std::vector<Value> reports;
};

TEST_F(PinchTest, ReportsDistanceAsARatioOfSquares) {
    auto g = makeGesture();
    twoDown(400, 500);
    ASSERT_EQ(states(), std::vector<std::string>({"pinchstart"}));
    EXPECT_DOUBLE_EQ(last().get("d").toNumber(), 100);
    EXPECT_DOUBLE_EQ(last().get("percent").toNumber(), 1);
    EXPECT_DOUBLE_EQ(last().get("dd").toNumber(), 0);
    EXPECT_DOUBLE_EQ(last().get("drot").toNumber(), 0);
    EXPECT_DOUBLE_EQ(last().get("rot").toNumber(), 180);  // from the second touch to the first: leftwards

    // percent is the squared distance over the squared starting distance, and dd is the root of
    // the difference of those squares, with its sign. At x2 = 600, d is 200: 40000 / 10000 = 4 and
    // sqrt(40000 - 10000) is about 173.2. At 450, d is 50: 2500 / 10000 = 0.25 and dd is about
    // -86.6.
    struct Step {
        double x2;
        double percent, dd, d;
    } steps[] = {
        {600, 4, std::sqrt(30000.0), 200},
        {500, 1, 0, 100},
        {450, 0.25, -std::sqrt(7500.0), 50},
        {410, 0.01, -std::sqrt(9900.0), 10},
    };
    // Each step is measured against the start of the pinch, not the step before, so returning to
    // 500 gives percent 1 and dd 0 again.
    for (const Step& s : steps) {
        SCOPED_TRACE("second finger at " + std::to_string(s.x2));
        EXPECT_TRUE(touch(s.x2, 300, "moved", 2));  // consumed
        EXPECT_EQ(last().get("state").str(), "pinch");
        EXPECT_NEAR(last().get("percent").toNumber(), s.percent, 1e-12);
        EXPECT_NEAR(last().get("dd").toNumber(), s.dd, 1e-9);
        EXPECT_NEAR(last().get("d").toNumber(), s.d, 1e-9);
        EXPECT_DOUBLE_EQ(last().get("drot").toNumber(), 0);
    }
    // The first finger moving reports too.
    touch(300, 300, "moved", 1);
    EXPECT_NEAR(last().get("d").toNumber(), 110, 1e-9);
}

TEST_F(PinchTest, TheAngleChangeJumpsWhereTheAngleWrapsAtHalfATurn) {
    auto g = makeGesture();
    twoDown(400, 500);  // rot 180
    // One unit above the line the angle is about 179.43, a drot of -0.57; one unit below it is
    // about -179.43, a drot of -359.43. drot is the plain difference from the starting 180 and is
    // not brought back into half a turn, so a receiver sees a jump of nearly 360.
    touch(500, 299, "moved", 2);
    double below = last().get("drot").toNumber();
    EXPECT_NEAR(below, std::atan2(1.0, -100.0) * 180 / M_PI - 180, 1e-9);
    touch(500, 301, "moved", 2);
    double above = last().get("drot").toNumber();
    EXPECT_NEAR(above - below, -360, 2);
    EXPECT_LT(last().get("rot").toNumber(), 0);
}

TEST_F(PinchTest, IgnoresFarSecondTouchesThirdTouchesAndTouchesLeftOfTheLimit) {
    // A distance equal to minD still starts a pinch, one unit more does not, and leftMin holds for
    // either finger. A minD of 0 is this table's mark for leaving the option out.
    struct Case {
        const char* name;
        double minD, leftMin;
        double x1, x2;
        bool starts;
    } cases[] = {
        {"within minD", 150, 0, 400, 550, true},
        {"beyond minD", 150, 0, 400, 551, false},
        {"second left of leftMin", 400, 300, 400, 250, false},
        {"first left of leftMin", 400, 300, 250, 400, false},
        {"default minD", 0, 0, 100, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        Value options = tbl({{"leftMin", c.leftMin}});
        if (c.minD > 0) options.set("minD", c.minD);
        auto g = makeGesture(options);
        twoDown(c.x1, c.x2);
        EXPECT_EQ(reports.size(), c.starts ? 1u : 0u);
        EXPECT_EQ(g->hasfocus, c.starts);
        touch(c.x1, 300, "ended", 1);
        touch(c.x2, 300, "ended", 2);
        // The gesture and the focus are both cleared, or they could take the touches of the next
        // case.
        g->destroy();
        focus::clearFocus();
    }
    auto g = makeGesture();
    twoDown(400, 500);
    reports.clear();
    EXPECT_FALSE(touch(450, 350, "began", 3));  // a third finger reaches the focus holder, which ignores it
    touch(460, 350, "moved", 3);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(g->touches.size(), 2u);
}

TEST_F(PinchTest, TheFirstFingerPassesUntilThePinchStarts) {
    // Created before the gesture, so it lies under the gesture's rectangle; it consumes what
    // reaches it, and seen lists the touches the gesture let through.
    auto below = platform::display::newRect(nullptr, 480, 320, 960, 640);
    std::vector<std::string> seen;
    below->addEventListener("touch", [&](const Value& e) {
        seen.push_back(e.get("phase").str() + std::to_string(e.get("id").toInt()));
        return Value(true);
    });
    auto g = makeGesture();
    touch(400, 300, "began", 1);
    touch(420, 300, "moved", 1);
    EXPECT_EQ(seen, std::vector<std::string>({"began1", "moved1"}));
    EXPECT_TRUE(touch(500, 300, "began", 2));
    EXPECT_EQ(focus::getFocusName(), "pinchGestureOld");
    EXPECT_EQ(focus::getFocusOwner().object(), g);
    EXPECT_FALSE(focus::getFocusId().has_value());  // every touch
    touch(430, 300, "moved", 1);
    touch(510, 300, "moved", 2);
    EXPECT_EQ(seen.size(), 2u);  // the pinch has the touches now
}

TEST_F(PinchTest, LiftingOneFingerReportsNothingAndTheLastOneReportsDoneOnce) {
    auto g = makeGesture();
    twoDown(400, 500);
    touch(600, 300, "moved", 2);
    reports.clear();
    EXPECT_FALSE(touch(600, 300, "ended", 2));
    touch(380, 300, "moved", 1);  // the remaining finger alone reports nothing
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(g->hasfocus);
    EXPECT_TRUE(touch(380, 300, "ended", 1));
    EXPECT_EQ(states(), std::vector<std::string>({"pinchdone"}));
    EXPECT_FALSE(g->hasfocus);
    EXPECT_TRUE(focus::canGetFocus());
    EXPECT_TRUE(g->touches.empty());
}

TEST_F(PinchTest, ANewSecondFingerStartsANewPinch) {
    auto g = makeGesture();
    twoDown(400, 500);
    touch(500, 300, "ended", 2);
    // The lone finger's move is still tracked: the next pinch starts 100 from (380, 300), where
    // the old place (400, 300) would give about 102.
    touch(380, 300, "moved", 1);
    reports.clear();
    touch(380, 400, "began", 3);
    ASSERT_EQ(states(), std::vector<std::string>({"pinchstart"}));
    EXPECT_DOUBLE_EQ(last().get("d").toNumber(), 100);
    EXPECT_DOUBLE_EQ(last().get("rot").toNumber(), -90);  // the first finger is above the new one
    touch(380, 500, "moved", 3);
    EXPECT_DOUBLE_EQ(last().get("percent").toNumber(), 4);
}

TEST_F(PinchTest, AnotherOwnerTakingTheFocusEndsThePinchSilently) {
    auto g = makeGesture();
    twoDown(400, 500);
    reports.clear();
    auto button = platform::display::newRect(nullptr, 50, 50, 20, 20);
    auto owner = std::make_shared<platform::Object>();
    // Losing the focus empties the tracked touches and drops hasfocus without a pinchdone, so a
    // receiver cannot count on one for each pinchstart.
    focus::setFocus(button, std::nullopt, Value(owner), "qvButtonBase");
    EXPECT_TRUE(g->touches.empty());
    EXPECT_FALSE(g->hasfocus);
    focus::clearFocus(Value(owner), "qvButtonBase");
    // These fingers are no longer tracked, so their moves and lifts are ignored even though the
    // focus is free again.
    touch(600, 300, "moved", 2);
    touch(600, 300, "ended", 2);
    touch(400, 300, "ended", 1);
    EXPECT_TRUE(reports.empty());
    // It starts again with new touches.
    twoDown(400, 450);
    EXPECT_EQ(states(), std::vector<std::string>({"pinchstart"}));
}

TEST_F(PinchTest, EnableAndDisableSwitchMultitouchOnlyOnAChange) {
    focus::enableMultitouch(false);
    auto g = makeGesture();
    EXPECT_FALSE(g->enable());  // it starts enabled
    EXPECT_FALSE(focus::isMultitouchEnabled());
    EXPECT_TRUE(g->disable());
    EXPECT_FALSE(g->disable());
    EXPECT_FALSE(focus::isMultitouchEnabled());
    // Disabled: touches pass.
    EXPECT_FALSE(touch(400, 300, "began", 1));
    touch(400, 300, "ended", 1);
    EXPECT_TRUE(g->enable());
    EXPECT_TRUE(focus::isMultitouchEnabled());
    EXPECT_TRUE(platform::display::input().multitouch());
}

TEST_F(PinchTest, DisableDuringAPinchReleasesTheFocus) {
    auto g = makeGesture();
    twoDown(400, 500);
    ASSERT_FALSE(focus::canGetFocus());
    g->disable();
    EXPECT_TRUE(focus::canGetFocus());
    EXPECT_TRUE(g->touches.empty());
    // The starting distance goes as well, so no later move can be measured against the pinch that
    // was cut short.
    EXPECT_FALSE(g->startD.has_value());
}

TEST_F(PinchTest, TheRectangleCoversTheScreenInTheHostsGroup) {
    auto host = qvl1100::qvSpriteBase::create(tbl({{"x", 100.0}, {"y", 50.0}}));
    auto g = makeGesture(tbl({{"host", Value(host)}}));
    EXPECT_EQ(g->tbg->parent(), host->ui);
    EXPECT_DOUBLE_EQ(g->tbg->width(), AS().screen.width);
    EXPECT_DOUBLE_EQ(g->tbg->height(), AS().screen.height);
    auto b = g->tbg->contentBounds();
    // The host sits at (100, 50), so the rectangle has to be offset inside its group to stay
    // centred on the screen.
    EXPECT_NEAR((b.xMin + b.xMax) / 2, AS().content.centerX, 1e-9);
    EXPECT_FALSE(g->tbg->isVisible());
    EXPECT_TRUE(g->tbg->isHitTestable());
    auto onStage = makeGesture();
    EXPECT_EQ(onStage->tbg->parent(), platform::display::stage());
}

TEST_F(PinchTest, DebugMarksEachTrackedTouch) {
    auto g = makeGesture(tbl({{"debug", true}}));
    twoDown(400, 500);
    ASSERT_EQ(g->touchco.size(), 2u);
    // Markers are kept by touch id; this copy of the pointer lets the test ask the marker after
    // the gesture has dropped it.
    auto marker = g->touchco.at(2);
    EXPECT_DOUBLE_EQ(marker->x(), 500);
    touch(550, 320, "moved", 2);
    EXPECT_DOUBLE_EQ(marker->x(), 550);
    EXPECT_DOUBLE_EQ(marker->strokeWidth(), 4);
    touch(550, 320, "ended", 2);
    EXPECT_TRUE(marker->isRemoved());
    EXPECT_EQ(g->touchco.size(), 1u);
}

TEST_F(PinchTest, DestroyLetsGoOfEverything) {
    auto g = makeGesture();
    twoDown(400, 500);
    // Held here so that the rectangle can still be asked once the gesture is destroyed.
    auto rect = g->tbg;
    g->destroy();
    EXPECT_TRUE(rect->isRemoved());
    EXPECT_TRUE(focus::canGetFocus());
    reports.clear();
    // New touches 50 apart, which would start a pinch on a live gesture.
    touch(400, 300, "began", 4);
    touch(450, 300, "began", 5);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
