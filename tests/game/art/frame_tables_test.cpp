// The characters' and effects' frame tables among the data tables (shop-keeper poses, wizard
// visitors, mail truck, explosions, candle flames, birthday confetti) against the records their
// readers play them by.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/art/sheets.h"
#include "game/art/table_fixture.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/render/image_io.h"

using platform::Value;

namespace {

// Adds nothing of its own: frames(), which gives a table's list of frame records, and rect(),
// which reads four named numbers from a record, are inherited from the shared fixture.
struct FrameTables : arttest::TableFixture {};

// Each case pins one record by its 1-based frame number: the stored rectangle first, then where
// that rectangle sits in its untrimmed cell. A case with nullopt demands that the record has no
// trim at all, so the two kinds cannot be mixed up unnoticed.
TEST_F(FrameTables, TellingRecords) {
    struct Case {
        const char* table;
        int frame;
        std::array<int, 4> rect;
        std::optional<std::array<int, 4>> source;
    } cases[] = {
        {"data/zaru_celebrate", 1, {222, 2, 207, 242}, std::array<int, 4>{24, 14, 256, 256}},
        {"data/zaru_default", 1, {2, 2, 210, 235}, std::array<int, 4>{22, 21, 256, 256}},
        {"data/zaru_lake", 1, {0, 0, 122, 138}, std::array<int, 4>{72, 118, 256, 256}},
        {"data/zaru_bust_wizard_celebrate", 1, {0, 0, 106, 123}, std::array<int, 4>{10, 5, 128, 128}},
        {"data/rezidida_wizard_bust_default", 1, {123, 109, 121, 112}, std::array<int, 4>{4, 1, 128, 128}},
        {"data/zaru_wizard_flyby_land_idle", 1, {0, 736, 184, 184}, std::nullopt},
        {"data/zaru_wizard_flyby_land_idle", 9, {0, 0, 184, 184}, std::nullopt},
        {"data/rezidida_wizard_flyby_land_idle", 1, {0, 0, 205, 205}, std::nullopt},
        {"data/rezidida_wizard_flyby_land_idle", 5, {205, 0, 205, 205}, std::nullopt},
        {"data/mailtruck", 1, {2, 2, 405, 256}, std::array<int, 4>{0, 0, 405, 256}},
        {"data/mailtruck", 2, {2, 260, 405, 247}, std::array<int, 4>{0, 9, 405, 256}},
        {"data/explosion1", 1, {2, 2, 602, 360}, std::nullopt},
        {"data/explosion1", 15, {1210, 1450, 602, 360}, std::nullopt},
        {"data/explosion3", 8, {606, 726, 602, 360}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The asserts below are shared by all the cases, so the trace is what tells which table
        // and frame failed.
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.frame));
        // Records are looked up by number from 1, as in the script tables, and not by a C++ index
        // from 0.
        Value f = frames(c.table).get(double(c.frame));
        ASSERT_TRUE(f.isTable());
        EXPECT_EQ(rect(f, "x", "y", "width", "height"), c.rect);
        if (c.source)
            EXPECT_EQ(rect(f, "sourceX", "sourceY", "sourceWidth", "sourceHeight"), *c.source);
        else
            EXPECT_TRUE(f.get("sourceWidth").isNil()) << "untrimmed";
    }
}

