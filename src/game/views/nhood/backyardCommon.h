#pragma once
// Small helpers the backyard's files share.

#include <vector>

#include "platform/core/transition.h"
#include "platform/value/value.h"

namespace game::views::backyardCommon {

// The array part of a list, in order (nothing for a non-table).
inline std::vector<platform::Value> items(const platform::Value& list) {
    std::vector<platform::Value> out;
    if (!list.isTable()) return out;
    for (size_t i = 1; i <= list.table()->arraySize(); ++i) out.push_back(list[static_cast<int>(i)]);
    return out;
}

// A transition of t milliseconds.
inline platform::TransitionOptions ms(double t) {
    platform::TransitionOptions o;
    o.time = t;
    return o;
}

}  // namespace game::views::backyardCommon
