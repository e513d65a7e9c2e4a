// The fashion game's rules without a display: the tiers and their chances, what a new bubble holds
// (the forced outfit item, decoys, a found item's stand-in), taps, reversals, recycling, the clock,
// and the outfits checked against the item database, the shipped ones walked row by row.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "framework/Lumarind/log_capture.h"
#include "game/art/sheets.h"
#include "game/data/items/dbmanager.h"
#include "game/minigames/fashion/fashionRules.h"
#include "game/util/datatable.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"

namespace {

namespace fz = minigames::fashion;
using platform::Value;

// Draws answered from a script; a draw past its end fails the test.
struct Script {
    // Answers still to be given, front first. A test can check that it is empty to prove that no
    // expected draw was left out.
    std::deque<int> next;
    int calls = 0;
    // The returned function holds a pointer to this Script, so the Script must outlive it.
    // Successive calls to draw share one queue and one count, which lets a test spread a script
    // over several rule calls.
    fz::Draw draw() {
        return [this](int a, int b) {
            ++calls;
            if (next.empty()) {
                ADD_FAILURE() << "an unscripted draw " << a << ".." << b;
                // ADD_FAILURE does not stop the test, so a value in range is still returned and
                // the rule can finish.
                return a;
            }
            int v = next.front();
            next.pop_front();
            // The script must fit the range the rule asks for. This also catches a wrong range,
            // such as a pick from a pool with the wrong size.
            EXPECT_GE(v, a);
            EXPECT_LE(v, b);
            return v;
        };
    }
};

// Builds an outfit from ids alone; each item gets an empty placement table, as these rules do not
// look at positions.
fz::Outfit outfit(std::initializer_list<const char*> ids) {
    fz::Outfit o;
    for (auto id : ids) o.push_back({id, platform::tbl()});
    return o;
}

fz::Catalogue pools() {
    fz::Catalogue c;
    // The position in this list is the category, and each id's first two letters name it. Category
    // draws count from 1, so a draw of 3 means the ht pool and 5 the st pool.
    c.pools = {{{"acone", "actwo"}, {"hrone"}, {"htone", "httwo", "htthree"}, {"onone"}, {"stone"}}};
    return c;
}

TEST(FashionRules, TiersByLevelAndTheirScoreAddUpToTheGamesMost) {
    // Read by level, and levels count from 1, so the entry at 0 is a filler.
    const int want[21] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6};
    int total = 0;
    for (int level = 1; level <= fz::kLevels; ++level) {
        EXPECT_EQ(fz::tierOfLevel(level), want[level]) << "level " << level;
        total += fz::tier(fz::tierOfLevel(level)).score;
    }
    EXPECT_EQ(total, 590);
    // A level past the end of the table stays in the highest tier.
    EXPECT_EQ(fz::tierOfLevel(25), 6);
}

// The limit itself belongs to success: at 25 a draw of 25 passes and 26 fails. A chance of 0 fails
// even on a draw of 1.
TEST(FashionRules, AChanceOfPSucceedsWhenTheDrawIsAtMostP) {
    struct Case {
        int p, drawn;
        bool ok;
    } cases[] = {{25, 25, true}, {25, 26, false}, {0, 1, false}, {100, 100, true}, {2, 1, true}, {2, 3, false}};
    for (const auto& c : cases) {
        Script s{{c.drawn}};
        EXPECT_EQ(fz::roll(c.p, s.draw()), c.ok) << c.p << "% with " << c.drawn;
    }
}

