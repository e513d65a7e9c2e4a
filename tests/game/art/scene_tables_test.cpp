// The scene atlases (online world, books, sickness) against the records, names and counts their
// readers rely on.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/art/sheets.h"
#include "game/art/table_fixture.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"

using platform::Value;

namespace {

// Loads scene atlas tables through the art loader and compares them with values written out in the
// tests: full records for chosen frames, then frame counts, trimmed counts and name lookups.
// Records are read from the frame list that frames() returns, while names are looked up in the
// whole table, so the second test loads both. The base fixture clears folders, modules and
// remembered tables before each test, so the tests do not depend on their order.
struct SceneTables : arttest::TableFixture {
    // Adds the "art/" prefix, so "nestara/central" is read as "art/nestara/central". This function
    // hides the base's static of the same name, so the call has to be qualified; unqualified it
    // would call itself without end.
    static Value frames(const std::string& table) { return TableFixture::frames("art/" + table); }
};

// A trimmed frame stores only part of its cell and says where that part lies. The first case
// stores 180 x 167 at offset 8, 7 of a 190 x 174 cell, so it reaches 188 across and 174 down,
// inside the cell.
TEST_F(SceneTables, FixedRecordsKeepTheirPlaceAndTrim) {
    struct Case {
        const char* table;
        // Frame numbers count from 1, as the tables do.
        int frame;
        // In the order x, y, width, height within the atlas picture.
        std::array<int, 4> rect;
        // In the order sourceX, sourceY, sourceWidth, sourceHeight. Without a value the frame must
        // have no sourceWidth at all.
        std::optional<std::array<int, 4>> source;
    } cases[] = {
        {"nestara/central", 1, {200, 259, 180, 167}, std::array<int, 4>{8, 7, 190, 174}},
        {"nestara/central_winter", 1, {373, 278, 190, 174}, std::nullopt},
        {"nestara/nestara_common", 40, {934, 582, 606, 468}, std::nullopt},
        {"nestara/spells/vfx_spell_spider", 1, {0, 0, 29, 23}, std::nullopt},
        {"nestara/spells/vfx_spell_spider", 5, {0, 92, 29, 23}, std::nullopt},
        {"neighborhood/weather/fall_leaves", 5, {32, 0, 32, 32}, std::nullopt},
        {"neighborhood/weather/petals", 4, {32, 32, 28, 26}, std::array<int, 4>{1, 3, 32, 32}},
        {"neighborhood/weather/greenleaf", 1, {32, 32, 31, 32}, std::array<int, 4>{1, 0, 32, 32}},
        {"microgames/feral/leaves_feral", 2, {60, 0, 60, 60}, std::nullopt},
        {"neighborhood/weather/snowspecks", 2, {113, 0, 119, 129}, std::nullopt},
        {"particles/partmist", 1, {2, 587, 1200, 249}, std::array<int, 4>{0, 0, 1205, 249}},
    };
    for (const auto& c : cases) {
        // The expectations below print only numbers, so the trace is what names the table and
        // frame when one fails.
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.frame));
        Value f = frames(c.table).get(double(c.frame));
        // Ends the whole test on a missing frame, because reading its fields would tell nothing.
        ASSERT_TRUE(f.isTable());
        // The parentheses around the array are needed: the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces.
        EXPECT_EQ((std::array<int, 4>{int(f.get("x").toInt()), int(f.get("y").toInt()), int(f.get("width").toInt()),
                                      int(f.get("height").toInt())}),
                  c.rect);
        if (c.source)
            EXPECT_EQ((std::array<int, 4>{int(f.get("sourceX").toInt()), int(f.get("sourceY").toInt()),
                                          int(f.get("sourceWidth").toInt()), int(f.get("sourceHeight").toInt())}),
                      *c.source);
        else
            EXPECT_TRUE(f.get("sourceWidth").isNil()) << "untrimmed";
    }
}

