// The generated atlas tables against the records, names and cells the game relies on, and every
// table against its own image: frames inside the picture, no two overlapping, the @2x picture
// exactly twice as large.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/art/sheets.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/display/image.h"
#include "platform/render/image_io.h"

using platform::Value;

namespace {

// Reads art tables through the game's loader and compares them with expected records, sizes, names
// and shapes, and with the pictures they describe. Tables come in several shapes, and frames()
// brings them down to one list counted from 1, which expectRecord() and most tests then read.
// Small helpers build long name lists in frame order, and others read a picture's size from its
// file. One test walks the art folder instead of a fixed list, so a new table there is checked
// without being named here. The fixture clears the module and table state before and after each
// test.
struct TablesTest : ::testing::Test {
    void SetUp() override {
        // Runs before each test, so that a table remembered by an earlier test is not reused by
        // this one.
        platform::resetFolders();
        platform::modules().reset(true);
        art::forgetTables();
    }
    void TearDown() override {
        art::forgetTables();
        // Modules are reset here as well as in SetUp, so tests of other fixtures in the same
        // program do not start with modules loaded here.
        platform::modules().reset(true);
    }
    // The frame list of a table of any shape.
    static Value frames(const Value& t) {
        // Three shapes are told apart: a sheet that holds "frames", a sheet that is itself the
        // frame list, and a table without a sheet, which is the list. The test for "frames" has to
        // come first, because the second test would also accept such a sheet.
        Value sheet = art::getSheet(t);
        if (sheet.isTable() && sheet.get("frames").isTable()) return sheet.get("frames");
        if (sheet.isTable()) return sheet;
        // Reached when there is no sheet, as with the bare lists.
        return t;
    }
};

// An expected frame record. Writing {} for the source leaves it empty, which means untrimmed.
struct Record {
    // Position and size within the atlas picture at its normal size, not the @2x one.
    int x, y, w, h;
    std::optional<std::array<int, 4>> source;  // sourceX, sourceY, sourceWidth, sourceHeight
};

// Compares one frame with its record; the text in what is added to each failure, since the numbers
// alone do not tell which table they came from.
void expectRecord(const Value& f, const Record& r, const std::string& what) {
    // A fatal failure returns only from this helper, so the caller goes on with its next record.
    ASSERT_TRUE(f.isTable()) << what;
    EXPECT_EQ(f.get("x").toInt(), r.x) << what;
    EXPECT_EQ(f.get("y").toInt(), r.y) << what;
    EXPECT_EQ(f.get("width").toInt(), r.w) << what;
    EXPECT_EQ(f.get("height").toInt(), r.h) << what;
    // The offsets are compared only for a trimmed frame. For an untrimmed one it is enough that
    // sourceWidth is absent, as that field is what the tests take as the mark of trimming.
    if (r.source) {
        EXPECT_EQ(f.get("sourceX").toInt(), (*r.source)[0]) << what;
        EXPECT_EQ(f.get("sourceY").toInt(), (*r.source)[1]) << what;
        EXPECT_EQ(f.get("sourceWidth").toInt(), (*r.source)[2]) << what;
        EXPECT_EQ(f.get("sourceHeight").toInt(), (*r.source)[3]) << what;
    } else {
        EXPECT_TRUE(f.get("sourceWidth").isNil()) << what << " is untrimmed";
    }
}

// Checks exact records for single frames first, then two atlases as a whole, where the expected
// positions come from a formula or a small table.
TEST_F(TablesTest, FixedFrameRecords) {
    using S = std::array<int, 4>;
    struct Case {
        const char* table;
        // Counted from 1.
        int frame;
        Record r;
    } cases[] = {
        {"global_assets/buttons/btn_recording", 1, {2, 2, 96, 85, S{0, 5, 96, 96}}},
        {"global_assets/buttons/btn_recording", 2, {2, 89, 96, 85, S{0, 5, 96, 96}}},
        {"global_assets/fonts/currency_green", 1, {2, 3, 27, 30, {}}},
        {"global_assets/fonts/currency_green", 2, {58, 71, 21, 30, {}}},
        {"global_assets/fonts/currency_green", 3, {58, 37, 24, 30, {}}},
        {"global_assets/fonts/currency_green", 4, {59, 3, 25, 30, {}}},
        {"global_assets/fonts/currency_green", 5, {31, 3, 26, 30, {}}},
        {"global_assets/fonts/currency_green", 6, {86, 3, 25, 30, {}}},
        {"global_assets/fonts/currency_green", 7, {31, 37, 25, 30, {}}},
        {"global_assets/fonts/currency_green", 8, {31, 71, 25, 30, {}}},
        {"global_assets/fonts/currency_green", 9, {3, 37, 25, 30, {}}},
        {"global_assets/fonts/currency_green", 10, {2, 71, 26, 30, {}}},
        {"global_assets/fonts/currency_green", 11, {109, 50, 14, 17, {}}},
        {"global_assets/fonts/currency_green", 12, {83, 80, 17, 11, {}}},
        {"global_assets/fonts/currency_green", 13, {104, 85, 13, 12, {}}},
        {"global_assets/fonts/currency_green", 14, {84, 41, 23, 22, {}}},
        {"menus/loading/btn_pause_resume", 1, {1, 1, 62, 54, {}}},
        {"menus/loading/btn_pause_resume", 2, {1, 59, 62, 54, {}}},
        {"menus/loading/intro_images", 1, {1, 1, 509, 322, S{2, 2, 512, 325}}},
        {"menus/loading/progress_meter_dd", 1, {1, 33, 502, 22, S{3, 3, 508, 28}}},
        {"menus/loading/progress_meter_dd", 2, {1, 1, 508, 28, {}}},
        {"menus/meters/vfx_bubbles", 1, {0, 0, 43, 45, {}}},
        {"menus/meters/vfx_bubbles", 2, {0, 45, 43, 45, {}}},
        {"menus/meters/vfx_bubbles", 3, {43, 0, 43, 45, {}}},
        {"menus/social/Avatars/avatars", 3, {101, 396, 96, 45, S{0, 25, 96, 96}}},
        {"menus/mailbox/icon_mail", 1, {2, 2, 128, 128, {}}},
    };
    for (const Case& c : cases) {
        Value t = art::loadTable(std::string("art/") + c.table);
        // Stops at a table that failed to load, and names it, before frames() takes it apart.
        ASSERT_TRUE(t.isTable()) << c.table;
        expectRecord(frames(t)[c.frame], c.r, std::string(c.table) + " frame " + std::to_string(c.frame));
    }
    // Grids that follow a rule.
    Value poof = frames(art::loadTable("art/global_assets/animation/vfx_poof"));
    // Ten cells of 256 in rows of four. For frame 7, 6 % 4 is 2 and 6 / 4 is 1, so it lies at x
    // 512, y 256.
    ASSERT_EQ(poof.length(), 10u);
    for (int n = 1; n <= 10; ++n)
        expectRecord(poof[n], {256 * ((n - 1) % 4), 256 * ((n - 1) / 4), 256, 256, {}}, "poof " + std::to_string(n));
    // The yellow digits lie where the yellow number font cuts them (its own rectangles, 64 high):
    // the font is the picture's only reader.
    Value yellow = frames(art::loadTable("art/global_assets/fonts/currency_yellow"));
    // The count is checked first, because the loop below reads exactly thirteen frames.
    ASSERT_EQ(yellow.length(), 13u);
    // Each row is x, y, width; the height is 64 throughout and is added in the loop.
    const int yellowRects[13][3] = {{2, 2, 36},  {114, 2, 29}, {40, 134, 35}, {2, 68, 36},   {77, 134, 35},
                                    {78, 2, 34}, {2, 134, 36}, {78, 68, 34},  {40, 2, 36},   {40, 68, 36},
                                    {172, 2, 19}, {145, 2, 25}, {193, 2, 19}};
    for (int n = 1; n <= 13; ++n) {
        // Rows count from 0 and frames from 1.
        const int* r = yellowRects[n - 1];
        expectRecord(yellow[n], {r[0], r[1], r[2], 64, {}}, "yellow digit " + std::to_string(n));
    }
    // The content size belongs to the sheet, so it is read from there and not from the frame list.
    Value bubbles = art::getSheet(art::loadTable("art/menus/meters/vfx_bubbles"));
    EXPECT_EQ(bubbles.get("sheetContentWidth").toInt(), 128);
    EXPECT_EQ(bubbles.get("sheetContentHeight").toInt(), 128);
}

// Stored sizes and cells (sourceWidth x sourceHeight of a trimmed frame, the size of an untrimmed
// one) of the frames whose pictures readers place by their size.
TEST_F(TablesTest, CellsAndStoredSizes) {
    // One row gives the expected sizes for a run of frames. The cell is the size a reader sees,
    // the stored size is what lies in the atlas, and for a trimmed frame the two differ: frame 9
    // of "backyard/backyard" stores 897 x 706 of an 897 x 750 cell.
    struct Case {
        const char* table;
        // Both ends are included; equal numbers mean a single frame.
        int first, last;
        int cellW, cellH;
        // Zero means that the stored size is not checked. The width decides for both, so a row
        // that gives a height must also give a width.
        int storedW = 0, storedH = 0;  // when fixed
        // A row that stops before this value accepts either state.
        int trimmed = -1;              // 1 trimmed, 0 not, -1 either
    } cases[] = {
        {"backyard/backyard", 1, 2, 112, 119},
        {"backyard/backyard", 3, 3, 353, 607, 352, 607, 1},
        {"backyard/backyard", 9, 11, 897, 750, 897, 706, 1},
        {"backyard/backyard_winter", 11, 13, 897, 750, 897, 706, 1},
        {"backyard/backyard_common", 11, 24, 128, 128},
        {"global_assets/animation/vfx_candle_flames1", 1, 3, 56, 66, 0, 0, 1},
        {"global_assets/animation/vfx_candle_flames2", 1, 3, 56, 56, 0, 0, 1},
        {"global_assets/animation/vfx_thought_bubble", 1, 24, 256, 256, 0, 0, 1},
        {"global_assets/buttons/btn_switch", 1, 1, 223, 74, 0, 0, -1},
        {"global_assets/buttons/btn_switch", 2, 2, 56, 60, 0, 0, -1},
        {"global_assets/buttons/btn_switch", 3, 3, 116, 75, 0, 0, -1},
        {"global_assets/particles/vfx_confetti", 1, 1, 32, 32, 32, 31, 1},
        {"global_assets/particles/vfx_confetti", 2, 9, 56, 236, 0, 0, 1},
        {"global_assets/particles/vfx_shiny", 1, 1, 81, 95},
        {"global_assets/particles/vfx_shiny", 2, 2, 73, 86},
        {"global_assets/particles/vfx_shiny", 3, 3, 66, 77},
        {"global_assets/tutorial/tutorial", 11, 13, 270, 150},
        {"global_assets/tutorial/tutorial", 14, 17, 128, 128},
        {"global_assets/tutorial/vfx_tap", 1, 1, 110, 124, 76, 124, 1},
        {"global_assets/tutorial/vfx_tap", 2, 2, 110, 124, 110, 124, 0},
        {"global_assets/tutorial/vfx_tutorial_rings", 1, 1, 246, 246, 246, 246, 0},
        {"global_assets/tutorial/vfx_tutorial_rings", 2, 2, 246, 177, 246, 177, 0},
        {"iap/iapeggs", 1, 13, 256, 256, 0, 0, 1},
        {"iap/panel_player_offer", 1, 1, 769, 720},
        {"iap/panel_player_offer", 2, 2, 277, 84},
        {"iap/panel_player_offer", 3, 5, 230, 40},
        {"iap/panel_player_offer", 6, 6, 78, 75},
        {"iap/panel_player_offer", 7, 7, 126, 146},
        {"menus/achievements/frame", 1, 4, 128, 124, 128, 124, 0},
        {"menus/achievements/frame", 5, 5, 128, 71, 128, 71, 0},
        {"menus/achievements/frame", 6, 6, 71, 128, 71, 128, 0},
        {"menus/hatch/vfx_badge_glow", 1, 1, 184, 175, 184, 175},
        {"menus/hatch/vfx_badge_glow", 2, 2, 252, 180, 252, 180},
        {"menus/hatch/vfx_badge_glow", 3, 3, 252, 167, 207, 147, 1},
        {"menus/hatch/vfx_badge_glow", 4, 4, 263, 71, 263, 31, 1},
        {"menus/hatch/vfx_badge_glow", 5, 5, 290, 159, 236, 129, 1},
        {"menus/hatch/vfx_badge_glow", 6, 6, 253, 244, 253, 244},
        {"menus/loading/intro_images", 1, 6, 512, 325, 509, 322, 1},
        {"menus/loading/progress_meter_dd", 3, 3, 508, 28, 502, 22, 1},
        {"menus/mailbox/icon_mail", 1, 8, 128, 128, 128, 128, 0},
        {"menus/meters/vfx_flames", 1, 3, 32, 27, 32, 27, 0},
        {"menus/multiplayer/goldegg_sparkles", 1, 1, 217, 251, 217, 251, 0},
        {"menus/multiplayer/goldegg_sparkles", 2, 2, 97, 98, 97, 98, 0},
        {"menus/multiplayer/goldegg_sparkles", 3, 3, 197, 206, 197, 206, 0},
        {"menus/multiplayer/goldegg_sparkles", 4, 4, 78, 78, 78, 78, 0},
        {"menus/multiplayer/goldegg_sparkles", 5, 5, 44, 60, 44, 60, 0},
        {"menus/social/Avatars/avatars", 1, 78, 96, 96},
        {"menus/wardrobe/wardrobe", 8, 14, 128, 102},
        {"menus/wardrobe/wardrobe", 1, 3, 147, 42},
        {"splash/btn_toggle_splash", 1, 1, 128, 128, 128, 91, 1},
        {"splash/btn_toggle_splash", 2, 2, 223, 77, 223, 74, 1},
        {"splash/btn_toggle_splash", 3, 3, 56, 60, 56, 60, 0},
        {"store/store", 1, 2, 53, 49},
        {"store/store", 3, 4, 224, 256},
    };
    for (const Case& c : cases) {
        Value list = frames(art::loadTable(std::string("art/") + c.table));
        for (int n = c.first; n <= c.last; ++n) {
            std::string what = std::string(c.table) + " frame " + std::to_string(n);
            Value f = list[n];
            ASSERT_TRUE(f.isTable()) << what;
            // A trimmed frame is known by its sourceWidth; this one answer then picks the fields
            // for both cell checks.
            bool trimmed = f.get("sourceWidth").isNumber();
            // An untrimmed frame has no source fields, so its own width is the width of its cell.
            EXPECT_EQ(trimmed ? f.get("sourceWidth").toInt() : f.get("width").toInt(), c.cellW) << what;
            EXPECT_EQ(trimmed ? f.get("sourceHeight").toInt() : f.get("height").toInt(), c.cellH) << what;
            if (c.storedW) {
                EXPECT_EQ(f.get("width").toInt(), c.storedW) << what;
                EXPECT_EQ(f.get("height").toInt(), c.storedH) << what;
            }
            // Only rows that state 0 or 1 are checked; comparing with 1 turns the number into the
            // bool that trimmed is.
            if (c.trimmed >= 0) {
                EXPECT_EQ(trimmed, c.trimmed == 1) << what;
            }
        }
    }
    // The switch's frames carry the content size its readers give.
    Value sw = art::getSheet(art::loadTable("art/global_assets/buttons/btn_switch"));
    EXPECT_EQ(sw.get("sheetContentWidth").toInt(), 256);
    EXPECT_EQ(sw.get("sheetContentHeight").toInt(), 256);
}

// Builds numbered names with leading zeros up to the given width: seq("dust_", 0, 13) runs from
// "dust_00" to "dust_13", fourteen names, and a width of 1 gives "flame_large_1". Longer numbers
// are kept whole, and from above to gives an empty list.
std::vector<std::string> seq(const std::string& stem, int from, int to, int width = 2) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
        std::string n = std::to_string(i);
        while (static_cast<int>(n.size()) < width) n = "0" + n;
        out.push_back(stem + n);
    }
    return out;
}