// Looks at the tables' numbers only; whether the pixels change from frame to frame is left to
// ConsecutiveFramesOfEachAnimationStripMove.
TEST_F(FrameTables, StripsPlayInRegisterAndMove) {
    // Every pose strip: four trimmed frames in one shared cell.
    struct Strip {
        const char* table;
        int cell;
    } strips[] = {
        {"data/zaru_celebrate", 256}, {"data/zaru_didyouknow", 256}, {"data/zaru_default", 256},
        {"data/zaru_negative", 256}, {"data/zaru_default_store", 256}, {"data/zaru_lake", 256},
        {"data/zaru_professor", 256}, {"data/zaru_spell_store", 256}, {"data/zaru_whaledoor", 256},
        {"data/zaru_bust_wizard_celebrate", 128}, {"data/zaru_bust_wizard_default", 128},
        {"data/zaru_bust_wizard_didyouknow", 128}, {"data/zaru_bust_wizard_negative", 128},
        {"data/rezidida_wizard_bust_default", 128},
    };
    for (const auto& s : strips) {
        SCOPED_TRACE(s.table);
        Value f = frames(s.table);
        // The length is an ASSERT because the loop below reads records 1 to 4 without looking
        // whether they are there.
        ASSERT_EQ(f.length(), 4u);
        for (int i = 1; i <= 4; ++i) {
            // The trim offsets count from the corner of the cell. One cell size for all four
            // frames therefore keeps the figure in place while it plays; a frame with another size
            // would make it jump or change its scale.
            EXPECT_EQ(f.get(double(i)).get("sourceWidth").toInt(), s.cell);
            EXPECT_EQ(f.get(double(i)).get("sourceHeight").toInt(), s.cell);
            EXPECT_LT(f.get(double(i)).get("width").toInt(), s.cell) << "stored smaller than its cell";
        }
    }
    for (const char* t : {"data/zaru_wizard_flyby_land_idle", "data/rezidida_wizard_flyby_land_idle"})
        EXPECT_EQ(frames(t).length(), 12u) << t;
    EXPECT_EQ(frames("data/mailtruck").length(), 2u);
    // The explosion: 38 frames over three sized tables, named by even numbers, found by table.
    size_t total = 0;
    for (const char* t : {"data/explosion1", "data/explosion2", "data/explosion3"}) {
        Value table = art::loadTable(t);
        // These tables are of the sized kind, whose sheet is a record with sheetContentWidth
        // beside the frames, so the width is read from the sheet and the length from frames().
        EXPECT_EQ(art::getSheet(table).get("sheetContentWidth").toInt(), 2048) << t;
        total += frames(t).length();
    }
    EXPECT_EQ(total, 38u);
    // The names count up in twos from 0 through all three tables, while the index starts again at
    // 1 in each. So 28 is frame 28 / 2 + 1 = 15, the last of the first table, 30 opens the second,
    // and 74 is number 74 / 2 + 1 = 38 overall but frame 8 of the third. The spelling "expolsion"
    // is the key in the tables and has to match it.
    Value e1 = art::loadTable("data/explosion1");
    EXPECT_EQ(art::getFrameIndex(e1, "expolsion_28"), 15);
    EXPECT_FALSE(art::getFrameIndex(e1, "expolsion_30").has_value());
    EXPECT_EQ(art::getFrameIndex(art::loadTable("data/explosion2"), "expolsion_30"), 1);
    EXPECT_EQ(art::getFrameIndex(art::loadTable("data/explosion3"), "expolsion_74"), 8);
    // Birthday confetti: eight untrimmed pieces of the given sizes.
    const std::array<std::array<int, 2>, 8> pieces = {{{120, 128}, {120, 128}, {120, 128}, {100, 94}, {81, 83}, {81, 83}, {56, 59}, {56, 59}}};
    Value confetti = frames("data/confetti_birthday");
    ASSERT_EQ(confetti.length(), pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The array counts from 0 and the table from 1, hence i + 1.
        const Value f = confetti.get(double(i + 1));
        EXPECT_EQ((std::array<int, 2>{int(f.get("width").toInt()), int(f.get("height").toInt())}), pieces[i]);
        // x plus width is the first column after the piece, so a piece may reach the limit exactly
        // but not pass it; the same holds for the rows below.
        EXPECT_LE(f.get("x").toInt() + f.get("width").toInt(), 240);
        EXPECT_LE(f.get("y").toInt() + f.get("height").toInt(), 457);
    }
    // The readers' pictures exist where they name them.
    for (const char* img : {"art/npc/mrpeeg/zaru_celebrate.png", "art/npc/mrpeeg/zaru_didyouknow.png",
                            "art/npc/mrpeeg/zaru_default.png", "art/npc/mrpeeg/zaru_negative.png",
                            "art/npc/mrpeeg/zaru_wizard_flyby_land_idle.png",
                            "art/npc/rezidida/rezidida_wizard_flyby_land_idle.png", "art/npc/mrpeeg/mailtruck.png",
                            "art/tut/explosion1.png", "art/tut/explosion2.png", "art/tut/explosion3.png"})
        EXPECT_TRUE(platform::fileExists(platform::pathFor(img, platform::Folder::Resources))) << img;
}