// The total pins the numbering's length, the trimmed count catches a repacked atlas, and the
// sampled names catch a shifted order. In "nestara/central", "projector" at 13 is also the last of
// the 13 frames.
TEST_F(SceneTables, CountsTrimsAndNames) {
    struct Case {
        const char* table;
        // The trimmed count is the number of frames that carry a sourceWidth.
        size_t count, trimmed;
        // A sample of names with their 1-based frame numbers. An empty list means that only the
        // two counts are checked for that table.
        std::vector<std::pair<const char*, int>> names;
    } cases[] = {
        {"nestara/central", 13, 8, {{"btn_doctor", 1}, {"btn_rainbowlake", 6}, {"projector", 13}}},
        {"nestara/central_winter", 13, 6, {{"btn_doctor_winter", 1}, {"btn_rainbowlake", 6}, {"btn_spellstore_winter", 8}, {"globe", 11}}},
        {"nestara/nestara_common", 46, 0, {{"btn_edit", 1}, {"bx_newspaper_02", 14}, {"icon_thunder", 32}, {"map_africa_on", 34}, {"peegofthelake", 40}, {"tab_patient_6", 46}}},
        {"nestara/online/islands", 3, 3, {{"island_enchantedcastle", 1}, {"island_mushroomhouse", 3}}},
        {"nestara/online/islandssmall", 3, 3, {{"island_hauntedhouse_small", 2}}},
        {"nestara/online/islandssmall_winter", 3, 3, {{"island_mushroomhouse_winter_small", 3}}},
        {"nestara/spells/vfx_spell_pie_1", 3, 0, {{"pie splat render 2", 1}, {"pie splat render", 2}, {"splat on glrass", 3}}},
        {"nestara/spells/vfx_spell_pie_2", 1, 0, {{"pie fly render", 1}}},
        {"nestara/spells/vfx_spell_spider", 5, 0, {{"spider_01", 1}, {"spider_05", 5}}},
        {"books/scrapbook/scrapbook", 12, 0, {{"bg_hatched_blue", 1}, {"bg_top", 6}, {"hatched_list_border", 12}}},
        {"books/stickerbook/stickerbook", 9, 2, {{"stickerglow", 3}, {"texture_blank", 5}, {"texture_sparkle", 9}}},
        {"condition/sickness/cute_poisoning", 4, 4, {{"frame1", 1}, {"frame4", 4}}},
        {"condition/sickness/vfx_cute_poisoning", 4, 0, {{"daisy_yellow", 1}, {"daisy_pink", 2}, {"pink_rose", 3}, {"violet_rose", 4}}},
        {"condition/sickness/vfx_cute_poisoning_butterfly", 2, 2, {{"vfx_butterfly_2", 2}}},
        {"condition/sickness/vfx_egg_terror", 2, 1, {{"bat1", 1}, {"bat2", 2}}},
        {"microgames/sibling_rivalry/siblingrivalry", 5, 0, {{"brawl_cloudcenter", 1}, {"brawl_cloudoutter", 3}, {"brawl_star", 5}}},
        {"microgames/feral/leaves_feral", 2, 0, {}},
        {"neighborhood/weather/fall_leaves", 12, 0, {}},
        {"neighborhood/weather/greenleaf", 4, 1, {}},
        {"neighborhood/weather/petals", 4, 1, {}},
        {"neighborhood/weather/rainspots", 6, 0, {}},
        {"neighborhood/weather/snowspecks", 4, 0, {}},
        {"particles/partdirt", 4, 0, {{"dirt1", 1}, {"dirt4", 4}}},
        {"particles/partbubble", 4, 4, {{"bubble1", 1}, {"bubble4", 4}}},
        {"particles/partspit", 3, 0, {{"spit1", 1}, {"spit3", 3}}},
        {"particles/partmist", 3, 1, {{"mist1", 1}, {"mist3", 3}}},
        {"props/clutter/clutter", 21, 0, {{"clutter_athletic_1", 1}, {"clutter_cool_1", 4}, {"clutter_sickness_3", 21}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Value t = art::loadTable(std::string("art/") + c.table);
        Value f = frames(c.table);
        // Stops before the sampled indices are compared, since a wrong count makes them
        // meaningless.
        ASSERT_EQ(f.length(), c.count);
        size_t trimmed = 0;
        // Frames run from 1 to length() inclusive; each one with a sourceWidth adds one.
        for (size_t i = 1; i <= f.length(); ++i) trimmed += f.get(double(i)).get("sourceWidth").isNil() ? 0 : 1;
        EXPECT_EQ(trimmed, c.trimmed);
        // The lookup gives an optional, and an empty one never equals a number, so a missing name
        // fails here too.
        for (const auto& [name, index] : c.names) EXPECT_EQ(art::getFrameIndex(t, name), index) << name;
    }
    // The fall leaves' grid order: column 0 down, row 0 across, column 1 down, the rest of row 1.
    const std::array<std::array<int, 2>, 12> grid = {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {2, 0}, {3, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}}};
    Value leaves = frames("neighborhood/weather/fall_leaves");
    // Each grid entry is column, then row, in cells of 32. Entry 4 is {1, 0}, so frame 5 must lie
    // at x 32, y 0, which agrees with the fixed record in the test above. The array counts from 0
    // and the frames from 1, hence i + 1.
    for (size_t i = 0; i < grid.size(); ++i) {
        EXPECT_EQ(leaves.get(double(i + 1)).get("x").toInt(), 32 * grid[i][0]) << i + 1;
        EXPECT_EQ(leaves.get(double(i + 1)).get("y").toInt(), 32 * grid[i][1]) << i + 1;
    }
    // Untrimmed sizes the readers place by.
    const std::array<std::array<int, 2>, 6> spots = {{{28, 32}, {28, 30}, {21, 27}, {26, 22}, {17, 23}, {30, 32}}};
    Value rain = frames("neighborhood/weather/rainspots");
    // The pairs are width, height in frame order; the cases above already demand that none of
    // these six is trimmed.
    for (size_t i = 0; i < spots.size(); ++i)
        EXPECT_EQ((std::array<int, 2>{int(rain.get(double(i + 1)).get("width").toInt()), int(rain.get(double(i + 1)).get("height").toInt())}), spots[i]);
    Value brawl = frames("microgames/sibling_rivalry/siblingrivalry");
    // Frame 3 is "brawl_cloudoutter" in the cases above.
    EXPECT_EQ(brawl.get(3.0).get("width").toInt(), 512);
    EXPECT_EQ(brawl.get(3.0).get("height").toInt(), 509);
    // The fight cloud loads the frames as pictures of their own, beside the table.
    for (const char* f : {"brawl_cloudcenter", "brawl_cloudmid", "brawl_cloudoutter", "brawl_star"})
        EXPECT_TRUE(platform::fileExists(platform::pathFor(std::string("art/microgames/sibling_rivalry/") + f + ".png",
                                                           platform::Folder::Resources))) << f;
    // The sized tables' content sizes.
    EXPECT_EQ(art::getSheet(art::loadTable("art/nestara/spells/vfx_spell_pie_1")).get("sheetContentWidth").toInt(), 1024);
    // The content size sits in the sheet part of the table, so getSheet() has to unwrap it first.
    EXPECT_EQ(art::getSheet(art::loadTable("art/nestara/spells/vfx_spell_spider")).get("sheetContentHeight").toInt(), 128);
    EXPECT_EQ(art::getSheet(art::loadTable("art/condition/sickness/vfx_cute_poisoning")).get("sheetContentHeight").toInt(), 256);
    // The flowers' two cell sizes.
    Value flowers = frames("condition/sickness/vfx_cute_poisoning");
    // Frames 1 and 2, the daisies, share a width, and frames 3 and 4, the roses, share a height;
    // the other side of each is left open.
    for (int i : {1, 2}) EXPECT_EQ(flowers.get(double(i)).get("width").toInt(), 59);
    for (int i : {3, 4}) EXPECT_EQ(flowers.get(double(i)).get("height").toInt(), 64);
}

}  // namespace
