/*
 * Reads the category names through the module loader and checks them as a whole: one bad entry
 * rejects the entire list in favour of the built-in one. Nothing is cached here, so each call to
 * list or isCategory repeats the check.
 */
#include "game/data/foodcategories.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"
#include "platform/value/value.h"

namespace data::foodcategories {

using platform::Value;

namespace {

const std::vector<std::string>& shipped() {
    static const std::vector<std::string> names = {"red",       "green", "yellow", "blue", "pink",   "purple", "orange",
                                                   "vegetable", "fruit", "meat",   "starch", "sweets", "dairy"};
    return names;
}

}  // namespace

std::vector<std::string> list() {
    std::string err;
    Value module = platform::modules().require(kModule, &err);
    Value names = module["categories"];
    std::vector<std::string> out;
    // Equal length and size mean the table holds nothing but the numbered sequence; a stray named
    // key fails the list.
    bool ok = names.isTable() && names.length() >= 2 && names.length() == names.table()->size();
    for (size_t i = 1; ok && i <= names.length(); ++i) {
        Value n = names[static_cast<int>(i)];
        ok = n.isString() && !n.str().empty() && std::find(out.begin(), out.end(), n.str()) == out.end();
        if (ok) out.push_back(n.str());
    }
    if (ok) return out;
    Log::error("foodcategories: \"{}\" holds no list of distinct names ({}); the shipped ones stand", kModule,
               err.empty() ? std::string("bad list") : err);
    return shipped();
}

bool isCategory(const std::string& name) {
    const auto names = list();
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace data::foodcategories