// Joins two name lists in order, so a table's names can be written as a sum. It takes the left
// list by value and extends that copy. A braced list cannot be an operand, which is why the sums
// below spell out std::vector<std::string>.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The order matters as much as the names: it is the frame order of the egg atlas, where "normal"
// is seventh and so frame 7, and the adoption and avatar names are built from it.
const std::vector<std::string> kEggTypes = {"circuit", "coral", "ember",   "fossil", "galaxy", "golden", "normal",
                                            "pixie",   "rainbow", "shadow", "sprout", "sugar",  "sundae"};

// Adds the suffix to each name and keeps the order, so "circuit" with "_1" stays the first frame.
std::vector<std::string> suffixed(const std::vector<std::string>& names, const std::string& suffix) {
    std::vector<std::string> out;
    for (auto& n : names) out.push_back(n + suffix);
    return out;
}

// Every named table: the shape, and frame n carrying the n-th name ("" for a frame without one).
TEST_F(TablesTest, ShapesAndNamesInFrameOrder) {
    // Atlas has a sheet and names, Sized also has a "frames" list and a content size, and Bare is
    // a plain list with neither sheet nor names.
    enum Shape { Atlas, Sized, Bare };
    // Filled egg type by egg type with six personalities each, giving 13 x 6 = 78 names. "normal"
    // is the seventh type and "normal" the fifth personality, so "normal_normal" is frame 6 * 6 +
    // 5 = 41.
    std::vector<std::string> avatars;
    for (auto& t : kEggTypes)
        for (const char* p : {"athletic", "cute", "dark", "nerdy", "normal", "pretty"}) avatars.push_back(t + "_" + p);
    struct Case {
        const char* table;
        // Decides which checks the loop below makes, and whether names are looked up at all.
        Shape shape;
        std::vector<std::string> names;  // for a bare list: only the count matters
    } cases[] = {
        {"backyard/backyard", Atlas,
         {"btn_fountain_false", "btn_fountain_true", "buffer", "feral_plant_1", "feral_plant_2", "feral_plant_3",
          "feral_rock_1", "feral_rock_2", "island_1", "island_2", "island_3", "tree_1", "tree_2", "tree_3"}},
        {"backyard/backyard_winter", Atlas,
         {"btn_fountain_false_winter", "btn_fountain_true_winter", "buffer_winter", "feral_plant_1_winter",
          "feral_plant_2_winter", "feral_plant_3_winter", "feral_rock_1_winter", "feral_rock_2_winter",
          "harvesttree_1_snow", "harvesttree_2_snow", "island_1_winter", "island_2_winter", "island_3_winter",
          "tree_1_winter", "tree_2_winter", "tree_3_winter"}},
        {"backyard/backyard_common", Atlas,
         std::vector<std::string>{"blank_base_feral", "btn_purchase", "btn_task_gift", "btn_task_homeland", "btn_task_moreinfo",
                                  "bx_creature_timer", "creature_placement_glow", "creature_placement_outline", "critter_cutout",
                                  "decoyegg_feral"} +
             seq("dust_", 0, 13) +
             std::vector<std::string>{"harvesttree_1", "harvesttree_2", "icon_coin_straight", "leaf_fall_red", "leaf_fall_yellow",
                                      "meter_feral_base", "meter_feral_fill", "pond", "timer_feral"}},
        {"books/scrapbook/statbook", Atlas,
         {"btn_content_table", "btn_page_turn", "egg_unknown", "favorite_book", "favorite_food", "favorite_game",
          "frame_avatar", "frame_me", "frame_multi_player", "frame_personality", "frame_single_player", "frame_stats",
          "frame_title"}},
        {"global_assets/animation/vfx_candle_flames1", Sized, seq("flame_large_", 1, 3, 1)},
        {"global_assets/animation/vfx_candle_flames2", Sized, seq("flame_small_", 1, 3, 1)},
        {"global_assets/animation/vfx_poof", Sized, seq("vfx_poof", 0, 9)},
        {"global_assets/animation/vfx_thought_bubble", Atlas,
         seq("bubble_appear_", 1, 8) + seq("bubble_disappear_", 1, 8) + seq("bubble_idle_", 1, 2) +
             seq("growth_rain_", 1, 6)},
        {"global_assets/buttons/btn_recording", Bare, std::vector<std::string>(2)},
        {"global_assets/buttons/btn_switch", Sized, {"color", "handlle", "stroke"}},
        {"global_assets/fonts/currency_green", Bare, std::vector<std::string>(14)},
        {"global_assets/fonts/currency_yellow", Bare, std::vector<std::string>(13)},
        {"global_assets/particles/vfx_confetti", Bare, std::vector<std::string>(9)},
        {"global_assets/particles/vfx_shiny", Sized, {"star_large", "star_medium", "star_small"}},
        {"global_assets/tutorial/tutorial", Atlas,
         std::vector<std::string>{"arrow", "arrow_bidirectional", "arrow_circular", "arrow_multi_circular", "cloud",
                                  "cloud_med1", "cloud_med2", "zaru", "small_cloud", "tiny_cloud"} +
             seq("vfx_iphone_swing_", 1, 3, 1) + seq("vfx_pinch_in_", 1, 2, 1) + seq("vfx_pinch_out_", 1, 2, 1)},
        {"global_assets/tutorial/vfx_tap", Bare, std::vector<std::string>(2)},
        {"global_assets/tutorial/vfx_tutorial_rings", Atlas, {"ring_glow_circle", "ring_glow_ellipse"}},
        {"iap/iapeggs", Atlas, kEggTypes},
        {"iap/panel_player_offer", Atlas,
         {"bx_offer_details", "bx_offer_timer", "bx_price_blank", "bx_price_charms", "bx_price_coins",
          "icon_limited_iap", "tab_limited_iap"}},
        {"menus/achievements/frame", Bare, std::vector<std::string>(6)},
        {"menus/adoption/adoption", Atlas,
         {"bx_charm_cost", "bx_charm_cost_sale", "bx_coin_cost", "bx_coin_cost_sale", "bx_egg_counter", "bx_egg_name",
          "bx_hatched_creatures", "bx_locked", "bx_sale_days", "difficulty_base", "difficulty_easy_half",
          "difficulty_easy_whole", "fg_type", "icon_more_info", "sale_crossout"}},
        {"menus/adoption/adoption_expression_1", Atlas, suffixed(kEggTypes, "_1")},
        {"menus/adoption/adoption_expression_2", Atlas, suffixed(kEggTypes, "_2")},
        {"menus/hatch/vfx_badge_glow", Bare, std::vector<std::string>(6)},
        {"menus/loading/btn_pause_resume", Bare, std::vector<std::string>(2)},
        {"menus/loading/intro_images", Bare, std::vector<std::string>(6)},
        {"menus/loading/progress_meter_dd", Bare, std::vector<std::string>(3)},
        {"menus/mailbox/icon_mail", Atlas,
         {"icon_mail_general", "icon_mail_golden", "icon_mail_multiplayer", "icon_mail_vantorel", "icon_mail_open",
          "icon_mail_referral", "icon_mail_transfer", "icon_vantorel_mail_open"}},
        {"menus/meters/vfx_bubbles", Sized, seq("bubbles_", 1, 3)},
        {"menus/meters/vfx_flames", Sized, seq("flames_", 1, 3)},
        {"menus/multiplayer/goldegg_sparkles", Bare, std::vector<std::string>(5)},
        {"menus/shelf/shelfmenu", Atlas,
         {"bg_buttons_block", "bg_buttons_blockselect", "bg_buttons_memories", "bg_section_memories", "bg_shelf",
          "bg_shelf_section", "btn_allowall", "btn_badge", "btn_blockall", "btn_cloud_off", "btn_cloud_on",
          "btn_code", "btn_credits", "btn_eula", "btn_facebook", "btn_friendsonly", "btn_google_achievement", "",
          "btn_music_off", "btn_music_on", "btn_notifications", "btn_rate", "btn_scrapbook", "btn_shelf",
          "btn_sound_off", "btn_sound_on", "google_play_off", "google_play_on"}},
        {"menus/social/Avatars/avatars", Atlas, avatars},
        {"menus/wardrobe/wardrobe", Atlas,
         {"", "bx_charms", "bx_coins", "panel_edit_wardrobe", "panel_wardrobe", "rotatearrowleft", "shelf_wardrobe",
          "tab_accessories", "tab_cleaning", "tab_clothing", "tab_hair", "tab_hat", "tab_medicine", "tab_stickers"}},
        {"splash/btn_toggle_splash", Bare, std::vector<std::string>(3)},
        {"store/store", Atlas, {"icon_charm_price", "icon_coin_price", "maneggquin_gold_large", "maneggquin_large"}},
    };
    for (const Case& c : cases) {
        std::string path = std::string("art/") + c.table;
        Value t = art::loadTable(path);
        ASSERT_TRUE(t.isTable()) << path;
        Value sheet = art::getSheet(t);
        // Only the shape is settled here; the number of frames and the names are checked after the
        // switch.
        switch (c.shape) {
            case Bare:
                EXPECT_TRUE(sheet.isNil()) << path;
                // Without a sheet there must be no name index either, or the table would be half
                // of each shape.
                EXPECT_TRUE(t.get("frameIndex").isNil()) << path;
                break;
            case Sized:
                EXPECT_TRUE(sheet.get("frames").isTable()) << path;
                EXPECT_TRUE(sheet.get("sheetContentWidth").isNumber()) << path;
                EXPECT_TRUE(sheet.get("sheetContentHeight").isNumber()) << path;
                break;
            case Atlas:
                EXPECT_TRUE(sheet.isTable()) << path;
                break;
        }
        // For a bare list the names are empty strings, written only to give this count.
        EXPECT_EQ(frames(t).length(), c.names.size()) << path;
        // The name check below opens "frameIndex", which a bare list does not have.
        if (c.shape == Bare) continue;
        size_t named = 0;
        // Counts the names the table really holds, to be compared after the loop with those
        // expected.
        t.get("frameIndex").table()->forEach([&](const Value&, const Value&) { ++named; });
        size_t expectNamed = 0;
        for (size_t i = 0; i < c.names.size(); ++i) {
            // A frame without a name keeps its place in the numbering but is not looked up. In the
            // shelf menu that is frame 18, so "btn_music_off" is still 19.
            if (c.names[i].empty()) continue;
            ++expectNamed;
            // Place i in the list, counted from 0, has to be frame i + 1.
            EXPECT_EQ(art::getFrameIndex(t, c.names[i]), std::optional<int>(static_cast<int>(i + 1)))
                << path << " " << c.names[i];
        }
        // The lookups alone would not notice an extra name; equal totals rule that out. The shelf
        // menu has 28 frames and 27 names.
        EXPECT_EQ(named, expectNamed) << path << ": one name per frame";
    }
    // The thought bubble's sheet lists its frames but no content size.
    Value bubble = art::getSheet(art::loadTable("art/global_assets/animation/vfx_thought_bubble"));
    // This table is listed as Atlas above, and that case asks only for a sheet, so its exact form
    // is pinned here.
    EXPECT_TRUE(bubble.get("frames").isTable());
    EXPECT_TRUE(bubble.get("sheetContentWidth").isNil());
}