// A frame drawn where it stands in its untrimmed cell (a canvas of at least w x h).
platform::render::Pixels inCell(const platform::render::Pixels& atlas, const Value& f, int w, int h) {
    // For zaru_celebrate frame 1, stored at 222,2 with source offset 24,14, atlas pixel 222,2
    // lands on cell pixel 24,14, and the last stored column, 222 + 206 = 428, on column 24 + 206 =
    // 230.
    auto out = platform::render::Pixels::make(w, h);
    const int ox = int(f.get("sourceX").toInt()), oy = int(f.get("sourceY").toInt());
    const int fx = int(f.get("x").toInt()), fy = int(f.get("y").toInt());
    for (int y = 0; y < f.get("height").toInt(); ++y)
        for (int x = 0; x < f.get("width").toInt(); ++x) {
            // Pixels past the right or lower edge of the atlas or of the canvas are left out, so a
            // record that reaches too far gives a cut picture instead of a read or write beyond
            // the buffer.
            if (fx + x >= atlas.width || fy + y >= atlas.height || ox + x >= w || oy + y >= h) continue;
            // Four bytes make one pixel, its colour and alpha together.
            std::copy_n(atlas.at(fx + x, fy + y), 4, out.at(ox + x, oy + y));
        }
    return out;
}

// Reads the pictures themselves: neighbouring frames are drawn into equal canvases and compared
// pixel by pixel. This catches a strip whose records are well formed but show the same picture
// twice.
TEST_F(FrameTables, ConsecutiveFramesOfEachAnimationStripMove) {
    struct Strip {
        std::string table, image;
        // first counts from 1; a count of 0 means up to the end of the table.
        int first = 1, count = 0;
    };
    std::vector<Strip> strips;
    for (const char* pose : {"celebrate", "didyouknow", "default", "negative", "default_store", "lake", "professor",
                             "spell_store", "whaledoor", "bust_wizard_celebrate", "bust_wizard_default",
                             "bust_wizard_didyouknow", "bust_wizard_negative", "wizard_flyby_land_idle"})
        strips.push_back({std::string("data/zaru_") + pose, std::string("art/npc/mrpeeg/zaru_") + pose + ".png"});
    for (const char* r : {"wizard_bust_default", "wizard_flyby_land_idle"})
        strips.push_back({std::string("data/rezidida_") + r, std::string("art/npc/rezidida/rezidida_") + r + ".png"});
    strips.push_back({"data/mailtruck", "art/npc/mrpeeg/mailtruck.png"});
    for (const char* n : {"1", "2", "3"}) strips.push_back({std::string("data/explosion") + n, std::string("art/tut/explosion") + n + ".png"});
    // The flame, bubble and poof tables lie beside their pictures, so one path serves for both;
    // the confetti has its table under data/.
    const std::string anim = "art/global_assets/animation/";
    strips.push_back({"data/confetti_birthday", anim + "confetti_birthday.png"});
    for (const char* n : {"1", "2"}) strips.push_back({anim + "vfx_candle_flames" + n, anim + "vfx_candle_flames" + n + ".png"});
    // The bubble's table holds several animations, so each run is a strip of its own and the last
    // frame of one is not compared with the first of the next. Frames 17 and 18 belong to no run
    // here.
    strips.push_back({anim + "vfx_thought_bubble", anim + "vfx_thought_bubble.png", 1, 8});   // the cloud appears
    strips.push_back({anim + "vfx_thought_bubble", anim + "vfx_thought_bubble.png", 9, 8});   // and puffs away
    strips.push_back({anim + "vfx_thought_bubble", anim + "vfx_thought_bubble.png", 19, 6});  // the growth rain
    strips.push_back({anim + "vfx_poof", anim + "vfx_poof.png"});
    for (const auto& s : strips) {
        SCOPED_TRACE(s.table + " from " + std::to_string(s.first));
        platform::render::Pixels atlas;
        std::string err;
        ASSERT_EQ(platform::render::readPngFile(platform::pathFor(s.image, platform::Folder::Resources), atlas, &err), 1) << err;
        Value f = frames(s.table);
        // For the run from 9 with count 8 this gives 9 + 8 - 1 = 16, the last frame included.
        const int last = s.count > 0 ? s.first + s.count - 1 : int(f.length());
        // With fewer than two frames the loop below would compare nothing and the strip would pass
        // unseen.
        ASSERT_GE(last - s.first, 1);
        ASSERT_LE(last, int(f.length()));
        for (int i = s.first; i < last; ++i) {
            const Value a = f.get(double(i)), b = f.get(double(i + 1));
            // The cell's side where the record has one, else the stored side, and the larger of
            // the two frames so that both fit one canvas. Confetti pieces 4 and 5, 100x94 and
            // 81x83 and untrimmed, are compared on 100x94.
            auto side = [&](const char* src, const char* plain) {
                return int(std::max({a.get(src).toInt(a.get(plain).toInt()), b.get(src).toInt(b.get(plain).toInt())}));
            };
            const int w = side("sourceWidth", "width"), h = side("sourceHeight", "height");
            const auto pa = inCell(atlas, a, w, h), pb = inCell(atlas, b, w, h);
            // Counts pixels, not channels: the break after the first channel that differs by more
            // than 24 keeps a pixel from counting twice, and smaller differences are ignored. A
            // 256x256 cell has 65536 pixels, so 656 must move; multiplying by 100 avoids the
            // rounding of a division.
            int moved = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 4; ++c)
                        if (std::abs(int(pa.at(x, y)[c]) - int(pb.at(x, y)[c])) > 24) {
                            ++moved;
                            break;
                        }
            // At least one pixel in a hundred of the cell changes from a frame to the next.
            EXPECT_GE(moved * 100, w * h) << "frames " << i << " and " << i + 1 << ": " << moved << " of " << w * h;
        }
    }
}

