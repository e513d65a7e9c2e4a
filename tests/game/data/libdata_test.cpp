// The creature library's data: eighteen entries on three pages of six, each entry's fields within
// their ranges and its texts of the lengths the library's pages leave room for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "game/art/sheets.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"

using platform::Value;

namespace {

// Tables once loaded are kept by the process. They are forgotten on both sides of a test, so that
// this one reads the shipped file and later ones do not inherit it.
struct Libdata : ::testing::Test {
    void SetUp() override {
        platform::resetFolders();
        platform::modules().reset(true);
        art::forgetTables();
    }
    void TearDown() override { art::forgetTables(); }
};

// The type is checked first, so text never reaches the arithmetic. NaN fails because it does not
// equal its own floor, and an infinity passes that test but falls to the bounds.
bool whole(const Value& v, double lo, double hi) {
    return v.isNumber() && v.toNumber() == std::floor(v.toNumber()) && v.toNumber() >= lo && v.toNumber() <= hi;
}

TEST_F(Libdata, PagesAndEntriesAsGiven) {
    Value t = art::loadTable("data/libdata");
    ASSERT_TRUE(t.isTable());
    Value cdata = t["cdata"], ldata = t["ldata"];
    ASSERT_TRUE(cdata.isTable() && ldata.isTable());
    struct Page {
        const char* bg;
        std::vector<std::string> critters;
    } pages[] = {{"libbgforest", {"monkey", "bird", "spider", "armadillo", "pig", "giraffe"}},
                 {"libbgsky", {"bird2", "bat", "jellyflyfish", "fly", "robot", "robot2"}},
                 {"libbgdesert", {"dinosaur", "drillbug", "bird3", "snake", "skeleton", "cactus"}}};
    ASSERT_EQ(ldata.length(), 3u);
    // A multiset, because a plain set would hide a creature placed on two pages; here its count
    // becomes 2 and the check for exactly 1 fails.
    std::multiset<std::string> placed;
    for (int p = 1; p <= 3; ++p) {
        // Data lists count from 1 and the array here from 0, hence the shift, for the page as for
        // its creatures.
        const Page& want = pages[p - 1];
        EXPECT_EQ(ldata[p]["bg"].toString(), want.bg);
        EXPECT_TRUE(ldata[p]["snapshot"].isNil());
        ASSERT_EQ(ldata[p]["critters"].length(), 6u);
        for (int i = 1; i <= 6; ++i) {
            const std::string cid = ldata[p]["critters"][i]["cid"].toString();
            EXPECT_EQ(cid, want.critters[static_cast<size_t>(i - 1)]);
            EXPECT_TRUE(cdata[cid].isTable()) << cid << " names no entry";
            placed.insert(cid);
        }
    }
    // {egg, tth, shell, mood, clean, food, yoff (0: none), note}
    struct Row {
        const char* egg;
        int tth, shell, mood, clean, food, yoff;
        bool note;
    };
    // Read by the order given above: the armadillo comes from a rock egg with tth 8, shell 20,
    // mood 0, clean -3 and food 1, and has neither yoff nor note.
    const std::map<std::string, Row> rows = {
        {"armadillo", {"rock", 8, 20, 0, -3, 1, 0, false}},   {"bat", {"normal", 10, 10, 0, 1, 0, 0, false}},
        {"bird", {"normal", 11, 2, 4, 3, -1, 0, false}},      {"bird2", {"grass", 7, 5, 3, 4, 1, 0, false}},
        {"bird3", {"normal", 20, 10, -3, 3, 4, 0, true}},     {"cactus", {"grass", 10, 2, -4, 1, -3, -20, false}},
        {"dinosaur", {"grass", 30, 10, 1, -3, -4, 20, false}}, {"drillbug", {"rock", 5, 15, -1, -3, 4, 30, false}},
        {"fly", {"normal", 15, 2, -1, 0, 3, -30, true}},      {"giraffe", {"normal", 12, 2, -4, -1, 4, 0, false}},
        {"jellyflyfish", {"water", 6, 2, 1, -4, 0, 0, false}}, {"monkey", {"normal", 18, 2, 4, 1, 4, 0, false}},
        {"pig", {"normal", 13, 5, 3, -3, 3, 0, false}},       {"robot", {"rock", 9, 15, 0, 3, -3, 0, false}},
        {"robot2", {"rock", 8, 10, 3, 4, -4, 0, false}},      {"skeleton", {"rock", 7, 15, 3, 0, 0, 0, false}},
        {"snake", {"fire", 11, 5, 1, 3, -3, 0, false}},       {"spider", {"grass", 10, 2, -1, 1, 1, 0, false}},
    };
    size_t entries = 0;
    for (const Value& k : cdata.table()->keys()) {
        ++entries;
        EXPECT_EQ(placed.count(k.toString()), 1u) << k.toString() << " stands on exactly one page";
    }
    // Three pages of six give 18 places. With 18 entries, each standing on exactly one page, no
    // place is left empty or used twice.
    EXPECT_EQ(entries, 18u);
    for (const auto& [key, r] : rows) {
        Value e = cdata[key];
        ASSERT_TRUE(e.isTable()) << key;
        EXPECT_EQ(e["img"].toString(), key);
        EXPECT_EQ(e["egg"].toString(), r.egg) << key;
        EXPECT_EQ(e["tth"].toInt(), r.tth) << key;
        EXPECT_EQ(e["stats"]["shell"].toInt(), r.shell) << key;
        EXPECT_EQ(e["stats"]["mood"].toInt(), r.mood) << key;
        EXPECT_EQ(e["stats"]["clean"].toInt(), r.clean) << key;
        EXPECT_EQ(e["stats"]["food"].toInt(), r.food) << key;
        // The comparisons above go through toInt, so this one makes sure that the stored values
        // are whole. Both ranges are tight: tth runs from 5 (drillbug) to 30 (dinosaur), shell
        // from 2 to 20 (armadillo).
        EXPECT_TRUE(whole(e["tth"], 5, 30) && whole(e["stats"]["shell"], 2, 20)) << key;
        // A 0 in the row means that the field is absent, so an entry that spells out a yoff of 0
        // fails.
        if (r.yoff) EXPECT_EQ(e["yoff"].toInt(), r.yoff) << key;
        else EXPECT_TRUE(e["yoff"].isNil()) << key;
        EXPECT_EQ(e["note"].isString(), r.note) << key;
        // English texts: a title, a description of one to three sentences in 86..180 characters.
        EXPECT_FALSE(e["title"].toString().empty()) << key;
        // Lengths are counted in bytes, so a character outside ASCII takes more than one of the
        // 180.
        const std::string desc = e["desc"].toString();
        EXPECT_GE(desc.size(), 86u) << key;
        EXPECT_LE(desc.size(), 180u) << key;
        // Sentences are counted by their full stops and exclamation marks. Three dots in a row
        // count as three, and a question mark does not count.
        const auto sentences = std::count(desc.begin(), desc.end(), '.') + std::count(desc.begin(), desc.end(), '!');
        EXPECT_TRUE(sentences >= 1 && sentences <= 3) << key;
    }
}

}  // namespace