// Looks up single names, both those that must be found and those that must give nothing. The
// numbers agree with the orders in the test above.
TEST_F(TablesTest, NameLookups) {
    struct Case {
        const char* table;
        const char* name;
        // Without a value the lookup has to come back empty, which is different from giving 0.
        std::optional<int> frame;
    } cases[] = {
        {"art/backyard/backyard_winter", "harvesttree_1_snow", 9},
        {"art/backyard/backyard_winter", "island_1_winter", 11},
        {"art/backyard/backyard", "island_1", 9},
        {"art/backyard/backyard_common", "dust_00", 11},
        {"art/iap/iapeggs", "normal", 7},
        {"art/iap/iapeggs", "sundae", 13},
        {"art/iap/iapeggs", "Normal", std::nullopt},  // names match exactly
        {"art/menus/adoption/adoption_expression_2", "pixie_2", 8},
        {"art/menus/social/Avatars/avatars", "circuit_athletic", 1},
        {"art/menus/social/Avatars/avatars", "circuit_pretty", 6},
        {"art/menus/social/Avatars/avatars", "coral_athletic", 7},
        {"art/menus/social/Avatars/avatars", "normal_normal", 41},
        {"art/menus/social/Avatars/avatars", "sundae_pretty", 78},
        {"art/menus/social/Avatars/avatars", "unicorn_normal", std::nullopt},
        {"art/menus/shelf/shelfmenu", "btn_music_off", 19},
        {"art/menus/shelf/shelfmenu", "google_play_on", 28},
        {"art/menus/shelf/shelfmenu", "", std::nullopt},
        {"art/global_assets/tutorial/tutorial", "no_such_frame", std::nullopt},
        {"art/books/scrapbook/statbook", "frame_me", 8},
        {"art/books/scrapbook/statbook", "egg_unknown", 3},
        {"art/store/store", "maneggquin_large", 4},
        {"art/store/store", "icon_coin_price", 2},
        {"art/global_assets/fonts/currency_green", "0", std::nullopt},  // a bare list has no names
    };
    for (const Case& c : cases) {
        Value t = art::loadTable(c.table);
        ASSERT_TRUE(t.isTable()) << c.table;
        // Both sides are optionals, so one comparison covers a wrong number, a missing name and a
        // name that should not exist.
        EXPECT_EQ(art::getFrameIndex(t, c.name), c.frame) << c.table << " " << c.name;
    }
    // A lookup in an empty value gives nothing and does not fail, so a name can be asked for even
    // when its table did not load.
    EXPECT_EQ(art::getFrameIndex(Value(), "normal"), std::nullopt);
    // A missing table comes back as nil, which callers can test for.
    EXPECT_TRUE(art::loadTable("art/no/such/table").isNil());
    // A path that climbs out of the art folder is answered like a missing table.
    EXPECT_TRUE(art::loadTable("art/../../etc/passwd").isNil());
}

