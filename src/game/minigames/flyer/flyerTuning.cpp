/*
 * Reads the flyer's settings from a live table and falls back, value by value, to a shipped table
 * and then to constants in the code. atLeast judges single numbers; checkTuning then tests the
 * rules that span several numbers and swaps such a group as a whole.
 */
#include "game/minigames/flyer/flyerTuning.h"

#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/data/tuning/balancing.h"
#include "game/minigames/tuning.h"

namespace minigames::flyer {

using platform::Value;

namespace {
void refuse(const std::string& key, const Value& v, double keep) {
    Log::warn("minigame tuning: {} = {} cannot be played; the shipped {} is kept", key, v.toString(), keep);
}

// A number of at least `least` (the shipped one, or `fallback` without it, otherwise).
double atLeast(const Value& table, const Value& shipped, const std::string& key, double least, double fallback) {
    const double keep = shipped[key].isNumber() ? shipped[key].toNumber() : fallback;
    const Value v = table[key];
    // A NaN fails the comparison and is refused like a number that is too small.
    if (v.isNumber() && v.toNumber() >= least) return v.toNumber();
    // A missing key falls back without a log line; only a value that is present and unusable is
    // reported.
    if (!v.isNil()) refuse(key, v, keep);
    return keep;
}
}  // namespace

Tuning checkTuning(const Value& table, const Value& shipped) {
    Tuning t;
    t.coinMultiplier = atLeast(table, shipped, "SPACE_EGG_COIN_MULTIPLIER", 0, 0.002);
    const double shippedTiers[3] = {10000, 25000, 45000};
    bool rising = true;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        t.tiers[static_cast<size_t>(i)] = atLeast(table, shipped, "SPACE_EGG_TIER_" + n, 1, shippedTiers[i]);
        // The cast drops any fraction, so 2.9 charms become 2. Without a shipped number the three
        // tiers give 1, 2 and 3.
        t.charms[static_cast<size_t>(i)] = static_cast<int>(atLeast(table, shipped, "SPACE_EGG_CHARMS_" + n, 0, i + 1));
        if (i > 0 && t.tiers[static_cast<size_t>(i)] <= t.tiers[static_cast<size_t>(i - 1)]) rising = false;
    }
    // Equal tiers count as not rising. All three are replaced, since one shipped tier among two
    // downloaded ones could still be out of order.
    if (!rising) {
        for (int i = 0; i < 3; ++i) {
            const std::string key = "SPACE_EGG_TIER_" + std::to_string(i + 1);
            t.tiers[static_cast<size_t>(i)] = shipped[key].isNumber() ? shipped[key].toNumber() : shippedTiers[i];
            refuse(key, table[key], t.tiers[static_cast<size_t>(i)]);
        }
    }
    t.energyMultiplier = atLeast(table, shipped, "SPACE_EGG_ENERGY_COST_MULTIPLIER", 0, 30);
    t.energyMin = atLeast(table, shipped, "SPACE_EGG_ENERGY_COST_MIN", 0, 1200);
    t.energyMax = atLeast(table, shipped, "SPACE_EGG_ENERGY_COST_MAX", 0, 7200);
    // Each bound may be fine alone and still cross the other, so both are replaced together; the
    // log line names the minimum.
    if (t.energyMin > t.energyMax) {
        refuse("SPACE_EGG_ENERGY_COST_MIN", table["SPACE_EGG_ENERGY_COST_MIN"], shipped["SPACE_EGG_ENERGY_COST_MIN"].toNumber(1200));
        t.energyMin = shipped["SPACE_EGG_ENERGY_COST_MIN"].toNumber(1200);
        t.energyMax = shipped["SPACE_EGG_ENERGY_COST_MAX"].toNumber(7200);
    }
    return t;
}

Tuning tuning() { return checkTuning(data::balancing::B(), ::minigames::tuning::shippedTable()); }

}  // namespace minigames::flyer
