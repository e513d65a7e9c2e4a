// Sprite-sheet tables: frames by name and the sizes the screens rely on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/data_fixture.h"
#include "game/data/sheets.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"

using namespace platform;
namespace sh = data::sheets;

namespace {

using SheetsTest = testdata::DataFixture;

}  // namespace

TEST_F(SheetsTest, ShippedTables) {
    struct Case {
        const char* module;
        size_t frames;
        double width, height;  // of the first frame
    };
    // Changing a sheet's frame count or the size of its first frame means changing its row here
    // too. The later frames are not measured by this loop.
    for (const Case& c : std::vector<Case>{{sh::kStoreSheet, 4, 224, 256},
                                           {sh::kShopKeeperFrames, 8, 230, 272},
                                           {sh::kStatBookSheet, 5, 120, 120},
                                           {"art.global_assets.fonts.currency_green", 14, 26, 40},
                                           {"art.global_assets.fonts.currency_yellow", 13, 36, 64}}) {
        Value s = sh::getSheet(c.module);
        // Stops the test for a missing sheet, since the checks below index into the table.
        ASSERT_TRUE(s.isTable()) << c.module;
        EXPECT_EQ(s["frames"].length(), c.frames) << c.module;
        EXPECT_EQ(s["frames"][1]["width"].toNumber(), c.width) << c.module;
        EXPECT_EQ(s["frames"][1]["height"].toNumber(), c.height) << c.module;
    }
    Value keeper = sh::getSheet(sh::kShopKeeperFrames)["frames"];
    // The loop above measures only frame 1; here all eight keeper frames are held to 230 by 272,
    // so one can replace another without a change of size.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(keeper[i]["width"].toNumber(), 230);
        EXPECT_EQ(keeper[i]["height"].toNumber(), 272);
    }
}

TEST_F(SheetsTest, FramesByName) {
    struct Case {
        const char* module;
        const char* name;
        int index;
    };
    // Indexes count from 1, which leaves 0 free to mean "not found". An unknown name in a known
    // sheet and an unknown sheet both give 0, so a caller has to test for 0 before using the
    // result as a frame number.
    for (const Case& c : std::vector<Case>{{sh::kStoreSheet, "maneggquin_large", 1},
                                           {sh::kStoreSheet, "maneggquin_gold_large", 2},
                                           {sh::kStoreSheet, "icon_charm_price", 3},
                                           {sh::kStoreSheet, "icon_coin_price", 4},
                                           {sh::kStatBookSheet, "frame_me", 4},
                                           {sh::kStatBookSheet, "egg_unknown", 5},
                                           {sh::kStoreSheet, "nosuchframe", 0},
                                           {"art.nosuchsheet", "frame_me", 0}})
        EXPECT_EQ(sh::getFrameIndex(c.module, c.name), c.index) << c.module << " " << c.name;
    EXPECT_TRUE(logged("sheets: no frames in \"art.nosuchsheet\""));

    // A bare frame list serves as well.
    modules().setLoaded("art.test.bare", arr({tbl({{"x", 0}, {"y", 0}, {"width", 4}, {"height", 5}})}));
    // The display is reset before the sheet is made and again after the checks, so the sheet
    // neither meets nor leaves display state of another test.
    display::reset();
    // The module registered above is the list itself, without a "frames" field around it. Its
    // single 4 by 5 entry has to come out as one frame.
    auto sheet = sh::newSheet("art.test.bare", "art/test/bare.png");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->numFrames(), 1);
    display::reset();
}
