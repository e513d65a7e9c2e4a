// The minigames' rules without a display: the code-breaking marks, codes and payouts, the board's
// lines, the lose test and a whole move's win, the end-of-game sums, and the tuning checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "framework/Lumarind/log_capture.h"
#include "game/minigames/rules.h"
#include "game/minigames/tileBoard.h"
#include "game/minigames/tuning.h"
#include "platform/value/json.h"

namespace {

using minigames::BoardModel;
using platform::Value;
namespace rules = minigames::rules;

// An exact hit uses up its object in the code first, and the guesses left over are then matched
// against what remains. With code 1 1 2 and guess 1 2 1, the first 1 is exact, leaving 1 2 against
// 2 1, so both are misplaced.
TEST(CodeRules, MarksCountEachGuessedObjectOnce) {
    struct Case {
        std::vector<int> code, guess;
        int exact, misplaced;
        // The marks sorted by kind, 1 for exact, 2 for misplaced and 0 for no match, and not slot
        // by slot. Guess 2 2 2 against 1 1 2 hits in the third slot, yet its row is 1 0 0, so the
        // row does not tell the player which slot was right.
        std::vector<int> row;
    } cases[] = {
        {{1, 1, 2}, {1, 2, 1}, 1, 2, {1, 2, 2}},
        {{1, 2, 3}, {1, 1, 1}, 1, 0, {1, 0, 0}},
        {{1, 1, 2}, {2, 2, 2}, 1, 0, {1, 0, 0}},
        {{4, 5, 6, 7}, {7, 6, 5, 4}, 0, 4, {2, 2, 2, 2}},
        {{3, 3, 1, 2, 5}, {3, 1, 3, 5, 8}, 1, 3, {1, 2, 2, 2, 0}},  // two exact-free repeats, one stray
        {{2, 4, 6}, {2, 4, 6}, 3, 0, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        const auto m = rules::mark(c.code, c.guess);
        EXPECT_EQ(m.exact, c.exact) << ::testing::PrintToString(c.guess);
        EXPECT_EQ(m.misplaced, c.misplaced) << ::testing::PrintToString(c.guess);
        EXPECT_EQ(rules::markRow(m), c.row) << ::testing::PrintToString(c.guess);
    }
}

TEST(CodeRules, CodesWithoutRepeatsHoldEachObjectOnceAndStayInRange) {
    unsigned seed = 7;
    // A seeded generator in place of a random one, so a failure repeats on the next run. The
    // unsigned arithmetic wraps by definition, and the result is taken from the upper bits because
    // the low bits of such a generator repeat after a short cycle. Answers run from 1 to n.
    auto draw = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n)) + 1;
    };
    for (int round = 0; round < 200; ++round) {
        // 3 of 3 and 5 of 5 are the tight cases: the code must use the whole set, and the last
        // slot has a single object left to take.
        for (auto [slots, objects] : {std::pair{3, 3}, {4, 6}, {5, 5}, {5, 8}}) {
            auto code = rules::makeCode(slots, objects, false, draw);
            ASSERT_EQ(code.size(), static_cast<size_t>(slots));
            EXPECT_EQ(std::set<int>(code.begin(), code.end()).size(), code.size()) << "no object twice";
            for (int o : code) EXPECT_TRUE(o >= 1 && o <= objects);
        }
    }
    // A draw answering out of range still gives objects of the set.
    auto wild = rules::makeCode(4, 6, true, [](int) { return 99; });
    // 99 is pulled down to the highest object, 6. Repeats are allowed here, so all four slots may
    // hold it.
    for (int o : wild) EXPECT_EQ(o, 6);
}

