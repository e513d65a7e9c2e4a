#include "framework/qvl1100/gestures/pinchGesture.h"

#include <gtest/gtest.h>

#include "framework/Lumarind/lmLog.h"
#include "platform/display/display.h"
#include "framework/qvl1000/ui/controls/touch_fixture.h"
#include "framework/utils/InputFocusManager.h"

namespace {

using platform::tbl;
using platform::Value;
using qvl1100::pinchGesture;
namespace focus = utils::InputFocusManager;

class NewPinchTest : public touchfx::TouchWorld {
protected:
    void SetUp() override {
        touchfx::TouchWorld::SetUp();
        focus::enableMultitouch(true);
    }
    std::shared_ptr<pinchGesture> make() {
        return pinchGesture::create(tbl({{"fn", platform::fn([this](const platform::Args& a) {
                                              reports.push_back(a[0]);
                                              return Value();
                                          })}}));
    }
    std::vector<Value> reports;
};

TEST_F(NewPinchTest, CarriesTheFingersXAndBindsTheFocusToTheSecondTouch) {
    auto g = make();
    EXPECT_EQ(g->tbg->parent(), platform::display::stage());
    touch(400, 300, "began", 1);
    EXPECT_FALSE(touch(410, 300, "moved", 1));  // one finger: takes the focus and passes
    EXPECT_EQ(focus::getFocusName(), "pinchGesture");
    EXPECT_FALSE(focus::getFocusId().has_value());
    touch(500, 300, "began", 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reports[0].get("touch1xStart").toNumber(), 410);
    EXPECT_DOUBLE_EQ(reports[0].get("touch2xStart").toNumber(), 500);
    EXPECT_EQ(focus::getFocusId().value_or(-1), 2);
    touch(590, 300, "moved", 2);  // 90 apart at the start, 180 now
    EXPECT_DOUBLE_EQ(reports.back().get("touch2x").toNumber(), 590);
    EXPECT_DOUBLE_EQ(reports.back().get("touch1x").toNumber(), 410);
    EXPECT_DOUBLE_EQ(reports.back().get("percent").toNumber(), 4);
}

TEST_F(NewPinchTest, AOneFingerDragReportsNothingAndLetsTheFocusGo) {
    std::vector<std::string> lines;
    Log::setConsole([&](const std::string& l) { lines.push_back(l); });
    Log::debugLevel = Log::LEVEL_DEBUG;
    auto g = make();
    touch(400, 300, "began", 1);
    touch(420, 300, "moved", 1);
    EXPECT_EQ(focus::getFocusName(), "pinchGesture");
    EXPECT_FALSE(touch(430, 300, "ended", 1));
    EXPECT_TRUE(reports.empty()) << reports[0].get("state").str();
    EXPECT_FALSE(focus::getFocus());

    // A real pinch still ends with one "pinchdone", when the last finger lifts.
    touch(400, 300, "began", 1);
    touch(500, 300, "began", 2);
    touch(520, 300, "moved", 2);
    touch(520, 300, "ended", 2);
    EXPECT_EQ(reports.back().get("state").str(), "pinch");
    EXPECT_TRUE(touch(400, 300, "ended", 1));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports.back().get("state").str(), "pinchdone");

    auto has = [&](const std::string& want) {
        for (const auto& l : lines)
            if (l == want) return true;
        return false;
    };
    EXPECT_TRUE(has("DEBUG: # Added touch! (#2)"));
    EXPECT_TRUE(has("DEBUG: # Removing touch point"));
    Log::reset();
}

TEST_F(NewPinchTest, IgnoresFocusTakenByOthersAndOnlyFlagsOnEnable) {
    focus::enableMultitouch(false);
    auto g = make();
    EXPECT_TRUE(g->disable());
    EXPECT_TRUE(g->enable());
    EXPECT_FALSE(focus::isMultitouchEnabled());  // the flag only
    focus::enableMultitouch(true);
    touch(400, 300, "began", 1);
    touch(500, 300, "began", 2);
    auto owner = std::make_shared<platform::Object>();
    focus::setFocus(platform::display::newRect(nullptr, 5, 5, 2, 2), std::nullopt, Value(owner), "qvButtonBase");
    EXPECT_EQ(g->touches.size(), 2u);  // it does not follow the focus events
}

TEST_F(NewPinchTest, TouchesCanBeAddedAndRemovedByHand) {
    auto g = make();
    g->addTouch(tbl({{"id", 5}, {"x", 100.0}, {"y", 100.0}}));
    g->addTouch(tbl({{"id", 5}, {"x", 100.0}, {"y", 100.0}}));
    EXPECT_EQ(g->touches.size(), 1u);
    auto obj = platform::display::newRect(nullptr, 50, 50, 10, 10);
    g->giveFocus(obj);
    EXPECT_EQ(focus::getFocus(), obj);
    EXPECT_EQ(focus::getFocusId().value_or(-1), 5);
    g->removeTouch(tbl({{"id", 5}}));
    EXPECT_TRUE(g->touches.empty());
}

}  // namespace