// PNG width and height from the header; nothing for a file that is no PNG.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, so the width is at byte 16 and the height at byte 20. These 24 bytes are enough, and
    // the picture is not decoded.
    unsigned char h[24] = {};
    // A file that is missing or shorter than 24 bytes fails the read and gives nothing, as does
    // one without the letters PNG in bytes 1 to 3.
    if (!in.read(reinterpret_cast<char*>(h), 24) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return std::nullopt;
    // PNG stores numbers with the highest byte first: the bytes 0, 0, 2, 0 give 2 * 256 = 512.
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    return std::make_pair(be(16), be(20));
}

// Turns the display library's two output values and success flag into an optional, the same form
// pngSize() returns. The JPEG pictures go through here, because pngSize() reads only PNG headers.
std::optional<std::pair<int, int>> pictureSize(const std::string& path) {
    int w = 0, h = 0;
    if (!platform::display::pictureSize(path, w, h)) return std::nullopt;
    return std::make_pair(w, h);
}

// Walks all JSON files below the art folder and compares each table with its picture at both
// sizes. A table put there has to bring both pictures, or this test fails.
TEST_F(TablesTest, EveryTableFitsItsImage) {
    std::string root = platform::pathFor("", platform::Folder::Resources);
    // With an empty root the walk below would start at "/art" on the disk itself.
    ASSERT_FALSE(root.empty());
    namespace fs = std::filesystem;
    int tables = 0;
    for (auto& e : fs::recursive_directory_iterator(root + "/art")) {
        if (e.path().extension() != ".json") continue;
        // The loader wants a path from the resource root without an extension:
        // "art/store/store.json" becomes "art/store/store".
        std::string rel = fs::relative(e.path(), root).replace_extension("").string();
        SCOPED_TRACE(rel);
        Value t = art::loadTable(rel);
        ASSERT_TRUE(t.isTable());
        ++tables;
        // An opaque picture may ship as JPEG (the egg-balance road): then no PNG lies beside it.
        const bool jpeg = fs::exists(root + "/" + rel + ".jpg");
        // With both kinds present it would be unclear which picture the table describes.
        EXPECT_FALSE(jpeg && fs::exists(root + "/" + rel + ".png"));
        // The normal picture and its @2x partner; both have to be of the same kind.
        auto one = jpeg ? pictureSize(root + "/" + rel + ".jpg") : pngSize(root + "/" + rel + ".png");
        auto two = jpeg ? pictureSize(root + "/" + rel + "@2x.jpg") : pngSize(root + "/" + rel + "@2x.png");
        // The checks below read both sizes, so the test stops if either file could not be read.
        ASSERT_TRUE(one && two);
        EXPECT_EQ(two->first, 2 * one->first);
        EXPECT_EQ(two->second, 2 * one->second);
        Value sheet = art::getSheet(t);
        // The content size is optional, but where it is given it must be that of the normal
        // picture, not the @2x one.
        if (sheet.get("sheetContentWidth").isNumber()) {
            EXPECT_EQ(sheet.get("sheetContentWidth").toInt(), one->first);
            EXPECT_EQ(sheet.get("sheetContentHeight").toInt(), one->second);
        }
        Value list = frames(t);
        // An empty list would pass the frame loop without a single check.
        ASSERT_GT(list.length(), 0u);
        for (size_t i = 1; i <= list.length(); ++i) {
            Value f = list[static_cast<int>(i)];
            int x = static_cast<int>(f.get("x").toInt()), y = static_cast<int>(f.get("y").toInt());
            int w = static_cast<int>(f.get("width").toInt()), h = static_cast<int>(f.get("height").toInt());
            // A frame may touch the right or bottom edge, so the sums are compared with <=, but it
            // must not be empty.
            EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= one->first && y + h <= one->second)
                << "frame " << i << " lies outside the image";
            if (f.get("sourceWidth").isNumber()) {
                // The stored part has to lie inside its cell: offset plus stored size may reach
                // the source size and not go beyond it.
                EXPECT_LE(f.get("sourceX").toInt() + w, f.get("sourceWidth").toInt()) << "frame " << i;
                EXPECT_LE(f.get("sourceY").toInt() + h, f.get("sourceHeight").toInt()) << "frame " << i;
            }
            // Going only up to i compares each pair once and never a frame with itself.
            for (size_t j = 1; j < i; ++j) {
                Value g = list[static_cast<int>(j)];
                int gx = static_cast<int>(g.get("x").toInt()), gy = static_cast<int>(g.get("y").toInt());
                int gw = static_cast<int>(g.get("width").toInt()), gh = static_cast<int>(g.get("height").toInt());
                // Two frames overlap only if they do so both across and down. Touching edges do
                // not count: a frame from 0 to 32 and one starting at 32 fail the test 32 < 32.
                EXPECT_FALSE(x < gx + gw && gx < x + w && y < gy + gh && gy < y + h)
                    << "frames " << j << " and " << i << " overlap";
            }
        }
    }
    // Guards against a pass in which the walk found no table at all.
    EXPECT_GT(tables, 0);
}

