/*
 * Loads the clothing slot table on the first lookup, keeps it, and answers with a slot's record or
 * number. Records that fail the check are left out while loading, so asking for them leads to
 * DEFAULT.
 */
#include "game/data/items/clothslotspots.h"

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

// A field that is present must have its kind: downloads may not put text where a number is read.
bool fieldsSound(const Value& v) {
    for (const char* k : {"fx", "fy", "o"})
        if (!v[k].isNil() && !(v[k].isNumber() && std::isfinite(v[k].toNumber()))) return false;
    return v["p"].isNil() || v["p"].isString();
}

const Value& slots() {
    Value& s = slot();
    if (s.isTable()) return s;
    // The empty table is stored before the load, so a failure is logged once and not tried again
    // until reset().
    s = Value(Table::make());
    std::string err;
    Value raw = platform::modules().require(kModule, &err)["slots"];
    if (!raw.isTable()) {
        Log::error("clothslotspots: no slot table in \"{}\": {}", kModule, err.empty() ? "no slots map" : err);
        return s;
    }
    for (int n = 1; n <= 9; ++n) {
        // Text keys, as JSON objects have them, go before numeric ones.
        Value v = raw[std::to_string(n).c_str()];
        if (v.isNil()) v = raw[n];
        if (!v.isTable() || !fieldsSound(v)) {
            Log::warn("clothslotspots: slot {} left out: not a sound record", n);
            continue;
        }
        s.set(n, v);
    }
    return s;
}

}  // namespace

int slotNumber(const Value& arg) {
    Value first = arg.isTable() ? arg[1] : arg;
    // 2.7 is cut to 2 for the lookup, but the comparison with its floor then turns it down and
    // DEFAULT is returned.
    if (first.isNumber() && slots()[static_cast<int>(first.toNumber())].isTable() &&
        first.toNumber() == std::floor(first.toNumber()))
        return static_cast<int>(first.toNumber());
    return DEFAULT;
}

Value getMSlot(const Value& arg) {
    Value rec = slots()[slotNumber(arg)];
    return rec.isTable() ? rec : Value(Table::make());
}

void reset() { slot() = Value(); }

}  // namespace comps::clothslotspots
