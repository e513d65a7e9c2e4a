/*
 * Works out scores, marks, codes and board moves from the arguments alone, keeping no state
 * between calls. In the code-breaking part makeCode takes its randomness from the caller's draw,
 * mark compares code and guess, and markRow needs only the counts and the row length that mark
 * returns. slideLine handles one line, so the caller feeds it rows or columns in the direction of
 * the push.
 */
#include "game/minigames/rules.h"

#include <algorithm>
#include <cmath>

namespace minigames::rules {

// Counting stops at the first threshold above the value: with 10, 20 and 30, a value of 20 gives
// 2.
int tierOf(double value, const std::array<double, 3>& thresholds) {
    int t = 0;
    while (t < 3 && thresholds[static_cast<size_t>(t)] <= value) ++t;
    return t;
}

double coinsFor(double score, double factor) {
    const double c = std::floor(score * factor + 0.5);
    // A negative, infinite or NaN result pays 0.
    return std::isfinite(c) && c > 0 ? c : 0;
}

double energyCost(double coins, double multiplier, double min, double max) {
    // std::clamp needs its low bound at or below its high one, so a max below min is raised to
    // min.
    return std::clamp(coins * multiplier, min, std::max(min, max));
}

int charmsToPay(int rank, int prevRank, const std::array<int, 3>& charms) {
    int pay = 0;
    // Rank 3 after rank 1 adds charms[1] and charms[2]; a rank not above prevRank adds nothing.
    for (int i = std::max(1, prevRank + 1); i <= std::min(rank, 3); ++i) pay += charms[static_cast<size_t>(i - 1)];
    return pay;
}

Marks mark(const std::vector<int>& code, const std::vector<int>& guess) {
    Marks m;
    const size_t n = std::min(code.size(), guess.size());
    m.perSlot.assign(n, 0);
    std::vector<bool> used(n, false);
    for (size_t i = 0; i < n; ++i)
        if (guess[i] == code[i]) {
            m.perSlot[i] = 1;
            used[i] = true;
            ++m.exact;
        }
    // Exact matches are settled first, so their objects cannot count again as misplaced. Code
    // 1,1,2 against guess 1,2,1 gives perSlot 1,2,2. The 2 is stored at the code's slot i, not the
    // guess's slot j.
    for (size_t i = 0; i < n; ++i) {
        if (m.perSlot[i] == 1) continue;
        for (size_t j = 0; j < n; ++j)
            if (!used[j] && guess[j] == code[i]) {
                used[j] = true;
                m.perSlot[i] = 2;
                ++m.misplaced;
                break;
            }
    }
    return m;
}

std::vector<int> markRow(const Marks& m) {
    std::vector<int> row(m.perSlot.size(), 0);
    size_t k = 0;
    for (int i = 0; i < m.exact && k < row.size(); ++i) row[k++] = 1;
    for (int i = 0; i < m.misplaced && k < row.size(); ++i) row[k++] = 2;
    return row;
}

std::vector<int> makeCode(int slots, int objects, bool repeats, const std::function<int(int)>& draw) {
    std::vector<int> code;
    std::vector<int> left;
    for (int o = 1; o <= objects; ++o) left.push_back(o);
    for (int s = 0; s < slots; ++s) {
        if (repeats) {
            code.push_back(std::clamp(draw(objects), 1, objects));
            continue;
        }
        if (left.empty()) break;  // the tuning check keeps slots <= objects
        const int k = std::clamp(draw(static_cast<int>(left.size())), 1, static_cast<int>(left.size()));
        code.push_back(left[static_cast<size_t>(k - 1)]);
        // Taking the pick out of left prevents repeats: from 1,2,3, draws of 2 and 2 give 2, then
        // 3.
        left.erase(left.begin() + (k - 1));
    }
    return code;
}

double payout(const std::vector<double>& list, int attempts) {
    if (list.empty()) return 0;
    const size_t i = static_cast<size_t>(std::max(1, attempts));
    // With the list 100, 60, 30, attempt 2 pays 60 and attempt 5 pays 30; attempts below 1 count
    // as 1.
    return i <= list.size() ? list[i - 1] : list.back();
}

LineMove slideLine(const std::vector<int>& line) {
    const int n = static_cast<int>(line.size());
    LineMove r;
    r.cells.assign(line.size(), 0);
    r.from.assign(line.size(), -1);
    r.mergedFrom.assign(line.size(), -1);
    int next = 0;          // where the next tile stops when it does not merge
    bool lastMerged = true;  // the tile before the next free cell may not take another
    for (int i = 0; i < n; ++i) {
        const int v = line[static_cast<size_t>(i)];
        if (v == 0) continue;
        // A merged cell is closed for the rest of the move, so 2,2,4 becomes 4,4 and not 8.
        if (next > 0 && !lastMerged && r.cells[static_cast<size_t>(next - 1)] == v) {
            r.cells[static_cast<size_t>(next - 1)] = v * 2;
            r.mergedFrom[static_cast<size_t>(next - 1)] = i;
            r.merged.push_back(v * 2);
            lastMerged = true;
            r.changed = true;
            continue;
        }
        r.cells[static_cast<size_t>(next)] = v;
        r.from[static_cast<size_t>(next)] = i;
        if (next != i) r.changed = true;
        lastMerged = false;
        ++next;
    }
    return r;
}

bool isStuck(const std::vector<int>& grid, int n) {
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const int v = grid[static_cast<size_t>(r * n + c)];
            if (v == 0) return false;
            // Right and down are enough, since each pair is met from its left or upper cell.
            if (c + 1 < n && grid[static_cast<size_t>(r * n + c + 1)] == v) return false;
            if (r + 1 < n && grid[static_cast<size_t>((r + 1) * n + c)] == v) return false;
        }
    return true;
}

}  // namespace minigames::rules
