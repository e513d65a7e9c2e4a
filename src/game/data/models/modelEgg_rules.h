#pragma once
// Small helpers shared by the egg model's rule files (modelEgg_*.cpp); not for other modules.

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "game/util/numbers.h"
#include "game/util/textHelpers.h"
#include "platform/value/value.h"

namespace data::models::eggrules {

using util::finite;
using util::num;

using util::textHelpers::upper;

// The array part of a list, in order (empty for anything else).
inline std::vector<platform::Value> items(const platform::Value& list) {
    std::vector<platform::Value> out;
    size_t n = list.length();
    if (!list.isTable()) return out;
    out.reserve(n);
    for (size_t i = 1; i <= n; ++i) out.push_back(list[static_cast<int>(i)]);
    return out;
}

// The value of step `idx` of a stat family (0 outside the list).
inline double stepVal(const platform::Value& fam, int idx) { return num(fam["steps"][idx]["val"]); }

}  // namespace data::models::eggrules