TEST_F(FrameTables, CandleFlameListsAreTheFlameAtlasesWithoutTrim) {
    std::string err;
    // This list comes from a script module, not from a JSON table, so it is loaded by its dotted
    // name and a load error is shown in the failure.
    Value lists = platform::modules().require("data.candleFlameFrames", &err);
    ASSERT_TRUE(lists.isTable()) << err;
    ASSERT_EQ(lists.length(), 2u);
    const char* atlases[] = {"art/global_assets/animation/vfx_candle_flames1", "art/global_assets/animation/vfx_candle_flames2"};
    for (int l = 1; l <= 2; ++l) {
        Value list = lists.get(double(l));
        Value atlas = frames(atlases[l - 1]);
        ASSERT_EQ(list.length(), 3u);
        for (int i = 1; i <= 3; ++i) {
            // Same list number, same frame number, same stored rectangle. Only the trim may
            // differ: the module's records must have none.
            const Value a = list.get(double(i)), b = atlas.get(double(i));
            EXPECT_EQ(rect(a, "x", "y", "width", "height"), rect(b, "x", "y", "width", "height")) << l << "/" << i;
            EXPECT_TRUE(a.get("sourceWidth").isNil());
        }
    }
    // The loop above only proves that the two sources agree, so these two fixed rectangles also
    // catch a change made to both alike.
    const Value first = lists.get(2.0).get(1.0);
    EXPECT_EQ(rect(first, "x", "y", "width", "height"), (std::array<int, 4>{2, 2, 55, 54}));
    EXPECT_EQ(rect(lists.get(1.0).get(1.0), "x", "y", "width", "height"), (std::array<int, 4>{2, 2, 54, 61}));
}

}  // namespace
