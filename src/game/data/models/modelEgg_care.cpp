// The egg's care effects and stat access: items turned into stat changes, direct setting,
// the sweet-spot and warning tests, the tint by stats and the small counters.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/ItemBase.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelEgg_rules.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "game/data/stats/stattables.h"
#include "platform/core/runtime.h"
#include "game/util/l10n.h"

namespace data::models {

using namespace eggrules;
using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// The record keeps cleanliness per zone, so code given the family name "clean" in this file either
// spreads it over these four keys or passes it on to the stats engine.
constexpr const char* kZones[] = {"clean1", "clean2", "clean3", "clean4"};
// Scrubbing a zone that is already clean or sparkly counts for less.
constexpr double kAlreadyCleanMod = 0.5;
constexpr double kSparklyCleanMod = 0.25;

// The clean zones are left out on purpose: adjustUnwatched uses this test and ignores them.
bool isStepStat(const std::string& s) { return s == "food" || s == "mood" || s == "energy" || s == "jealousy"; }

// A colour given as {r, g, b} or as a list of three numbers.
std::array<double, 3> colour(const Value& c) {
    // One numeric channel is enough to choose the map form. A channel that is not a number counts
    // as 1, which leaves the tint unchanged when the colours are multiplied.
    if (c["r"].isNumber() || c["g"].isNumber() || c["b"].isNumber())
        return {num(c["r"], 1), num(c["g"], 1), num(c["b"], 1)};
    return {num(c[1], 1), num(c[2], 1), num(c[3], 1)};
}

// Adds one to the count of an id in a map of the record, making the map on first use. An empty id
// is ignored, so no count is stored under a blank key. The map is changed in place through the
// handle, so it needs no writing back.
void bump(const Value& record, const char* mapKey, const std::string& id) {
    if (!record.isTable() || id.empty()) return;
    if (!record[mapKey].isTable()) record.set(mapKey, tbl());
    Value m = record[mapKey];
    m.set(id, num(m[id]) + 1);
}

// The category of a preference: the first (or last) name of its map; a plain text is taken as it is.
std::string category(const Value& pref, bool last = false) {
    if (pref.isString()) return pref.str();
    if (!pref.isTable()) return "";
    std::string found;
    // Names whose value is false are passed over. With entries a = true, b = false, c = true met
    // in that order, the first is "a" and the last is "c"; the result follows the order in which
    // the map hands out its entries.
    for (const auto& [k, v] : pref.table()->entries())
        if (k.isString() && v.truthy()) {
            found = k.str();
            if (!last) break;
        }
    return found;
}

}  // namespace

