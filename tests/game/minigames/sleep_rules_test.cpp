// The sleep minigame's rules without a display: where a swipe step cuts a rope, what a cut is worth
// in its combo and the text a swipe ends with, the kind a wave draws, the checked tier tables, the
// dominant personality and the book that pays each bundle its own amount.
#include <gtest/gtest.h>

#include "game/minigames/sleep/bundle.h"
#include "game/minigames/sleep/sleepRules.h"
#include "platform/value/value.h"

namespace {

using namespace minigames::sleep;
using platform::tbl;
using platform::Value;

// A straight rope of five segments hanging at x 100, centres 40 apart from y 100.
std::vector<std::optional<Point>> rope() {
    std::vector<std::optional<Point>> r;
    for (int i = 0; i < 5; ++i) r.push_back(Point{100, 100 + 40.0 * i});
    return r;
}

TEST(SleepCuts, AStepCutsTheFirstLineItCrossesInsideItsBox) {
    struct Case {
        const char* what;
        Point a, b;
        int line;
    };
    const Case cases[] = {
        {"no x movement", {100, 50}, {100, 300}, 0},
        {"across line 2's middle", {50, 120}, {150, 120}, 2},
        {"across line 4", {150, 210}, {50, 210}, 4},
        {"right to left ends on the rope", {150, 170}, {100, 170}, 3},
        {"short of the rope", {20, 120}, {90, 120}, 0},
        {"line 2's box reaches 32 higher", {50, 60}, {150, 60}, 2},
        {"above that", {50, 40}, {150, 40}, 0},
        {"line 5's box reaches 32 lower", {50, 300}, {150, 300}, 5},
        {"below that", {50, 310}, {150, 310}, 0},
        {"a steep step", {99, 0}, {101, 400}, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(crossedLine(c.a, c.b, rope()), c.line) << c.what;
    // A gone segment takes both of its lines away; parallel lines never cut.
    auto gone = rope();
    gone[1] = std::nullopt;
    EXPECT_EQ(crossedLine({50, 120}, {150, 120}, gone), 0);
    EXPECT_EQ(crossedLine({50, 160}, {150, 160}, gone), 0);
    EXPECT_EQ(crossedLine({50, 200}, {150, 200}, gone), 4);
    std::vector<std::optional<Point>> slanted = {Point{0, 0}, Point{100, 100}};
    EXPECT_EQ(crossedLine({0, 20}, {100, 120}, slanted), 0);
    // The step spans the segment's end, but the two lines meet far from the rope.
    EXPECT_EQ(crossedLine({90, 0}, {110, 0}, slanted), 0);
    EXPECT_EQ(crossedLine({110, 50}, {0, 50}, slanted), 2);
}

TEST(SleepCombos, AmountsAndTextsOfASwipe) {
    // The first two cuts pay their style's plain amount, times perfectMultiplier when the first is
    // on the middle line: 1200 * 2 = 2400. From the third on, a cut pays its own amount times the
    // cuts so far, and times matchMultiplier if all share a style. A third small cut pays 1200 * 3
    // * 3 = 10800; a personality after a small and a big one pays 25 * 3 = 75.
    Amounts a;
    a.perSmall = 1200;
    a.perBig = 2400;
    a.perPersonality = 25;
    a.perfectMultiplier = 2;
    a.matchMultiplier = 3;
    const int s = dreambindle::SMALL, b = dreambindle::BIG, p = dreambindle::PERSONALITY, m = dreambindle::BOMB;
    auto lookup = [](const std::string& k) { return "<" + k + ">"; };
    struct Cut {
        int style, line;
    };
    struct Case {
        const char* what;
        std::vector<Cut> cuts;
        // One expected amount for each cut, in order; -1 marks a cut that pays nothing. The loop
        // indexes this list by cut, so it must be as long as cuts.
        std::vector<double> amounts;
        std::string text;
    };
    const Case cases[] = {
        {"three of a kind", {{s, 2}, {s, 4}, {s, 2}}, {1200, 1200, 1200 * 3 * 3}, "<smgComboText3> {x3}"},
        {"a mixed three", {{s, 2}, {b, 2}, {p, 2}}, {1200, 2400, 25 * 3}, "<smgComboText2> {x3}"},
        {"personalities of any kind match", {{p, 2}, {p, 2}, {p, 2}, {p, 2}}, {25, 25, 75 * 3, 100 * 3}, "<smgComboText3> {x4}"},
        {"the middle line", {{s, 3}}, {2400}, "<smgComboText1>"},
        {"the middle line, then another", {{s, 3}, {b, 2}}, {2400, 2400}, ""},
        {"the middle line does not count from the third", {{s, 2}, {s, 2}, {s, 3}}, {1200, 1200, 1200 * 3 * 3}, "<smgComboText3> {x3}"},
        {"elsewhere", {{b, 4}}, {2400}, ""},
        {"a bomb counts for nothing", {{m, 3}, {s, 2}}, {-1, 1200}, ""},
    };
    for (const auto& c : cases) {
        // Each swipe needs a fresh combo: severed updates it cut by cut, and later amounts and the
        // final text depend on what it has gathered.
        Combo combo;
        for (size_t i = 0; i < c.cuts.size(); ++i) {
            auto v = severed(combo, c.cuts[i].style, c.cuts[i].line, 5, a);
            EXPECT_EQ(v.value_or(-1), c.amounts[i]) << c.what << " cut " << i + 1;
        }
        EXPECT_EQ(comboText(combo, lookup), c.text) << c.what;
    }
    EXPECT_EQ(middleLine(5), 3);
    // Four segments give 3 just as five do, which fits n / 2 + 1 in integer division.
    EXPECT_EQ(middleLine(4), 3);
}

TEST(SleepWaves, KindsByTheTiersChances) {
    Tier t;
    // The chances stack into bands with inclusive upper ends: small 1 to 40, big 41 to 70,
    // personality 71 to 90, bomb 91 to 100. The cases sit on both edges of each band.
    t.small = 40, t.big = 30, t.personality = 20, t.bomb = 10;
    const std::pair<int, int> cases[] = {{1, dreambindle::SMALL},        {40, dreambindle::SMALL}, {41, dreambindle::BIG},
                                         {70, dreambindle::BIG},         {71, dreambindle::PERSONALITY},
                                         {90, dreambindle::PERSONALITY}, {91, dreambindle::BOMB},  {100, dreambindle::BOMB}};
    for (const auto& [r, kind] : cases) EXPECT_EQ(drawKind(r, t), kind) << r;
}

// The shipped table of the tests: three tiers written out, the rest from the fallbacks.
Value shipped() {
    // The count is 3, yet the loop fills the rows of seven tiers, so a download that raises the
    // count to 5 finds usable rows there.
    Value t = tbl({{"SLEEPMG_WAVE_NUM_TIERS", 3}});
    for (int k = 1; k <= 7; ++k) {
        const std::string n = std::to_string(k);
        t.set("SLEEPMG_WAVE_TIER_TIME_" + n, 10000 * k);
        t.set("SLEEPMG_WAVE_TIME_MIN_" + n, 2000);
        t.set("SLEEPMG_WAVE_TIME_MAX_" + n, 3000);
        t.set("SLEEPMG_WAVE_SHEEP_NUM_MIN_" + n, 1);
        t.set("SLEEPMG_WAVE_SHEEP_NUM_MAX_" + n, 2);
        t.set("SLEEPMG_WAVE_CHANCE_SMALL_REST_" + n, 70);
        t.set("SLEEPMG_WAVE_CHANCE_BIG_REST_" + n, 20);
        t.set("SLEEPMG_WAVE_CHANCE_PERSONALITY_" + n, 10);
        t.set("SLEEPMG_WAVE_CHANCE_BOMB_" + n, 0);
    }
    return t;
}

TEST(SleepTuning, DownloadedTiersThatCannotBePlayedKeepTheShippedValues) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Value>> download;
        std::function<void(const Tiers&)> check;
    };
    // Keys number the tiers from 1 and tier[] from 0, so _2 is read back as tier[1]. The playable
    // download keeps that tier at 40 + 20 + 10 + 30 = 100. Bad counts are dropped, not clamped or
    // rounded: 0, 8 and 2.5 each leave 3.
    const Case cases[] = {
        {"a playable download is taken",
         {{"SLEEPMG_WAVE_NUM_TIERS", Value(5)}, {"SLEEPMG_WAVE_CHANCE_SMALL_REST_2", Value(40)}, {"SLEEPMG_WAVE_CHANCE_BOMB_2", Value(30)}},
         [](const Tiers& t) {
             EXPECT_EQ(t.numTiers, 5);
             EXPECT_EQ(t.tier[1].small, 40);
             EXPECT_EQ(t.tier[1].bomb, 30);
         }},
        {"chances adding to 110", {{"SLEEPMG_WAVE_CHANCE_BOMB_2", Value(10)}},
         [](const Tiers& t) {
             EXPECT_EQ(t.tier[1].small, 70);
             EXPECT_EQ(t.tier[1].bomb, 0);
         }},
        {"a chance that is no number", {{"SLEEPMG_WAVE_CHANCE_BIG_REST_1", Value("lots")}}, [](const Tiers& t) { EXPECT_EQ(t.tier[0].big, 20); }},
        {"no tiers", {{"SLEEPMG_WAVE_NUM_TIERS", Value(0)}}, [](const Tiers& t) { EXPECT_EQ(t.numTiers, 3); }},
        {"eight tiers", {{"SLEEPMG_WAVE_NUM_TIERS", Value(8)}}, [](const Tiers& t) { EXPECT_EQ(t.numTiers, 3); }},
        {"a part of a tier", {{"SLEEPMG_WAVE_NUM_TIERS", Value(2.5)}}, [](const Tiers& t) { EXPECT_EQ(t.numTiers, 3); }},
        {"waves whose least is longer than their most", {{"SLEEPMG_WAVE_TIME_MIN_3", Value(5000)}},
         [](const Tiers& t) {
             EXPECT_EQ(t.tier[2].waveMin, 2000);
             EXPECT_EQ(t.tier[2].waveMax, 3000);
         }},
        {"more bundles least than most", {{"SLEEPMG_WAVE_SHEEP_NUM_MIN_4", Value(3)}},
         [](const Tiers& t) {
             EXPECT_EQ(t.tier[3].sheepMin, 1);
             EXPECT_EQ(t.tier[3].sheepMax, 2);
         }},
        {"a wave of no time", {{"SLEEPMG_WAVE_TIME_MIN_1", Value(0)}}, [](const Tiers& t) { EXPECT_EQ(t.tier[0].waveMin, 2000); }},
        {"a tier starting before play", {{"SLEEPMG_WAVE_TIER_TIME_2", Value(-5)}}, [](const Tiers& t) { EXPECT_EQ(t.tier[1].time, 20000); }},
        {"a wave of no bundles", {{"SLEEPMG_WAVE_SHEEP_NUM_MIN_5", Value(0)}}, [](const Tiers& t) { EXPECT_EQ(t.tier[4].sheepMin, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The download is written over a copy, and the fallback comes from a second shipped()
        // call. If both were one table, a rejected value would be found again in the fallback.
        Value table = shipped().table()->shallowCopy();
        for (const auto& [k, v] : c.download) table.set(k, v);
        c.check(checkTiers(table, shipped()));
    }
}

TEST(SleepDreams, TheDominantPersonalityIsTheFirstWithTheMostPoints) {
    // A nil value and a table of zeros both give normal, so there is an answer before any points
    // are earned.
    EXPECT_EQ(dominantPersonality(Value()), "normal");
    EXPECT_EQ(dominantPersonality(tbl({{"normal", 0}, {"cute", 0}})), "normal");
    EXPECT_EQ(dominantPersonality(tbl({{"normal", 1}, {"dark", 5}, {"nerdy", 5}})), "dark");
    EXPECT_EQ(dominantPersonality(tbl({{"athletic", 2}, {"normal", 3}})), "normal");
}

// Amounts stay with the bundles that were cut, whichever falls first; one that was never queued
// gets nothing and takes nothing from the others.
TEST(SleepPayout, EachBundleTakesItsOwnAmount) {
    PayoutBook book;
    // Amounts are queued and taken under a bundle's number. Taking removes the entry, which is why
    // the second take of 7 is empty and the size ends at 0.
    book.queue(7, 1200);
    book.queue(9, 75);
    EXPECT_FALSE(book.take(8));
    EXPECT_EQ(book.take(9).value_or(0), 75);
    EXPECT_EQ(book.take(7).value_or(0), 1200);
    EXPECT_FALSE(book.take(7)) << "paid once";
    EXPECT_EQ(book.size(), 0u);
}

}  // namespace
