/*
 * Checks and edits the list of received spell records. fault is the gate for a single record and
 * dropFaulty applies it to a list, while userSpells finds that list inside the user's record and
 * removeFirstMatching takes one entry out. Known spells are those the animation module names,
 * loaded once on first use.
 */
#include "game/data/spellRecords.h"

#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvMath.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"

namespace data::spellRecords {

using platform::Value;

namespace {

const Value& table() {
    static Value t;
    static bool loaded = false;
    if (!loaded) {
        // Set before the attempt, so a failed load is logged once and not repeated. The empty
        // table then makes each spell unknown, and fault rejects the records for their EP1.
        loaded = true;
        std::string err;
        t = platform::modules().require(kAnimationModule, &err);
        if (t["data"].isTable()) t = t["data"];
        if (!t.isTable()) {
            Log::error("spells: no animation table in \"{}\": {}", kAnimationModule, err);
            t = Value(platform::Table::make());
        }
    }
    return t;
}

bool wholeIn(const Value& v, double lo, double hi) {
    if (!v.isNumber()) return false;
    const double n = v.toNumber();
    // 3.0 passes as whole and 3.5 does not; NaN and infinity are turned away first.
    return std::isfinite(n) && n == std::floor(n) && n >= lo && n <= hi;
}

bool idForm(const Value& v) {
    if (!v.isString() || v.str().empty() || v.str().size() > kMaxId) return false;
    const std::string letters = qvl1000::qvMath::RID_ALPHABET;
    for (char c : v.str())
        if (letters.find(c) == std::string::npos) return false;
    return true;
}

bool senderForm(const Value& v) {
    if (!v.isString() || v.str().empty() || v.str().size() > kMaxSender) return false;
    // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 letters, pass; as
    // negative chars they would fall below 0x20. The length limit above counts bytes as well.
    for (unsigned char c : v.str())
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

std::string animationOf(const std::string& spellId) {
    Value a = table()[spellId];
    return a.isString() ? a.str() : "";
}

std::optional<std::string> fault(const Value& r) {
    if (!r.isTable()) return "not a record";
    if (!r["EP1"].isString() || animationOf(r["EP1"].str()).empty()) return "EP1 is no known spell";
    if (!wholeIn(r["EP2"], 1, 5)) return "EP2 is no whole number from 1 to 5";
    if (!wholeIn(r["EP3"], 1, 10)) return "EP3 is no whole number from 1 to 10";
    if (!idForm(r["EP4"])) return "EP4 is no egg id";
    if (!senderForm(r["SU"])) return "SU is no sender name";
    return std::nullopt;
}

Value userSpells(const Value& userData) {
    if (!userData.isTable()) return {};
    Value nestara = userData["nestara"];
    // Whatever is not a table on the way down is replaced by a new one, hung into its parent, so
    // the returned list belongs to the user's record and changes to it stay there.
    if (!nestara.isTable()) {
        nestara = Value(platform::Table::make());
        userData.set("nestara", nestara);
    }
    Value events = nestara["spellEvents"];
    if (!events.isTable()) {
        events = Value(platform::Table::make());
        events.set("lastUpdate", 0);
        nestara.set("spellEvents", events);
    }
    Value spells = events["spells"];
    if (!spells.isTable()) {
        spells = Value(platform::Table::make());
        events.set("spells", spells);
    }
    return spells;
}

int dropFaulty(const Value& spells) {
    if (!spells.isTable()) return 0;
    int dropped = 0;
    // Runs from the end because a removal moves later entries down. Going up with entries 2 and 3
    // faulty, removing 2 would put the other in its place and the loop would step over it.
    for (int i = static_cast<int>(spells.length()); i >= 1; --i) {
        if (auto why = fault(spells[i])) {
            Log::warn("spells: dropped a received spell record ({}): {}", *why, platform::jsonEncode(spells[i]).substr(0, 200));
            spells.table()->remove(i);
            ++dropped;
        }
    }
    return dropped;
}

bool removeFirstMatching(const Value& spells, const Value& record) {
    if (!spells.isTable() || !record.isTable()) return false;
    for (int i = 1; i <= static_cast<int>(spells.length()); ++i) {
        Value s = spells[i];
        // The three fields together identify a record; a second equal one stays in the list.
        if (s["RU"] == record["RU"] && s["TS"] == record["TS"] && s["SU"] == record["SU"]) {
            spells.table()->remove(i);
            return true;
        }
    }
    return false;
}

std::string greetingKey(int n) { return "NESTARA_SPELL_GREETING_0" + std::to_string(n); }

std::string messageKey(int n) {
    char buf[40];
    // Two digits: 3 gives "_03" and 10 gives "_10", while greetingKey's fixed zero suits its
    // single digits 1 to 5.
    std::snprintf(buf, sizeof buf, "NESTARA_SPELL_MESSAGE_%02d", n);
    return buf;
}

}  // namespace data::spellRecords