// Food, mood, energy, jealousy and clean go through adjust to the stats engine, while hp, creation
// time, personality and the trackers are written to the record here. The hatch-time test must stay
// ahead of every change, because its refusal promises that nothing was applied. The item events
// come after the changes, so listeners find them made.
bool modelEgg::applyItem(const Value& item, double multiplier, bool floorAtZero, int zone, bool remove,
                         bool silent) {
    if (!data.isTable()) return false;
    // 1. The definition.
    Value def = item;
    // Three forms are accepted: an item object, a map that wraps its definition in `def`, and a
    // bare definition.
    if (auto obj = item.as<comps::ItemBase>()) def = obj->def;
    else if (item["def"].isTable()) def = item["def"];
    if (!def.isTable()) {
        Log::warn("modelEgg: applyItem without an item definition");
        return false;
    }
    const double t = now();
    // 2. Hatch time.
    if (finite(def["hatchTime"])) {
        // The hatch moment is created + H, so moving `created` moves the hatch. The lower limit t
        // - H keeps a speed-up from placing the hatch in the past. With H = 1000, created = 500
        // and t = 1200, a hatchTime of -600 would give -100; the limit makes it 200, and the egg
        // is due exactly now.
        double H = num(bodydata["hatchtime"]);
        double created = num(data["created"]);
        if (created + H < t) return false;
        data.set("created", std::max(created + def["hatchTime"].toNumber(), t - H));
        dirty = true;
    }
    // An infinite or NaN multiplier would spread into every stat it touches, so it counts as 1.
    if (!std::isfinite(multiplier)) multiplier = 1;
    const double sign = remove ? -1 : 1;
    const bool shared = data["isMultiplayer"] == Value(true);
    // 4. Health: the multiplier does not apply, and there is no floor here.
    if (finite(def["hp"])) {
        double hp = num(data["hp"]) + def["hp"].toNumber() * sign;
        if (finite(bodydata["maxhp"])) hp = std::min(hp, bodydata["maxhp"].toNumber());
        data.set("hp", hp);
        dirty = true;
    }
    // 5. Clean.
    if (finite(def["clean"])) {
        double change = def["clean"].toNumber() * multiplier * sign;
        // Only a single zone gets the reduced effect; any other zone number sends the full change
        // to "clean" as a whole.
        if (zone >= 1 && zone <= 4) {
            std::string key = "clean" + std::to_string(zone);
            Value fam = bodydata["clean"];
            int bi = static_cast<int>(num(fam["baseidx"]));
            // Step values fall as the index rises, so bi + 1 lies below the base and bi - 1 above
            // it. With steps at 100, 80 (base) and 60 and the default factors, a change of 10
            // becomes 5 at value 70 and 2.5 at value 90. It stays 10 below 60 and from 100 up.
            double v = num(stat(key)), base = num(fam["base"]);
            if (v >= stepVal(fam, bi + 1) && v < base) change *= tuning("ALREADY_CLEAN_MOD", kAlreadyCleanMod);
            else if (v >= base && v < stepVal(fam, bi - 1)) change *= tuning("SPARKLY_CLEAN_MOD", kSparklyCleanMod);
            adjust(key, change, floorAtZero);
        } else {
            adjust("clean", change, floorAtZero);
        }
    }
    if (finite(def["mood"])) adjust("mood", def["mood"].toNumber() * multiplier * sign, floorAtZero);
    // 7. Food, the shared egg's feed and the food tracker.
    if (finite(def["food"])) {
        adjust("food", def["food"].toNumber() * multiplier * sign, floorAtZero);
        std::string id = def["id"].toString();
        if (shared) {
            if (!data["MultiEggFeed"].isTable()) data.set("MultiEggFeed", arr({}));
            data["MultiEggFeed"].table()->append(tbl({{"user", currentUserName()},
                                                      {"activityId", 4},
                                                      {"timestamp", t},
                                                      {"extra", arr({Value(id)})}}));
        }
        if (!id.empty()) {
            // This count is the one isSickOfFood reads. It rises by one for each application,
            // however many food points the item carries.
            if (!data["foodTracker"].isTable()) data.set("foodTracker", tbl());
            Value tracker = data["foodTracker"];
            Value entry = tracker[id];
            if (entry.isTable()) {
                entry.set("count", num(entry["count"]) + 1);
                entry.set("timestamp", t);
            } else {
                tracker.set(id, tbl({{"count", 1}, {"timestamp", t}}));
            }
        }
        dirty = true;
    }
    if (finite(def["energy"])) adjust("energy", def["energy"].toNumber() * multiplier * sign, floorAtZero);
    // 9. Removal takes no growth back.
    if (finite(def["growth"])) addToGrowth(def["growth"].toNumber() * multiplier);
    if (finite(def["jealousy"])) adjust("jealousy", def["jealousy"].toNumber() * multiplier * sign, floorAtZero);
    // 11. Personality weights, never below 0.
    if (def["person"].isTable()) {
        if (!data["person"].isTable()) data.set("person", tbl());
        Value person = data["person"];
        for (const auto& [k, v] : def["person"].table()->entries()) {
            if (!k.isString()) continue;
            // Weights may be given as numbers or as numeric text; anything else, or a value that
            // is not finite, changes nothing. A weight of 2 with a change of -3 ends at 0.
            double change = v.isNumber() || v.isString() ? v.toNumber(0) : 0;
            if (!std::isfinite(change)) change = 0;
            double w = num(person[k]) + change * sign * multiplier;
            person.set(k, std::max(0.0, w));
        }
        dirty = true;
    }
    // 12. Item events.
    if (!silent) {
        if (remove) {
            platform::runtime().dispatchEvent(tbl({{"name", "evtItemRemoved"}, {"egg", Value(self())}, {"item", item}, {"def", def}}));
        } else {
            if (!def["type"].isNil()) {
                auto o = owner();
                if (auto user = o ? o->sessionUser() : nullptr) {
                    if (!user->data["lastItemUsed"].isTable()) user->data.set("lastItemUsed", tbl());
                    // Keyed by the type as text so the map survives a JSON round trip unchanged.
                    std::string typeKey = def["type"].toString();
                    // Runs are counted per item type. Using the same id twice gives 2 and another
                    // id of that type starts again at 1, while an item of a different type in
                    // between does not break the run.
                    Value last = user->data["lastItemUsed"][typeKey];
                    Value id = def["id"];
                    if (last.isTable() && last["id"] == id) last.set("consecutiveCount", num(last["consecutiveCount"]) + 1);
                    else user->data["lastItemUsed"].set(typeKey, tbl({{"id", id}, {"consecutiveCount", 1}}));
                    user->dirty = true;
                }
            }
            // `def` beside the item: listeners below the item objects read the definition applied.
            platform::runtime().dispatchEvent(tbl({{"name", "evtItemUsed"}, {"egg", Value(self())}, {"item", item}, {"def", def}}));
        }
    }
    // 13. The care scene uploads the shared egg.
    if (shared) multiplayerSave = true;
    // A care step reaches the saved game with the frame that shows it; the needs it moved follow
    // with their commit (the stat engine's).
    persistChange();
    // True also for a definition that carries no effects at all; the result says that the item was
    // accepted, not that a stat moved.
    return true;
}

