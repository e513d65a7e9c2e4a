/*
 * Keeps badge progress in the player's saved record and turns game events into completed badges
 * and rewards. An event reaches a badge's callback through a runtime listener, the callback leads
 * to updateProgress, and badgeCompleted follows once the definition's status reaches its total.
 * Definitions sit in the loaded "AchievementData" table while progress sits in the user's
 * `achievements`, so definitions can be rebuilt without losing progress. init must come first, on
 * a tracker already held by a shared_ptr; refreshBadgeData then rebuilds definitions, unlock
 * badges and listeners in that order.
 */
#include "game/addons/addonAchievementTracker.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/items/dbmanager.h"
#include "game/data/AchievementData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/progressionUnlocks.h"
#include "game/util/dataoverride.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"

namespace addons {

using platform::Value;

namespace {

// Reads without creating anything: the result is nil when there is no user or the badge has no
// record yet. A table that does come back is the stored record itself, so setting a field on it
// changes the user's data. Use recordFor when a record must exist.
Value badgeRecord(const std::string& badge) {
    auto user = data::models::sessionUser();
    return user ? user->data["achievements"][badge.c_str()] : Value();
}

// The badge table, made when no definitions are loaded yet, so the unlocks have a place.
Value badgeTable() {
    Value data = platform::modules().loaded("AchievementData");
    if (!data.isTable()) {
        data = platform::tbl();
        platform::modules().setLoaded("AchievementData", data);
    }
    // Callers write new definitions into the table returned below, so it has to be the one stored
    // in the module and not a temporary.
    if (!data["badges"].isTable()) data.set("badges", platform::tbl());
    return data["badges"];
}

// Counts the session's hatched entries plus the eggs flagged hatchCounted that have no entry there
// yet. With 3 entries, one flagged egg outside them and one flagged egg already among them, the
// result is 4, as an egg found in both places counts once.
double hatchedCount() {
    auto app = game::context();
    if (!app || !app->manager) return 0;
    const Value hatched = app->manager->session()["hatched"];
    double n = hatched.isTable() ? static_cast<double>(hatched.table()->size()) : 0;
    // An egg whose hatch was counted and is still to be finished (killed during it) is hatched for
    // the badges: the next start must not take back the progress its count gave.
    for (const auto& [id, egg] : app->manager->eggs)
        if (egg && egg->data.isTable() && egg->data["hatchCounted"].truthy() && !(hatched.isTable() && hatched[id.c_str()].isTable()))
            ++n;
    return n;
}

// Copies the string keys out first, so callers can change tables or listeners while they walk the
// ids. Keys that are not strings are passed over, and a value that is not a table gives an empty
// list.
std::vector<std::string> idsOf(const Value& table) {
    std::vector<std::string> ids;
    if (table.isTable())
        table.table()->forEach([&](const Value& k, const Value&) {
            if (k.isString()) ids.push_back(k.str());
            return true;
        });
    return ids;
}

// Creates the `achievements` table and the badge's record where they are missing. The result is
// nil only when there is no user or the user's data is no table.
Value recordFor(const std::string& badge) {
    auto user = data::models::sessionUser();
    if (!user || !user->data.isTable()) return {};
    if (!user->data["achievements"].isTable()) user->data.set("achievements", platform::tbl());
    Value all = user->data["achievements"];
    if (!all[badge.c_str()].isTable()) all.set(badge, platform::tbl());
    return all[badge.c_str()];
}


// The rewards the game can give: currencies, products, baskets, tickets, potions and items of the
// item tables. A reward naming an item no table holds is left out (logged): the badge table names
// a few the catalogue does not have yet, and an unknown inventory entry would be kept for ever.
Value givable(const Value& rewards, const std::string& badge) {
    Value out = platform::arr();
    // Value lists count from 1, so the last index is the length itself.
    for (size_t i = 1; i <= rewards.length(); ++i) {
        const Value r = rewards[static_cast<int>(i)];
        // A reward may be a table with an `item` field or just the item id as text; both forms are
        // checked by the same id.
        const std::string item = r.isTable() ? r["item"].toString("") : r.toString("");
        const bool special = item == "coins" || item == "charms" || item == "ticket" || item == "lifepotion" ||
                             item.rfind("PZ_PID_", 0) == 0 || item.rfind("basket.", 0) == 0;
        if (!special) {
            auto db = comps::dbmanager::instance();
            auto found = db ? db->loadDatabaseForId(item) : comps::dbmanager::Lookup{};
            // The lookup can leave an item table loaded, so it is released at once. Only whether a
            // definition was found matters afterwards.
            if (!found.loaded.empty() && db) db->unload(found.loaded);
            if (found.def.isNil()) {
                Log::warn("ACHIEVEMENTS: {} rewards \"{}\", which no item table holds; left out", badge, item);
                continue;
            }
        }
        // The reward entry itself is passed on, not the definition found for it, so its other
        // fields reach giveItems unchanged.
        out.table()->append(r);
    }
    return out;
}

}  // namespace

// The runtime holds the listener functions, and these do not depend on the tracker being alive, so
// without this they would go on being called after it is gone.
addonAchievementTracker::~addonAchievementTracker() {
    for (auto& [id, list] : listeners_)
        for (auto& [ev, lid] : list) platform::runtime().removeEventListener(lid);
}

Value addonAchievementTracker::badges() { return platform::modules().loaded("AchievementData")["badges"]; }

void addonAchievementTracker::init() {
    // The progress store and the listeners can outlive the tracker. A weak pointer keeps them from
    // holding it alive, and once it is gone reads give nil and writes do nothing.
    std::weak_ptr<addonAchievementTracker> weak = std::static_pointer_cast<addonAchievementTracker>(shared_from_this());
    data::AchievementData::setProgressStore({[weak](const std::string& badge) -> Value {
                                                 auto t = weak.lock();
                                                 return t ? t->getProgress(badge) : Value();
                                             },
                                             [weak](const std::string& badge, const Value& value) {
                                                 if (auto t = weak.lock()) t->updateProgress(badge, value);
                                             }});
    auto user = data::models::sessionUser();
    // The stamp is set once, in whole seconds, and later starts find it and leave it alone.
    if (user && user->data.isTable() && user->data["badgeStart"].isNil()) {
        user->data.set("badgeStart", std::floor(platform::engine().clock.wallSeconds()));
        user->dirty = true;
    }
    addBadgeListeners();
    refreshBadgeData();
}

// ---- Listeners ----

void addonAchievementTracker::addBadgeListeners() {
    const Value table = badges();
    std::weak_ptr<addonAchievementTracker> weak = std::static_pointer_cast<addonAchievementTracker>(shared_from_this());
    for (const auto& id : idsOf(table)) {
        const Value callbacks = table[id.c_str()]["eventCallbacks"];
        // A complete badge gets no listeners, so events can no longer reach its callbacks from
        // here.
        if (isBadgeComplete(id) || !callbacks.isTable()) continue;
        auto& list = listeners_[id];
        // Old listeners go before new ones are added. Calling this method twice would otherwise
        // run the callback twice for one event and count a single hatch as two.
        for (auto& [ev, lid] : list) platform::runtime().removeEventListener(lid);
        list.clear();
        callbacks.table()->forEach([&](const Value& ev, const Value& fn) {
            if (!ev.isString() || !fn.isFunction()) return true;
            list.push_back({ev.str(), platform::runtime().addEventListener(ev.str(), [id, fn](const Value& e) -> Value {
                                // The badge id is written into the event just before the call, so
                                // one callback function can serve several badges and still tell
                                // which one is meant.
                                if (e.isTable()) e.set("badgename", id);
                                fn.call({e});
                                return {};
                            })});
            return true;
        });
    }
}

void addonAchievementTracker::removeBadgeListeners() {
    for (auto& [id, list] : listeners_)
        for (auto& [ev, lid] : list) platform::runtime().removeEventListener(lid);
    listeners_.clear();
}

// ---- Unlocks ----

void addonAchievementTracker::refreshBadgeData() {
    // The definitions anew (downloaded texts or rules apply), then the unlocks over them.
    if (!platform::modules().loaded("AchievementData")["badges"].isTable() ||
        platform::modules().loaded("AchievementData")["_fromData"].truthy()) {
        data::AchievementData::load();
        // The mark makes the next refresh load the definitions again. A badge table that is
        // present without the mark is kept as it is.
        platform::modules().loaded("AchievementData").set("_fromData", true);
    }
    Value unlocks = data::progressionUnlocks::unlocks();
    if (unlocks.isTable()) util::applyDataOverride(unlocks, "data.unlocks");
    // The listeners hold the callbacks of the old definitions, so they are removed before the
    // table is filled anew.
    removeBadgeListeners();
    Value table = badgeTable();
    const double n = hatchedCount();
    for (const auto& name : idsOf(unlocks)) {
        const Value u = unlocks[name.c_str()];
        // An unlock that already has a completion date gets no new badge here, so its rewards
        // cannot be given again through this path.
        if (!u.isTable() || !badgeRecord(name)["completionDate"].isNil()) continue;
        const std::string event = u["event"].toString("");
        if (event != "evtEggHatched") {
            // Skipped, not the end of the refresh: the other badges must listen again.
            Log::error("{} ({})", kUntracked, name);
            continue;
        }
        const double count = u["count"].isNumber() ? u["count"].toNumber() : -1;
        // The first test catches negative numbers, the -1 of a missing count and NaN, which fails
        // any comparison. The second catches fractions such as 2.5. Infinity equals its own floor,
        // so it needs the third.
        if (!(count >= 0) || count != std::floor(count) || !std::isfinite(count)) {
            Log::error("ACHIEVEMENTS: the unlock {} has no whole count; skipped", name);
            continue;
        }
        std::weak_ptr<addonAchievementTracker> weak = std::static_pointer_cast<addonAchievementTracker>(shared_from_this());
        // Reads the record at the time of the call, so the result follows later progress. status()
        // takes the two list entries as current and total.
        Value status = platform::fn([name, count](const platform::Args&) -> Value {
            return platform::arr({badgeRecord(name)["progress"].toNumber(0), count});
        });
        // This function is stored in the global badge table, so a strong pointer here would keep
        // the tracker alive for as long as the table exists.
        Value onHatch = platform::fn([weak, name](const platform::Args&) -> Value {
            if (auto self = weak.lock()) self->updateProgress(name, self->getProgress(name).toNumber(0) + 1);
            return {};
        });
        table.set(name, platform::tbl({{"type", "unlock"},
                                       {"rewards", u["rewards"]},
                                       {"statusCallback", status},
                                       {"eventCallbacks", platform::tbl({{event, onHatch}})}}));
        const bool all = u["tutorial"] == Value(true);
        // The first egg, hatched in the tutorial, does not count unless the unlock says so.
        const double target = all ? n : std::max(0.0, n - 1);
        // With 5 eggs hatched and a count of 3, an unlock without the tutorial flag has target 4
        // and stores min(3, 4) = 3. That meets its total, so once the tutorial is done
        // updateProgress completes it right here.
        if (getProgress(name).toNumber(0) != target) updateProgress(name, std::min(count, target));
    }
    // Listening comes last, when the unlock badges are in the table and those completed in the
    // loop can be skipped.
    addBadgeListeners();
}

// ---- Progress ----

Value addonAchievementTracker::getProgress(const std::string& badge) const { return badgeRecord(badge)["progress"]; }

// A completion date is either a single value, which means complete, or a list with one date for
// each part. A definition with 3 parts and 2 dates so far is still incomplete.
bool addonAchievementTracker::isBadgeComplete(const std::string& badge) const {
    const Value date = badgeRecord(badge)["completionDate"];
    if (date.isNil()) return false;
    if (!date.isTable()) return true;
    const Value def = badges()[badge.c_str()];
    return date.length() == (def.isTable() ? def.length() : 0);
}

double addonAchievementTracker::getCompletionDateForBadge(const std::string& badge) const {
    if (!isBadgeComplete(badge)) return 0;
    const Value date = badgeRecord(badge)["completionDate"];
    if (date.isNumber()) return date.toNumber();
    // For a badge in parts, the last date in the list stands for the whole badge.
    return date.isTable() && date.length() > 0 ? date[static_cast<int>(date.length())].toNumber(0) : 0;
}

std::string addonAchievementTracker::getBadgeState(const std::string& badge) const {
    return badgeRecord(badge)["state"].toString("");
}

// Accepts three result forms: a table with current and total, a list such as {2, 5} read as 2 of
// 5, or a bare number, which leaves the total at 0.
std::pair<double, double> addonAchievementTracker::status(const std::string& badge) const {
    const Value cb = badges()[badge.c_str()]["statusCallback"];
    if (!cb.isFunction()) return {0, 0};
    Value r = cb.call({platform::tbl({{"badgename", badge}})});
    if (r.isTable() && r["total"].isNumber()) return {r["current"].toNumber(0), r["total"].toNumber(0)};
    if (r.isTable()) return {r[1].toNumber(0), r[2].toNumber(0)};
    return {r.toNumber(0), 0};
}

// More than a read: it can complete the badge, with all the events and rewards that follow from
// that.
double addonAchievementTracker::getProgressPercentForBadge(const std::string& badge) {
    if (isBadgeComplete(badge)) return 1;
    auto [current, total] = status(badge);
    if (total > 0 && current >= total) {
        // Storing the same progress again is enough, because updateProgress lets a status at its
        // total through even when it has not grown. It can still decline, for example before the
        // tutorial is done, so completion is checked again.
        updateProgress(badge, getProgress(badge));
        if (isBadgeComplete(badge)) return 1;
        std::tie(current, total) = status(badge);
    }
    // Without a positive total there is nothing to divide by. Otherwise 2 of 8 gives 0.25.
    if (!(total > 0)) return 0;
    return std::clamp(current / total, 0.0, 1.0);
}

void addonAchievementTracker::updateProgress(const std::string& badge, const Value& value) {
    const Value def = badgeTable()[badge.c_str()];
    auto user = data::models::sessionUser();
    if (!def.isTable() || !user || !user->data.isTable()) return;
    if (!data::models::tutorialDone() && !def["tutorial"].truthy()) return;
    Value rec = recordFor(badge);
    // Once a completion date is set, progress is frozen and later updates are dropped.
    if (!rec["completionDate"].isNil()) return;
    // The value has to be stored before status is asked, since the unlocks' status callback reads
    // it back from the record.
    rec.set("progress", value);
    user->dirty = true;
    auto [current, total] = status(badge);
    // A value that does not beat the last reported one is kept but not announced. With lastValue
    // 3, an update to 2 of 5 ends here, while 5 of 5 goes on whatever lastValue is.
    if (current <= rec["lastValue"].toNumber(0) && current < total) return;
    // The events and rewards below can lead back into this method. Such a nested update, for this
    // badge or another, keeps its stored progress but neither reports nor completes.
    if (updateInProgress) return;
    updateInProgress = true;
    std::tie(current, total) = status(badge);
    rec.set("lastValue", current);
    const std::string title = def["title"].isString() ? def["title"].str() : badge;
    Log::debug("BADGE PROGRESS  : {} ({}/{})", title, current, total);
    // A definition without a status callback yields (0, 0), which passes this test, so its first
    // accepted update completes it.
    if (current >= total) {
        Log::debug("BADGE COMPLETE : {}", title);
        badgeCompleted(badge);
    } else {
        platform::runtime().dispatchEvent(platform::tbl({{"name", "evtAchBadgeProgress"}, {"badge", badge}}));
    }
    updateInProgress = false;
}

// Needs an existing record and does nothing without one. The date and state are written before any
// event goes out, so listeners already see the badge as complete.
void addonAchievementTracker::badgeCompleted(const std::string& badge) {
    Value rec = badgeRecord(badge);
    if (!rec.isTable()) return;
    rec.set("completionDate", std::floor(platform::engine().clock.wallSeconds()));
    rec.set("state", "completed");
    if (auto user = data::models::sessionUser()) user->dirty = true;
    if (auto app = game::context()) app->AT("achievement", platform::tbl({{"name", badge}}));
    if (auto it = listeners_.find(badge); it != listeners_.end()) {
        for (auto& [ev, lid] : it->second) platform::runtime().removeEventListener(lid);
        listeners_.erase(it);
    }
    const Value def = badgeTable()[badge.c_str()];
    platform::runtime().dispatchEvent(platform::tbl({{"name", "evtAchBadgeComplete"}, {"rewards", def["rewards"]}, {"badge", badge}}));
    // Badges of type "badge" wait until collectBadgeRewards is called for them. Other types, the
    // unlocks among them, are collected at once, after the completion event.
    if (def["type"].toString("") != "badge") collectBadgeRewards(badge);
}

void addonAchievementTracker::unlockOnPlatform(const Value& def) const {
    if (def["platformId"].isNil()) return;
    auto app = game::context();
    if (app && app->matLibrary) app->matLibrary->unlockAchievement(platform::tbl({{"id", def["platformId"]}}));
}

// Call it for a complete badge: the state is tested only for "collected" and "pinned", not for
// completion.
void addonAchievementTracker::collectBadgeRewards(const std::string& badge) {
    auto user = data::models::sessionUser();
    Value rec = badgeRecord(badge);
    if (!user || !rec.isTable()) return;
    // Rewards are given once: a second ceremony page or a caller after a restart finds them given.
    if (rec["state"] == Value("collected") || rec["state"] == Value("pinned")) return;
    const Value def = badgeTable()[badge.c_str()];
    unlockOnPlatform(def);
    // The state changes before the items are given, so a call made while they are being given
    // returns early.
    rec.set("state", "collected");
    const Value rewards = def["rewards"];
    if (rewards.isTable()) user->giveItems(givable(rewards, badge));
    // What was given is the player's from this frame on, in the saved game too.
    user->save(true);
    // The event carries the full reward list of the definition, including entries givable left
    // out.
    platform::runtime().dispatchEvent(platform::tbl({{"name", "evtAchBadgeCollected"}, {"rewards", rewards}, {"badge", badge}}));
    Value nestara = user->data["nestara"];
    if (nestara.isTable()) nestara.set("avatarIcon", getAvatarIconWithTrophy(nestara["avatarIcon"]));
}

// "pinned" replaces "collected" and blocks the rewards just the same, so a badge has to be
// collected before it is pinned. The change is marked for saving, not saved at once.
void addonAchievementTracker::pinBadge(const std::string& badge) {
    Value rec = badgeRecord(badge);
    if (!rec.isTable()) return;
    rec.set("state", "pinned");
    if (auto user = data::models::sessionUser()) user->dirty = true;
    if (auto app = game::context()) app->AT("placeachievement", platform::tbl({{"achievement", badge}}));
}

void addonAchievementTracker::unlockPlatformAchievements() {
    auto user = data::models::sessionUser();
    if (!user || user->data["viewedAchievements"].isNil()) return;
    const Value table = badges();
    for (const auto& id : idsOf(table)) unlockOnPlatform(table[id.c_str()]);
}

// ---- Developer actions ----

void addonAchievementTracker::debugUnlockBadge(const std::string& badge) {
    if (!game::developmentBuild() || badge.empty()) return;
    Log::info("ACHIEVEMENTS DEBUG -- UNLOCK BADGE");
    auto user = data::models::sessionUser();
    if (!user || !badges()[badge.c_str()].isTable()) return;
    if (!isBadgeComplete(badge)) {
        // badgeCompleted returns at once without a record, so one is made first.
        recordFor(badge);
        badgeCompleted(badge);
        user->dirty = true;
    }
    user->save(true);
}

void addonAchievementTracker::debugUnlockAllBadges() {
    if (!game::developmentBuild()) return;
    Log::info("ACHIEVEMENTS DEBUG -- UNLOCK ALL BADGES");
    auto user = data::models::sessionUser();
    if (!user) return;
    for (const auto& id : idsOf(badges())) {
        // Skipping complete badges keeps their original completion dates.
        if (isBadgeComplete(id)) continue;
        recordFor(id);
        badgeCompleted(id);
        user->dirty = true;
    }
    user->save(true);
}

void addonAchievementTracker::debugResetBadges() {
    if (!game::developmentBuild()) return;
    Log::info("ACHIEVEMENTS DEBUG -- RESET BADGES");
    auto user = data::models::sessionUser();
    if (!user || !user->data.isTable()) return;
    removeBadgeListeners();
    user->data.set("viewedAchievements", Value());
    user->data.set("achievements", platform::tbl());
    user->dirty = true;
    // With the records gone the badges count as incomplete, so those with callbacks listen again.
    // Unlocks that refreshBadgeData left out as complete return at its next call.
    addBadgeListeners();
}

}  // namespace addons
