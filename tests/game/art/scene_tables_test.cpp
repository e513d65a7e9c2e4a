// The scene atlases (online world, books, sickness) against the records, names and counts their
// readers rely on.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/art/sheets.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"

using platform::Value;

namespace {

struct SceneTables : ::testing::Test {
    void SetUp() override {
        platform::resetFolders();
        platform::modules().reset(true);
        art::forgetTables();
    }
    void TearDown() override { art::forgetTables(); }
    static Value frames(const std::string& table) {
        Value t = art::loadTable("art/" + table);
        Value sheet = art::getSheet(t);
        return sheet.isTable() && sheet.get("frames").isTable() ? sheet.get("frames") : sheet;
    }
};

TEST_F(SceneTables, FixedRecordsKeepTheirPlaceAndTrim) {
    struct Case {
        const char* table;
        int frame;
        std::array<int, 4> rect;
        std::optional<std::array<int, 4>> source;
    } cases[] = {
        {"nestara/central", 1, {200, 259, 180, 167}, std::array<int, 4>{8, 7, 190, 174}},
        {"nestara/central_winter", 1, {373, 278, 190, 174}, std::nullopt},
        {"nestara/nestara_common", 40, {934, 582, 606, 468}, std::nullopt},
        {"nestara/spells/vfx_spell_spider", 1, {0, 0, 29, 23}, std::nullopt},
        {"nestara/spells/vfx_spell_spider", 5, {0, 92, 29, 23}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.frame));
        Value f = frames(c.table).get(double(c.frame));
        ASSERT_TRUE(f.isTable());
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

TEST_F(SceneTables, CountsTrimsAndNames) {
    struct Case {
        const char* table;
        size_t count, trimmed;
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Value t = art::loadTable(std::string("art/") + c.table);
        Value f = frames(c.table);
        ASSERT_EQ(f.length(), c.count);
        size_t trimmed = 0;
        for (size_t i = 1; i <= f.length(); ++i) trimmed += f.get(double(i)).get("sourceWidth").isNil() ? 0 : 1;
        EXPECT_EQ(trimmed, c.trimmed);
        for (const auto& [name, index] : c.names) EXPECT_EQ(art::getFrameIndex(t, name), index) << name;
    }
    // The sized tables' content sizes.
    EXPECT_EQ(art::getSheet(art::loadTable("art/nestara/spells/vfx_spell_pie_1")).get("sheetContentWidth").toInt(), 1024);
    EXPECT_EQ(art::getSheet(art::loadTable("art/nestara/spells/vfx_spell_spider")).get("sheetContentHeight").toInt(), 128);
    EXPECT_EQ(art::getSheet(art::loadTable("art/condition/sickness/vfx_cute_poisoning")).get("sheetContentHeight").toInt(), 256);
    // The flowers' two cell sizes.
    Value flowers = frames("condition/sickness/vfx_cute_poisoning");
    for (int i : {1, 2}) EXPECT_EQ(flowers.get(double(i)).get("width").toInt(), 59);
    for (int i : {3, 4}) EXPECT_EQ(flowers.get(double(i)).get("height").toInt(), 64);
}

}  // namespace