void modelEgg::adjust(const std::string& stat, double delta, bool floorAtZero) {
    // The event carries the requested delta, before the engine applies its floor, and it goes out
    // even when the engine does not hold the egg and drops the change.
    platform::runtime().dispatchEvent(
        tbl({{"name", "evtEggAttribute"}, {"eggstat", stat}, {"delta", delta}, {"egg", Value(self())}}));
    if (auto engine = stats::eggtimer()) engine->adjustPoints(*this, stat, delta, floorAtZero);
    auto o = owner();
    if (auto user = o ? o->sessionUser() : nullptr) user->setShareRequired(true);
}

// Writes to the record only. For a watched egg stat() answers from the stats engine, so a change
// made here would not show there.
void modelEgg::adjustUnwatched(const std::string& stat, double delta) {
    if (!data.isTable() || !isStepStat(stat) || !finite(data[stat]) || !std::isfinite(delta)) return;
    Value fam = bodydata[stat.c_str()];
    int n = static_cast<int>(fam["steps"].length());
    // Without a body there are no steps to place the value in, so nothing is stored.
    if (n == 0) return;
    double v = data[stat].toNumber() + delta;
    int step = 0;
    // Steps run from the highest value to the lowest, and the first one at or below the value
    // wins. With steps 100, 80, 50 and 20, a value of 60 lands in step 3, and 10 lands in none.
    for (int i = 1; i <= n; ++i)
        if (stepVal(fam, i) <= v) {
            step = i;
            break;
        }
    if (step == 0) {
        // Below the lowest step: the meter is empty.
        v = 0;
        step = n;
    }
    // The first step is also the ceiling: with a top step of 100, a result of 130 is stored as
    // 100.
    if (step == 1) v = stepVal(fam, 1);
    data.set(stat, v);
    data.set(stat + "step", step);
    dirty = true;
}

void modelEgg::set(const std::string& name, double value, bool direct) {
    if (!data.isTable() || !std::isfinite(value)) return;
    // A direct write changes the value alone: no range check, and the stored "step" field stays as
    // it was, which isSweetByName reads. The other way hands the value to the stats engine and
    // does nothing when there is none.
    if (direct) {
        if (name == "clean")
            for (const char* z : kZones) data.set(z, value);
        else
            data.set(name, value);
        dirty = true;
        return;
    }
    if (auto engine = stats::eggtimer()) engine->setPoints(*this, name, value);
}