TEST(FashionRules, WhatANewBubbleHolds) {
    // Draws in order: time roll, then (item) outfit roll and pick, or (decoy) category, own-category
    // roll, pool pick. Tier 1: time 2 %, outfit item 25 %.
    struct Case {
        const char* what;
        std::deque<int> draws;
        // Bubbles made since the last outfit item. At 10 the next item is forced, though the
        // outfit roll is still drawn and its 99 ignored; an outfit item sets the count back to 0,
        // while a time bubble or a decoy adds 1.
        int needed;
        std::set<std::string> found;
        // A given item also overrides the time roll. That roll is still drawn, and its 1 would
        // have made a time bubble at 2 %, yet no further draw is taken.
        std::optional<std::string> given;
        bool isTime;
        // A decoy can share its id with an outfit item: category 5 is not in the outfit, the roll
        // of 90 moves it to hair, and pick 1 gives hrone. It still counts as a decoy, so the count
        // goes to 1 and not back to 0.
        std::string item;
        int neededAfter;
    } cases[] = {
        {"a time bubble counts toward forcing", {2}, 3, {}, std::nullopt, true, "", 4},
        {"an outfit item by the roll", {50, 25, 2}, 4, {}, std::nullopt, false, "hrone", 0},
        {"a found pick gives the first unfound", {50, 1, 1}, 0, {"onone"}, std::nullopt, false, "hrone", 0},
        {"all found: the random pick stays", {50, 1, 2}, 0, {"onone", "hrone"}, std::nullopt, false, "hrone", 0},
        {"forced after ten without one", {50, 99, 1}, 10, {}, std::nullopt, false, "onone", 0},
        {"nine is not yet forced: a decoy", {50, 99, 3, 91, 2}, 9, {}, std::nullopt, false, "httwo", 10},
        {"a decoy of a category the outfit lacks moves to one it has", {50, 99, 5, 90, 1}, 0, {}, std::nullopt, false,
         "hrone", 1},
        {"the 10 % keep the category", {50, 99, 5, 91, 1}, 0, {}, std::nullopt, false, "stone", 1},
        {"a given item whatever the roll", {1}, 7, {}, std::string("hrone"), false, "hrone", 0},
    };
    for (const auto& c : cases) {
        fz::Level level;
        level.start(outfit({"onone", "hrone"}));
        // Set after start, which begins a fresh level, so that the case's own state is what
        // makeBubble sees.
        level.found = c.found;
        level.correctItemNeeded = c.needed;
        Script s{c.draws};
        auto b = fz::makeBubble(level, pools(), c.given, s.draw());
        EXPECT_EQ(b.isTime, c.isTime) << c.what;
        EXPECT_EQ(b.itemId, c.item) << c.what;
        EXPECT_EQ(level.correctItemNeeded, c.neededAfter) << c.what;
        // Together with the failure on an unscripted draw, this pins the exact number of draws
        // each path takes.
        EXPECT_TRUE(s.next.empty()) << c.what << ": draws left";
    }
}

TEST(FashionRules, AnEmptyPoolIsNeverDrawnFrom) {
    fz::Catalogue c = pools();
    c.pools[fz::HR].clear();
    fz::Level level;
    level.start(outfit({"onone", "hrone"}));
    // A pick from the empty pool would ask for a range ending at 0, and the scripted 1 would fail
    // the Script's upper check. The last draw therefore has to come from another category's pool.
    Script s{{50, 99, 2, 50, 1}};  // decoy of hair, whose pool is empty
    auto b = fz::makeBubble(level, c, std::nullopt, s.draw());
    EXPECT_FALSE(b.itemId.empty());
    EXPECT_NE(fz::categoryOf(b.itemId), fz::HR);
}

TEST(FashionRules, TapsAndTheClockTheyMove) {
    fz::Level level;
    level.start(outfit({"onone", "hrone", "eyone"}));
    EXPECT_TRUE(level.categories[fz::AC]) << "eyewear counts as an accessory";
    EXPECT_FALSE(level.categories[fz::HT]);
    // The rows share one level, so their order matters: the second onone is a repeat only because
    // the first was found. A wrong tap costs more than a find gains; these five taps add up to 3 *
    // 2000 - 5000 = 1000 ms.
    struct Case {
        const char* id;
        fz::Tap tap;
        double ms;
    } cases[] = {{"onone", fz::Tap::Found, 2000}, {"onone", fz::Tap::Repeat, 0}, {"htone", fz::Tap::Wrong, -5000},
                 {"hrone", fz::Tap::Found, 2000}, {"eyone", fz::Tap::Found, 2000}};
    for (const auto& c : cases) {
        auto t = fz::tapItem(level, c.id);
        EXPECT_EQ(t, c.tap) << c.id;
        EXPECT_EQ(fz::clockChange(t), c.ms) << c.id;
    }
    // Repeats and wrong taps do not hinder completion; it needs the three different items found.
    EXPECT_TRUE(level.complete());
}

TEST(FashionRules, AtMostThreeReversalsALevelAndNoneInTierOne) {
    fz::Level level;
    level.tier = 1;
    // A draw of 1 is the best there is, so failing on it shows that the chance in tier 1 is zero.
    Script never{{1, 1, 1}};
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(fz::reverses(level, never.draw()));
    level.tier = 6;  // 20 %
    // At 20 % the 20 reverses and the 21 does not. With the two draws of 1 that makes three
    // reversals from four tries, since a failed try is not counted.
    Script s{{20, 21, 1, 1}};
    EXPECT_TRUE(fz::reverses(level, s.draw()));
    EXPECT_FALSE(fz::reverses(level, s.draw()));
    EXPECT_TRUE(fz::reverses(level, s.draw()));
    EXPECT_TRUE(fz::reverses(level, s.draw()));
    EXPECT_EQ(level.reversals, 3);
    // Remembered because the limit must be checked before the roll: once it is reached, no draw
    // may be used up.
    const int calls = s.calls;
    EXPECT_FALSE(fz::reverses(level, s.draw())) << "a fourth never";
    EXPECT_EQ(s.calls, calls) << "and draws nothing";
    level.start(outfit({"onone", "hrone"}));
    EXPECT_EQ(level.reversals, 0) << "the count restarts each level";
}

