/*
 * Checks the tables that cd::animationTable returns by art name against hand-listed values,
 * general rules, the sheet files on disk and partial downloads. FamilyShapes and Layouts walk the
 * fixed kShapes list, so they pin known numbers, while InvariantsOfEveryTable and
 * SheetsAgreeWithTheirTables take their names from the creature table and so follow it as rows
 * change. The last test feeds JSON fragments through the fixture's download and looks the table up
 * again to see whether each was taken or refused. Table lists are indexed from 1 throughout, so
 * sequencedata[1] is idle1 and sequencedata[2] is idle2.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/creatures/creatures_fixture.h"
#include "platform/value/json.h"

using namespace platform;
namespace cd = data::critters;
using AnimationTables = creaturetest::CreatureFixture;

namespace {

// One expected row per art name. The idle1 fields are compared with sequencedata[1] and the idle2
// fields with sequencedata[2]. The initialisers below are positional, so reordering these members
// would shift values between columns, and some of those mix-ups would still compile.
struct Shape {
    const char* name;
    int idle1Ms;
    // True stands for the loopDirection "bounce" and false for "forward"; the flag is turned back
    // into that string when compared.
    bool idle1Bounce;
    // Length of the frames list, not the number of different pictures. A sheet has 8 frames, so a
    // longer list repeats some: shadow_cute plays 54 entries in idle2.
    size_t idle1Entries;
    int idle2Ms;
    bool idle2Bounce;
    size_t idle2Entries;
};

// Times, directions and list lengths of the 76 tables of the family.
const std::vector<Shape> kShapes = {
        {"circuit_athletic", 400, false, 8, 400, true, 12},
        {"circuit_cute", 400, true, 8, 400, true, 19},
        {"circuit_dark", 400, true, 8, 400, true, 14},
        {"circuit_nerdy", 400, true, 8, 400, true, 13},
        {"circuit_normal", 800, false, 21, 400, true, 10},
        {"circuit_pretty", 400, true, 8, 400, true, 10},
        {"coral_athletic", 533, true, 8, 320, true, 15},
        {"coral_cute", 320, true, 9, 400, true, 11},
        {"coral_dark", 400, true, 10, 400, true, 9},
        {"coral_nerdy", 400, true, 9, 533, false, 41},
        {"coral_normal", 400, true, 9, 400, false, 37},
        {"coral_pretty", 400, true, 9, 400, true, 10},
        {"ember_athletic", 533, false, 8, 800, false, 28},
        {"ember_cute", 320, true, 7, 533, false, 21},
        {"ember_dark", 400, false, 8, 533, true, 12},
        {"ember_nerdy", 400, false, 8, 533, false, 18},
        {"ember_normal", 400, false, 8, 800, false, 18},
        {"ember_pretty", 400, false, 8, 800, false, 20},
        {"fossil_athletic", 400, true, 10, 400, true, 14},
        {"fossil_cute", 400, true, 8, 400, true, 16},
        {"fossil_dark", 533, true, 14, 533, true, 23},
        {"fossil_nerdy", 400, true, 10, 400, true, 17},
        {"fossil_normal", 533, true, 13, 533, true, 15},
        {"fossil_pretty", 533, true, 14, 533, true, 14},
        {"galaxy_athletic", 400, true, 11, 533, true, 16},
        {"galaxy_cute", 400, true, 8, 400, true, 24},
        {"galaxy_dark", 400, true, 13, 400, true, 14},
        {"galaxy_nerdy", 400, true, 8, 400, true, 16},
        {"galaxy_normal", 400, true, 12, 400, true, 19},
        {"galaxy_pretty", 400, true, 12, 400, true, 26},
        {"golden_athletic", 400, true, 9, 400, true, 10},
        {"golden_cute", 267, true, 10, 267, true, 12},
        {"golden_dark", 400, true, 8, 400, true, 18},
        {"golden_nerdy", 533, true, 8, 533, true, 17},
        {"golden_normal", 400, true, 8, 267, true, 12},
        {"golden_pretty", 400, true, 9, 400, true, 14},
        {"normal_athletic", 267, true, 10, 800, false, 21},
        {"normal_cute", 267, true, 6, 267, false, 24},
        {"normal_dark", 400, true, 8, 800, false, 22},
        {"normal_nerdy", 400, true, 9, 400, true, 8},
        {"normal_normal", 267, false, 4, 267, true, 6},
        {"normal_pretty", 533, true, 8, 267, true, 7},
        {"pixie_athletic", 400, true, 8, 400, true, 11},
        {"pixie_cute", 320, true, 8, 400, true, 16},
        {"pixie_dark", 400, true, 8, 400, true, 13},
        {"pixie_nerdy", 267, true, 8, 400, true, 13},
        {"pixie_normal", 320, true, 8, 320, true, 10},
        {"pixie_pretty", 400, true, 10, 400, true, 9},
        {"rainbow_athletic", 400, true, 11, 400, true, 15},
        {"rainbow_cute", 400, true, 8, 400, true, 13},
        {"rainbow_dark", 400, true, 8, 400, true, 13},
        {"rainbow_nerdy", 400, true, 8, 400, true, 13},
        {"rainbow_pretty", 400, true, 9, 400, true, 20},
        {"shadow_athletic", 400, true, 8, 800, false, 30},
        {"shadow_cute", 267, true, 8, 800, false, 54},
        {"shadow_dark", 533, true, 8, 800, true, 14},
        {"shadow_nerdy", 267, true, 8, 267, true, 27},
        {"shadow_normal", 267, true, 8, 533, true, 12},
        {"shadow_pretty", 400, true, 8, 533, true, 22},
        {"sprout_athletic", 400, true, 8, 400, true, 16},
        {"sprout_cute", 229, true, 8, 400, true, 15},
        {"sprout_dark", 400, true, 8, 400, true, 13},
        {"sprout_nerdy", 400, true, 8, 533, true, 26},
        {"sprout_normal", 533, true, 10, 533, true, 27},
        {"sprout_pretty", 267, true, 8, 267, true, 12},
        {"sugar_athletic", 400, true, 9, 400, true, 16},
        {"sugar_cute", 400, true, 8, 400, true, 17},
        {"sugar_dark", 400, true, 8, 400, true, 16},
        {"sugar_nerdy", 400, true, 8, 400, false, 15},
        {"sugar_normal", 533, true, 8, 533, true, 23},
        {"sundae_athletic", 400, true, 9, 400, true, 15},
        {"sundae_cute", 400, true, 8, 400, true, 18},
        {"sundae_dark", 400, true, 8, 400, true, 15},
        {"sundae_nerdy", 533, true, 8, 533, true, 19},
        {"sundae_normal", 533, true, 8, 533, true, 20},
        {"sundae_pretty", 400, true, 10, 400, true, 14},
};

// Art names of every row of the creature table.
std::vector<std::string> artNames() {
    std::vector<std::string> out;
    // The callback returns true for each row so that the walk goes on to the end of the table.
    // Names are gathered as they come, so two rows sharing an img would have it checked twice.
    cd::CDAT().table()->forEach([&](const Value&, const Value& row) {
        out.push_back(row["img"].str());
        return true;
    });
    return out;
}

// Copies the frames of one sequence into plain ints so that standard loops and std::count can work
// on them. The index runs from 1 to length inclusive, as these lists have no entry 0.
std::vector<int> frameList(const Value& seq) {
    std::vector<int> out;
    for (size_t i = 1; i <= seq["frames"].length(); ++i) out.push_back(static_cast<int>(seq["frames"][static_cast<int>(i)].toNumber()));
    return out;
}

}  // namespace

TEST_F(AnimationTables, FamilyShapes) {
    // The loop can only check rows that are listed, so the count guards against one being dropped.
    // Thirteen families of six styles would give 78; rainbow_normal and sugar_pretty have no row,
    // which leaves 76.
    ASSERT_EQ(kShapes.size(), 76u);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        Value t = cd::animationTable(s.name);
        // An ASSERT ends the whole test at the first name without a table, since indexing further
        // would be pointless. The EXPECT lines below let the remaining names run, and SCOPED_TRACE
        // tells which one failed.
        ASSERT_TRUE(t.isTable());
        Value a = t["sequencedata"][1], b = t["sequencedata"][2];
        EXPECT_EQ(a["time"].toNumber(), s.idle1Ms);
        EXPECT_EQ(a["loopDirection"].str(), s.idle1Bounce ? "bounce" : "forward");
        EXPECT_EQ(a["frames"].length(), s.idle1Entries);
        EXPECT_EQ(b["time"].toNumber(), s.idle2Ms);
        EXPECT_EQ(b["loopDirection"].str(), s.idle2Bounce ? "bounce" : "forward");
        EXPECT_EQ(b["frames"].length(), s.idle2Entries);
    }
}

TEST_F(AnimationTables, InvariantsOfEveryTable) {
    // Each of these times occurs in kShapes, 229 only for sprout_cute. A new table with another
    // time has to be added here as well.
    const std::set<int> times = {229, 267, 320, 400, 533, 800};
    for (const std::string& img : artNames()) {
        SCOPED_TRACE(img);
        Value t = cd::animationTable(img);
        std::string why;
        // goodAnimationTable fills why with its reason, which is printed only when the check
        // fails.
        ASSERT_TRUE(cd::goodAnimationTable(t, &why)) << why;
        // Members in their order, sequence fields in theirs (the mirror keeps them so).
        std::vector<std::string> members;
        t.table()->forEach([&](const Value& k, const Value&) {
            members.push_back(k.str());
            return true;
        });
        // Comparing vectors checks the order as well as the set of members, so a table with the
        // same three members in another order fails.
        EXPECT_EQ(members, (std::vector<std::string>{"sequencedata", "frame1", "framedata"}));
        Value a = t["sequencedata"][1], b = t["sequencedata"][2];
        EXPECT_EQ(a["name"].str(), "idle1");
        EXPECT_EQ(a["loopCount"], Value(0));
        EXPECT_EQ(b["name"].str(), "idle2");
        EXPECT_EQ(b["loopCount"], Value(1));
        EXPECT_TRUE(times.count(static_cast<int>(a["time"].toNumber())) && times.count(static_cast<int>(b["time"].toNumber())));
        // The four bounds are the extremes found in kShapes: normal_normal has the shortest lists
        // with 4 and 6 entries, circuit_normal the longest idle1 with 21 and shadow_cute the
        // longest idle2 with 54.
        EXPECT_GE(a["frames"].length(), 4u);
        EXPECT_LE(a["frames"].length(), 21u);
        EXPECT_GE(b["frames"].length(), 6u);
        EXPECT_LE(b["frames"].length(), 54u);
        // The cell width is read from the table and not fixed at 256, because coral_normal and
        // sprout_cute use cells of 128. That frame1 matches it is a property of the shipped
        // tables; a download may change frame1 alone, as the last test shows.
        double cell = t["framedata"][1]["width"].toNumber();
        EXPECT_EQ(t["frame1"][1]["width"].toNumber(), cell);
        EXPECT_EQ(t["frame1"][1]["x"], Value(0));
    }
}

TEST_F(AnimationTables, Layouts) {
    // Packs one rectangle as x, y, width, height, so that a single comparison covers all four and
    // a failure prints them together.
    auto at = [](const Value& t, int k) {
        Value r = t["framedata"][k];
        return std::vector<double>{r["x"].toNumber(), r["y"].toNumber(), r["width"].toNumber(), r["height"].toNumber()};
    };
    // Sheets with their eight frames side by side in one row; the others use two columns and four
    // rows.
    const std::set<std::string> row = {"circuit_nerdy", "fossil_nerdy", "fossil_normal", "pixie_athletic", "pixie_cute",
                                       "pixie_dark", "pixie_nerdy", "pixie_normal", "pixie_pretty", "sundae_pretty"};
    const std::set<std::string> small = {"coral_normal", "sprout_cute"};
    int common = 0;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        Value t = cd::animationTable(s.name);
        std::string n = s.name;
        double c = small.count(n) ? 128 : 256;
        for (int k = 1; k <= 8; ++k) {
            // 13 - k maps 6 to 7 and 7 to 6, so for circuit_pretty frame 6 is expected in the cell
            // that frame 7 has elsewhere.
            int kk = n == "circuit_pretty" && (k == 6 || k == 7) ? 13 - k : k;  // 6 and 7 exchanged
            // In a single row frame 8 starts at x = 256 * 7 = 1792. In the grid the column is (kk
            // - 1) % 2 and the row (kk - 1) / 2 in whole numbers, so frame 5 with cells of 256
            // lies at x = 0, y = 512.
            std::vector<double> want = row.count(n) ? std::vector<double>{256.0 * (k - 1), 0, 256, 256}
                                                    : std::vector<double>{c * ((kk - 1) % 2), c * ((kk - 1) / 2), c, c};
            EXPECT_EQ(at(t, k), want) << "frame " << k;
        }
        if (!row.count(n) && !small.count(n) && n != "circuit_pretty") ++common;
    }
    // 76 names less 10 single rows, 2 small grids and circuit_pretty leave 63. A misspelt name in
    // either set would match nothing and raise this count.
    EXPECT_EQ(common, 63);
    Value cp = cd::animationTable("circuit_pretty");
    EXPECT_EQ(at(cp, 6), (std::vector<double>{0, 768, 256, 256}));
    EXPECT_EQ(at(cp, 7), (std::vector<double>{256, 512, 256, 256}));
    EXPECT_EQ(cd::animationTable("coral_normal")["frame1"][1]["height"], Value(128));
    // golden_cute idles in 5..8 and turns to 1..4; coral_athletic holds frame 8 for 11 of 15 shares.
    Value gc = cd::animationTable("golden_cute")["sequencedata"];
    // One-sided bounds are enough here, as frame numbers outside 1 to 8 are refused by the table
    // check.
    for (int f : frameList(gc[1])) EXPECT_GE(f, 5);
    for (int f : frameList(gc[2])) EXPECT_LE(f, 4);
    std::vector<int> ca = frameList(cd::animationTable("coral_athletic")["sequencedata"][2]);
    EXPECT_EQ(std::count(ca.begin(), ca.end(), 8), 11);
}

TEST_F(AnimationTables, SheetsAgreeWithTheirTables) {
    // The art tool cuts every sheet at the rectangles of its table.
    for (const std::string& img : artNames()) {
        SCOPED_TRACE(img);
        std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/art/critters/animation/" + img + ".json");
        // Reads the whole file at once. If it can't be opened the text stays empty, and the test
        // stops at the decode or at the count of 8 below.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Value sheet;
        ASSERT_TRUE(jsonDecode(text, sheet));
        Value frames = cd::animationTable(img)["framedata"];
        ASSERT_EQ(sheet.length(), 8u);
        for (int k = 1; k <= 8; ++k)
            for (const char* f : {"x", "y", "width", "height"}) EXPECT_EQ(sheet[k][f], frames[k][f]) << k << f;
        // Both start at zero so that the width check below has a defined value to test even if the
        // picture can't be read.
        int w = 0, h = 0;
        EXPECT_TRUE(display::pictureSize(std::string(HW_SOURCE_ASSETS) + "/art/critters/animation/" + img + ".png", w, h));
        EXPECT_GT(w, 0);
    }
}

TEST_F(AnimationTables, DownloadsOfTheWrongShapeKeepTheShippedTable) {
    struct Case {
        const char* what;
        const char* data;
    };
    // Each fragment names only the part it changes. An empty object holds a place in the list, so
    // that the negative time reaches sequence 2 and the width of 100 reaches frame 2. Renaming the
    // first sequence to "walk" counts as having no sequence.
    const std::vector<Case> cases = {
        {"a frame outside 1-8", R"({"sequencedata": [{"frames": [1, 9]}]})"},
        {"no sequence", R"({"sequencedata": [{"name": "walk"}]})"},
        {"a negative time", R"({"sequencedata": [{}, {"time": -400}]})"},
        {"a frame of another size", R"({"framedata": [{}, {"width": 100}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that a message left by an earlier one can't satisfy the logged
        // check at the end of the loop.
        lines.clear();
        download("data.critters.normal_cute", c.data);
        Value t = cd::animationTable("normal_cute");
        ASSERT_TRUE(cd::goodAnimationTable(t));
        // 6 entries and a width of 256 are the shipped values of normal_cute, the first also
        // listed in kShapes. They show that the refused fragment left the table as it was, not
        // merely valid.
        EXPECT_EQ(t["sequencedata"][1]["frames"].length(), 6u);
        EXPECT_EQ(t["framedata"][2]["width"], Value(256));
        EXPECT_TRUE(logged("not usable"));
    }
    // A sound download applies, frame1 included (which nothing draws from).
    download("data.critters.normal_cute", R"({"frame1": [{"width": 10}], "sequencedata": [{"time": 800}]})");
    Value t = cd::animationTable("normal_cute");
    // The shipped idle1 time of normal_cute is 267, so 800 can only come from the download. It
    // also shows that the refusals above don't block a later good one.
    EXPECT_EQ(t["sequencedata"][1]["time"], Value(800));
    EXPECT_EQ(t["frame1"][1]["width"], Value(10));
    // A name that is no art name reads nothing.
    EXPECT_TRUE(cd::animationTable("../critters").isNil());
    // Well formed as a name but in no table, where the one before holds a path step; both must
    // give nil.
    EXPECT_TRUE(cd::animationTable("nobody_here").isNil());
}
