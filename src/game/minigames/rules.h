#pragma once
// The minigames' rules as plain functions: what every scored game shares at its end (tiers, coins,
// energy cost, the charms a results popup pays), the code-breaking game's marking, codes and
// payouts, and the tile-merging board's grid. Nothing here draws; the sub-views and the results
// popup call these.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace minigames::rules {

// ---- The end of a game ----

// Tiers reached: how many consecutive thresholds, from tier 1 up, are at most the value (0 to 3).
int tierOf(double value, const std::array<double, 3>& thresholds);
// Coins for a score: score times the factor, rounded half up.
double coinsFor(double score, double factor);
// The energy a game costs: coins times the multiplier, clamped to [min, max].
double energyCost(double coins, double multiplier, double min, double max);
// Charms a results popup pays: those of each tier from 1 to rank above the tier reached before.
int charmsToPay(int rank, int prevRank, const std::array<int, 3>& charms);

// ---- Code-breaking ----

// What a guess scores against the code: per slot 1 exact, 2 misplaced, 0 none; each object of the
// guess counts at most once.
struct Marks {
    int exact = 0, misplaced = 0;
    std::vector<int> perSlot;
};
Marks mark(const std::vector<int>& code, const std::vector<int>& guess);
// The marks as a row shows them: the exact ones first, then the misplaced, then none, so a mark
// does not tell its slot.
std::vector<int> markRow(const Marks& m);
// A code of `slots` objects from 1 to `objects`; without repeats each object at most once (the
// caller keeps slots <= objects). `draw(n)` gives a whole number from 1 to n.
std::vector<int> makeCode(int slots, int objects, bool repeats, const std::function<int(int)>& draw);
// The score of a win in `attempts` guesses: the list's entry, its last one beyond its end.
double payout(const std::vector<double>& list, int attempts);

// ---- Tile merging ----

// One line pushed toward its first cell: each tile merges at most once, the two nearest the wall
// of three equal ones merge. 0 is an empty cell.
struct LineMove {
    std::vector<int> cells;          // the line afterwards
    std::vector<int> merged;         // the values made by merges, in order
    std::vector<int> from;           // per cell afterwards: the index its tile came from (-1 empty)
    std::vector<int> mergedFrom;     // per cell afterwards: the index of the tile merged in (-1 none)
    bool changed = false;
};
LineMove slideLine(const std::vector<int>& line);
// A full grid (row by row, n a side) with no two equal neighbours across or down is lost.
bool isStuck(const std::vector<int>& grid, int n);

}  // namespace minigames::rules
