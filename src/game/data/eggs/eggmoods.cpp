/*
 * Loads the mood and tier tables once from script modules, keeps the rows that pass a check, and
 * answers lookups from that cache. A stat value is first turned into a tier name using the egg
 * body's own limits, and the tier then leads to a mood row with the eye and mouth states. Eye and
 * mouth names also map to 1-based indexes, with 0 for an unknown name. The accessors load on first
 * use, and a reset makes the next one load again.
 */
#include "game/data/eggs/eggmoods.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace data::eggmoods {

using platform::Table;
using platform::Value;

namespace {

// The order fixes the mouth indexes, so a name inserted or moved here shifts those after it.
const std::vector<std::string> kMouth = {"angrier", "angry", "chew1", "chew2", "chew3", "chew4",
                                         "cute", "cuter", "feeding", "happier", "happy", "neutral",
                                         "sad", "sadder", "saddest", "pout", "surprised", "chewing"};

struct Tables {
    bool loaded = false;
    Value moods;
    std::vector<std::string> list;
    Value tiers;
};

Tables& tables() {
    static Tables t;
    return t;
}

// An eye field may name any text ("opened" keeps that eye); a mouth field must be a mouth state
// or "undefined", since the mouth refuses other names.
std::string rowFault(const Value& row) {
    if (!row.isTable()) return "not a record";
    for (const char* k : {"left", "right", "mouth"})
        if (!row[k].isString()) return std::string("no text ") + k;
    const std::string m = row["mouth"].str();
    if (m != "undefined" && mouthStateIndex(m) == 0) return "no mouth state \"" + m + "\"";
    if (!row["track"].isNil() && !row["track"].isString()) return "track is no text";
    return "";
}

void load() {
    Tables& t = tables();
    if (t.loaded) return;
    // Set before the modules are read, so a failed load is not tried again until a reset; until
    // then lookups find empty tables.
    t.loaded = true;
    t.moods = Value(Table::make());
    t.tiers = Value(Table::make());
    std::string err;
    Value raw = platform::modules().require(kModule, &err)["moods"];
    if (!raw.isTable()) Log::error("eggmoods: no mood table in \"{}\": {}", kModule, err);
    else
        raw.table()->forEach([&](const Value& k, const Value& v) {
            std::string why = k.isString() ? rowFault(v) : "a name that is no text";
            if (!why.empty()) {
                Log::warn("eggmoods: mood {} left out: {}", k, why);
                return;
            }
            t.moods.set(k, v);
            t.list.push_back(k.str());
        });
    // Tiers come after moods because each tier name is resolved against the rows accepted above. A
    // tier pointing at a rejected mood is therefore left out too.
    Value tiers = platform::modules().require(kTierModule, &err)["tiers"];
    for (const char* stat : {"mood", "food", "energy"}) {
        Value map(Table::make());
        // Each stat gets its map even when the module has none for it, so a lookup finds an empty
        // table.
        t.tiers.set(stat, map);
        Value src = tiers[stat];
        if (!src.isTable()) continue;
        src.table()->forEach([&](const Value& tier, const Value& name) {
            Value rec = name.isString() ? t.moods.get(name) : Value();
            if (rec.isTable()) map.set(tier, rec);
            else Log::warn("eggmoods: tier {} of {} names no mood: {}", tier, stat, name);
        });
    }
}

}  // namespace

// The position in this list is the eye index, so its order matters as much as its contents.
const std::vector<std::string>& eyeStates() {
    static const std::vector<std::string> s = {"angrier", "angry", "blink_cute", "blink_neutral",
                                               "blink_poke", "blink_sleeping", "dizzy", "happier",
                                               "happy", "neutral", "sad", "sadder", "saddest",
                                               "sleepy", "surprised", "tired"};
    return s;
}

int eyeStateIndex(std::string_view state) {
    const auto& s = eyeStates();
    auto it = std::find(s.begin(), s.end(), state);
    // Shifted by one so that 0 can mean unknown: "angrier" gives 1 and "tired" 16.
    return it == s.end() ? 0 : static_cast<int>(it - s.begin()) + 1;
}

int mouthStateIndex(std::string_view state) {
    auto it = std::find(kMouth.begin(), kMouth.end(), state);
    if (it == kMouth.end()) return 0;
    const int pos = static_cast<int>(it - kMouth.begin()) + 1;  // 1..18
    // "surprised" stands at 17 but shares index 16 with "pout", so 17 is never returned.
    return pos == 17 ? 16 : pos;
}

std::string mouthStateOf(int index) {
    // Index 17 has no name of its own, and 16 reads back as "pout", so "surprised" does not
    // survive a round trip.
    if (index < 1 || index > 18 || index == 17) return "";
    return kMouth[static_cast<size_t>(index - 1)];
}

const Value& moods() {
    load();
    return tables().moods;
}

const std::vector<std::string>& moodlist() {
    load();
    return tables().list;
}

Value mood(std::string_view name) { return moods().get(Value(name)); }

const Value& tierExpressions() {
    load();
    return tables().tiers;
}

// The last entry whose limit is at least the value wins, which is why the loop runs on after a
// match. With limits 100, 60 and 30 in that order, 45 gives the tier of 60. The list must run from
// high to low for this; a value above all limits gives empty text.
std::string tierOf(const Value& body, std::string_view stat, double value) {
    Value list = body[std::string(stat)]["tiers"];
    std::string tier;
    if (!list.isTable()) return tier;
    for (size_t i = 1; i <= list.length(); ++i) {
        Value e = list[static_cast<int>(i)];
        if (e["val"].isNumber() && e["val"].toNumber() >= value && e["tierName"].isString()) tier = e["tierName"].str();
    }
    return tier;
}

Value faceOf(const Value& body, std::string_view stat, double value) {
    // Any stat other than food or mood is read as energy.
    const std::string key = stat == "food" || stat == "mood" ? std::string(stat) : "energy";
    std::string tier = tierOf(body, key, value);
    if (tier.empty()) return Value();
    return tierExpressions()[key].get(Value(tier));
}

// References handed out earlier stay bound to the same storage, but show it emptied until the next
// load.
void reset() { tables() = Tables(); }

}  // namespace data::eggmoods
