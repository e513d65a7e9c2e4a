// What exactly an egg asks for once a weight table's option is taken.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonEggPrefs_shared.h"
#include "game/addons/addonEnvEffects.h"
#include "game/data/items/dbmanager.h"
#include "game/data/RiskyRequestData.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/util/time/timestamp.h"
#include "game/util/weighted.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace addons {

using data::db::DBTypes;
using data::models::modelEgg;
using platform::Table;
using platform::tbl;
using platform::Value;
using namespace eggprefs;

namespace {

// Copies every entry of a map into the adjustment map (later sources replace earlier values).
void copyInto(const Value& into, const Value& from) {
    // A source that is not a table is skipped, so callers can pass a lookup that found nothing.
    if (!from.isTable()) return;
    from.table()->forEach([&](const Value& k, const Value& v) {
        // Entries that are not finite numbers are dropped, which keeps NaN and infinity out of the
        // weights later summed from this map.
        if (v.isNumber() && std::isfinite(v.toNumber())) into.set(k, v);
    });
}

// Reads one key's adjustment. A missing map, a missing key or a value that is not a finite number
// gives 0, so callers can add the result to a weight without a check.
double adjustOf(const Value& adjust, const std::string& key) {
    Value v = adjust.isTable() ? adjust.get(Value(key)) : Value();
    return v.isNumber() && std::isfinite(v.toNumber()) ? v.toNumber() : 0;
}

// A weighted draw over {name, weight} candidates; the taken name or "".
std::string drawName(const std::vector<std::pair<std::string, double>>& candidates) {
    std::vector<double> weights;
    for (const auto& c : candidates) weights.push_back(c.second);
    // The draw gives an index into weights, which fits candidates because both are in the same
    // order.
    auto at = util::weightedDraw(weights);
    return at ? candidates[*at].first : "";
}

}  // namespace

// ---- The adjustment map ----

std::string addonEggPrefs::getTimeOfDay(std::optional<double> seconds) {
    double t = seconds ? *seconds : modelEgg::now();
    // Hours 6 to 18 count as day, so 18:59 is day and 19:00 is night. The weather code draws its
    // own line at 7 to 17, with 6 and 18 as dawn and dusk, so the two tests are not
    // interchangeable.
    int hour = platform::localDate(t).hour;
    return hour < 6 || hour > 18 ? "night" : "day";
}

std::pair<std::string, std::string> addonEggPrefs::getWeather() { return addonEnvEffects::getWeather(); }

Value addonEggPrefs::buildDynamicWeights(const EggPtr&) const {
    Value out(Table::make());
    Value dw = eggprefValue("DynamicWeights");
    if (!dw.isTable()) return out;
    auto [weather, season] = getWeather();
    Value seasons = dw["season"];
    if (seasons.isTable()) {
        // The order of the copies matters, as a later one replaces an earlier one instead of
        // adding to it. If the season, the entry for all seasons and the time of day give the same
        // key 5, 10 and 20, the result is 20, not 35.
        copyInto(out, seasons[season.c_str()][weather.c_str()]);
        copyInto(out, seasons["all"][weather.c_str()]);
    }
    copyInto(out, dw["timeofday"][getTimeOfDay().c_str()]);
    return out;
}

// ---- Items ----

std::optional<std::pair<std::string, double>> addonEggPrefs::getItemPersonality(const Value& def) {
    // `person` maps personality names to numbers, and the name with the largest positive number
    // wins.
    Value person = def["person"];
    if (!person.isTable()) return std::nullopt;
    std::optional<std::pair<std::string, double>> best;
    person.table()->forEach([&](const Value& k, const Value& v) {
        if (!k.isString() || !v.isNumber() || !(v.toNumber() > 0)) return;
        // The comparison is strict, so on a tie the entry visited first stays.
        if (!best || v.toNumber() > best->second) best = std::make_pair(k.str(), v.toNumber());
    });
    return best;
}

// Turns the egg's basePref into one flat adjustment for an item. Likes are tested before dislikes
// and the first hit returns, so an item in two liked categories and a disliked one gets the liked
// weight, once.
double addonEggPrefs::getStaticWeightAdjustment(const EggPtr& egg, const Value& def) const {
    Value cats = def["categories"];
    if (!cats.isTable() || !egg) return 0;
    Value prefs = egg->data["basePref"];
    if (!prefs["like"].isTable() || !prefs["dislike"].isTable()) {
        auto m = manager();
        (void)m;
        if (!prefs["like"].isTable()) Log::debug("Egg basePref table missing like table");
        if (!prefs["dislike"].isTable()) Log::debug("Egg basePref table missing dislike table");
    }
    for (const auto& c : setNames(prefs["like"]))
        if (setHas(cats, c)) return eggprefNumber("EGGPREF_LIKED_CATEGORY_WEIGHT");
    for (const auto& c : setNames(prefs["dislike"]))
        if (setHas(cats, c)) return eggprefNumber("EGGPREF_DISLIKED_CATEGORY_WEIGHT");
    return 0;
}