// The wardrobe's and the meters' pictures are also loaded as files named after their frames:
// whole cells, the same as the atlas's.
TEST_F(TablesTest, PicturesAlsoGivenAsFiles) {
    std::string root = platform::pathFor("", platform::Folder::Resources);
    for (const char* table : {"art/menus/wardrobe/wardrobe", "art/menus/meters/meters"}) {
        Value t = art::loadTable(table);
        ASSERT_TRUE(t.isTable()) << table;
        // Cuts the path at its last slash, as the single pictures lie in the same folder as the
        // table.
        std::string folder = root + "/" + std::string(table).substr(0, std::string(table).rfind('/'));
        Value list = frames(t);
        // Goes through the name index and not the frame list, because the files are called after
        // the names. A frame without a name is therefore not asked for.
        t.get("frameIndex").table()->forEach([&](const Value& name, const Value& n) {
            Value f = list[static_cast<int>(n.toInt())];
            bool trimmed = f.get("sourceWidth").isNumber();
            // The file holds the whole cell, so a trimmed frame is compared by its source size and
            // not by what is stored in the atlas.
            int w = static_cast<int>((trimmed ? f.get("sourceWidth") : f.get("width")).toInt());
            int h = static_cast<int>((trimmed ? f.get("sourceHeight") : f.get("height")).toInt());
            auto one = pngSize(folder + "/" + name.str() + ".png");
            auto two = pngSize(folder + "/" + name.str() + "@2x.png");
            // Inside the lambda a fatal failure leaves only this call, so the remaining names are
            // still checked.
            ASSERT_TRUE(one && two) << table << " " << name.str();
            EXPECT_EQ(*one, std::make_pair(w, h)) << name.str();
            EXPECT_EQ(*two, std::make_pair(2 * w, 2 * h)) << name.str();
        });
    }
}

