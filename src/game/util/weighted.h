#pragma once
// The one weighted draw of the game's choices (sicknesses, requests, options, tantrums, dares): r
// is the game generator's one-argument draw on the total weight (a whole number from 1 to the
// total), and the first option in list order whose weight is at least r is taken, r being reduced
// by the weight of each option passed over. Weights below 0 count as 0. With a total below 1
// nothing is drawn (the generator is not touched) and nothing is taken.

#include <optional>
#include <vector>

namespace util {

// The total of the weights (each floored at 0).
double weightTotal(const std::vector<double>& weights);
// The position (from 0) taken by a given r; none when r passes every option.
std::optional<size_t> weightedPick(const std::vector<double>& weights, double r);
// Draws r and picks; none for an empty list or a total below 1.
std::optional<size_t> weightedDraw(const std::vector<double>& weights);

}  // namespace util
