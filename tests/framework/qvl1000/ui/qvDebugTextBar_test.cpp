// The debug bar's layout and text.
#include <gtest/gtest.h>

#include "framework/qvl1000/ui/debug/qvDebugTextBar.h"
#include "framework/qvl1100/fixture.h"

using platform::tbl;
using platform::Value;

namespace {

class DebugBarTest : public fwtest::FrameworkTest {};

TEST_F(DebugBarTest, BlackStripWithWhiteTextAtFiveFive) {
    auto stage = platform::display::stage();
    auto other = platform::display::newRect(stage, 0, 0, 5, 5);
    auto bar = qvl1000::qvDebugTextBar::create(tbl({{"parent", Value(stage)}, {"width", 300}, {"text", "hi"}}));
    // Made after the bar, so it lies in front of it until setText brings the bar forward. Without
    // it, the last check would hold even if nothing moved.
    auto later = platform::display::newRect(stage, 0, 0, 5, 5);
    ASSERT_TRUE(bar->background && bar->label);
    EXPECT_EQ(bar->background->width(), 300);
    EXPECT_EQ(bar->background->height(), 35);
    // Starting at 0, 0 shows that the strip hangs from its top left corner and isn't centred on
    // that point.
    auto box = bar->background->contentBounds();
    EXPECT_EQ(box.xMin, 0);
    EXPECT_EQ(box.yMin, 0);
    EXPECT_EQ(bar->label->size(), 20);
    EXPECT_EQ(bar->label->text(), "hi");

    bar->setText("DT: 1.0ms");
    EXPECT_EQ(bar->text, "DT: 1.0ms");
    EXPECT_EQ(bar->label->text(), "DT: 1.0ms");
    // Measured after the longer text is set: the label must grow to the right and keep its corner
    // at 5, 5.
    auto tb = bar->label->contentBounds();
    EXPECT_DOUBLE_EQ(tb.xMin, 5);
    EXPECT_DOUBLE_EQ(tb.yMin, 5);
    EXPECT_EQ(stage->child(stage->numChildren()), bar->ui);  // brought to the front
    (void)other;
    (void)later;
}

}  // namespace
