/*
 * Loads the three lists of dares into one static table on first use and answers lookups, random
 * draws and reward questions from it. Public calls reach the data through table(), which filters
 * entries with usableDare, so later code reads names and default rewards without testing them
 * again. Display records are not stored: they are built on request from a dare's name and level.
 * reset() empties the shared table, and the next lookup loads it again.
 */
#include "game/data/RiskyRequestData.h"

#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/textHelpers.h"
#include "platform/core/modules.h"

namespace data::RiskyRequestData {

using platform::Table;
using platform::Value;

namespace {

// The order carries the risk number: riskLevel returns the index plus one, so moving an entry
// would change which lists a range covers.
constexpr const char* kLevels[] = {"low", "medium", "high"};
constexpr const char* kArt = "art/menus/preference/";

Value& slot() {
    static Value t;
    return t;
}

using util::textHelpers::upper;

bool usableDare(const Value& d) {
    if (!d.isTable() || !d["name"].isString() || d["name"].str().empty()) return false;
    Value c = d["reward"]["default"]["coins"];
    // The finite test matters because infinity is at least 0 and equals its own floor, so it would
    // otherwise pass as a whole number. Coins of 0 or 25 pass; -1 and 2.5 do not.
    return c.isNumber() && std::isfinite(c.toNumber()) && c.toNumber() >= 0 && c.toNumber() == std::floor(c.toNumber());
}

const Value& table() {
    Value& t = slot();
    if (t.isTable()) return t;
    // The slot becomes a table before the module is read, so a failed load is logged once and not
    // tried again until reset(). Each level still gets a list, if only an empty one, which lets
    // find and getRandomRequest use length() directly.
    t = Value(Table::make());
    std::string err;
    Value module = platform::modules().require(kModule, &err);
    if (!module.isTable()) Log::error("RiskyRequestData: no table \"{}\": {}", kModule, err);
    for (const char* level : kLevels) {
        Value list(Table::make());
        Value raw = module[level];
        for (size_t i = 1; raw.isTable() && i <= raw.length(); ++i) {
            Value d = raw[static_cast<int>(i)];
            if (!usableDare(d)) {
                Log::warn("RiskyRequestData: dare {} of \"{}\" left out: it needs a name and a default reward", i, level);
                continue;
            }
            list.table()->append(d);
        }
        t.set(level, list);
    }
    return t;
}

// Searches low, medium, then high and returns the first match. The level is written only on a
// match, so a caller that passes an empty string can read it as "not found", as levelOf does.
Value find(std::string_view name, std::string* level) {
    for (const char* lv : kLevels) {
        Value list = table()[lv];
        for (size_t i = 1; i <= list.length(); ++i) {
            Value d = list[static_cast<int>(i)];
            if (d["name"] == Value(name)) {
                if (level) *level = lv;
                return d;
            }
        }
    }
    return {};
}

}  // namespace

std::string getString(std::string_view key) { return L(key); }

int riskLevel(std::string_view level) {
    for (int i = 0; i < 3; ++i)
        if (level == kLevels[i]) return i + 1;
    return 0;
}

Value dares(std::string_view level) {
    // Level 0 means an unknown name and counts as false here, so such a name never reaches the
    // table.
    Value list = riskLevel(level) ? table()[std::string(level).c_str()] : Value();
    return list.isTable() ? list : Value(Table::make());
}

std::string getRandomRequest(std::string_view lowest, std::string_view highest) {
    // An unknown lowest level gives 0 and leaves the pool empty. From "medium" to "high" gives 2
    // and 3, so the medium and high lists are pooled and the low one is skipped.
    int lo = riskLevel(lowest), hi = riskLevel(highest);
    std::vector<Value> pool;
    auto add = [&](const char* level) {
        Value list = table()[level];
        for (size_t i = 1; i <= list.length(); ++i) pool.push_back(list[static_cast<int>(i)]);
    };
    if (lo == 1) add("low");
    if (lo >= 1 && lo <= 2 && hi >= 2) add("medium");
    if (hi == 3 && lo >= 1) add("high");
    if (pool.empty()) return "";
    auto at = static_cast<size_t>(util::random(static_cast<double>(pool.size())));
    // The draw is treated as a 1-based position and held within 1 to the pool size before 1 is
    // taken off. With 7 dares, a draw of 3 reads index 2 and a draw of 0 reads index 0.
    return pool[std::min(pool.size(), std::max<size_t>(at, 1)) - 1]["name"].str();
}

Value createRequestInfo(std::string_view level, const Value& entry) {
    const std::string name = entry["name"].toString("");
    const std::string NAME = upper(name), RISK = upper(level);
    // The name goes into picture paths as written, but into text keys in upper case. The request
    // picture serves as the success picture too; only failure has its own.
    const std::string request = std::string(kArt) + "request_" + name + ".png";
    return platform::tbl({{"risk", std::string(level)},
                          {"riskLevel", getString("RISKYREQUEST_LEVEL_TAG") + getString("RISKYREQUEST_" + RISK)},
                          {"rewardLevel", getString("RISKYREQUEST_REWARD_TAG") + getString("RISKYREQUEST_" + RISK)},
                          {"requestImage", request},
                          {"requestText", getString("RISKYREQUEST_" + NAME)},
                          {"successImage", request},
                          {"successText", getString("RISKYREQUEST_" + NAME + "_SUCCESS")},
                          {"failureImage", std::string(kArt) + "failure_" + name + ".png"},
                          {"failureText", getString("RISKYREQUEST_" + NAME + "_FAILURE")},
                          {"reward", entry["reward"]}});
}

Value getRequestInfoByName(std::string_view name) {
    // This name is answered before the table is searched. The record holds only the two failure
    // fields, so callers can't count on a reward or request text in it.
    if (name == "feral") {
        std::string n = getRandomRequest("medium", "high");
        if (n.empty()) return {};
        return platform::tbl({{"failureImage", std::string(kArt) + "failure_" + n + ".png"},
                              {"failureText", getString("RISKYREQUEST_" + upper(n) + "_FAILURE_FERAL")}});
    }
    std::string level;
    Value d = find(name, &level);
    return d.isTable() ? createRequestInfo(level, d) : Value();
}

std::string levelOf(std::string_view name) {
    std::string level;
    find(name, &level);
    return level;
}

Value rewardFor(std::string_view name, std::string_view eggtype) {
    Value d = find(name, nullptr);
    if (!d.isTable()) return {};
    // An egg type without its own entry falls back to "default", which usableDare has already
    // required to hold coins.
    Value own = d["reward"].get(Value(eggtype));
    return own.isTable() ? own : d["reward"]["default"];
}

void reset() { slot() = Value(); }

}  // namespace data::RiskyRequestData