// A bubble that has passed one bound enters at the other, shifted by as much as it overshot, so
// the spacing in a column is kept. Going up, -80 is 5 past -75 and enters at 715 - 5 = 710; going
// down, 720 enters at -75 + 5 = -70. Exactly on the bound is not yet past.
TEST(FashionRules, RecyclingAtTheBoundsCarriesTheOvershoot) {
    EXPECT_EQ(fz::nextColour(1), 3);
    EXPECT_EQ(fz::nextColour(2), 1);
    EXPECT_EQ(fz::nextColour(3), 2);
    struct Case {
        double y;
        int dir;
        bool past;
        double enters;
    } cases[] = {
        {-80, -1, true, 710}, {-75, -1, false, 715}, {720, 1, true, -70}, {715, 1, false, -75},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fz::pastExit(c.y, c.dir, -75, 715), c.past) << c.y;
        EXPECT_EQ(fz::reenterY(c.y, c.dir, -75, 715), c.enters) << c.y;
    }
}

TEST(FashionRules, TheClockWarnsOnceAWindowUntilAGainAndEndsAt900OrLess) {
    // One set of flags runs through the steps, so their order matters. 5500 gives nothing at first
    // because that window has already warned, even though the clock went up; after gain the same
    // 5500 warns again. TimeUp is also reported once: 900 gives it, and 0 after it gives nothing.
    fz::ClockFlags f;
    struct Step {
        double ms;
        fz::ClockEvent e;
        bool gainFirst = false;
    } steps[] = {
        {6000, fz::ClockEvent::None},    {5900, fz::ClockEvent::Warning}, {5000, fz::ClockEvent::None},
        {4900, fz::ClockEvent::Warning}, {4000, fz::ClockEvent::None},    {5500, fz::ClockEvent::None},
        {5500, fz::ClockEvent::Warning, true}, {1900, fz::ClockEvent::Warning}, {901, fz::ClockEvent::None},
        {900, fz::ClockEvent::TimeUp},   {0, fz::ClockEvent::None},
    };
    for (const auto& s : steps) {
        // The gain comes before the check, as it must clear the flags that this check reads.
        if (s.gainFirst) f.gain();
        EXPECT_EQ(fz::checkClock(s.ms, f), s.e) << s.ms;
    }
}

TEST(FashionRules, ClockText) {
    struct Case {
        // Whole seconds are rounded down, so 999 shows 0:00 and 65500 shows 1:05. Time below zero
        // shows as 0:00, and minutes are not padded.
        double ms;
        const char* text;
    } cases[] = {{15000, "0:15"}, {999, "0:00"}, {65500, "1:05"}, {-20, "0:00"}, {600000, "10:00"}};
    for (const auto& c : cases) EXPECT_EQ(fz::clockText(c.ms), c.text) << c.ms;
}

TEST(FashionRules, AnOutfitIsPickedAmongTheUnchosenThenAllAgain) {
    std::vector<bool> chosen{true, false, true};
    Script s{{1, 2}};
    // Draws count from 1 and results from 0. Only index 1 is unchosen, so a draw of 1 finds it,
    // and the pick marks it as chosen; that is why the next call may draw 2 out of the whole
    // group.
    EXPECT_EQ(fz::pickOutfit(chosen, s.draw()), 1);
    EXPECT_EQ(fz::pickOutfit(chosen, s.draw()), 1) << "all chosen: the whole group";
    std::vector<bool> none;
    // An empty group gives -1 without a draw; the script is used up by now, so a draw would fail
    // the test.
    EXPECT_EQ(fz::pickOutfit(none, s.draw()), -1);
}

