// Screen metrics: the sizes and fractions of the content area, refresh only on a width change,
// the configuration loaded before the sizes are read, and scaleTo.
#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "framework/qvl1000/utils/qvAppSize.h"

using platform::Value;
using qvl1000::qvAppSize;

namespace {

class AppSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::engine().reset();
        platform::display::reset();
        qvAppSize::configLoader() = nullptr;
        platform::runtime().addEventListener(qvAppSize::CHANGED_EVENT, [this](const Value&) {
            ++changes;
            return Value();
        });
        as.forget();
    }
    void TearDown() override {
        qvAppSize::configLoader() = nullptr;
        platform::display::reset();
        platform::engine().reset();
        qvl1000::AppSize().forget();
    }
    static void portrait() {
        platform::display::ContentConfig c;
        c.orientation = "portrait";
        platform::display::content().configure(c);
    }
    qvAppSize as;
    int changes = 0;
    LogCapture log;
};

TEST_F(AppSizeTest, PortraitContentSizesAndFractions) {
    portrait();
    as.refresh();
    EXPECT_EQ(as.width, 640);
    EXPECT_EQ(as.height, 960);
    EXPECT_EQ(as.w50, 320);
    EXPECT_EQ(as.h25, 240);
    EXPECT_DOUBLE_EQ(as.w1, 6.4);
    EXPECT_EQ(as.w100, 640);
    EXPECT_EQ(as.h100, 960);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(log.has("640") && log.has("960"));
    EXPECT_EQ(as.content.left, 0);
    EXPECT_EQ(as.content.right, 640);
    EXPECT_EQ(as.content.centerY, 480);
}

TEST_F(AppSizeTest, RunningGameSeesLandscape) {
    as.refresh();
    EXPECT_EQ(as.width, 960);
    EXPECT_EQ(as.height, 640);
    EXPECT_EQ(as.w10, 96);
    EXPECT_EQ(as.h50, 320);
}

TEST_F(AppSizeTest, FieldsByName) {
    as.refresh();
    struct Case {
        const char* name;
        Value want;
    } cases[] = {{"width", 960}, {"h1", 6.4}, {"w5", 48}, {"w35", 336}, {"h100", 640},
                 {"w7", Value()}, {"w105", Value()}, {"h0", Value()}, {"w", Value()}, {"scaleTo", Value()}};
    for (const auto& c : cases) {
        Value got = as.field(c.name);
        if (c.want.isNil()) EXPECT_TRUE(got.isNil()) << c.name;
        else EXPECT_DOUBLE_EQ(got.toNumber(), c.want.toNumber()) << c.name;
    }
}

TEST_F(AppSizeTest, SameWidthKeepsEverythingAndDispatchesNothing) {
    as.refresh();
    as.w50 = -1;  // a stale value stays stale: nothing is recomputed
    as.refresh();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(as.w50, -1);
    portrait();  // width changes from 960 to 640
    as.refresh();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(as.w50, 320);
}

TEST_F(AppSizeTest, ConfigurationIsLoadedBeforeTheSizesAreRead) {
    int loads = 0;
    qvAppSize::configLoader() = [&] {
        ++loads;
        portrait();
    };
    as.refresh();  // the width compared is the landscape default; the sizes read are the configured ones
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(as.width, 640);
    as.refresh();
    EXPECT_EQ(loads, 1);
}

TEST_F(AppSizeTest, ScreenRecordShowsTheLetterboxMargins) {
    platform::display::content().setScreenSize(1136, 640);  // wider than 3:2: margins left of the content
    as.refresh();
    EXPECT_LT(as.screen.left, 0);
    EXPECT_EQ(as.screen.top, 0);
    EXPECT_DOUBLE_EQ(as.screen.width, platform::display::content().actualContentWidth());
    EXPECT_EQ(as.content.left, 0);
    EXPECT_EQ(as.content.width, 960);
}

TEST_F(AppSizeTest, ScaleTo) {
    EXPECT_EQ(qvAppSize::scaleTo(200, 100), std::make_pair(0.5, 0.5));
    auto r = platform::display::newRect(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(qvAppSize::scaleTo(r.get(), 100, 300, 2), std::make_pair(2.0, 2.0));
    EXPECT_EQ(r->xScale(), 2);
    EXPECT_EQ(r->yScale(), 2);
    EXPECT_EQ(qvAppSize::scaleTo(r.get(), 100, std::nullopt), std::make_pair(1.0, 1.0));
    EXPECT_EQ(r->xScale(), 2);  // unchanged
    EXPECT_EQ(qvAppSize::scaleTo(r.get(), 100, 150, 2), std::make_pair(1.5, 1.5));
    // The game's argument form: a number first means there is no object.
    EXPECT_EQ(qvAppSize::scaleTo(platform::Args{50, 100}), std::make_pair(2.0, 2.0));
    EXPECT_EQ(qvAppSize::scaleTo(platform::Args{Value(r), 10, 30, 2}), std::make_pair(2.0, 2.0));
    EXPECT_EQ(qvAppSize::scaleTo(platform::Args{Value(r), 10}), std::make_pair(1.0, 1.0));
}

TEST_F(AppSizeTest, ModuleTableIsRefreshedWhenFirstReached) {
    // AS() is the module's table; it has been refreshed (its width is the content's).
    AS().refresh();
    EXPECT_EQ(AS().width, platform::display::content().contentWidth());
    EXPECT_EQ(&AS(), qvl1000::AppSizePtr().get());
}

}  // namespace