// Searches the houses' inventories and then the user's, where an entry's first slot holds the item
// id. Each call walks the lists again, and getItemForMeters can call it for every item of a table.
bool addonEggPrefs::doesUserOwnItem(const std::string& id) const {
    auto holds = [&id](const Value& inv) {
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
            if (data::models::listAt(inv[static_cast<int>(i)], 1) == Value(id)) return true;
        return false;
    };
    auto m = manager();
    if (!m) return false;
    for (const auto& [hid, house] : m->houses)
        if (house && holds(house->data["inv"])) return true;
    // The player's items are kept in the user's inventory (houses pass theirs on).
    auto u = user();
    return u && holds(u->data["inv"]);
}

// The core behind the item choosers below. A kindOverride names the table directly; without one
// the stat of the first meter entry decides, so the order of meters matters. Items the user holds
// are weighed first if asked for, then the whole table if that left nothing, and one candidate is
// drawn by weight. The result is nil when no item qualifies.
Value addonEggPrefs::getItemForMeters(const EggPtr& egg, const Value& adjust, const Value& meters, bool ownedFirst,
                                      const std::string& kindOverride) {
    if (!egg || !egg->data.isTable()) return {};
    Value lowest = meters.isTable() ? meters[1] : Value();
    const std::string stat = text(lowest["stat"]);
    std::string table;
    const char* capKey = nullptr;
    uint32_t excluded = DBTypes::TUTORIAL;
    setupTrackingTable(egg);
    // The lambdas below read this reference until the end of the call, so nothing in between may
    // drop the egg's entry from requests.
    const Tracking& tracked = requests[egg->_id];
    std::string personality;
    const bool statCase = kindOverride.empty();
    if (kindOverride == "books") {
        table = "books";
        capKey = "EGGPREF_COIN_CAP_BOOKS";
    } else if (kindOverride == "clothes") {
        table = "clothes";
        capKey = "EGGPREF_COIN_CAP_CLOTHES";
        // Clothing types tracked for this egg join the tutorial bit in the mask, while the other
        // tables are filtered on the tutorial bit alone.
        excluded |= tracked.clothing;
        personality = egg->getPersonality().first;
    } else if (stat == "clean") {
        table = "hygene";
        capKey = "EGGPREF_COIN_CAP_CLEANING";
    } else if (stat == "food") {
        table = "food";
        capKey = "EGGPREF_COIN_CAP_FOOD";
    } else if (stat == "energy") {
        // Energy and mood requests need no item table, so both branches return before the database
        // is touched.
        return tbl({{"item", "sleep"}, {"category", "minigame"}});
    } else if (stat == "mood") {
        return getMicrogame(egg);
    } else {
        return {};
    }
    auto db = comps::dbmanager::instance();
    // Only a table loaded by this call is unloaded at the end; one that was already loaded stays
    // for its other users.
    const bool loadedHere = !db->isLoaded(table);
    if (loadedHere) db->load(std::vector<std::string>{table});
    Value items = db->isLoaded(table) && db->tables[table] ? db->tables[table]->data : Value();
    auto u = user();
    const double coins = u ? u->data["coins"].toNumber(0) : 0;
    const double charms = u ? u->getCharms() : 0;
    // The cap is a share of the user's coins: with a share of 0.5, 301 coins give 150. A smaller
    // nonzero result is raised to the minimum, and exactly 0 becomes 9999999, which in practice
    // lifts the limit.
    double cap = std::floor(coins * eggprefNumber(capKey));
    if (cap == 0) cap = 9999999;
    else if (cap < eggprefNumber("EGGPREF_COIN_CAP_MINIMUM")) cap = eggprefNumber("EGGPREF_COIN_CAP_MINIMUM");

    // Both passes start from this sum of the item's own or default weight, the like or dislike
    // adjustment and the dynamic one. It may fall to 0 or below, and such items drop out at the w
    // > 0 tests.
    auto baseWeight = [&](const std::string& id, const Value& def) {
        double w = def["weight"].isNumber() ? def["weight"].toNumber() : eggprefNumber("EGGPREF_DEFAULT_ITEM_WEIGHT");
        return w + getStaticWeightAdjustment(egg, def) + adjustOf(adjust, id);
    };
    auto typeOf = [](const Value& def) { return static_cast<uint32_t>(def["type"].toNumber(0)); };
    // Runs last in both passes because it can rule an item out whatever its weight. The
    // personality bonus is added only to a weight that is still positive, so it cannot bring back
    // an item that was already excluded.
    auto finalTests = [&](const std::string& id, const Value& def, double w) {
        if (table == "clothes") {
            if (egg->hasVisual(id) || (typeOf(def) & tracked.clothing)) w = 0;
            if (w > 0) {
                auto p = getItemPersonality(def);
                if (p && p->first == personality) w += eggprefNumber("EGGPREF_PERSONALITY_CLOTHING_MATCH_WEIGHT");
            }
        } else if (table == "books" && tracked.books.count(id)) {
            w = 0;
        }
        return w;
    };
    std::vector<std::pair<std::string, double>> candidates;
    // The first pass tests neither price nor charms, since the user holds these items. An id
    // listed twice in the inventory becomes two candidates and so has twice the chance.
    if (ownedFirst && u && items.isTable()) {
        Value inv = u->data["inv"];
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i) {
            Value id = data::models::listAt(inv[static_cast<int>(i)], 1);
            if (!id.isString()) continue;
            Value def = items.get(id);
            if (!def.isTable()) continue;
            double w = baseWeight(id.str(), def);
            if (def["priceless"].truthy() || (typeOf(def) & excluded)) w = 0;
            w = finalTests(id.str(), def, w);
            if (w > 0) candidates.emplace_back(id.str(), w);
        }
    }
    if (candidates.empty() && items.isTable()) {
        const double now = modelEgg::now();
        items.table()->forEach([&](const Value& k, const Value& def) {
            if (!k.isString() || !def.isTable()) return;
            const std::string id = k.str();
            double w = baseWeight(id, def);
            // Ownership shifts the weight for stat requests only. Without `sweet`, owned items
            // gain once the meter's percent is 25 or more; with `sweet`, the items not owned gain
            // instead.
            if (ownedFirst && statCase) {
                if (!lowest["sweet"].truthy()) {
                    if (lowest["percent"].toNumber(0) >= 25 && doesUserOwnItem(id)) w += eggprefNumber("EGGPREF_OWNED_WEIGHT_ADJ");
                } else if (!doesUserOwnItem(id)) {
                    w += eggprefNumber("EGGPREF_UNOWNED_WEIGHT_ADJ");
                }
            }
            // The chain applies one gate per item. An item with a start or stop date is judged by
            // its dates alone, so the priceless, type, charm and coin tests below do not reach it.
            Value avail = def["availability"];
            if (avail.isTable() && (avail["start"].isString() || avail["stop"].isString())) {
                // The parsed dates are stored on the definition, so they need not be parsed again
                // while the table stays loaded.
                if (!def["startTime"].isNumber()) def.set("startTime", util::makeTimeStamp(avail["start"]));
                if (!def["stopTime"].isNumber()) def.set("stopTime", util::makeTimeStamp(avail["stop"]));
                double start = def["startTime"].toNumber(0), stop = def["stopTime"].toNumber(0);
                // A stop time of 0 means the item has no end date.
                if (now < start || (stop != 0 && now > stop)) w = 0;
            } else if (def["priceless"].truthy()) {
                w = 0;
            } else if (typeOf(def) & excluded) {
                // A charm price is compared with the full charm balance, and such an item skips
                // the coin cap.
                w = 0;
            } else if (def["charms"].toNumber(0) > 0) {
                if (def["charms"].toNumber(0) > charms) w = 0;
            } else {
                double cost = def["cost"].isNumber() ? def["cost"].toNumber(0) : def["coins"].toNumber(0);
                if (cost > cap) w = 0;
            }
            w = finalTests(id, def, w);
            if (w > 0) candidates.emplace_back(id, w);
        });
    }
    // The candidates hold their own copies of the ids, so the draw can follow the unload.
    if (loadedHere) db->unload(table);
    std::string taken = drawName(candidates);
    if (taken.empty()) return {};
    return tbl({{"item", taken}, {"category", table}});
}

