/*
 * Turns a two-column wheel of months and days with drags, flicks, taps and direct calls, and
 * checks which row ends up in the band. The fixture keeps the picker and a recorder for its
 * selection callback; a test moves a column, lets frames pass so that it can settle, and then
 * reads the row. Rows and columns count from 1 in the picker's interface, but the vectors from
 * labels() count from 0, so row n is element n - 1.
 */
#include "platform/widgets/pickerwheel.h"

#include "widget_fixture.h"

using namespace platform;
using namespace widgettest;
using platform::display::TouchPhase;

namespace {

Value months() {
    Value a = arr();
    for (const char* m : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
        a.table()->append(m);
    return a;
}

// The labels are numbers, not strings; getValues hands them back as text, so day 10 reads as "10".
Value days() {
    Value a = arr();
    for (int d = 1; d <= 31; ++d) a.table()->append(d);
    return a;
}

// Two 140-wide columns centred at (480, 320): months at x 337..477, days at x 483..623; rows 40
// high, the band at y 300..340.
struct PickerTest : WidgetTest {
    Recorder selected;
    widgets::PickerWheelPtr picker;
    // ASSERT_TRUE needs a function that returns void, so the picker is left in the field instead
    // of being returned.
    void make(int month = 3, int day = 10) {
        picker = widgets::PickerWheel::create(
            tbl({{"x", 480}, {"y", 320}, {"fontSize", 25},
                 {"fontColor", arr({49.0 / 255, 47.0 / 255, 117.0 / 255, 0.5})},
                 {"fontColorSelected", arr({49.0 / 255, 47.0 / 255, 117.0 / 255, 1})},
                 {"columnColor", arr({0, 0, 0, 0})},
                 {"onValueSelected", selected.fn()},
                 {"columns", arr({tbl({{"labels", months()}, {"width", 140}, {"startIndex", month}}),
                                  tbl({{"labels", days()}, {"width", 140}, {"startIndex", day}})})}}));
        ASSERT_TRUE(picker);
    }
    // The middles of the two columns: (337 + 477) / 2 = 407 and (483 + 623) / 2 = 553.
    static constexpr double kMonthX = 407, kDayX = 553;
};

TEST_F(PickerTest, StartsAtTheStartIndexAndReadsEveryColumn) {
    make(3, 10);
    EXPECT_EQ(picker->selectedRow(1), 3);
    EXPECT_EQ(picker->selectedRow(2), 10);
    Value v = picker->getValues();
    ASSERT_EQ(v.length(), 2u);
    EXPECT_EQ(v[1]["value"].str(), "Mar");
    EXPECT_EQ(v[1]["index"].toInt(), 3);
    EXPECT_EQ(v[2]["value"].str(), "10");
    // The selected row sits in the band, in the selected colour; the others are dimmer.
    auto& rows = picker->labels(1);
    // Element 2 is row 3, Mar; its middle must lie on the picker's own y of 320.
    Bounds b = rows[2]->contentBounds();
    EXPECT_NEAR((b.yMin + b.yMax) / 2, 320, 0.01);
    EXPECT_DOUBLE_EQ(rows[2]->fill().color.a, 1);
    EXPECT_DOUBLE_EQ(rows[3]->fill().color.a, 0.5);
    // A column that does not exist reads as row 0, which no real row uses.
    EXPECT_EQ(picker->selectedRow(3), 0);
}

TEST_F(PickerTest, StartIndexOutOfRangeIsClamped) {
    // 0 is raised to the first row and 99 lowered to the last, 31.
    make(0, 99);
    EXPECT_EQ(picker->selectedRow(1), 1);
    EXPECT_EQ(picker->selectedRow(2), 31);
}

struct SpinCase {
    const char* name;
    double dy;     // total finger travel
    int steps;     // one frame apart
    int rest;      // frames the finger rests before lifting
    int expected;  // month row after snapping (from March)
};

class PickerSpins : public PickerTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(PickerSpins, SnapsToARow) {
    const auto& c = GetParam();
    make(3, 10);
    // The final false leaves the finger down, so the test itself decides how long it rests before
    // the lift.
    drag(kMonthX, 320, kMonthX, 320 + c.dy, c.steps, false);
    frames(c.rest);
    touch(TouchPhase::Ended, kMonthX, 320 + c.dy);
    frames(15);
    EXPECT_FALSE(picker->isSpinning(1));
    EXPECT_EQ(picker->selectedRow(1), c.expected);
    EXPECT_EQ(picker->selectedRow(2), 10) << "the other column stays";
    Bounds b = picker->labels(1)[c.expected - 1]->contentBounds();
    EXPECT_NEAR((b.yMin + b.yMax) / 2, 320, 0.01) << "snapped exactly into the band";
    // The callback reports a change, not a touch: a column that falls back to March says nothing,
    // and one that passes several rows reports only the row it stops at.
    ASSERT_EQ(selected.count(), c.expected == 3 ? 0u : 1u);
    if (c.expected != 3) {
        EXPECT_EQ(selected.events[0]["column"].toInt(), 1);
        EXPECT_EQ(selected.events[0]["row"].toInt(), c.expected);
    }
}

// Rows are 40 high, so -80 is two rows, 3 to 5. -22 is 0.55 of a row and rounds on to 4, while -15
// is 0.375 and falls back to 3. 400 and -1200 run past the ends and stop at 1 and 12. The flick
// travels the same -80 as the first case but lifts without a rest, so its speed carries it on to
// 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerSpins,
    ::testing::Values(SpinCase{"two_rows_up_slowly", -80, 4, 5, 5}, SpinCase{"just_past_half_a_row", -22, 2, 5, 4},
                      SpinCase{"under_half_a_row_returns", -15, 2, 5, 3},
                      SpinCase{"one_row_down_slowly", 40, 4, 5, 2}, SpinCase{"far_past_the_top", 400, 4, 5, 1},
                      SpinCase{"far_past_the_end", -1200, 6, 5, 12},
                      SpinCase{"flick_carries_further", -80, 2, 0, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickerTest, SelectionIsReadableWhileTheColumnMoves) {
    make(3, 10);
    touch(TouchPhase::Began, kDayX, 320);
    touch(TouchPhase::Moved, kDayX, 300);
    touch(TouchPhase::Moved, kDayX, 200);
    // The travel counts from the touch's start: 320 - 200 = 120 units are three rows, 10 to 13.
    EXPECT_EQ(picker->selectedRow(2), 13);
    EXPECT_TRUE(picker->isSpinning(2));
    EXPECT_DOUBLE_EQ(picker->labels(2)[12]->fill().color.a, 1) << "the row in the band is lit as it passes";
    EXPECT_DOUBLE_EQ(picker->labels(2)[9]->fill().color.a, 0.5);
    touch(TouchPhase::Cancelled, kDayX, 200);
    frames(15);
    EXPECT_EQ(picker->selectedRow(2), 13);
}

TEST_F(PickerTest, TapOnARowBringsItIntoTheBand) {
    make(3, 10);
    // The tap is 80 below the band's middle, two rows down, so 3 becomes 5; the next, 40 above it,
    // goes back one to 4.
    tap(kMonthX, 320 + 80);
    frames(15);
    EXPECT_EQ(picker->selectedRow(1), 5);
    tap(kMonthX, 320 - 40);
    frames(15);
    EXPECT_EQ(picker->selectedRow(1), 4);
    tap(kMonthX, 320);
    frames(15);
    EXPECT_EQ(picker->selectedRow(1), 4);
    // The third tap hit the row already in the band and adds no entry.
    EXPECT_EQ(selected.field("row"), (std::vector<std::string>{"5", "4"}));
}

TEST_F(PickerTest, SelectValueByProgram) {
    make(3, 10);
    EXPECT_TRUE(picker->selectValue(2, 31));
    EXPECT_EQ(picker->selectedRow(2), 31);
    // Row 32 of 31 and column 3 of 2 are refused with false, not clamped as a start index is.
    EXPECT_FALSE(picker->selectValue(2, 32));
    EXPECT_FALSE(picker->selectValue(3, 1));
    EXPECT_TRUE(picker->selectValue(1, 12, true));
    frames(15);
    EXPECT_EQ(picker->selectedLabel(1), "Dec");
}

TEST_F(PickerTest, FramesFromASheet) {
    auto sheet = ImageSheet::create("art/missing_wheel.png", "resource",
                                    tbl({{"frames", arr({tbl({{"x", 0}, {"y", 0}, {"width", 320}, {"height", 222}}),
                                                         tbl({{"x", 320}, {"y", 0}, {"width", 320}, {"height", 222}}),
                                                         tbl({{"x", 640}, {"y", 0}, {"width", 8}, {"height", 222}})})}}));
    picker = widgets::PickerWheel::create(
        tbl({{"x", 480}, {"y", 320}, {"sheet", sheet}, {"overlayFrame", 1}, {"backgroundFrame", 2},
             {"separatorFrame", 3},
             {"columns", arr({tbl({{"labels", months()}, {"width", 140}}), tbl({{"labels", days()}, {"width", 140}})})}}));
    ASSERT_TRUE(picker);
    EXPECT_DOUBLE_EQ(picker->columnWindow(1)->height(), 222);
    EXPECT_DOUBLE_EQ(picker->width(), 320);
    // Children count from 1 and the last one is in front, so the overlay must be the last child.
    auto overlay = std::dynamic_pointer_cast<ImageObject>(picker->child(picker->numChildren()));
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frameIndex(), 1);
    tap(kMonthX + 3, 320 + 40);  // through the overlay
    frames(15);
    // Without a startIndex the column starts at row 1, and the tap one row below the band brings
    // up row 2.
    EXPECT_EQ(picker->selectedRow(1), 2);
}

TEST_F(PickerTest, NoColumnsIsRefused) {
    // An empty column list gives a null picker and a log entry.
    EXPECT_FALSE(widgets::PickerWheel::create(tbl({{"columns", arr()}})));
    EXPECT_FALSE(logs.empty());
}

}  // namespace
