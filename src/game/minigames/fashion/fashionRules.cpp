/*
 * Holds the rules of the fashion game as plain functions over data, with randomness passed in as a
 * draw function whose bounds are inclusive. makeCatalogue filters the raw tables into outfits and
 * decoy pools, pickOutfit chooses an outfit index and Level::start resets the round for the chosen
 * outfit. During play makeBubble fills bubbles, tapItem judges a tap and clockChange turns that
 * verdict into milliseconds. The remaining functions handle bubble movement, one-time clock events
 * and text.
 */
#include "game/minigames/fashion/fashionRules.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"

namespace minigames::fashion {

using platform::Value;

// Rows are in ascending order of their first number, the last level of the tier. The 0 in the
// final row means no upper limit, so it has to stay last.
const std::array<Tier, 6>& tiers() {
    static const std::array<Tier, 6> t{{
        {2, 1.5, 25, 2, 0, 5},
        {5, 1.7, 20, 1, 5, 10},
        {9, 2.0, 15, 0, 10, 20},
        {13, 2.0, 15, 0, 10, 30},
        {17, 2.2, 15, 0, 15, 50},
        {0, 2.2, 10, 0, 20, 50},
    }};
    return t;
}

// Returns a 1-based tier: level 2 gives 1, level 3 gives 2, and level 18 passes every limit and
// lands on the open-ended tier 6.
int tierOfLevel(int level) {
    int t = 1;
    for (const auto& tr : tiers()) {
        if (tr.lastLevel == 0 || level <= tr.lastLevel) return t;
        ++t;
    }
    return static_cast<int>(tiers().size());
}

const Tier& tier(int t) { return tiers()[static_cast<size_t>(std::clamp(t, 1, 6) - 1)]; }

// With draws from 1 to 100, a percent of 0 never succeeds, 25 succeeds on 1 to 25, and 100 always
// succeeds.
bool roll(int percent, const Draw& draw) { return draw(1, 100) <= percent; }

// The category comes from the first two letters of the id; "ac" and "ey" share one. An unknown
// prefix or an id that is too short gives -1, which callers must test before indexing.
int categoryOf(const std::string& id) {
    const std::string p = id.substr(0, 2);
    if (p == "ac" || p == "ey") return AC;
    if (p == "hr") return HR;
    if (p == "ht") return HT;
    if (p == "on") return ON;
    if (p == "st") return ST;
    return -1;
}

const char* poolTypeName(int category) {
    static const char* names[] = {"acc", "hair", "hat", "onsie", "sticker"};
    return names[std::clamp(category, 0, kCategories - 1)];
}

namespace {
// Script lists count from 1; entries that are not strings are skipped.
std::vector<std::string> strings(const Value& list) {
    std::vector<std::string> out;
    for (int i = 1; i <= static_cast<int>(list.length()); ++i)
        if (list[i].isString()) out.push_back(list[i].toString());
    return out;
}

Outfit outfitOf(const Value& list) {
    Outfit o;
    for (int i = 1; i <= static_cast<int>(list.length()); ++i) {
        const Value& e = list[i];
        if (!e["id"].isString()) continue;
        OutfitItem it{e["id"].toString(), platform::tbl()};
        // Only numeric placement fields are copied, so an absent one stays unset rather than
        // becoming 0.
        for (const char* k : {"x", "y", "rot", "scale"})
            if (e[k].isNumber()) it.placement.set(k, e[k].toNumber());
        o.push_back(std::move(it));
    }
    return o;
}
}  // namespace

Catalogue makeCatalogue(const Value& data, const std::function<bool(const std::string&)>& known,
                        const std::array<std::vector<ItemInfo>, kCategories>& typeItems) {
    Catalogue c;
    c.sheets = strings(data["sheets"]);
    c.exclusions = strings(data["exclusions"]);
    const std::set<std::string> excluded(c.exclusions.begin(), c.exclusions.end());
    const std::set<std::string> sheets(c.sheets.begin(), c.sheets.end());
    // Takes the outfit by value so that its items can be moved out. An item survives only if it is
    // not excluded, is known to the database and has a recognised category.
    auto clean = [&](Outfit o) {
        Outfit kept;
        for (auto& it : o) {
            if (excluded.count(it.id) || !known(it.id) || categoryOf(it.id) < 0) {
                Log::debug("Removing " + it.id + " from an outfit!");
                continue;
            }
            kept.push_back(std::move(it));
        }
        return kept;
    };
    c.tutorial = clean(outfitOf(data["tutorial"]));
    if (c.tutorial.size() < 2) {
        Log::warn("fashion: the tutorial outfit has fewer than two known items");
        // Cleared rather than left with a single item, so an empty tutorial means there is none to
        // play.
        c.tutorial.clear();
    }
    const Value& groups = data["groups"];
    for (int g = 1; g <= static_cast<int>(groups.length()); ++g) {
        std::vector<Outfit> group;
        for (int i = 1; i <= static_cast<int>(groups[g].length()); ++i) {
            Outfit o = clean(outfitOf(groups[g][i]));
            if (o.size() < 2) {
                Log::warn("fashion: an outfit of group " + std::to_string(g) + " has fewer than two known items; dropped");
                continue;
            }
            group.push_back(std::move(o));
        }
        // A group is added even when all its outfits were dropped, so later groups keep their
        // positions.
        c.groups.push_back(std::move(group));
    }
    // Decoys are limited to items whose sheet is on the catalogue's sheet list, and exclusions
    // apply here too.
    for (int k = 0; k < kCategories; ++k)
        for (const auto& it : typeItems[static_cast<size_t>(k)])
            if (sheets.count(it.sheet) && !excluded.count(it.id)) c.pools[static_cast<size_t>(k)].push_back(it.id);
    return c;
}

// Picks evenly among the outfits not yet used and marks the pick in the caller's list. Once all
// are marked, every index is open again and the marks stay, so repeats are possible from then on.
// Returns -1 only for an empty list.
int pickOutfit(std::vector<bool>& chosen, const Draw& draw) {
    if (chosen.empty()) return -1;
    std::vector<int> open;
    for (size_t i = 0; i < chosen.size(); ++i)
        if (!chosen[i]) open.push_back(static_cast<int>(i));
    if (open.empty()) {
        Log::debug("Ran out of valid outfits for this tier, picking from the already chosen pile!");
        for (size_t i = 0; i < chosen.size(); ++i) open.push_back(static_cast<int>(i));
    }
    const int pick = open[static_cast<size_t>(draw(1, static_cast<int>(open.size())) - 1)];
    chosen[static_cast<size_t>(pick)] = true;
    return pick;
}

// Derives the lookup sets from the new outfit and forgets found items and reversals. The tier and
// correctItemNeeded are left as they were.
void Level::start(Outfit o) {
    outfit = std::move(o);
    keys.clear();
    found.clear();
    reversals = 0;
    categories = {false, false, false, false, false};
    for (const auto& it : outfit) {
        keys.insert(it.id);
        if (int k = categoryOf(it.id); k >= 0) categories[static_cast<size_t>(k)] = true;
    }
}

BubbleContent makeBubble(Level& level, const Catalogue& cat, const std::optional<std::string>& given, const Draw& draw) {
    BubbleContent b;
    const Tier& t = tier(level.tier);
    // Rolled before the given item is looked at, so a draw is used up even when the result is
    // ignored.
    const bool time = roll(t.timeBubbleChance, draw);
    if (given) {
        b.itemId = *given;
        b.outfitItem = true;
    } else if (time) {
        b.isTime = true;
    } else if (!level.outfit.empty() &&
               (roll(t.outfitItemChance, draw) || level.correctItemNeeded >= kForceOutfitItemAfter)) {
        // Reached by the roll, or without luck once correctItemNeeded hits its limit. A time
        // bubble still goes first, since that branch is tested earlier.
        const auto& pick = level.outfit[static_cast<size_t>(draw(1, static_cast<int>(level.outfit.size())) - 1)];
        b.itemId = pick.id;
        // An item already found is swapped for the first missing one in outfit order. When nothing
        // is missing, the drawn item stays.
        if (level.found.count(pick.id)) {
            for (const auto& it : level.outfit)
                if (!level.found.count(it.id)) {
                    b.itemId = it.id;
                    break;
                }
        }
        b.outfitItem = true;
    } else {
        int k = draw(1, kCategories) - 1;
        // Steers some decoys towards the outfit: a drawn category the outfit does not use is
        // replaced by the first one it does use.
        if (roll(kDecoyFromOutfitCategory, draw) && !level.categories[static_cast<size_t>(k)]) {
            for (int j = 0; j < kCategories; ++j)
                if (level.categories[static_cast<size_t>(j)]) {
                    k = j;
                    break;
                }
        }
        // An empty pool is never drawn from: the nearest category with items serves.
        for (int j = 0; j < kCategories && cat.pools[static_cast<size_t>(k)].empty(); ++j) k = (k + 1) % kCategories;
        const auto& pool = cat.pools[static_cast<size_t>(k)];
        if (!pool.empty()) {
            b.itemId = pool[static_cast<size_t>(draw(1, static_cast<int>(pool.size())) - 1)];
        } else if (!level.outfit.empty()) {
            b.itemId = level.outfit.front().id;  // no pools at all: a bubble still holds something
        } else {
            b.isTime = true;
        }
    }
    // Time bubbles count as misses as well, so they also bring the forced outfit item closer.
    if (b.outfitItem) {
        level.correctItemNeeded = 0;
    } else {
        ++level.correctItemNeeded;
    }
    return b;
}

// Membership is tested before repetition, so an id outside the outfit is always Wrong however
// often it is tapped. Only the first tap on an outfit item changes the level.
Tap tapItem(Level& level, const std::string& id) {
    if (!level.keys.count(id)) return Tap::Wrong;
    if (level.found.count(id)) return Tap::Repeat;
    level.found.insert(id);
    return Tap::Found;
}

double clockChange(Tap tap) {
    switch (tap) {
        case Tap::Found: return kFoundGainMs;
        case Tap::Wrong: return -kWrongLossMs;
        case Tap::Repeat: return 0;
    }
    return 0;
}

// The cap is tested before the roll, so no draw is used once it is reached. The count starts again
// with Level::start.
bool reverses(Level& level, const Draw& draw) {
    if (level.reversals >= kMaxReversals) return false;
    if (!roll(tier(level.tier).reversalChance, draw)) return false;
    ++level.reversals;
    return true;
}

// Cycles through 1, 3, 2 and back to 1; for c = 1, (1 + 1) % 3 + 1 = 3.
int nextColour(int c) { return (c + 1) % 3 + 1; }

// Wraps to the opposite edge and keeps the overshoot, so spacing survives. With top 0 and bottom
// 100, moving up at y = -5 re-enters at 95, and moving down at y = 105 re-enters at 5.
double reenterY(double y, int direction, double top, double bottom) {
    return direction < 0 ? bottom - (top - y) : top + (y - bottom);
}

bool pastExit(double y, int direction, double top, double bottom) { return direction < 0 ? y < top : y > bottom; }

// Each event fires once per set of flags: if the clock gains time and falls through the same
// window again, nothing is reported. Above 5900 ms there is no event.
ClockEvent checkClock(double ms, ClockFlags& flags) {
    if (ms <= kTimeUpMs) {
        if (flags.timedOut) return ClockEvent::None;
        flags.timedOut = true;
        return ClockEvent::TimeUp;
    }
    // Windows (900, 1900], (1900, 2900], ... (4900, 5900]; the first matching only.
    for (int w = 4; w >= 0; --w) {
        // w = 4 is the window nearest zero, from 900 to 1900, and w = 0 the highest, from 4900.
        // Exactly 1900 ms still belongs to w = 4, because the upper bound is inclusive.
        const double lo = 900 + 1000.0 * (4 - w), hi = lo + 1000;
        if (ms > lo && ms <= hi) {
            if (flags.low[static_cast<size_t>(w)]) return ClockEvent::None;
            flags.low[static_cast<size_t>(w)] = true;
            return ClockEvent::Warning;
        }
    }
    return ClockEvent::None;
}

std::string clockText(double ms) {
    // Rounds down to whole seconds and treats negative time as zero: 65999 ms becomes 65 and shows
    // as "1:05".
    const double s = std::floor(std::max(0.0, ms) / 1000);
    const int minutes = static_cast<int>(std::floor(s / 60));
    const int seconds = static_cast<int>(std::fmod(s, 60));
    return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

// Matches exact levels only; any other level gives an empty string, which callers must take as no
// message.
std::string encouragementKey(int level) {
    static const std::pair<int, const char*> keys[] = {
        {2, "MG_FASHION_ENCOURAGEMENT_LVL_2"},   {5, "MG_FASHION_ENCOURAGEMENT_LVL_5"},
        {10, "MG_FASHION_ENCOURAGEMENT_LVL_10"}, {12, "MG_FASHION_ENCOURAGEMENT_LVL_12"},
        {15, "MG_FASHION_ENCOURAGEMENT_LVL_15"}, {18, "MG_FASHION_ENCOURAGEMENT_LVL_18"},
        {20, "MG_FASHION_ENCOURAGEMENT_LVL_20"},
    };
    for (const auto& [l, key] : keys)
        if (l == level) return key;
    return "";
}

}  // namespace minigames::fashion