Value addonEggPrefs::getOwnedItemForMeters(const EggPtr& egg, const Value& adjust, const Value& meters) {
    return getItemForMeters(egg, adjust, meters, true);
}

Value addonEggPrefs::getAnyItemForMeters(const EggPtr& egg, const Value& adjust, const Value& meters) {
    return getItemForMeters(egg, adjust, meters, false);
}

// The kind override means the meters' stat is not consulted and the ownership adjustments are left
// out.
Value addonEggPrefs::getBook(const EggPtr& egg, const Value& adjust, const Value& meters) {
    return getItemForMeters(egg, adjust, meters, true, "books");
}

Value addonEggPrefs::getClothing(const EggPtr& egg, const Value& adjust, const Value& meters) {
    return getItemForMeters(egg, adjust, meters, true, "clothes");
}

Value addonEggPrefs::getMinigameOption(const EggPtr& egg, const Value& adjust, const Value&) {
    return getMinigame(egg, adjust);
}

// ---- Microgames, minigames, dares ----

Value addonEggPrefs::getMicrogame(const EggPtr& egg) {
    // Tickle is on offer in every case. Combos joins it with the same weight, an even chance, if
    // its switch is on and the growth stage is high enough; a missing stage counts as 1.
    std::vector<std::pair<std::string, double>> options = {{"tickle", 50}};
    if (eggprefValue("GESTURE_MICROGAME_AVAILABLE").truthy() && egg &&
        egg->data["growthStage"].toNumber(1) >= eggprefNumber("GESTURE_MIN_GROWTH_STAGE"))
        options.emplace_back("combos", 50);
    std::string taken = drawName(options);
    return taken.empty() ? Value() : tbl({{"item", taken}, {"category", "microgame"}});
}