TEST(CodeRules, PayoutAndEndOfGameSums) {
    const std::vector<double> list{100, 80, 60};
    // The position in the list counts from 1, so 3 is the third entry. An empty list has no last
    // entry to fall back on and pays 0.
    EXPECT_EQ(rules::payout(list, 1), 100);
    EXPECT_EQ(rules::payout(list, 3), 60);
    EXPECT_EQ(rules::payout(list, 9), 60) << "beyond the list: its last entry";
    EXPECT_EQ(rules::payout({}, 2), 0);

    const std::array<double, 3> tiers{50, 80, 100};
    struct Tier {
        double value;
        // A tier's threshold belongs to the tier: 49 is still tier 0 and 50 is tier 1. Below the
        // first threshold the answer is 0, above the last it stays 3.
        int tier;
    } tierCases[] = {{0, 0}, {49, 0}, {50, 1}, {99, 2}, {100, 3}, {5000, 3}};
    for (const auto& c : tierCases) EXPECT_EQ(rules::tierOf(c.value, tiers), c.tier) << c.value;
    // 90 passes 50 but fails 200, and the count stops there even though 90 is also above the third
    // threshold, 80.
    EXPECT_EQ(rules::tierOf(90, {50, 200, 80}), 1) << "consecutive tiers only";

    EXPECT_EQ(rules::coinsFor(45, 0.1), 5) << "4.5 rounds up";
    // 4.4 goes down to 4, so the sum is rounded to the nearest coin and not always up.
    EXPECT_EQ(rules::coinsFor(44, 0.1), 4);
    EXPECT_EQ(rules::energyCost(0, 30, 1200, 7200), 1200) << "a game without coins costs the least";
    // The last two arguments bound the cost: a very good game stops at 7200 just as an empty one
    // starts at 1200.
    EXPECT_EQ(rules::energyCost(1000, 30, 1200, 7200), 7200);

    const std::array<int, 3> charms{1, 2, 5};
    struct Pay {
        // Charms are owed for the ranks above the one held before, up to the new one. From rank 1
        // to 3 that is 2 + 5 = 7, and from 0 to 2 it is 1 + 2 = 3. An equal or lower rank pays
        // nothing and takes nothing back.
        int rank, before, charms;
    } payCases[] = {{2, 0, 3}, {3, 1, 7}, {3, 3, 0}, {1, 2, 0}, {0, 0, 0}};
    for (const auto& c : payCases) EXPECT_EQ(rules::charmsToPay(c.rank, c.before, charms), c.charms) << c.rank << "/" << c.before;
}

// The wall is at the front of the line. Gaps are closed before pairs are sought, and a tile made
// in this move cannot merge again: 4 4 8 becomes 8 8, not 16. A line that slides without merging
// still counts as changed, with an empty merged list.
TEST(BoardRules, LinesMergeOncePerMoveNearestTheWall) {
    struct Case {
        std::vector<int> line, after;
        std::vector<int> merged;
        bool changed;
    } cases[] = {
        {{2, 2, 2, 2}, {4, 4, 0, 0}, {4, 4}, true},
        {{2, 2, 4, 4}, {4, 8, 0, 0}, {4, 8}, true},
        {{4, 4, 8, 0}, {8, 8, 0, 0}, {8}, true},
        {{2, 0, 2, 4}, {4, 4, 0, 0}, {4}, true},
        {{2, 2, 2, 0}, {4, 2, 0, 0}, {4}, true},
        {{2, 4, 8, 16}, {2, 4, 8, 16}, {}, false},
        {{0, 0, 0, 2}, {2, 0, 0, 0}, {}, true},
    };
    for (const auto& c : cases) {
        const auto m = rules::slideLine(c.line);
        EXPECT_EQ(m.cells, c.after) << ::testing::PrintToString(c.line);
        EXPECT_EQ(m.merged, c.merged) << ::testing::PrintToString(c.line);
        EXPECT_EQ(m.changed, c.changed) << ::testing::PrintToString(c.line);
    }
}

// Cells run row by row, so column c of row r, both from 0, is at r * 4 + c and the list needs 16
// entries. Just the grid is replaced; score, best tile and state stay as the constructor set them.
BoardModel board(std::vector<int> grid) {
    BoardModel b(4);
    b.grid = std::move(grid);
    return b;
}

