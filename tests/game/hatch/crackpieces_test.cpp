// The prepared crack-piece sheets: their frame records, the once-only sheet with its keep-alive
// picture, and where a piece lands.
#include <gtest/gtest.h>

#include <array>

#include "game/art/sheets.h"
#include "game/hatch/crackpieces.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

using platform::Value;

namespace {

// Checks the frame records of the egg and badge crack sheets, how a sheet is loaded once and
// dropped, and where getPiece puts a piece. The two sheet objects are shared and outlive a single
// test, so each test unloads them at its end and starts from a reset engine, display and art
// tables. Frames and pieces are counted from 1.
struct CrackPiecesTest : ::testing::Test {
    void SetUp() override {
        platform::engine().reset();
        platform::display::reset();
        art::forgetTables();
    }
    void TearDown() override {
        // Unloaded while the display still exists, before the reset below clears it.
        hatch::data::eggcrackpieces().unload();
        hatch::data::badgecrackpieces().unload();
        platform::display::reset();
        art::forgetTables();
    }
    // The field names are passed in, so one helper reads both a frame's place on the sheet and its
    // source rectangle.
    static std::array<int, 4> rect(const Value& f, const char* x, const char* y, const char* w, const char* h) {
        return {int(f[x].toInt()), int(f[y].toInt()), int(f[w].toInt()), int(f[h].toInt())};
    }
};

TEST_F(CrackPiecesTest, TheFrameRecordsAreTheSheetsWithTheirPlacements) {
    auto& egg = hatch::data::eggcrackpieces();
    Value data = egg.getData();
    ASSERT_EQ(egg.getTotal(), 5);
    ASSERT_EQ(data.length(), 5u);
    EXPECT_EQ(rect(data[1], "x", "y", "width", "height"), (std::array<int, 4>{2, 2, 160, 69}));
    EXPECT_EQ(rect(data[1], "sourceX", "sourceY", "sourceWidth", "sourceHeight"), (std::array<int, 4>{10, 36, 196, 228}));
    // Each piece has its own vertical offset, while ox is 5 for all; the index is i - 1 because
    // the frames count from 1.
    const double oy[] = {238, 240, 242, 240, 240};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(data[i]["ox"], Value(5)) << i;
        EXPECT_EQ(data[i]["oy"], Value(oy[i - 1])) << i;
        EXPECT_EQ(data[i]["scale"], Value(2)) << i;
        EXPECT_EQ(data[i]["sourceWidth"], Value(196)) << i;
        // The bare list is the same frames without placement or scale.
        Value bare = hatch::data::hatchcracks()[i];
        EXPECT_EQ(rect(bare, "x", "y", "width", "height"), rect(data[i], "x", "y", "width", "height")) << i;
        EXPECT_TRUE(bare["ox"].isNil() && bare["scale"].isNil()) << i;
    }
    Value badge = hatch::data::badgecrackpieces().getData();
    // The cells are 256 wide and high and run down a column first: the third is at (0, 512) and
    // the fourth starts the next column at (256, 0).
    const std::array<std::array<int, 2>, 5> at = {{{0, 0}, {0, 256}, {0, 512}, {256, 0}, {256, 256}}};
    ASSERT_EQ(badge.length(), 5u);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(rect(badge[i], "x", "y", "width", "height"), (std::array<int, 4>{at[i - 1][0], at[i - 1][1], 256, 256})) << i;
        EXPECT_EQ(badge[i]["ox"], Value(0));
        EXPECT_TRUE(badge[i]["scale"].isNil()) << "scale 1";
    }
}

TEST_F(CrackPiecesTest, OneSheetUntilUnloadAndPiecesGoSecondIntoTheirGroup) {
    auto& s = hatch::data::badgecrackpieces();
    s.unload();  // before any preload: nothing
    EXPECT_FALSE(s.loaded());
    auto first = s.preload();
    ASSERT_TRUE(first);
    // A second preload hands back the same sheet instead of loading another.
    EXPECT_EQ(s.preload(), first);
    s.unload();
    EXPECT_FALSE(s.loaded());
    auto again = s.preload();
    ASSERT_TRUE(again);
    // The test still holds the first sheet, so its address cannot be reused and the comparison
    // really shows a new one.
    EXPECT_NE(again, first);

    auto g = platform::display::newGroup();
    // Two children are there first, so the second place differs from both the back and the front
    // of the group.
    platform::display::newRect(g, 0, 0, 10, 10);
    platform::display::newRect(g, 0, 0, 10, 10);
    // The egg sheet was not preloaded in this test; getPiece works without that call.
    auto piece = hatch::data::eggcrackpieces().getPiece(3, g);
    ASSERT_TRUE(piece);
    EXPECT_EQ(g->child(2), piece);
    EXPECT_DOUBLE_EQ(piece->xScale(), 2);
    EXPECT_DOUBLE_EQ(piece->x(), 5);
    // Piece 3 takes its own record's offsets, 5 and 242, together with the scale of 2.
    EXPECT_DOUBLE_EQ(piece->y(), 242);
    auto loose = hatch::data::badgecrackpieces().getPiece(5);
    ASSERT_TRUE(loose);
    // Without a group the piece goes onto the stage.
    EXPECT_EQ(loose->parent(), std::static_pointer_cast<platform::Group>(platform::display::stage()));
    // Valid numbers are 1 to 5; 0, 6 and negative numbers give no piece.
    for (int bad : {0, 6, -1}) EXPECT_FALSE(hatch::data::eggcrackpieces().getPiece(bad, g)) << bad;
}

}  // namespace
