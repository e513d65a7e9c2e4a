/*
 * Turns two balancing tables, the one in use and the shipped one, into plain structs for the board
 * games. Numbers pass through checked(), which tries the first table, then the shipped one, then a
 * built-in fallback; payout lists and flags have their own reading. checkCode() then compares the
 * three difficulties with each other, since values that pass alone may not fit together. code()
 * and tiles() feed the live table into these checks and build a new struct on each call.
 */
#include "game/minigames/tuning.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/Lumarind/lmLog.h"
#include "game/data/tuning/balancing.h"
#include "game/util/datatable.h"
#include "game/util/numbers.h"

namespace minigames::tuning {

using platform::Value;

namespace {

const char* const kNames[3] = {"easy", "medium", "hard"};
const char* const kKeys[3] = {"Easy", "Medium", "Hard"};
const char* const kUpper[3] = {"EASY", "MEDIUM", "HARD"};

bool isPayout(const Value& v) {
    // An empty list is refused too, so a payout taken from a table has at least one entry.
    if (!v.isTable() || v.length() == 0) return false;
    // Indices of a Value list start at 1. One bad or negative entry refuses the whole list; zero
    // is allowed.
    for (size_t i = 1; i <= v.length(); ++i)
        if (!util::finite(v[static_cast<int>(i)]) || v[static_cast<int>(i)].toNumber() < 0) return false;
    return true;
}

std::vector<double> payoutOf(const Value& v) {
    std::vector<double> out;
    if (!isPayout(v)) return out;
    for (size_t i = 1; i <= v.length(); ++i) out.push_back(v[static_cast<int>(i)].toNumber());
    return out;
}

double number(const Value& table, const Value& shipped, const std::string& key, double fallback) {
    return checked(table, shipped, key, fallback, [](double x) { return x >= 0; });
}

CodeDifficulty difficulty(const Value& t, const Value& s, int i) {
    CodeDifficulty d;
    const std::string k = std::string("em") + kKeys[i], u = std::string("RORARIZARIZ_") + kUpper[i];
    d.name = kNames[i];
    // The test refuses fractions before the cast, so 4.5 slots fall back rather than become 4. The
    // last-resort count is 3, 4 or 5 for easy, medium and hard, and 5 is what checkCode() demands
    // of hard.
    d.slots = static_cast<int>(checked(t, s, k + "Slots", 3 + i, [](double x) { return x == std::floor(x) && x >= 3 && x <= 5; }));
    d.objects = static_cast<int>(checked(t, s, k + "Objects", 6, [](double x) { return x == std::floor(x) && x >= 2 && x <= 8; }));
    d.attempts = static_cast<int>(checked(t, s, k + "Attempts", 8, [](double x) { return x == std::floor(x) && x >= 1 && x <= 20; }));
    // Any finite number in the first table wins here, and only 1 means repeats: a 2 turns them off
    // and does not bring back the shipped value.
    const Value dupes = util::finite(t[k + "Dupes"]) ? t[k + "Dupes"] : s[k + "Dupes"];
    d.repeats = dupes.toNumber() == 1;
    if (isPayout(t[k + "Payout"])) d.payout = payoutOf(t[k + "Payout"]);
    else {
        d.payout = payoutOf(s[k + "Payout"]);
        if (!t[k + "Payout"].isNil()) Log::warn("minigame tuning: {}Payout is no list of scores; the shipped one is kept", k);
        // With neither list usable, a single zero keeps payout from being empty.
        if (d.payout.empty()) d.payout = {0};
    }
    for (int j = 0; j < 3; ++j) {
        // Keys count from 1 while the arrays count from 0: for easy, j = 0 reads
        // RORARIZARIZ_EASY_TIER_1 into tiers[0].
        d.tiers[static_cast<size_t>(j)] = number(t, s, u + "_TIER_" + std::to_string(j + 1), 1e9);
        d.charms[static_cast<size_t>(j)] = static_cast<int>(number(t, s, u + "_CHARMS_" + std::to_string(j + 1), 0));
    }
    return d;
}

bool fits(const CodeDifficulty& d, const CodeDifficulty& hard) {
    // Counts are compared one by one, so 10 attempts against hard's 8 fail even with fewer slots.
    // Without repeats, 5 slots need at least 5 objects.
    return d.slots <= hard.slots && d.objects <= hard.objects && d.attempts <= hard.attempts && (d.repeats || d.slots <= d.objects);
}

}  // namespace

double checked(const Value& table, const Value& shipped, const std::string& key, double fallback,
               const std::function<bool(double)>& ok, std::string_view what) {
    const Value v = table[key];
    // The finite test comes first, so `ok` sees neither a missing value nor NaN.
    if (util::finite(v) && ok(v.toNumber())) return v.toNumber();
    const Value s = shipped[key];
    // The shipped value must pass the same test; otherwise the caller's fallback is used, which is
    // not tested and so must be playable itself.
    const double keep = util::finite(s) && ok(s.toNumber()) ? s.toNumber() : fallback;
    if (!v.isNil()) Log::warn("{}: {} = {} cannot be played; the shipped {} is kept", what, key, v.toString(), keep);
    return keep;
}

Value shippedTable() {
    static Value shipped;
    // The loaded table is kept for later calls. The empty table used when loading gives none is
    // not nil either, so loading isn't repeated and lookups end at the fallbacks.
    if (shipped.isNil()) {
        auto r = util::loadDataTable(data::balancing::kModuleName);
        shipped = r.shipped.isTable() ? r.shipped : r.data;
        if (!shipped.isTable()) shipped = platform::tbl({});
    }
    return shipped;
}

Code checkCode(const Value& table, const Value& shipped) {
    Code c;
    for (int i = 0; i < 3; ++i) c.difficulties[static_cast<size_t>(i)] = difficulty(table, shipped, i);
    // Hard is what the screen is built for: every other difficulty must fit in it, and a code without
    // repeats needs enough objects.
    const auto& hard = c.difficulties[2];
    // Hard must have exactly 5 slots: a 4 passes the range test in difficulty() but is refused
    // here.
    bool ok = hard.slots == 5 && (hard.repeats || hard.slots <= hard.objects);
    for (int i = 0; i < 2 && ok; ++i) ok = fits(c.difficulties[static_cast<size_t>(i)], hard);
    if (!ok) {
        Log::warn("minigame tuning: the downloaded code-breaking difficulties do not fit the hard one; the shipped ones are kept");
        // The three are replaced as a set, because keeping some downloaded ones beside a shipped
        // hard could break the fit again. Passing `shipped` twice takes the downloaded table out
        // of the lookup.
        for (int i = 0; i < 3; ++i) c.difficulties[static_cast<size_t>(i)] = difficulty(shipped, shipped, i);
    }
    c.losePayout = number(table, shipped, "emLosePayout", 0);
    c.coinsPerScore = number(table, shipped, "RORARIZARIZ_COINS_PER_SCORE", 0.1);
    c.energyMultiplier = number(table, shipped, "RORARIZARIZ_ENERGY_COST_MULTIPLIER", 0);
    c.energyMin = number(table, shipped, "RORARIZARIZ_ENERGY_COST_MIN", 0);
    // The maximum is lifted to the minimum when it lies below it: 5 and 3 give 5 and 5, so the
    // range is never reversed.
    c.energyMax = std::max(c.energyMin, number(table, shipped, "RORARIZARIZ_ENERGY_COST_MAX", 0));
    c.excitedMs = number(table, shipped, "emExcitedDuration", 1000);
    c.concentratingMs = number(table, shipped, "emConcentratingDuration", 1000);
    c.secretSlideMs = number(table, shipped, "emSecretSlideDuration", 500);
    c.showResultMs = number(table, shipped, "emShowResultDuration", 1000);
    return c;
}

Tiles checkTiles(const Value& table, const Value& shipped) {
    Tiles t;
    // Stricter than number(): zero is refused as well for the slide time, swipe distance and merge
    // scale.
    auto positive = [](double x) { return x > 0; };
    t.slideTime = checked(table, shipped, "DOVOVAZADEV_TILE_SLIDE_TIME", 100, positive);
    t.swipeDistance = checked(table, shipped, "DOVOVAZADEV_SWIPE_DISTANCE", 40, positive);
    t.mergeScale = checked(table, shipped, "DOVOVAZADEV_MERGE_SCALE", 1.2, positive);
    t.noSwipeDelay = table["DOVOVAZADEV_NO_SWIPE_DELAY"].truthy();
    for (int j = 0; j < 3; ++j) {
        t.tiers[static_cast<size_t>(j)] = number(table, shipped, "DOVOVAZADEV_TIER_" + std::to_string(j + 1), 1e9);
        t.charms[static_cast<size_t>(j)] = static_cast<int>(number(table, shipped, "DOVOVAZADEV_CHARMS_" + std::to_string(j + 1), 0));
    }
    t.coinMultiplier = number(table, shipped, "DOVOVAZADEV_COIN_MULTIPLIER", 0.01);
    t.energyMultiplier = number(table, shipped, "DOVOVAZADEV_ENERGY_COST_MULTIPLIER", 0);
    t.energyMin = number(table, shipped, "DOVOVAZADEV_ENERGY_COST_MIN", 0);
    t.energyMax = std::max(t.energyMin, number(table, shipped, "DOVOVAZADEV_ENERGY_COST_MAX", 0));
    return t;
}

Code code() { return checkCode(data::balancing::B(), shippedTable()); }
Tiles tiles() { return checkTiles(data::balancing::B(), shippedTable()); }

}  // namespace minigames::tuning
