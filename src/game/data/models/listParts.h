#pragma once
// How the user's records read and write their lists: by their elements (holes and keyed junk left
// out), and written back as a plain array.

#include <vector>

#include "platform/value/value.h"

namespace data::models::listParts {

// The elements of a list, in order.
inline std::vector<platform::Value> elements(const platform::Value& list) {
    std::vector<platform::Value> out;
    if (!list.isTable()) return out;
    list.table()->forEach([&](const platform::Value&, const platform::Value& e) { out.push_back(e); });
    return out;
}

// The list's table (kept: holders of it see the change) becomes exactly `items`.
inline void rewrite(const platform::Value& list, const std::vector<platform::Value>& items) {
    const auto& t = list.table();
    t->clear();
    t->reserve(items.size(), 0);
    for (const auto& v : items) t->append(v);
}

}  // namespace data::models::listParts