void modelEgg::resetStats() {
    if (!data.isTable()) return;
    // Written straight to the record, so this does not raise the "eggStatus" event or force the
    // save that setStatus does.
    data.set("status", "idle");
    for (const char* k : {"food", "mood", "energy"}) data.set(k, num(bodydata[k]["max"]));
    // The zones restart at the base of their family, while food, mood and energy restart at their
    // maximum.
    for (const char* z : kZones) data.set(z, num(bodydata["clean"]["base"]));
    data.set("hp", num(bodydata["maxhp"]));
    data.set("jealousy", 0);
    // All families restart from the same moment; with older update times the next catch-up would
    // charge the refilled stats for time before the reset.
    double t = now();
    for (const char* k : {"updated", "foodupdate", "energyupdate", "moodupdate", "cleanupdate", "sleepupdate",
                          "jealousyupdate", "feralupdate", "sweettick"})
        data.set(k, t);
    dirty = true;
}

void modelEgg::tutorialResetGrowth() {
    if (!data.isTable()) return;
    data.set("growthLevel", 0);
    data.set("growthStage", 1);
    dirty = true;
}

// Compares the stored step with the base step, not the value itself. The fallbacks -1 and -2
// differ so that a missing step and a missing base index never match.
bool modelEgg::isSweetByName(const std::string& name) const {
    if (!data.isTable()) return false;
    if (name == "food" || name == "mood" || name == "energy")
        return bodydata[name.c_str()].isTable() &&
               num(data[(name + "step").c_str()], -1) == num(bodydata[name.c_str()]["baseidx"], -2);
    if (name == "clean") {
        if (!bodydata["clean"].isTable()) return false;
        double bi = num(bodydata["clean"]["baseidx"], -2);
        // One zone off the base step is enough to fail, unlike isAnyStatRed, which takes the mean
        // of the zones.
        for (const char* z : kZones)
            if (num(data[(std::string(z) + "step").c_str()], -1) != bi) return false;
        return true;
    }
    return false;
}

bool modelEgg::isSweet() const {
    return isSweetByName("food") && isSweetByName("mood") && isSweetByName("energy") && isSweetByName("clean");
}

// Positive below the base and negative above it: with a base of 80, a value of 65 gives 15 and 95
// gives -15. An unknown stat gives 0, the same answer as a stat exactly at its base.
double modelEgg::distToSweet(const std::string& name) const {
    Value fam = family(name);
    Value cur = stat(name);
    if (!fam.isTable() || !finite(cur)) return 0;
    return num(fam["base"]) - cur.toNumber();
}

bool modelEgg::isAnyStatRed() const {
    if (!data.isTable()) return false;
    for (const char* k : {"food", "mood", "energy"}) {
        Value fam = bodydata[k];
        if (!fam.isTable()) continue;
        // Red begins below the step just under the base step; a value equal to that step is not
        // red yet.
        if (num(stat(k)) < stepVal(fam, static_cast<int>(num(fam["baseidx"])) + 1)) return true;
    }
    Value fam = bodydata["clean"];
    if (!fam.isTable()) return false;
    // The zones are judged by their mean, so a single dirty zone need not count. Values 0, 90, 90
    // and 90 give 67.5, which is not red against a mark of 60. getMinClean answers for the
    // dirtiest zone.
    double sum = 0;
    for (const char* z : kZones) sum += num(stat(z));
    return sum / 4 < stepVal(fam, static_cast<int>(num(fam["baseidx"])) + 1);
}

double modelEgg::getMinClean() const {
    double low = num(stat("clean1"));
    for (const char* z : {"clean2", "clean3", "clean4"}) low = std::min(low, num(stat(z)));
    return low;
}