// Plain pictures beside the atlases: the story's first page is shown 512 x 325, and the dim digits
// take the yellow digits' rectangles, so both images are of one size.
TEST_F(TablesTest, PlainPictures) {
    std::string root = platform::pathFor("", platform::Folder::Resources) + "/art/";
    // Read once and used as the expected size of the dim picture below, so the two may change
    // together but not apart.
    auto yellow = pngSize(root + "global_assets/fonts/currency_yellow.png");
    struct Case {
        const char* file;
        // Optional because one of the sizes is read from a file and may be missing.
        std::optional<std::pair<int, int>> size;
    } cases[] = {
        {"splash/logo", std::make_pair(512, 325)},
        {"global_assets/fonts/currency_yellow_dim", yellow},
        {"menus/loading/progress_meter_mask_dd", std::make_pair(512, 32)},
        {"global_assets/buttons/btn_switch_mask", std::make_pair(120, 80)},
    };
    for (auto& c : cases) {
        auto one = pngSize(root + c.file + ".png");
        auto two = pngSize(root + c.file + "@2x.png");
        // Also catches the case in which the yellow picture itself could not be read, before its
        // size is used.
        ASSERT_TRUE(one && two && c.size) << c.file;
        EXPECT_EQ(*one, *c.size) << c.file;
        EXPECT_EQ(*two, std::make_pair(2 * c.size->first, 2 * c.size->second)) << c.file;
    }
}

}  // namespace

// The shop-keeper's frames are a data table (its picture is "art/iap/spritesheet_zaru.png"): eight
// untrimmed 230 x 272 frames read row by row from columns at x 33, 262, 493 and rows at y 32, 304, 576.
TEST_F(TablesTest, TheShopKeeperFramesAreABareDataList) {
    Value t = art::loadTable("data/mrpeegframes");
    // A bare list: the table is itself the frames, so it is indexed directly, without frames().
    ASSERT_TRUE(t.isTable());
    ASSERT_EQ(t.length(), 8u);
    // The column is the remainder by 3 and the row the quotient: for n = 5 these are 1 and 1,
    // giving x 262, y 304. Eight frames leave the last cell of the 3 x 3 grid unused.
    for (int n = 1; n <= 8; ++n)
        expectRecord(t[n], {std::vector<int>{33, 262, 493}[(n - 1) % 3], std::vector<int>{32, 304, 576}[(n - 1) / 3],
                            230, 272, {}},
                     "shop-keeper frame " + std::to_string(n));
    // sheetOptions() puts the bare list under "frames", the form in which a sheet is created.
    Value options = art::sheetOptions(t);
    EXPECT_EQ(options.get("frames").length(), 8u);
}

// The golf cart's frames are a bare data list laid on a 1024 x 2048 sheet: two columns (x 2, 496),
// four rows (y 2, 494, 986, 1478), 512-point pictures trimmed to 492 x 490; frame 7 is trimmed one
// pixel further from the left.
TEST_F(TablesTest, TheGolfCartFramesLieOnTheirSheet) {
    Value t = art::loadTable("data/golfcart");
    ASSERT_TRUE(t.isTable());
    // The records below and frames[6] and frames[7] further down rely on exactly eight frames.
    ASSERT_EQ(t.length(), 8u);
    // The column is the remainder by 2 and the row the quotient. For n = 7 these are 0 and 3, so
    // the frame lies at x 2, y 1478, with sourceX 10 where the others have 9.
    for (int n = 1; n <= 8; ++n)
        expectRecord(t[n], {std::vector<int>{2, 496}[(n - 1) % 2], std::vector<int>{2, 494, 986, 1478}[(n - 1) / 2], 492, 490,
                            std::array<int, 4>{n == 7 ? 10 : 9, 10, 512, 512}},
                     "golf-cart frame " + std::to_string(n));
    Value options = art::sheetOptions(t);
    // The data list has no content size, so it is added by hand before the sheet is made.
    options.set("sheetContentWidth", 1024);
    options.set("sheetContentHeight", 2048);
    // Only the frame geometry is wanted here, and the sheet has to be created under this file name
    // all the same.
    auto sheet = platform::ImageSheet::create("art/missing.png", "resource", options);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->frames.size(), 8u);
    for (const auto& f : sheet->frames) {
        EXPECT_GE(f.x, 0);
        EXPECT_GE(f.y, 0);
        EXPECT_LE(f.x + f.width, 1024);
        EXPECT_LE(f.y + f.height, 2048);
        // The cell is the untrimmed size, 512, although only 492 x 490 is stored.
        EXPECT_DOUBLE_EQ(f.cellWidth(), 512);
        EXPECT_DOUBLE_EQ(f.cellHeight(), 512);
    }
    // The sheet's own vector counts from 0, so index 6 is frame 7, the one with the different
    // trim.
    EXPECT_DOUBLE_EQ(sheet->frames[6].sourceX, 10);
    // Frame 7 starts at x 2 and is 492 wide, so it ends at 494, before the second column at 496.
    EXPECT_DOUBLE_EQ(sheet->frames[6].x + sheet->frames[6].width, 494);
    // Frame 8 is in the last row: 1478 + 490 = 1968, within the 2048 height.
    EXPECT_DOUBLE_EQ(sheet->frames[7].y + sheet->frames[7].height, 1968);
}

namespace {

// The minigame atlases: every frame list in frame order (byte order of the names), the telling
// records, the sized tables' content, and the shapes of the tables no reader takes yet.
struct MinigameList {
    const char* table;
    // The name at place i, counted from 0, belongs to frame i + 1.
    std::vector<std::string> names;
};

// Names with running numbers, both ends included. With pad, numbers below 10 get one leading zero,
// giving "explosion_01" to "explosion_12". Unpadded, "explosion_10" would sort before
// "explosion_2" and the order check below would fail.
std::vector<std::string> numbered(const std::string& prefix, int from, int to, bool pad = false) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(prefix + (pad && i < 10 ? "0" : "") + std::to_string(i));
    return out;
}

