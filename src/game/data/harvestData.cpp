/*
 * Loads the harvest tree settings on first use and keeps them in one static slot until reset.
 * table validates each record on its own through pick and goodSettings, so one damaged yard does
 * not cost the others their downloaded values. neighborhood and backyard only read from that
 * checked table.
 */
#include "game/data/harvestData.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/util/datatable.h"

namespace data::harvestData {

using platform::Table;
using platform::Value;

namespace {

// Nil means not loaded yet. table returns a reference to this very value, so a reference kept
// across reset sees nil until the next load.
Value& slot() {
    static Value v;
    return v;
}

// The finite test comes before the floor comparison because infinity equals its own floor.
bool whole(const Value& v, double lo, double hi) {
    return v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() == std::floor(v.toNumber()) &&
           v.toNumber() >= lo && v.toNumber() <= hi;
}

bool fail(std::string* why, const char* what) {
    if (why) *why = what;
    return false;
}

// The record, or the shipped one when the downloaded one is unusable, or nil.
Value pick(const Value& merged, const Value& shipped, const std::string& name) {
    std::string why;
    // The reason is collected only for the merged record, so the log tells why the download was
    // refused and not what is wrong with the shipped one.
    if (goodSettings(merged, &why)) return merged;
    if (goodSettings(shipped)) {
        Log::error("harvestData: the downloaded settings of {} are not usable ({}); the shipped ones stay", name, why);
        return shipped;
    }
    Log::error("harvestData: no usable settings for {} ({})", name, why);
    return {};
}

}  // namespace

// Stops at the first failed check, and why names only that one; it is left untouched on success.
bool goodSettings(const Value& s, std::string* why) {
    if (!s.isTable()) return fail(why, "not a record");
    Value img = s["image"];
    if (img != Value("harvesttree_1") && img != Value("harvesttree_2")) return fail(why, "no tree image");
    if (!whole(s["readyTime"], 0, 24 * 365)) return fail(why, "a ready time that is no whole number of hours");
    if (!whole(s["coins"], 0, 1e6)) return fail(why, "coins that are no whole number of 0 or more");
    // 101 is allowed because a roll of 1 to 100 has to be below the chance: 101 always succeeds,
    // while 0 and 1 never do.
    if (!whole(s["itemChance"], 0, 101) || !whole(s["charmChance"], 0, 101)) return fail(why, "a chance outside 0-101");
    Value items = s["items"];
    // Comparing size with length rejects a list that carries extra keys beside its numbered
    // entries.
    if (!items.isTable() || items.length() == 0 || items.table()->size() != items.length()) return fail(why, "no item list");
    for (size_t i = 1; i <= items.length(); ++i)
        if (!items[static_cast<int>(i)].isString()) return fail(why, "an item that is no id");
    return true;
}

const Value& table() {
    Value& v = slot();
    if (v.isTable()) return v;
    // The slot becomes an empty table before loading, so a failed load is remembered and logged
    // once; the getters then give nil until reset.
    v = Value(Table::make());
    util::DataTableResult r = util::loadDataTable(kModule);
    if (!r.data.isTable()) {
        Log::error("harvestData: \"{}\" cannot be read: {}", kModule, r.error);
        return v;
    }
    // Without a separate shipped table the loaded data stands in for it, and pick then compares a
    // record with itself.
    Value shipped = r.shipped.isTable() ? r.shipped : r.data;
    v.set("neighborhood", pick(r.data["neighborhood"], shipped["neighborhood"], "the neighbourhood tree"));
    Value yards(Table::make());
    for (int i = 1; i <= kYards; ++i) {
        // A missing or malformed backyard list turns into nil records here, which goodSettings
        // refuses, so each yard falls back separately.
        Value m = r.data["backyard"].isTable() ? r.data["backyard"][i] : Value();
        Value s = shipped["backyard"].isTable() ? shipped["backyard"][i] : Value();
        yards.set(i, pick(m, s, "yard " + std::to_string(i)));
    }
    v.set("backyard", yards);
    return v;
}

Value neighborhood() { return table()["neighborhood"]; }

Value backyard(int yard) {
    if (yard < 1 || yard > kYards) return {};
    return table()["backyard"][yard];
}

void reset() { slot() = Value(); }

}  // namespace data::harvestData