// Each of the three stats yields a colour and the colours are multiplied channel by channel, so a
// stat without colours leaves the tint as it is.
std::array<double, 3> modelEgg::applyAttributeColors(const platform::DisplayObjectPtr& object) const {
    std::array<double, 3> out{1, 1, 1};
    for (const char* k : {"food", "mood", "energy"}) {
        Value fam = bodydata[k];
        Value colors = fam["colors"];
        if (!colors.isTable()) continue;
        int bi = static_cast<int>(num(fam["baseidx"]));
        // Between Lo and H, the steps on either side of the base, the sweet colour applies in
        // full.
        double v = num(stat(k)), H = stepVal(fam, bi - 1), Lo = stepVal(fam, bi + 1);
        double mx = num(fam["max"]), mn = num(fam["min"]);
        auto sweet = colour(colors["sweet"]);
        std::array<double, 3> other = sweet;
        double w = 1;
        // Above H the weight of the sweet colour falls from 1 to 0 at the maximum. With H = 80 and
        // max = 100, a value of 90 gives 0.5, so a sweet channel of 1 and a max channel of 0.6
        // blend to 0.8. The test mx != H prevents a division by zero; the branch below mirrors
        // this towards the minimum.
        if (v > H && mx != H) {
            w = 1 - (v - H) / (mx - H);
            other = colour(colors["max"]);
        } else if (v < Lo && Lo != mn) {
            w = (v - mn) / (Lo - mn);
            other = colour(colors["min"]);
        }
        for (int c = 0; c < 3; ++c) out[c] *= sweet[c] * w + other[c] * (1 - w);
    }
    // The object may be null when only the colour is wanted.
    if (object) object->setFillColor(out[0], out[1], out[2]);
    return out;
}

// Feeds getFavorites through `foodsEaten`; it is separate from `foodTracker`, which applyItem
// counts and isSickOfFood reads.
void modelEgg::incrementFood(const std::string& id) {
    bump(data, "foodsEaten", id);
    dirty = true;
}
void modelEgg::incrementBook(const std::string& id) {
    bump(data, "booksRead", id);
    dirty = true;
}
void modelEgg::incrementGame(const std::string& id) {
    bump(data, "gamesPlayed", id);
    dirty = true;
}

Value modelEgg::getFavorites() const {
    auto best = [this](const char* key) -> Value {
        Value m = data[key];
        if (!m.isTable()) return {};
        Value top;
        // Starting at -1 lets an entry with a count of 0 win when nothing is higher. On a tie the
        // entry met first stays.
        double hi = -1;
        for (const auto& [k, v] : m.table()->entries())
            if (num(v) > hi) {
                hi = num(v);
                top = k;
            }
        return top;
    };
    return tbl({{"book", best("booksRead")}, {"food", best("foodsEaten")}, {"game", best("gamesPlayed")}});
}

// An egg without preferences (an old save's) names none, rather than a bare text key.
std::string modelEgg::getLike() const {
    const std::string c = category(data.path("basePref.like"));
    return c.empty() ? std::string() : L("FDCAT_" + upper(c));
}
std::string modelEgg::getDislike() const {
    // Takes the last name of the map where getLike takes the first, so the two can differ even for
    // maps with the same names.
    const std::string c = category(data.path("basePref.dislike"), true);
    return c.empty() ? std::string() : L("FDCAT_" + upper(c));
}

void modelEgg::addPastName(const std::string& name) {
    if (!data.isTable()) return;
    if (!data["pastNames"].isTable()) data.set("pastNames", arr({}));
    // At most two names are kept, oldest first: adding C to A, B drops A and leaves B, C. A longer
    // stored list is cut down in the same pass.
    auto list = data["pastNames"].table();
    while (list->length() >= 2) list->remove(1);
    list->append(Value(name));
    dirty = true;
}

Value modelEgg::getPastNames() const { return data["pastNames"]; }

bool modelEgg::isSickOfFood(const std::string& foodId) const {
    // The tenth portion tips it: 9 is still fine, 10 is not. A food never given counts as 0.
    return num(data["foodTracker"][foodId]["count"]) >= 10;
}

}  // namespace data::models