// Strings the parts together in the order given, so that braced names and numbered() runs can
// stand side by side in one list.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(TablesTest, MinigameAtlasesHoldTheirFramesInNameOrder) {
    // Byte order is not number order: "tile_1024", "tile_128" and "tile_16" come before "tile_2",
    // which is therefore frame 8.
    const std::vector<MinigameList> lists = {
        {"art/minigames/2048/dovovazadev",
         {"bx_score", "gameboard", "gameplay", "prof_zaru", "tile_1024", "tile_128", "tile_16", "tile_2", "tile_2048",
          "tile_256", "tile_32", "tile_4", "tile_4096", "tile_512", "tile_64", "tile_8", "tile_progression"}},
        {"art/minigames/countdown", {"countdown_1", "countdown_2", "countdown_3", "countdown_go"}},
        {"art/minigames/eggbalance/eggbalance",
         joined({numbered("boulder_", 1, 4), numbered("cactus_", 1, 6), numbered("grass_", 1, 8),
                 {"mg_eb_cheerconfetti1", "mg_eb_cheerconfetti2", "mg_eb_cheeringstands", "mg_eb_finishline",
                  "mg_eb_implement_easy_spoon", "mg_eb_implement_hard_wand", "mg_eb_implement_med_starwand",
                  "mg_eb_lose_stopwatch", "mg_eb_speedometer", "mg_eb_speedometer_needle", "speedometer_needle", "spire1",
                  "spire2", "ui_phonesidetoside", "ui_phonetilt", "ui_tiltarrow"}})},
        {"art/minigames/eggbalance/eggbalancebg", {"mg_eb_background_bottom", "mg_eb_background_top"}},
        {"art/minigames/eggbalance/eggbalanceterrain", numbered("mg_eb_terrain", 1, 4)},
        {"art/minigames/eggbalance/mg_eb_difficulty", {"Difficulty_BG", "Difficulty_Easy", "Difficulty_Hard", "Difficulty_Medium"}},
        {"art/minigames/dozodaderidav/dozodaderidav",
         {"bubble_blue", "bubble_pink", "bubble_purple", "burst_positive_feedback", "bx_round", "bx_timer", "curtain",
          "gameplay_popup", "icon_timer_decrease", "icon_timer_increase", "particle_positive_feedback"}},
        {"art/minigames/minigames",
         joined({{"bx_coins_earned", "bx_difficulty", "bx_minigame_name", "bx_reward_earned", "bx_reward_unearned"},
                 numbered("coin_spin_", 1, 4),
                 {"difficulty_easy", "difficulty_hard", "difficulty_med", "icon_high_score", "icon_reward_earned"},
                 numbered("icon_reward_tier_", 1, 3), {"icon_star_small"}, numbered("reward_earned_tier_", 1, 3),
                 numbered("reward_unearned_tier_", 1, 3)})},
        {"art/minigames/rirevide/rirevide",
         {"bx_request_successful", "bx_round", "bx_roundcard", "dancefloor_glitter", "dancefloor_glow", "eggjam_spotlight",
          "rirevide_dancefloor", "stoneegg_bluelight", "stoneegg_greenlight", "tap_circle", "tap_incorrect", "ui_htp_box",
          "ui_htp_grow", "ui_htp_tap"}},
        {"art/minigames/sleepmg/sleeping",
         joined({{"bindle_athletic", "bindle_cute", "bindle_dark", "bindle_nerdy", "bindle_normal", "bindle_pretty", "bindle_zzz"},
                 numbered("bomb_", 1, 3), numbered("explosion_", 1, 12, true), numbered("rope_", 1, 3), numbered("sheep_", 1, 3)})},
        {"art/minigames/space_egg/vuvirezu",
         joined({numbered("asteroid_", 1, 3), {"blackhole", "bx_score"}, numbered("cloud_", 1, 3), numbered("coin_spin_", 1, 4),
                 {"egg_spaceship", "gameplay_popup", "kaboom"}, numbered("meteor_", 1, 4),
                 {"ship_bottomleft", "ship_bottomright", "ship_left", "ship_right", "ship_top", "super_star", "super_star_glow",
                  "super_star_outline", "vfx_coin_glow", "vfx_particle_singularity", "vfx_particle_transition"}})},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.table);
        Value t = art::loadTable(l.table);
        ASSERT_TRUE(t.isTable());
        // Together with the lookups below this leaves no room for extra frames: as many frames as
        // names, and each name at its own number.
        EXPECT_EQ(static_cast<size_t>(frames(t).length()), l.names.size());
        for (size_t i = 0; i < l.names.size(); ++i)
            EXPECT_EQ(art::getFrameIndex(t, l.names[i]).value_or(0), static_cast<int>(i + 1)) << l.names[i];
        // Numbers follow the names' byte order, so the list given is already sorted.
        EXPECT_TRUE(std::is_sorted(l.names.begin(), l.names.end()));
    }
    // Names built at run time: a tile above 4096 and the difficulty's own word have no picture.
    EXPECT_FALSE(art::getFrameIndex(art::loadTable("art/minigames/2048/dovovazadev"), "tile_8192"));
    // The atlas calls this frame "difficulty_med", so a name built from the full word finds
    // nothing.
    EXPECT_FALSE(art::getFrameIndex(art::loadTable("art/minigames/minigames"), "difficulty_medium"));
}

// The results popup's high-score ribbon is a prize rosette in a 64 x 100 cell: it hangs from 30
// outside the sheet's left edge to short of the score's label 40 inside it, even at the 1.15 of
// its pulse. Its gold disc sits in the upper part, two tails hang apart below it, and the corners
// stay clear.
TEST_F(TablesTest, TheHighScoreRibbonIsARosetteBesideTheScore) {
    const Value t = art::loadTable("art/minigames/minigames");
    const auto n = art::getFrameIndex(t, "icon_high_score");
    // The number is used on the next line, so the test cannot go on without it.
    ASSERT_TRUE(n);
    const Value f = frames(t).get(*n);
    EXPECT_EQ(f.get("width").toInt(), 64);
    EXPECT_EQ(f.get("height").toInt(), 100);
    EXPECT_TRUE(f.get("sourceX").isNil()) << "untrimmed, so the popup places the whole cell";
    platform::render::Pixels atlas;
    std::string err;
    // A return value of 1 is taken as success; otherwise err is printed with the failure.
    ASSERT_EQ(platform::render::readPngFile(platform::pathFor("art/minigames/minigames.png", platform::Folder::Resources), atlas, &err), 1)
        << err;
    // The table's positions are those of the normal picture, which is the one read here, so they
    // serve as pixel positions without scaling.
    const int x0 = static_cast<int>(f.get("x").toInt()), y0 = static_cast<int>(f.get("y").toInt());
    // Takes positions within the cell and adds the frame's corner. The result points at the
    // pixel's colour bytes, with red, green and blue first and the opacity at index 3.
    auto px = [&](int x, int y) { return atlas.at(x0 + x, y0 + y); };
    // The two upper corners and two points on the middle line near the bottom, between the tails.
    // A little opacity, below 10 of 255, is allowed for soft edges.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{62, 1}, std::pair{32, 97}, std::pair{32, 90}})
        EXPECT_LT(px(x, y)[3], 10) << "clear at " << x << ", " << y;
    const uint8_t* disc = px(32, 38);  // the disc under its star
    // Has to be fully opaque, so that the colour read below is the disc's own and not a blend.
    EXPECT_EQ(disc[3], 255);
    EXPECT_GT(disc[0], 200) << "gold";
    EXPECT_GT(disc[1], 150) << "gold";
    EXPECT_LT(disc[2], 120) << "gold";
    // Below the rosette each side holds a tail.
    for (bool left : {true, false}) {
        // Counts the fully opaque pixels of one half over 20 rows. Each half has 32 x 20 = 640
        // pixels there, and more than 60 of them have to belong to a tail.
        int tail = 0;
        for (int y = 70; y < 90; ++y)
            for (int x = left ? 0 : 32; x < (left ? 32 : 64); ++x) tail += px(x, y)[3] == 255;
        EXPECT_GT(tail, 60) << (left ? "left" : "right") << " tail";
    }
}

