/*
 * Answers icon lookups from one cached record, which the first call to record loads and reset
 * drops. The list getters turn a missing or malformed list into an empty table, so the lookups
 * built on them can index and loop without checking first.
 */
#include "game/data/icons.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/Lumarind/lmLog.h"
#include "game/util/datatable.h"

namespace data::icons {

using platform::tbl;
using platform::Value;

namespace {

// Unset means not loaded; an empty table means loading failed, and that result is kept too, so the
// load is not tried again before reset.
std::optional<Value> gRecord;

// A whole number of 1 or more, else nothing.
std::optional<int64_t> position(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    double n = v.toNumber();
    // The finite test and the upper bound keep the cast to int64_t within range, and fractions
    // such as 2.5 are refused rather than rounded.
    if (!std::isfinite(n) || n < 1 || n != std::floor(n) || n > 1e9) return std::nullopt;
    return static_cast<int64_t>(n);
}

}  // namespace

const Value& record() {
    if (!gRecord) {
        util::DataTableResult r = util::loadDataTable(kModule);
        if (!r.data.isTable()) {
            Log::error("data.icons: {}", r.error);
            r.data = tbl({});
        }
        gRecord = r.data;
    }
    return *gRecord;
}

Value getAvatarIconDefs() {
    Value v = record().get("avatarIconDefs");
    return v.isTable() ? v : tbl({});
}

Value getEggIconDefs() {
    Value v = record().get("eggIconDefs");
    return v.isTable() ? v : tbl({});
}

Value getAvatarInfo(const Value& id) {
    auto n = position(id);
    if (!n) return tbl({});
    bool trophy = *n >= kTrophyBase;
    // Id 512 gives trophy true and position 12. Id 500 itself gives position 0, which has no icon,
    // so the result carries trophy but no def.
    int64_t at = trophy ? *n - static_cast<int64_t>(kTrophyBase) : *n;
    Value out = tbl({{"trophy", trophy}});
    if (at >= 1) out.set("def", getAvatarIconDefs().get(static_cast<double>(at)));
    return out;
}

Value getEggIconInfo(const Value& pos) {
    if (pos.isNil()) return tbl({});
    return tbl({{"def", getEggIconDefs().get(pos)}, {"trophy", false}});
}

Value getEggIcon(const std::string& eggtype) {
    Value defs = getEggIconDefs();
    for (size_t i = 1; i <= defs.length(); ++i) {
        Value d = defs.get(static_cast<double>(i));
        if (d.get("eggtype").isString() && d.get("eggtype").str() == eggtype) return d;
    }
    Log::debug("No icon found for type '{}'!", eggtype);
    return {};
}

void reset() { gRecord.reset(); }

int avatarForCreature(const std::string& creatureId) {
    // An entry without a key reads as "", so an empty id would otherwise match it.
    if (creatureId.empty()) return 0;
    Value defs = getAvatarIconDefs();
    for (size_t i = 1; defs.isTable() && i <= defs.length(); ++i) {
        std::string key = defs[static_cast<int>(i)]["key"].toString("");
        if (key == creatureId) return static_cast<int>(i);
        // The exact key is tried before its "_" characters are removed. Both tests run on each
        // entry before the next, so the earliest entry that matches in either form wins.
        key.erase(std::remove(key.begin(), key.end(), '_'), key.end());
        if (key == creatureId) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace data::icons
