/*
 * Decides whether a tutorial rule matches what just happened, by running small predicate functions
 * over the rule's fields. A predicate takes its facts from the event where that carries them and
 * otherwise from the shared game context: session, current user, current view, active popup. The
 * rule is also an output: predicates rewrite single values into lists and leave the egg, item or
 * touch point that matched under _trigger keys. Completion counts, trigger counts and trigger
 * times come from the tutorial addon's progress store, which the count predicate also writes. So a
 * test has side effects, and the order of the table in conditions() is part of the behaviour.
 */
#include "game/tutorial/tutorialconditions.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonHolidayEvents.h"
#include "game/addons/addonProgression.h"
#include "game/addons/addonTutorial.h"
#include "game/data/items/ItemBase.h"
#include "game/data/RiskyRequestData.h"
#include "game/data/db/DBTypes.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/widgets/popups/base.h"
#include "game/tutorial/objectpaths.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/util/l10n.h"
#include "game/views/care/svPlayroom.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"

namespace tutorial {

using platform::Value;
using EggPtr = std::shared_ptr<data::models::modelEgg>;

namespace {

std::shared_ptr<game::Context> app() { return game::context(); }

// The field as a list (a single value is turned into a one-element list in place).
Value listed(const Value& rule, const char* field) {
    Value v = rule[field];
    // A table with array entries is already a list. Later calls for the same field leave here,
    // since the first call stored the wrapped form.
    if (v.isTable() && v.length() > 0) return v;
    // A table with no entries at all stays an empty list, which nothing can match. A table with
    // named keys only has length 0 but is not empty, so it falls through and is wrapped as one
    // value.
    if (v.isTable() && v.table()->empty()) return v;
    Value l = platform::arr({v});
    // The write goes into the rule itself, although the reference is const: "vGame" under view
    // becomes a list holding "vGame", and whoever reads the rule afterwards sees the list.
    rule.set(field, l);
    return l;
}

// List positions start at 1, as in the other loops over rule lists here. An empty list gives
// false.
bool anyEq(const Value& list, const Value& x) {
    for (size_t i = 1; i <= list.length(); ++i)
        if (list[static_cast<int>(i)] == x) return true;
    return false;
}

bool has(const Value& rule, const char* field) { return !rule[field].isNil(); }

// Null while there is no context, no manager or no logged current user, so callers have to test
// the result before using it.
std::shared_ptr<data::models::modelUser> user() {
    auto a = app();
    return a && a->manager ? a->manager->currentuser : nullptr;
}

// The egg held in the session, or null when there is none. Conditions about the player's present
// egg use this directly, and those about an event's egg go through subjectEgg.
EggPtr currentEgg() {
    auto a = app();
    return a ? a->session["egg"].as<data::models::modelEgg>() : nullptr;
}

// The egg carried by the event wins over the session's egg, so an event about another egg is
// judged by that egg. It is probed because events need not declare the field.
EggPtr subjectEgg(const Value& event) {
    if (auto e = platform::seams::probe(event, "egg").as<data::models::modelEgg>()) return e;
    return currentEgg();
}

std::shared_ptr<qvl1000::qvViewBase> viewOf(const Value& event) {
    if (auto v = platform::seams::probe(event, "view").as<qvl1000::qvViewBase>()) return v;
    auto a = app();
    return a ? a->currentView : nullptr;
}

// Gives an empty string when there is no context or the session's room is not a string; callers
// treat that as being in no room.
std::string currentRoom() {
    auto a = app();
    const Value r = a ? a->session["room"] : Value();
    return r.isString() ? r.str() : "";
}

// An egg's match with a status word.
bool eggMatches(const data::models::modelEgg& egg, const std::string& word) {
    // Tantrum, jealousy and the two growth words are worked out from the egg's data. Other words
    // are compared with getStatus().
    if (word == "tantrum") return egg.isThrowingTantrum();
    if (word == "jealous") return egg.getActiveRequest()["trigger"] == Value("jealousy");
    if (word == "readyToGrow" || word == "readyToHatch") {
        const Value stage = egg.data["growthStage"];
        const Value stages = egg.bodydata["stages"];
        // Without a numeric stage and a stage table neither growth word can hold.
        if (!stage.isNumber() || !stages.isTable()) return false;
        const Value st = stages[static_cast<int>(stage.toNumber())];
        // The egg must stand exactly at the growth its stage asks for. The defaults -1 and -2
        // differ on purpose of the comparison: if both values are missing they do not count as
        // equal.
        if (!st.isTable() || egg.data["growthLevel"].toNumber(-1) != st["growth"].toNumber(-2)) return false;
        const double n = static_cast<double>(stages.length());
        // The last stage separates the two words. With 4 stages, a full egg at stage 3 is
        // readyToGrow (3 < 4) and one at stage 4 is readyToHatch (4 >= 4).
        return word == "readyToGrow" ? stage.toNumber() < n : stage.toNumber() >= n;
    }
    return egg.getStatus() == word;
}

// One matching word is enough; an empty list matches no egg.
bool matchesAny(const data::models::modelEgg& egg, const Value& words) {
    for (size_t i = 1; i <= words.length(); ++i)
        if (eggMatches(egg, words[static_cast<int>(i)].toString())) return true;
    return false;
}

// Percent of a stat in its body's maximum.
std::optional<double> percent(const data::models::modelEgg& egg, const char* stat) {
    // The maximum is stored per stat family in the body data, so the stat is first mapped to its
    // family. An unknown family gives a maximum of 0 and so no percentage.
    const std::string fam = data::stats::stattables::familyOf(stat);
    const double max = fam.empty() ? 0 : egg.bodydata[fam.c_str()]["max"].toNumber(0);
    // Guards the divisions below. The caller treats the missing result as a failed condition, not
    // as 0 percent.
    if (!(max > 0)) return std::nullopt;
    if (std::string(stat) == "clean") {
        double sum = 0;
        // Cleanliness is kept in four parts that share one maximum. With a maximum of 100 and
        // parts 100, 50, 50 and 0, the sum is 200 and the result 100 * 200 / 400 = 50.
        for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) sum += egg.stat(z).toNumber(0);
        return 100 * sum / (4 * max);
    }
    return 100 * egg.stat(stat).toNumber(0) / max;
}

// Shared by the food, mood, energy and clean conditions; less picks the direction. A rule that has
// the field fails when there is no egg or no percentage.
bool statCondition(const Value& rule, const Value& event, const char* field, const char* stat, bool less) {
    if (!has(rule, field)) return true;
    auto egg = subjectEgg(event);
    if (!egg) return false;
    auto p = percent(*egg, stat);
    if (!p) return false;
    const double v = rule[field].toNumber();
    // Both directions are strict: a stat at exactly 50 percent meets neither a less-than 50 nor a
    // greater-than 50 rule.
    if (!(less ? *p < v : *p > v)) return false;
    // Remembers which egg met the threshold. The mark is set at once, so it stays on the rule even
    // if a later condition fails.
    rule.set("_triggerEgg", Value(std::static_pointer_cast<platform::Object>(egg)));
    return true;
}

bool completedRecord(const Value& rec) {
    // Completions are stored under the event name with "completed" appended, so the key must keep
    // this form to match what was recorded.
    const double n = addons::addonTutorial::progressOf(rec["event"].toString() + "completed");
    const Value count = rec["count"];
    // Without a count, one completion or more is enough. A number asks for exactly that many:
    // count 2 holds after the second completion and stops holding after the third. A list accepts
    // any of its numbers.
    if (count.isNil()) return n > 0;
    if (count.isNumber()) return count.toNumber() == n;
    return anyEq(count, Value(n));
}

Value records(const Value& rule, const char* field) {
    Value v = rule[field];
    // Completion records are tables themselves, so the array length tells a lone record (named
    // keys, length 0) from a list of records. The lone one is wrapped and stored back, so the
    // callers can loop in both cases.
    if (v.isTable() && v.length() == 0) {
        Value l = platform::arr({v});
        rule.set(field, l);
        return l;
    }
    return v;
}

// An empty string stands for no user or no stored state, and so equals neither of the two states
// that the badge conditions ask for.
std::string badgeState(const std::string& id) {
    auto u = user();
    if (!u) return "";
    return u->data["achievements"][id.c_str()]["state"].toString("");
}

// Counts the user's badges in the given state and compares that with the list, which may mix
// numbers and the words none, any and all. With 3 of 5 badges pinned, 3 and "any" hold while
// "none" and "all" do not.
bool badgeCount(const Value& rule, const char* field, const char* state) {
    if (!has(rule, field)) return true;
    const Value list = listed(rule, field);
    const Value table = addons::addonAchievementTracker::badges();
    double count = 0, total = 0;
    if (table.isTable())
        table.table()->forEach([&](const Value& k, const Value& def) {
            // The table may hold other types of entry; these count neither toward the state nor
            // toward the total that "all" is measured against.
            if (def["type"] == Value("badge")) {
                ++total;
                if (badgeState(k.toString()) == state) ++count;
            }
            return true;
        });
    for (size_t i = 1; i <= list.length(); ++i) {
        const Value v = list[static_cast<int>(i)];
        if (v.isNumber() && v.toNumber() == count) return true;
        if (v == Value("none") && count == 0) return true;
        if (v == Value("any") && count > 0) return true;
        if (v == Value("all") && count == total) return true;
    }
    return false;
}

// Counts the table's entries whatever their keys, where length() covers only the array part.
// Anything that is not a table counts as 0.
size_t sizeOf(const Value& v) { return v.isTable() ? v.table()->size() : 0; }

// ---- The conditions ----

bool cView(const Value& rule, const Value& event) {
    if (!has(rule, "view")) return true;
    // An event may carry its view as a record with a name; else its view or the current one.
    const Value record = platform::seams::probe(event, "view");
    // A record is read by its name field; looking for a view object is skipped then, so the
    // current view cannot stand in for a record without a name.
    auto view = record.isTable() ? nullptr : viewOf(event);
    const std::string name = view ? view->name : record["name"].toString("");
    if (name.empty()) return false;
    if (!anyEq(listed(rule, "view"), Value(name))) return false;
    // The name settles it for other views. For vGame the event must also concern the egg now being
    // shown.
    if (name != "vGame") return true;
    auto cur = currentEgg();
    // An event with an egg is judged by identity with the session's egg, one with only an id by
    // comparing ids. An event with neither passes on the view name alone.
    if (auto e = platform::seams::probe(event, "egg").as<data::models::modelEgg>()) return cur == e;
    if (const Value id = platform::seams::probe(event, "eggid"); !id.isNil()) return cur && Value(cur->_id) == id;
    return true;
}

// Nil when no popup is open or the active one is not a popups::Popup.
Value popupArgs() {
    auto p = popups::getActivePopup();
    auto pp = std::dynamic_pointer_cast<popups::Popup>(p);
    return pp ? pp->args : Value();
}

bool cPopup(const Value& rule, const Value&) {
    if (!has(rule, "popup")) return true;
    const Value list = listed(rule, "popup");
    // With no popup open, only the word "none" in the list can match.
    if (!popups::getActivePopup()) return anyEq(list, Value("none"));
    const Value title = popupArgs()["title"]["text"];
    if (!title.isString()) return false;
    for (size_t i = 1; i <= list.length(); ++i) {
        const std::string v = list[static_cast<int>(i)].toString();
        // The rule may give the title as shown or as a text key: the key is put through L() first,
        // so it matches in whatever language the title is displayed.
        if (v == title.str() || L(v) == title.str()) return true;
    }
    return false;
}

bool cPopupId(const Value& rule, const Value&) {
    if (!has(rule, "popupid")) return true;
    const Value list = listed(rule, "popupid");
    auto p = popups::getActivePopup();
    if (!p) return anyEq(list, Value("none"));
    auto pp = std::dynamic_pointer_cast<popups::Popup>(p);
    return pp && anyEq(list, pp->id);
}

bool cButtonType(const Value& rule, const Value& event) { return !has(rule, "buttontype") || anyEq(listed(rule, "buttontype"), event["type"]); }

bool cRoom(const Value& rule, const Value&) {
    if (!has(rule, "room")) return true;
    const std::string room = currentRoom();
    // Outside a room the condition fails, whatever the list holds.
    return !room.empty() && anyEq(listed(rule, "room"), Value(room));
}

// Judges the event's egg, or the session's egg if the event has none, and records it on the rule
// once the type matches.
bool cEggtype(const Value& rule, const Value& event) {
    if (!has(rule, "eggtype")) return true;
    auto egg = subjectEgg(event);
    if (!egg || !anyEq(listed(rule, "eggtype"), egg->data["eggtype"])) return false;
    rule.set("_triggerEgg", Value(std::static_pointer_cast<platform::Object>(egg)));
    return true;
}

bool cAnyEggStatus(const Value& rule, const Value&) {
    if (!has(rule, "anyEggStatus")) return true;
    auto a = app();
    if (!a || !a->manager) return false;
    const Value words = listed(rule, "anyEggStatus");
    for (const auto& [id, egg] : a->manager->eggs) {
        // Multiplayer eggs that the player does not currently own are passed over, so another
        // owner's egg cannot meet the condition.
        if (!egg || (egg->data["isMultiplayer"].truthy() && !egg->isCurrentOwner())) continue;
        if (matchesAny(*egg, words)) return true;
    }
    return false;
}

bool cEggStatus(const Value& rule, const Value& event) {
    if (!has(rule, "eggStatus")) return true;
    auto egg = subjectEgg(event);
    return egg && matchesAny(*egg, listed(rule, "eggStatus"));
}

bool houseType(const Value& rule, const char* field) {
    if (!has(rule, field)) return true;
    auto u = user();
    std::string t = u ? u->getHouseType() : "";
    // No user, or a user without a house type, counts as living in the "standard" house, so rules
    // for that type hold for them too.
    if (t.empty()) t = "standard";
    return anyEq(listed(rule, field), Value(t));
}
bool cHousetype(const Value& rule, const Value&) { return houseType(rule, "housetype"); }
bool cHouseview(const Value& rule, const Value&) { return houseType(rule, "houseview"); }

// An item's definition: the game sends items as item objects (the care rooms, the egg model), some
// callers as records with or without `def`.
Value defOf(const Value& item) {
    if (auto object = item.as<comps::ItemBase>()) return object->def;
    if (item.isTable() && item["def"].isTable()) return item["def"];
    return item;
}

bool cItem(const Value& rule, const Value& event) {
    if (!has(rule, "item")) return true;
    const Value item = event["item"];
    if (item.isNil() || !anyEq(listed(rule, "item"), defOf(item)["id"])) return false;
    // Stores the item as the event sent it, not the definition that was used for the comparison.
    rule.set("_triggerItem", item);
    return true;
}

bool cItemtype(const Value& rule, const Value& event) {
    if (!has(rule, "itemtype")) return true;
    const Value item = event["item"];
    // With no item in the event, the type cannot be tested here. If the rule also has
    // sameItemUsed, this passes and leaves the types to cSameItemUsed, which runs next and uses
    // them to choose its records; otherwise the rule fails.
    if (item.isNil()) return has(rule, "sameItemUsed");
    const Value list = listed(rule, "itemtype");
    const double type = defOf(item)["type"].toNumber(-1);
    for (size_t i = 1; i <= list.length(); ++i) {
        std::string n = list[static_cast<int>(i)].toString();
        // Rules may spell type names in any case, but the lookup is given upper case. The cast to
        // unsigned char is needed because toupper is undefined for negative char values.
        for (auto& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (static_cast<double>(data::db::DBTypes::bit(n)) == type) {
            rule.set("_triggerItem", item);
            return true;
        }
    }
    return false;
}

// Tests how many times in a row an item type was used, from the user's lastItemUsed records. With
// itemtype in the rule only those types' records are looked at; without it, a record of any type
// will do.
bool cSameItemUsed(const Value& rule, const Value&) {
    if (!has(rule, "sameItemUsed")) return true;
    auto u = user();
    const Value last = u ? u->data["lastItemUsed"] : Value();
    if (!last.isTable()) return false;
    const Value counts = listed(rule, "sameItemUsed");
    if (has(rule, "itemtype")) {
        const Value types = listed(rule, "itemtype");
        for (size_t i = 1; i <= types.length(); ++i) {
            std::string n = types[static_cast<int>(i)].toString();
            for (auto& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The record keys each type by its flag written as text (it survives the save's JSON
            // round trip); a number key is what an older save may still hold.
            const Value flag = Value(static_cast<double>(data::db::DBTypes::bit(n)));
            Value rec = last[Value(flag.toString())];
            if (!rec.isTable()) rec = last[flag];
            // The streak must equal a listed number: with counts 3, a streak of 3 holds and one of
            // 4 does not.
            if (rec.isTable() && anyEq(counts, rec["consecutiveCount"])) return true;
        }
        return false;
    }
    bool found = false;
    last.table()->forEach([&](const Value&, const Value& rec) {
        if (rec.isTable() && anyEq(counts, rec["consecutiveCount"])) found = true;
        return !found;
    });
    return found;
}

bool cAchievement(const Value& rule, const Value& event) {
    return !has(rule, "achievement") || (!event["badge"].isNil() && anyEq(listed(rule, "achievement"), event["badge"]));
}

bool cMinigame(const Value& rule, const Value&) {
    if (!has(rule, "minigame")) return true;
    const std::string room = currentRoom();
    // Outside the minigame rooms, or in no room at all, the value compared is "none", so a rule
    // can ask for no minigame being played.
    return anyEq(listed(rule, "minigame"), Value(isMinigameRoom(room) ? room : std::string("none")));
}

bool cTutorial(const Value& rule, const Value&) {
    if (!has(rule, "tutorial")) return true;
    auto u = user();
    // The tutorial counts as running until the user's tutAll is "done", and also while there is no
    // user. A true field asks for a running tutorial, a false one for a finished one.
    const bool going = !u || u->sess("tutAll") != Value("done");
    return rule["tutorial"].truthy() == going;
}

bool cNestara(const Value& rule, const Value&) {
    if (!has(rule, "nestara")) return true;
    auto a = app();
    const bool visiting = a && a->session["visiting"].truthy();
    // Both sides are reduced to booleans, so a rule with false requires that the player is not
    // visiting, which differs from leaving the field out.
    return rule["nestara"].truthy() == visiting;
}

bool cHoliday(const Value& rule, const Value&) {
    if (!has(rule, "holiday")) return true;
    auto a = app();
    if (!a || !a->holidays) return false;
    const Value list = listed(rule, "holiday");
    for (size_t i = 1; i <= list.length(); ++i)
        if (a->holidays->isHolidayEventActive(list[static_cast<int>(i)].toString())) return true;
    return false;
}

bool cCompletedEvent(const Value& rule, const Value&) {
    if (!has(rule, "completedEvent")) return true;
    const Value list = records(rule, "completedEvent");
    for (size_t i = 1; i <= list.length(); ++i)
        if (completedRecord(list[static_cast<int>(i)])) return true;
    return false;
}

bool cCompletedAllEvents(const Value& rule, const Value&) {
    if (!has(rule, "completedAllEvents")) return true;
    const Value list = records(rule, "completedAllEvents");
    // All listed records must hold, where cCompletedEvent is content with one.
    for (size_t i = 1; i <= list.length(); ++i)
        if (!completedRecord(list[static_cast<int>(i)])) return false;
    return true;
}

bool cObject(const Value& rule, const Value& event) {
    if (!has(rule, "object")) return true;
    // Only events with a touch point can meet it.
    if (!event["x"].isNumber() || !event["y"].isNumber()) return false;
    const double x = event["x"].toNumber(), y = event["y"].toNumber();
    const Value list = listed(rule, "object");
    for (size_t i = 1; i <= list.length(); ++i) {
        const Value v = list[static_cast<int>(i)];
        // A string is resolved as an object path at test time, so it finds whatever is on the
        // display now. Entries that give no display object are skipped.
        auto o = displayOf(v.isString() ? resolveObjectPath(v.str()) : v);
        if (!o) continue;
        if ((!o->isVisible() || o->alpha() <= 0) && !o->isHitTestable()) return false;
        const auto b = o->contentBounds();
        // Bounds are inclusive, so a touch on the edge counts. The point is then stored on the
        // rule from the event's own coordinates.
        if (x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax) {
            rule.set("_triggerX", x);
            rule.set("_triggerY", y);
            return true;
        }
    }
    return false;
}

bool cMinGrowthStage(const Value& rule, const Value&) {
    if (!has(rule, "minGrowthStage")) return true;
    auto egg = currentEgg();
    // Looks at the session's egg even if the event carries another one. A missing stage counts as
    // 0.
    return egg && egg->data["growthStage"].toNumber(0) >= rule["minGrowthStage"].toNumber();
}

bool money(const Value& rule, const char* field, bool charms, bool less) {
    if (!has(rule, field)) return true;
    auto u = user();
    if (!u) return false;
    const double have = charms ? u->getCharms() : u->getCoins();
    const double v = rule[field].toNumber();
    // Strict both ways: with exactly 100 coins, coinsLessThan 100 and coinsGreaterThan 100 both
    // fail.
    return less ? have < v : have > v;
}
bool cCoinsLess(const Value& r, const Value&) { return money(r, "coinsLessThan", false, true); }
bool cCoinsMore(const Value& r, const Value&) { return money(r, "coinsGreaterThan", false, false); }
bool cCharmsLess(const Value& r, const Value&) { return money(r, "charmsLessThan", true, true); }
bool cCharmsMore(const Value& r, const Value&) { return money(r, "charmsGreaterThan", true, false); }
bool cFoodLess(const Value& r, const Value& e) { return statCondition(r, e, "foodLessThan", "food", true); }
bool cFoodMore(const Value& r, const Value& e) { return statCondition(r, e, "foodGreaterThan", "food", false); }
bool cMoodLess(const Value& r, const Value& e) { return statCondition(r, e, "moodLessThan", "mood", true); }
bool cMoodMore(const Value& r, const Value& e) { return statCondition(r, e, "moodGreaterThan", "mood", false); }
bool cEnergyLess(const Value& r, const Value& e) { return statCondition(r, e, "energyLessThan", "energy", true); }
bool cEnergyMore(const Value& r, const Value& e) { return statCondition(r, e, "energyGreaterThan", "energy", false); }
bool cCleanLess(const Value& r, const Value& e) { return statCondition(r, e, "cleanLessThan", "clean", true); }
bool cCleanMore(const Value& r, const Value& e) { return statCondition(r, e, "cleanGreaterThan", "clean", false); }

bool cRequestRisk(const Value& rule, const Value& event) {
    if (!has(rule, "requestRisk")) return true;
    Value request = platform::seams::probe(event, "request");
    EggPtr egg = platform::seams::probe(event, "egg").as<data::models::modelEgg>();
    if (!egg) egg = currentEgg();
    // The event's own request comes first; only without one is the egg's active request used.
    if (request.isNil() && egg) request = egg->getActiveRequest();
    // Having no request, or one with no known info, counts as the risk "none", so a rule can ask
    // for that. Info that lacks a risk value fails below instead.
    Value risk("none");
    if (request.isTable() && request["name"].isString()) {
        const Value info = data::RiskyRequestData::getRequestInfoByName(request["name"].str());
        if (info.isTable()) risk = info["risk"];
    }
    if (risk.isNil() || !anyEq(listed(rule, "requestRisk"), risk)) return false;
    // The egg is optional here: a request sent with the event can match without any egg, and then
    // no trigger egg is written.
    if (egg) rule.set("_triggerEgg", Value(std::static_pointer_cast<platform::Object>(egg)));
    return true;
}

bool cBackyards(const Value& rule, const Value&) {
    if (!has(rule, "backyards")) return true;
    auto u = user();
    // Compares exact counts, not minimums: a list of 1 and 2 fails for a user with 3.
    return u && anyEq(listed(rule, "backyards"), Value(static_cast<double>(u->data["backyard"].length())));
}

bool cEggs(const Value& rule, const Value&) {
    if (!has(rule, "eggs")) return true;
    auto u = user();
    return u && anyEq(listed(rule, "eggs"), Value(static_cast<double>(u->getEggs().size())));
}

// Without a user this is 0, so numOwnedBaskets 0 holds then, whereas hasEmptyBasket tests for the
// user first and fails.
double ownedBaskets() {
    auto u = user();
    return u ? static_cast<double>(sizeOf(u->getBaskets())) : 0;
}

bool cHasEmptyBasket(const Value& rule, const Value&) {
    if (!has(rule, "hasEmptyBasket")) return true;
    auto u = user();
    if (!u) return false;
    // The value compared is a boolean: 2 eggs and 3 baskets give true, 3 eggs and 3 baskets give
    // false. A rule with false therefore asks for full baskets.
    return anyEq(listed(rule, "hasEmptyBasket"), Value(static_cast<double>(u->getEggs().size()) < ownedBaskets()));
}

bool cNumOwnedBaskets(const Value& rule, const Value&) {
    return !has(rule, "numOwnedBaskets") || anyEq(listed(rule, "numOwnedBaskets"), Value(ownedBaskets()));
}

bool cDeadEggs(const Value& rule, const Value&) {
    if (!has(rule, "deadEggs")) return true;
    auto a = app();
    // Counts the entries under the manager session's "died"; a missing table or manager gives 0,
    // which a rule may ask for.
    const double n = a && a->manager ? static_cast<double>(sizeOf(a->manager->session()["died"])) : 0;
    return anyEq(listed(rule, "deadEggs"), Value(n));
}

bool cBadges(const Value& r, const Value&) { return badgeCount(r, "badges", "pinned"); }
bool cUnpinnedBadges(const Value& r, const Value&) { return badgeCount(r, "unpinnedBadges", "collected"); }

bool cInvState(const Value& rule, const Value&) {
    if (!has(rule, "invState")) return true;
    auto a = app();
    auto game = a ? std::dynamic_pointer_cast<game::views::vGame>(a->currentView) : nullptr;
    // Holds only while the current view is a vGame that has an inventory; from other views the
    // state cannot be read and the rule fails.
    return game && game->inv && anyEq(listed(rule, "invState"), Value(game->inv->state()));
}

bool cLampState(const Value& rule, const Value&) {
    if (!has(rule, "lampState")) return true;
    auto a = app();
    auto game = a ? std::dynamic_pointer_cast<game::views::vGame>(a->currentView) : nullptr;
    auto room = game ? std::dynamic_pointer_cast<game::views::svPlayroom>(game->sv) : nullptr;
    if (!room || !room->lampFade) return false;
    // The lamp is off while the playroom's fade is on, hence the reversed words. The field is
    // compared as a single value and is not turned into a list.
    return rule["lampState"] == Value(room->fadeOn() ? "off" : "on");
}

bool cFlag(const Value& rule, const Value& event) {
    if (!has(rule, "flag")) return true;
    return !event["flag"].isNil() && event["flag"] == rule["flag"];
}

bool cZaruIsAnimating(const Value& rule, const Value&) {
    if (!has(rule, "zaruIsAnimating")) return true;
    auto set = tutorialobjects::load();
    // Missing tutorial objects or a missing zaru count as not animating, so a rule with false
    // holds then.
    const bool animating = set && set->zaru && set->zaru->animateCount > 0;
    return rule["zaruIsAnimating"].truthy() == animating;
}

bool cDelaySeconds(const Value& rule, const Value&) {
    if (!has(rule, "delaySeconds")) return true;
    const std::string name = rule["name"].toString();
    // Seconds of wall time since the moment stored under the rule's name with "time" appended.
    const double since = platform::engine().clock.wallSeconds() - addons::addonTutorial::progressOf(name + "time");
    const Value list = listed(rule, "delaySeconds");
    for (size_t i = 1; i <= list.length(); ++i)
        if (since >= list[static_cast<int>(i)].toNumber()) return true;
    return false;
}

bool cCount(const Value& rule, const Value&) {
    const std::string name = rule["name"].toString();
    // The count is raised and stored before it is compared, and also for rules without a count
    // field. With count 3 and a stored 2, this call stores 3 and holds; the next stores 4 and
    // fails.
    const double n = addons::addonTutorial::progressOf(name) + 1;
    addons::addonTutorial::setProgress(name, n);
    return !has(rule, "count") || anyEq(listed(rule, "count"), Value(n));
}

bool cReferral(const Value& rule, const Value& event) {
    if (!has(rule, "referral")) return true;
    auto egg = subjectEgg(event);
    // Needs an egg for either value: a rule with false matches an egg that is no referral, not the
    // absence of an egg.
    return egg && egg->data["isReferral"].truthy() == rule["referral"].truthy();
}

bool cReferralDescentAnim(const Value& rule, const Value&) {
    if (!has(rule, "referralDescentAnim")) return true;
    auto a = app();
    // Only a session value of exactly true counts as running; no context counts as not running.
    const bool on = a && a->session["refEggDescentAnim"] == Value(true);
    return rule["referralDescentAnim"].truthy() == on;
}

}  // namespace

// Exact, case-sensitive match. cMinigame relies on it to tell a minigame from the other rooms, so
// a new minigame room has to be added here to be seen by rules.
bool isMinigameRoom(const std::string& room) {
    for (const char* r : {"rirevide", "rorarizariz", "eggbalance", "dovovazadev", "vuvirezu", "dozodaderidav", "sleepmg"})
        if (room == r) return true;
    return false;
}

const std::vector<Condition>& conditions() {
    // Built on the first call and shared afterwards. The order matters: count must follow the
    // conditions that filter events, or events they reject would raise the trigger count. The two
    // referral conditions after it can still fail once the count has been raised. Where several
    // conditions write _triggerEgg, the later one in the table wins.
    static const std::vector<Condition> list = {
        {"view", cView},
        {"popup", cPopup},
        {"popupid", cPopupId},
        {"buttontype", cButtonType, "type"},
        {"room", cRoom},
        {"eggtype", cEggtype},
        {"anyEggStatus", cAnyEggStatus},
        {"eggStatus", cEggStatus},
        {"housetype", cHousetype},
        {"houseview", cHouseview},
        {"item", cItem, "item"},
        {"itemtype", cItemtype, "item"},
        {"sameItemUsed", cSameItemUsed},
        {"achievement", cAchievement, "badge"},
        {"minigame", cMinigame},
        {"tutorial", cTutorial},
        {"nestara", cNestara},
        {"holiday", cHoliday},
        {"completedEvent", cCompletedEvent},
        {"completedAllEvents", cCompletedAllEvents},
        {"object", cObject, "x y"},
        {"minGrowthStage", cMinGrowthStage},
        {"coinsLessThan", cCoinsLess},
        {"coinsGreaterThan", cCoinsMore},
        {"charmsLessThan", cCharmsLess},
        {"charmsGreaterThan", cCharmsMore},
        {"foodLessThan", cFoodLess},
        {"foodGreaterThan", cFoodMore},
        {"moodLessThan", cMoodLess},
        {"moodGreaterThan", cMoodMore},
        {"energyLessThan", cEnergyLess},
        {"energyGreaterThan", cEnergyMore},
        {"cleanLessThan", cCleanLess},
        {"cleanGreaterThan", cCleanMore},
        {"requestRisk", cRequestRisk},
        {"backyards", cBackyards},
        {"eggs", cEggs},
        {"hasEmptyBasket", cHasEmptyBasket},
        {"numOwnedBaskets", cNumOwnedBaskets},
        {"deadEggs", cDeadEggs},
        {"badges", cBadges},
        {"unpinnedBadges", cUnpinnedBadges},
        {"invState", cInvState},
        {"lampState", cLampState},
        {"flag", cFlag, "flag"},
        {"zaruIsAnimating", cZaruIsAnimating},
        {"delaySeconds", cDelaySeconds},
        {"count", cCount},
        {"referral", cReferral},
        {"referralDescentAnim", cReferralDescentAnim},
    };
    return list;
}

bool testConditions(addons::addonTutorial&, const Value& rule, const Value& event) {
    const auto& list = conditions();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].test(rule, event)) continue;
        // Only a failure of the last table entry is logged, and the text names that condition.
        // Adding an entry after it, or reordering the end of the table, would make the message
        // name the wrong one.
        if (i + 1 == list.size() && addons::addonTutorial::traceLevel() >= 1)
            Log::debug("** TUTORIAL ** Block {} on _checkReferralEggDescentAnim()", rule["name"].toString());
        return false;
    }
    return true;
}

}  // namespace tutorial
