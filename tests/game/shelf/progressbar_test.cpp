// The progress bar: captions, the cut to the maximum, a maximum of 0 or less, the fill image's
// reveal and dimming.

#include <gtest/gtest.h>

#include "game/dialogs/app_fixture.h"
#include "game/comps/hud/progressbar.h"

namespace {

using platform::tbl;
using platform::Value;

// Each test creates a bar from an options table, changes it through setProgress and reads back the
// caption, the fraction or the fill effect's parameters.
struct ProgressBarTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
};

TEST_F(ProgressBarTest, CaptionsCutToWholeNumbersAndThePercentageRoundsDown) {
    struct Case {
        double value, max;
        bool percent;
        const char *units, *prefix, *caption;
    } cases[] = {
        {3.9, 12.6, false, "MB", "", "3/12MB"},
        {0.999, 1, true, "", "Unpacking ", "Unpacking 99%"},
        {20, 10, false, "", "", "10/10"},  // above the maximum: the maximum
        {5, 0, true, "", "", "0%"},        // a maximum of 0: an empty bar
        {5, -3, false, "", "", "-3/-3"},
    };
    for (const Case& c : cases) {
        auto bar = comps::progressbar::create(tbl({{"parent", Value(app->getCurrentView()->group())},
                                                   {"displayPercentage", c.percent},
                                                   {"displayUnits", c.units},
                                                   {"displayPrefix", c.prefix}}));
        // Captions cut rather than round: 0.999 of 1 is 99.9 percent and reads 99%, and 3.9 of
        // 12.6 reads 3/12.
        bar->setProgress(c.value, c.max);
        EXPECT_EQ(bar->text->text(), c.caption) << c.value << "/" << c.max;
        EXPECT_GE(bar->fraction, 0);
        EXPECT_LE(bar->fraction, 1);
        // With 5 of -3 the value is cut to -3, and -3 / -3 would be a full bar. A maximum of 0 or
        // less must therefore be caught before the division counts.
        if (c.max <= 0) {
            EXPECT_EQ(bar->fraction, 0);
            EXPECT_FALSE(bar->progress) << "no fill for a bar of nothing";
        }
        bar->destroy();
        bar->destroy();  // once
        bar->setProgress(1, 2);  // nothing after destroy
    }
}

TEST_F(ProgressBarTest, MissingArgumentsLeaveTheBarAndTheFillImageRevealsAndDims) {
    auto img = platform::display::newRect(nullptr, 0, 0, 200, 20);
    auto bar = comps::progressbar::create(tbl({{"parent", Value(app->getCurrentView()->group())}, {"fillImage", Value(img)}, {"max", 4}, {"value", 2}}));
    // The effect is fetched once and read through to the end, so setProgress has to update this
    // same object. The -1 given to get() stands in for a missing parameter, which keeps a missing
    // one from passing as 0.
    auto effect = img->fillEffect();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->name, comps::progressbar::kEffect);
    EXPECT_DOUBLE_EQ(effect->params->get("progress", -1), 0.5);
    // A nil value or a nil maximum makes the whole call a no-op: the bar stays at 2 of 4 in both
    // the effect and the caption.
    bar->setProgress(Value(), 4);
    bar->setProgress(3, Value());
    EXPECT_DOUBLE_EQ(effect->params->get("progress", -1), 0.5);
    EXPECT_EQ(bar->text->text(), "2/4");
    bar->setProgressBrightness(0.5);
    bar->setProgress(4, 4);
    EXPECT_DOUBLE_EQ(effect->params->get("progress", -1), 1);
    EXPECT_DOUBLE_EQ(effect->params->get("brightness", -1), 0.5) << "dimmed until set again";
    bar->setProgress(0, 4);
    EXPECT_DOUBLE_EQ(effect->params->get("progress", -1), 0);
    bar->destroy();
}

}  // namespace
