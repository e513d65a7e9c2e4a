#pragma once
// The care scene's developer aids (development builds only): the stat bar across the top and the
// panel of quick buttons along the bottom, shown and hidden by the "DBG" button. Each quick button
// acts on the scene's egg through the models and services the game itself uses.

#include <string>
#include <vector>

namespace game::views {

// The quick buttons' labels, left to right.
const std::vector<std::string>& devQuickLabels();
// Hearts the "+H" button adds to an egg that has `hearts`: 1 below 10; with d digits (2 to 7),
// 10^(d-1) minus 10^0 + ... + 10^(d-2) (9, 89, 889, ...); 9999999 from 10^7 on.
double devHeartStep(double hearts);

}  // namespace game::views