TEST(BoardRules, MovesInEachDirectionScoreAndMayWinInsideTheMove) {
    // Row 1 is 2 2 2 2: left gives 4 4, right gives _ _ 4 4; column 1 (2, 2, 0, 0) up gives 4.
    auto left = board({2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(left.move("left"));
    EXPECT_EQ(std::vector<int>(left.grid.begin(), left.grid.begin() + 4), (std::vector<int>{4, 4, 0, 0}));
    // The score grows by the values of the merged tiles, here 4 + 4.
    EXPECT_EQ(left.score, 8);
    EXPECT_EQ(left.bestTile, 4);
    EXPECT_TRUE(left.newTilePending);

    auto right = board({2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(right.move("right"));
    EXPECT_EQ(std::vector<int>(right.grid.begin(), right.grid.begin() + 4), (std::vector<int>{0, 0, 4, 4}));

    // The first column reads 0 2 2 4 from the top. The two 2s make a 4, which then rests against
    // the old 4 without merging with it.
    auto up = board({0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0});
    ASSERT_TRUE(up.move("up"));
    EXPECT_EQ(up.grid[0], 4);
    EXPECT_EQ(up.grid[4], 4);
    EXPECT_EQ(up.grid[8], 0);

    // A move that changes nothing must not ask for a new tile, or a player could fill the board by
    // pushing against the wall. An unknown direction is refused in the same way.
    auto wall = board({2, 4, 8, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(wall.move("left")) << "nothing can leave the wall";
    EXPECT_FALSE(wall.newTilePending);
    EXPECT_FALSE(wall.move("sideways"));

    auto win = board({2048, 2048, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(win.move("left"));
    EXPECT_EQ(win.state, "win") << "won during the move itself";
    EXPECT_EQ(win.bestTile, 4096);
    EXPECT_TRUE(win.newTilePending) << "the move's new tile still comes";
    // The first function decides the tile's value, the second picks among the empty cells, counted
    // from 1. Placing the tile must not turn the win back into play.
    const int placed = win.placeNewTile([] { return 0.5; }, [](int) { return 1; });
    EXPECT_GE(placed, 0);
    EXPECT_EQ(win.state, "win");
}

TEST(BoardRules, AFullGridIsLostOnlyWithoutEqualNeighbours) {
    // Alternating 2s and 4s leave no equal neighbours in a row or a column. The boards after it
    // each break one condition of being stuck.
    EXPECT_TRUE(rules::isStuck({2, 4, 2, 4, 4, 2, 4, 2, 2, 4, 2, 4, 4, 2, 4, 2}, 4));
    EXPECT_FALSE(rules::isStuck({2, 4, 2, 4, 4, 2, 4, 2, 2, 4, 2, 4, 4, 2, 4, 4}, 4)) << "an equal pair across";
    EXPECT_FALSE(rules::isStuck({2, 4, 2, 4, 4, 2, 4, 2, 2, 4, 2, 4, 2, 2, 4, 8}, 4)) << "an equal pair down and across";
    EXPECT_FALSE(rules::isStuck({2, 4, 2, 4, 4, 2, 4, 2, 2, 4, 2, 4, 4, 2, 4, 0}, 4)) << "an empty cell";

    // The move's new tile fills the last cell: stuck loses, a pair left keeps playing.
    auto lose = board({2, 4, 2, 4, 4, 2, 4, 8, 2, 4, 8, 2, 4, 8, 8, 2});
    // The three upper rows cannot move left, so the one empty cell is the last. A 4 there has a 2
    // on its left and a 2 above, which leaves no pair.
    ASSERT_TRUE(lose.move("left"));  // the last row becomes 4 16 2 _
    lose.placeNewTile([] { return 0.0; }, [](int) { return 1; });  // a 4 in the only empty cell
    EXPECT_EQ(lose.state, "lose");
    // The same board and move as above, so the new tile's value alone decides between losing and
    // playing on.
    auto keep = board({2, 4, 2, 4, 4, 2, 4, 8, 2, 4, 8, 2, 4, 8, 8, 2});
    ASSERT_TRUE(keep.move("left"));
    keep.placeNewTile([] { return 0.5; }, [](int) { return 1; });  // a 2 beside the 2
    EXPECT_EQ(keep.state, "playing");
}

Value table(const char* json) { return platform::jsonDecode(json); }

TEST(MinigameTuning, ADownloadedValueTheGameCannotPlayKeepsTheShippedOne) {
    const Value shipped = minigames::tuning::shippedTable();
    // Guards the test itself: with a shipped table lacking its values, the comparisons below could
    // agree without proving anything.
    ASSERT_TRUE(shipped["emHardSlots"].isNumber());
    struct Case {
        const char* what;
        const char* key;
        Value bad;
    } cases[] = {
        {"too few slots", "emEasySlots", Value(2)},
        {"more slots than the screen holds", "emMediumSlots", Value(6)},
        {"more objects than the wheel holds", "emHardObjects", Value(9)},
        {"no attempts", "emEasyAttempts", Value(0)},
        {"an empty payout list", "emMediumPayout", table("[]")},
        {"a payout that is no list", "emHardPayout", Value("lots")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made afresh for each case, so a line logged for an earlier bad value cannot satisfy the
        // check at the end of the loop.
        LogCapture log;
        Log::debugLevel = Log::LEVEL_DEBUG;
        // The trip through JSON builds a separate table, so the bad value cannot reach the shipped
        // one used as the fallback.
        Value b = platform::jsonDecode(platform::jsonEncode(shipped));
        b.set(c.key, c.bad);
        const auto got = minigames::tuning::checkCode(b, shipped);
        const auto want = minigames::tuning::checkCode(shipped, shipped);
        // All three difficulties are compared, since one bad value must not disturb the settings
        // of the others.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(got.difficulties[i].slots, want.difficulties[i].slots);
            EXPECT_EQ(got.difficulties[i].objects, want.difficulties[i].objects);
            EXPECT_EQ(got.difficulties[i].attempts, want.difficulties[i].attempts);
            EXPECT_EQ(got.difficulties[i].payout, want.difficulties[i].payout);
        }
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) { return l.find("minigame tuning") != std::string::npos; }));
    }
    // Together valid values that break the whole: a code without repeats from too few objects,
    // and an easy game wider than hard.
    struct Whole {
        const char* what;
        std::vector<std::pair<const char*, Value>> set;
    } wholes[] = {
        {"no repeats from too few objects", {{"emMediumDupes", Value(0)}, {"emMediumSlots", Value(5)}, {"emMediumObjects", Value(4)}}},
        {"easy wider than hard", {{"emEasyAttempts", Value(19)}}},
    };
    // These check the rules between values instead of equality with the shipped ones. Five slots
    // without repeats cannot be filled from four objects, and no difficulty may exceed the hard
    // one, at index 2, in slots or attempts.
    for (const auto& w : wholes) {
        SCOPED_TRACE(w.what);
        Value b = platform::jsonDecode(platform::jsonEncode(shipped));
        for (const auto& [k, v] : w.set) b.set(k, v);
        const auto got = minigames::tuning::checkCode(b, shipped);
        for (const auto& d : got.difficulties) {
            EXPECT_TRUE(d.repeats || d.slots <= d.objects) << d.name;
            EXPECT_LE(d.slots, got.difficulties[2].slots);
            EXPECT_LE(d.attempts, got.difficulties[2].attempts);
        }
    }
    // Tile tuning: the slide time and swipe distance stay above 0.
    Value b = platform::jsonDecode(platform::jsonEncode(shipped));
    // Both bad values sit in one table, so each must fall back to its own shipped value.
    b.set("DOVOVAZADEV_TILE_SLIDE_TIME", Value(0));
    b.set("DOVOVAZADEV_SWIPE_DISTANCE", Value(-5));
    const auto t = minigames::tuning::checkTiles(b, shipped);
    EXPECT_EQ(t.slideTime, shipped["DOVOVAZADEV_TILE_SLIDE_TIME"].toNumber());
    EXPECT_EQ(t.swipeDistance, shipped["DOVOVAZADEV_SWIPE_DISTANCE"].toNumber());
}

}  // namespace
