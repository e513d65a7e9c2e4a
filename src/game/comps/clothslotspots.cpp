/*
 * Loads the spot table on the first lookup and serves later lookups from a function-local static
 * until it is reset.
 */
#include "game/comps/clothslotspots.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace comps::clothslotspots {

using platform::Table;
using platform::Value;

namespace {

Value& slot() {
    static Value spots;
    return spots;
}

// NaN and infinity are refused as well as non-numbers, since either would spoil a position
// computed from the offset.
bool finiteNumber(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()); }

const Value& spots() {
    Value& s = slot();
    if (s.isTable()) return s;
    // Stored before the module is required, so a failed load leaves an empty table behind: the
    // error is logged once and lookups give nil until reset.
    s = Value(Table::make());
    std::string err;
    Value module = platform::modules().require(kModule, &err);
    Value raw = module["spots"];
    if (!raw.isTable()) {
        Log::error("clothslotspots: no spot table in \"{}\": {}", kModule, err.empty() ? "no spots map" : err);
        return s;
    }
    raw.table()->forEach([&](const Value& k, const Value& v) {
        if (!k.isString() || !v.isTable() || !finiteNumber(v["fx"]) || !finiteNumber(v["fy"])) {
            Log::warn("clothslotspots: spot {} left out: it needs numbers fx and fy", k);
            return;
        }
        s.set(k, platform::tbl({{"fx", v["fx"]}, {"fy", v["fy"]}}));
    });
    return s;
}

}  // namespace

Value getMSlot(std::string_view name) {
    Value spot = spots().get(Value(name));
    return spot.isTable() ? spot : Value();
}

void reset() { slot() = Value(); }

}  // namespace comps::clothslotspots
