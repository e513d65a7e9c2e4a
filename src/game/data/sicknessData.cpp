/*
 * Builds the sickness list on first use and keeps it, with the texture folder, in one static slot
 * that lives until reset(). The accessors reach it through loaded(), so no separate start-up call
 * is needed, and getData() and drawSickness() both work on the list data() hands out. Texts and
 * particle counts are settled during that one build and stay the same for later callers.
 */
#include "game/data/sicknessData.h"

#include <cmath>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/weighted.h"

namespace data::sicknessData {

using platform::Table;
using platform::Value;

namespace {

struct Loaded {
    Value list;
    std::string texturePath = "art/condition/sickness/";
};

Loaded& slot() {
    static Loaded l;
    return l;
}

bool amount(const Value& v) { return v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() >= 0; }

const Loaded& loaded() {
    Loaded& l = slot();
    if (l.list.isTable()) return l;
    // The empty table goes in before the module is read, so a failed load also counts as loaded:
    // callers get an empty list and the error is logged once, not on each call.
    l.list = Value(Table::make());
    std::string err;
    Value module = platform::modules().require(kModule, &err);
    if (module["sicknessTexturePath"].isString()) l.texturePath = module["sicknessTexturePath"].str();
    Value raw = module["data"];
    if (!raw.isTable()) {
        Log::error("sicknessData: no sickness list in \"{}\": {}", kModule, err.empty() ? "no data list" : err);
        return l;
    }
    size_t n = raw.length();
    for (size_t i = 1; i <= n; ++i) {
        Value r = raw[static_cast<int>(i)];
        // A record named "none" is refused because getData() answers nil for that id before it
        // searches.
        if (!r.isTable() || !r["id"].isString() || r["id"].str().empty() || r["id"].str() == kNone ||
            !amount(r["duration"]) || !amount(r["weight"])) {
            Log::warn("sicknessData: entry {} left out: it needs a text id, a duration and a weight of 0 or more", i);
            continue;
        }
        for (const char* k : {"name", "desc"}) {
            Value key = r[k];
            if (!key.isString()) continue;
            r.set(std::string(k) + "Key", key);
            r.set(k, L(key.str()));
        }
        Value parts = r["particles"];
        for (size_t p = 1; parts.isTable() && p <= parts.length(); ++p) {
            Value part = parts[static_cast<int>(p)];
            Value c = part["count"];
            // A range [2, 5] is replaced by one drawn number. A reversed range or another kind of
            // value becomes 1, while a plain number or a missing count stays as it is.
            if (c.isTable() && c[1].isNumber() && c[2].isNumber() && c[1].toNumber() <= c[2].toNumber())
                part.set("count", util::random(std::floor(c[1].toNumber()), std::floor(c[2].toNumber())));
            else if (!c.isNil() && !c.isNumber())
                part.set("count", 1);
        }
        l.list.table()->append(r);
    }
    return l;
}

}  // namespace

const Value& data() { return loaded().list; }

Value getData(std::string_view id) {
    if (id == kNone) return {};
    Value found;
    Value key(id);
    // Returning false ends the walk, so the first of two records with the same id wins.
    data().table()->forEach([&](const Value&, const Value& r) {
        if (r["id"] == key) {
            found = r;
            return false;
        }
        return true;
    });
    return found;
}

std::string drawSickness() {
    Value table = data();
    std::vector<double> weights;
    for (size_t i = 1; i <= table.length(); ++i) weights.push_back(table[static_cast<int>(i)]["weight"].toNumber(0));
    // The weights count from 0 and the table from 1, so a pick of 0 means record 1.
    auto pick = util::weightedDraw(weights);
    return pick ? table[static_cast<int>(*pick + 1)]["id"].toString("") : "";
}

std::string sicknessTexturePath() { return loaded().texturePath; }

// The slot is assigned in place: a reference kept from data() stays valid but reads nil until the
// next accessor call loads the list again.
void reset() { slot() = Loaded(); }

}  // namespace data::sicknessData