Value addonEggPrefs::getMinigame(const EggPtr&, const Value& adjust) {
    struct Game {
        const char* name;
        const char* enabled;
        const char* weight;
    };
    static const Game games[] = {
        {"eggbalance", "MINIGAME_ENABLED_EGG_BALANCE", "EGGPREF_EGGBALANCE_ITEM_WEIGHT"},
        {"rirevide", "MINIGAME_ENABLED_EGG_JAM", "EGGPREF_RIREVIDE_ITEM_WEIGHT"},
        {"dovovazadev", "MINIGAME_ENABLED_DOVOVAZADEV", "EGGPREF_DOVOVAZADEV_ITEM_WEIGHT"},
        {"rorarizariz", "MINIGAME_ENABLED_RORARIZARIZ", "EGGPREF_RORARIZARIZ_ITEM_WEIGHT"},
        {"dozodaderidav", "MINIGAME_ENABLED_DOZODADERIDAV", "EGGPREF_DOZODADERIDAV_ITEM_WEIGHT"},
        {"vuvirezu", "MINIGAME_ENABLED_SPACE_EGG", "EGGPREF_VUVIREZU_ITEM_WEIGHT"},
    };
    Value stacks = userRequests()["minigameStacks"];
    const double pct = eggprefNumber("EGGPREF_MG_WEIGHT_PERCENT");
    std::vector<std::pair<std::string, double>> listed;
    for (const auto& g : games) {
        if (!eggprefValue(g.enabled).truthy()) continue;
        double W = eggprefNumber(g.weight);
        double n = stacks[g.name].toNumber(0);
        // The stack count raises the weight by a share of its base: with W = 100, pct = 0.1 and n
        // = 3 the result is floor(100 + 30) = 130.
        double weight = std::floor(W + n * pct * W);
        if (W > 0 && weight > 0) listed.emplace_back(g.name, weight);
    }
    // Adjustments come after the filter, so they cannot bring in a game that is switched off or
    // has no base weight. A negative sum stops at 0.
    for (auto& [name, weight] : listed) weight = std::max(0.0, weight + adjustOf(adjust, name));
    std::string taken = drawName(listed);
    return taken.empty() ? Value() : tbl({{"item", taken}, {"category", "minigame"}});
}

// Draws a level first and then a request of that level, so the number of requests in a level does
// not change the level's chance. Adjustments are looked up by level name.
Value addonEggPrefs::getRiskyRequest(const EggPtr&, const Value& adjust) {
    std::vector<std::pair<std::string, double>> levels;
    for (const auto& [level, key] : {std::pair<const char*, const char*>{"low", "EGGPREF_RISKY_LOW_WEIGHT"},
                                     {"medium", "EGGPREF_RISKY_MEDIUM_WEIGHT"},
                                     {"high", "EGGPREF_RISKY_HIGH_WEIGHT"}})
        levels.emplace_back(level, std::max(0.0, eggprefNumber(key) + adjustOf(adjust, level)));
    std::string level = drawName(levels);
    if (level.empty()) return {};
    std::string dare = data::RiskyRequestData::getRandomRequest(level, level);
    return dare.empty() ? Value() : tbl({{"category", "riskyrequest"}, {"item", dare}});
}

}  // namespace addons