TEST_F(TablesTest, MinigameRecordsAndShapes) {
    // Fetches one frame by table and number, so that each record below fits on one call.
    auto frame = [&](const char* table, int n) { return frames(art::loadTable(table)).get(n); };
    // "tile_2" is the eighth name in the list above. Its 118 x 118 picture sits 5 in from the left
    // and top of a 128 x 128 cell.
    expectRecord(frame("art/minigames/2048/dovovazadev", 8), {619, 642, 118, 118, std::array<int, 4>{5, 5, 128, 128}}, "tile_2");
    expectRecord(frame("art/minigames/countdown", 4), {2, 2, 472, 238, std::nullopt}, "countdown_go");
    // Both background frames share one 1204 x 720 cell. This one covers rows 509 to 719 and the
    // top one rows 0 to 511, so the two bands have three rows in common when laid over each other.
    expectRecord(frame("art/minigames/eggbalance/eggbalancebg", 1), {2, 517, 1204, 211, std::array<int, 4>{0, 509, 1204, 720}},
                 "mg_eb_background_bottom");
    expectRecord(frame("art/minigames/eggbalance/eggbalancebg", 2), {2, 2, 1204, 512, std::array<int, 4>{0, 0, 1204, 720}},
                 "mg_eb_background_top");
    expectRecord(frame("art/minigames/eggbalance/eggbalanceterrain", 2), {0, 1024, 1024, 1024, std::nullopt}, "mg_eb_terrain2");
    // Frame 11 follows seven bindles and three bombs. It reaches the bottom of its cell: 237 + 23
    // = 260.
    expectRecord(frame("art/minigames/sleepmg/sleeping", 11), {390, 212, 69, 23, std::array<int, 4>{158, 237, 385, 260}},
                 "explosion_01");
    // The road's four quarters cover its 2048 x 2048 JPEG exactly, in the order the road lays them.
    const int quarters[4][2] = {{0, 0}, {0, 1024}, {1024, 0}, {1024, 1024}};
    // The order runs down the left column and then down the right, so frame 2 lies below frame 1
    // and not beside it.
    for (int i = 0; i < 4; ++i)
        expectRecord(frame("art/minigames/eggbalance/eggbalanceterrain", i + 1), {quarters[i][0], quarters[i][1], 1024, 1024, std::nullopt},
                     "terrain quarter");
    // Sized tables carry their content size.
    struct Sized {
        const char* table;
        int w, h;
    } sized[] = {{"art/minigames/countdown", 512, 1024}, {"art/minigames/eggbalance/mg_eb_difficulty", 847, 203}};
    for (const auto& s : sized) {
        Value sheet = art::getSheet(art::loadTable(s.table));
        EXPECT_EQ(sheet.get("sheetContentWidth").toInt(), s.w) << s.table;
        EXPECT_EQ(sheet.get("sheetContentHeight").toInt(), s.h) << s.table;
        // Both of these tables happen to hold four frames, so one number serves for both.
        EXPECT_EQ(sheet.get("frames").length(), 4u) << s.table;
    }
    // The confirm button is a bare list of five 256 x 256 cells.
    Value confirm = art::loadTable("art/minigames/rorarizariz/confirmbtn");
    // The table is its own frame list, so its length is read directly.
    ASSERT_EQ(confirm.length(), 5u);
    for (int i = 1; i <= 5; ++i) {
        const Value f = confirm.get(i);
        EXPECT_EQ(f.get("sourceWidth").toInt(), 256);
        EXPECT_EQ(f.get("sourceX").toInt(), 33);
        // The fifth picture starts six rows higher and is six rows taller, so it ends where the
        // others do: 85 + 79 and 91 + 73 are both 164.
        EXPECT_EQ(f.get("sourceY").toInt(), i == 5 ? 85 : 91);
        EXPECT_EQ(f.get("height").toInt(), i == 5 ? 79 : 73);
    }
}

// The code-breaking game reads its atlas by number: each personality's eight objects, the unset
// object 124 as the ninth frame of every object sequence, its second set with 125.
TEST_F(TablesTest, CodeBreakingFramesByNumber) {
    Value t = art::loadTable("art/minigames/rorarizariz/rorarizariz");
    Value list = frames(t);
    // The highest number named here is 125, so the list must reach at least that far before frames
    // are read by number.
    ASSERT_GE(list.length(), 125u);
    // One row of eight frame numbers for each of six personalities. Some rows have gaps, such as
    // 68 followed by 77, so the numbers cannot be worked out from the first one.
    const std::vector<std::vector<int>> objects = {
        {1, 2, 3, 4, 5, 6, 7, 8},         {17, 18, 19, 20, 21, 22, 23, 24},   {33, 34, 35, 36, 37, 38, 39, 40},
        {62, 63, 64, 65, 66, 67, 68, 77}, {78, 79, 80, 81, 82, 83, 92, 93}, {99, 100, 101, 102, 103, 104, 105, 114}};
    std::vector<int> seen;
    // Takes a copy of the row, because the ninth frame is added to it while the table of objects
    // stays as it is.
    for (auto seq : objects) {
        seq.push_back(124);
        ASSERT_EQ(seq.size(), 9u);
        for (int n : seq) {
            const Value f = list.get(n);
            // All nine frames of a sequence share one 96 x 90 cell, so switching between them does
            // not change the size of the object shown.
            EXPECT_EQ(f.get("sourceWidth").toInt(), 96) << n;
            EXPECT_EQ(f.get("sourceHeight").toInt(), 90) << n;
        }
        // Leaves out the last entry, 124, which all six sequences share and which would otherwise
        // count as a duplicate.
        seen.insert(seen.end(), seq.begin(), seq.end() - 1);
    }
    // adjacent_find compares only neighbours, so the 48 numbers have to be sorted for equal ones
    // to meet.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a frame serves two code objects";
    // These frames have to lie behind the ones read by number. A missing name becomes 0 and fails
    // the same check.
    for (const char* name : {"ui_htp_pins_black", "ui_htp_pins_green", "ui_htp_pins_yellow", "ui_htp_wheel"})
        EXPECT_GT(art::getFrameIndex(t, name).value_or(0), 125) << name;
}

}  // namespace