// Item definitions change by download: an outfit must still end.
TEST(FashionRules, OutfitsAreCheckedWhenTheGameIsBuilt) {
    LogCapture log;
    Log::debugLevel = Log::LEVEL_DEBUG;
    // Each removal has its own cause: acpeegwings is in the database but excluded, and hrgone is
    // not in the database. An outfit is kept while two items remain, so the second outfit of group
    // one goes and the one in group two stays.
    Value data = platform::jsonDecode(R"({
        "sheets": ["hats01", "hair01"], "exclusions": ["acpeegwings"],
        "tutorial": [{"id": "htone"}, {"id": "hrgone"}],
        "groups": [[[{"id": "htone"}, {"id": "hrone", "x": 180}], [{"id": "htone"}, {"id": "acpeegwings"}]],
                   [[{"id": "htone"}, {"id": "hrone"}, {"id": "hrgone"}]]]})");
    std::set<std::string> db{"htone", "hrone", "acpeegwings", "htelse"};
    std::array<std::vector<fz::ItemInfo>, fz::kCategories> types;
    // Both hats are known items, but hats09 is not among the listed sheets, so htelse must not
    // reach the pool.
    types[fz::HT] = {{"htone", "hats01"}, {"htelse", "hats09"}};
    types[fz::HR] = {{"hrone", "hair01"}};
    types[fz::AC] = {{"acpeegwings", "acc10"}};
    auto c = fz::makeCatalogue(data, [&](const std::string& id) { return db.count(id) > 0; }, types);
    ASSERT_EQ(c.groups.size(), 2u);
    ASSERT_EQ(c.groups[0].size(), 1u) << "the outfit left with one item is dropped";
    // Checking an outfit must not lose its items' placement.
    EXPECT_EQ(c.groups[0][0][1].placement["x"].toNumber(), 180);
    ASSERT_EQ(c.groups[1].size(), 1u);
    EXPECT_EQ(c.groups[1][0].size(), 2u) << "the unknown item leaves";
    EXPECT_TRUE(c.tutorial.empty()) << "a tutorial outfit of one item would never finish";
    EXPECT_TRUE(log.has("Removing acpeegwings from an outfit!"));
    EXPECT_TRUE(log.has("Removing hrgone from an outfit!"));
    EXPECT_EQ(c.pools[fz::HT], std::vector<std::string>({"htone"})) << "only sheets of the list";
    EXPECT_TRUE(c.pools[fz::AC].empty()) << "excluded";
}

struct ShippedOutfits : ::testing::Test {
    void SetUp() override { platform::modules().reset(true); }
    void TearDown() override {
        // The database manager is shared by the whole program, and art tables are kept between
        // calls, so both are emptied here or a later test would see what this one loaded.
        comps::dbmanager::instance()->unloadAll();
        art::forgetTables();
        platform::modules().reset(true);
    }
};

// Every outfit item is a row of the clothes table whose sheet pictures it by that name.
TEST_F(ShippedOutfits, EveryItemIsAClothesRowPicturedOnItsSheet) {
    // Read a second time as plain data, because building the catalogue drops outfits without
    // failing; only a comparison with the raw count shows a loss.
    auto loaded = util::loadDataTable("data.fashionoutfits");
    auto raw = loaded.data;
    ASSERT_TRUE(raw.isTable()) << loaded.error;
    auto c = fz::loadCatalogue();
    auto db = comps::dbmanager::instance();
    ASSERT_EQ(c.groups.size(), 6u);
    ASSERT_EQ(c.tutorial.size(), 3u);
    ASSERT_EQ(c.sheets.size(), 40u);
    const size_t sizes[] = {12, 23};
    for (size_t g = 0; g < 6; ++g) {
        // Arrays in a Value count from 1 and the catalogue's vectors from 0, hence g + 1.
        EXPECT_EQ(c.groups[g].size(), raw["groups"][static_cast<int>(g + 1)].length()) << "group " << g + 1 << " lost an outfit";
        if (g < 2) {
            EXPECT_EQ(c.groups[g].size(), sizes[g]);
        }
    }
    // The tutorial is one outfit of three items, so it goes in as a single element and gets the
    // same checks as the groups.
    std::vector<fz::Outfit> all{c.tutorial};
    for (const auto& g : c.groups) all.insert(all.end(), g.begin(), g.end());
    // Tables by sheet name, so that a sheet shared by several items is loaded once.
    std::map<std::string, Value> tables;
    for (const auto& o : all) {
        EXPECT_GE(o.size(), 2u);
        EXPECT_LE(o.size(), 4u);
        for (const auto& it : o) {
            Value rec = db->getRecord(it.id, "clothes");
            ASSERT_TRUE(rec.isTable()) << it.id;
            const std::string sheet = rec["sheet"].toString();
            if (!tables.count(sheet)) tables[sheet] = art::loadTable("data/props/" + sheet);
            auto frame = art::getFrameIndex(tables[sheet], it.id);
            // The name may be found by either of two lookups, so the second is tried before the
            // item counts as missing from its sheet.
            if (!frame) frame = art::getIndex(tables[sheet], it.id);
            ASSERT_TRUE(frame) << it.id << " on " << sheet << " " << tables[sheet].isTable();
            EXPECT_EQ(*frame, rec["img"].toNumber()) << it.id;
        }
    }
    // Decoys are picked from these pools, so each category must keep at least one item after the
    // sheet list and the exclusions are applied.
    for (int k = 0; k < fz::kCategories; ++k) EXPECT_FALSE(c.pools[static_cast<size_t>(k)].empty()) << fz::poolTypeName(k);
}

}  // namespace
