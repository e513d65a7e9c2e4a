/*
 * Chooses a list position at random in proportion to its weight, by totalling the weights, drawing
 * a number and walking the list.
 */
#include "game/util/weighted.h"

#include <algorithm>
#include <cmath>

#include "game/util/random.h"

namespace util {

double weightTotal(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights)
        if (std::isfinite(w) && w > 0) total += w;
    return total;
}

std::optional<size_t> weightedPick(const std::vector<double>& weights, double r) {
    for (size_t i = 0; i < weights.size(); ++i) {
        // Non-finite and negative weights count as 0, matching weightTotal; otherwise the draw and
        // the walk would disagree.
        double w = std::isfinite(weights[i]) ? std::max(0.0, weights[i]) : 0;
        // For weights 2, 0, 3 and r = 4, the first leaves r = 2, the zero is skipped, and 3 >= 2
        // takes position 2.
        if (w > 0 && w >= r) return i;
        r -= w;
    }
    return std::nullopt;
}

std::optional<size_t> weightedDraw(const std::vector<double>& weights) {
    double total = weightTotal(weights);
    if (total < 1) return std::nullopt;
    // Rounding down gives the draw a whole upper bound: a total of 5.7 draws up to 5.
    return weightedPick(weights, util::random(std::floor(total)));
}

}  // namespace util
