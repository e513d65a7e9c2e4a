// The yard templates: the table as designed, seasons and fences, and a refused download.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/Lumarind/log_capture.h"
#include "game/data/backyardTemplates.h"
#include "platform/core/files.h"

namespace {

namespace bt = data::backyardTemplates;

// One percent of this area is 9.6 across and 6.4 down, the factors used in the expected points
// below.
constexpr double kW = 960, kH = 640;

TEST(YardTemplates, ThirteenTemplatesOfAlternatingParityWithTheirArt) {
    bt::reset();
    auto t = bt::make("m06", "standard", kW, kH);
    // The size is asserted, not just expected, because the code below indexes the list directly
    // and would read past the end of a shorter one.
    ASSERT_EQ(t.size(), 13u);
    for (const auto& y : t) {
        EXPECT_EQ(y.parity, y.number % 2 ? "odd" : "even") << y.number;
        // Template 1 has art of its own, the other odd numbers share kind 3 and the even ones kind
        // 2: number 4 gives island_2 and fence_2_standard, number 5 gives island_3 and
        // fence_3_standard.
        const std::string kind = y.number == 1 ? "1" : y.number % 2 ? "3" : "2";
        EXPECT_EQ(y.island, "island_" + kind) << y.number;
        EXPECT_EQ(y.fence, "fence_" + kind + "_standard") << y.number;
        EXPECT_EQ(y.props.size(), 4u);
        EXPECT_GE(y.trees.size(), 1u);
        EXPECT_LE(y.trees.size(), 2u);
    }
    EXPECT_EQ(t[0].buffer, "buffer");
    EXPECT_TRUE(t[1].buffer.empty());
}

// Points from the content area: wN is N % of 960, hN N % of 640, plus whole points.
TEST(YardTemplates, PointsAreFractionsOfTheContentArea) {
    bt::reset();
    auto t = bt::make("m06", "standard", kW, kH);
    ASSERT_EQ(t.size(), 13u);
    struct Case {
        int tmpl;
        size_t prop;
        const char* img;
        double x, y;
    } cases[] = {
        {1, 0, "feral_rock_1", 9.6 * 15 + 1, 6.4 * 65 + 1},
        {1, 2, "feral_plant_1", 9.6 * 70, 6.4 * 65 + 4},
        {4, 1, "feral_rock_2", 9.6 * 45 - 1, 6.4 * 65 + 3},
        {6, 3, "feral_rock_2", 9.6 * 80 + 4, 6.4 * 75 + 4},
        {9, 2, "feral_plant_3", 9.6 * 75, 6.4 * 95 - 3},
        {12, 1, "feral_rock_2", 9.6 * 45 - 1, 6.4 * 55 + 3},
    };
    for (const auto& c : cases) {
        const auto& p = t[static_cast<size_t>(c.tmpl - 1)].props[c.prop];
        EXPECT_EQ(p.img, c.img) << c.tmpl;
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.tmpl;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.tmpl;
    }
    // Hiding offsets by kind.
    EXPECT_DOUBLE_EQ(t[0].props[0].leftY, -30);
    EXPECT_DOUBLE_EQ(t[0].props[0].rightY, -15);
    // Index 12 is template 13, which must therefore have two trees; the second stands at y = 6.4 *
    // 35 - 3 = 221.
    EXPECT_DOUBLE_EQ(t[12].trees[1].y, 6.4 * 35 - 3);
    EXPECT_DOUBLE_EQ(t[0].harvestX, 9.6 * 65 + 4);
    EXPECT_DOUBLE_EQ(t[2].harvestX, 9.6 * 20);
    EXPECT_DOUBLE_EQ(t[1].harvestY, 6.4 * 40);
}

TEST(YardTemplates, WinterMonthsAndHouseTypesNameTheArt) {
    bt::reset();
    struct Case {
        const char* month;
        bool winter;
    } months[] = {{"m12", true}, {"m01", true}, {"m02", true}, {"m03", false}, {"m11", false}, {"bad", false}, {"", false}};
    for (const auto& m : months) {
        EXPECT_EQ(bt::seasonSuffix(m.month), m.winter ? "_winter" : "") << m.month;
        auto t = bt::make(m.month, "haunted", kW, kH);
        ASSERT_EQ(t.size(), 13u);
        const std::string s = m.winter ? "_winter" : "";
        EXPECT_EQ(t[0].island, "island_1" + s);
        EXPECT_EQ(t[0].buffer, "buffer" + s);
        EXPECT_EQ(t[0].props[0].img, "feral_rock_1" + s);
        EXPECT_EQ(t[0].trees[0].img, "tree_1" + s);
        // Fences follow the house, never the season.
        EXPECT_EQ(t[2].fence, "fence_3_haunted");
    }
    // An empty house type falls back to the standard fence.
    EXPECT_EQ(bt::make("m06", "", kW, kH)[1].fence, "fence_2_standard");
    EXPECT_EQ(bt::make("m06", "enchanted", kW, kH)[1].fence, "fence_2_enchanted");
}

// A download that brings a template too many (or leaves some out) is refused with a log line;
// the shipped table stays and the game goes on.
TEST(YardTemplates, ADownloadWithTheWrongNumberOfTemplatesIsRefused) {
    // The table is kept between calls, so it is dropped here for the next make to load it again
    // and find the file written below.
    bt::reset();
    const std::string docs = platform::folderPath(platform::Folder::Documents);
    std::filesystem::create_directories(docs + "/data");
    const std::string file = docs + "/data/backyardTemplates.json";
    {
        // The inner block closes the stream, so the whole text is on disk before make reads it.
        std::ofstream o(file);
        // Laid over the shipped list entry by entry: a fourteenth template makes one too many.
        o << R"({"version": 2, "data": {"templates": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
              {"island": "island_9", "fence": "fence_9_"}]}})";
    }
    // The capture must exist before make runs, as the refusal is logged during that call.
    LogCapture log;
    auto t = bt::make("m06", "standard", kW, kH);
    EXPECT_EQ(t.size(), 13u);
    EXPECT_TRUE(log.has("downloaded table is refused"));
    // The file goes first and the reset follows; otherwise later tests could load the refused
    // download again or keep a table from this one.
    std::filesystem::remove(file);
    bt::reset();
}

TEST(YardTemplates, TheShapeCheckNamesWhatIsMissing) {
    bt::reset();
    // Working on deep copies keeps the removals below out of the shared table that other tests
    // use.
    platform::Value good = platform::Value(bt::table().table()->deepCopy());
    std::string why;
    ASSERT_TRUE(bt::goodTable(good, &why)) << why;
    platform::Value less = platform::Value(good.table()->deepCopy());
    // Positions in the table count from 1, so this takes off the last template and leaves twelve.
    less["templates"].table()->remove(13);
    EXPECT_FALSE(bt::goodTable(less, &why));
    EXPECT_NE(why.find("Need to define a yard template for each backyard!"), std::string::npos);
    platform::Value noKind = platform::Value(good.table()->deepCopy());
    // Setting an empty Value clears the entry, so the templates are complete again but one prop
    // kind is undefined.
    noKind["propKinds"].set("rock1", platform::Value());
    EXPECT_FALSE(bt::goodTable(noKind, &why));
}

}  // namespace
