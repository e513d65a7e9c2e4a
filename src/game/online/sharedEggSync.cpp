/*
 * Keeps the player's shared eggs in step with the server. A list update asks for the shared eggs,
 * filters the answer and either merges each matching entry into the local egg or pushes the local
 * state back. Around it, locks are taken and refreshed so that one player at a time cares for an
 * egg, and failed deletes and updates are tried again from lists kept in the user's data. Timers,
 * indexes, the update queue and progress flags live in the session table. Since requests share one
 * slot, work on several eggs is chained from answer to answer, and a list update stops the timers
 * before it asks.
 */
#include "game/online/sharedEggSync.h"

#include <cmath>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/services/hudCommon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/online/referralAccept.h"
#include "game/online/requests.h"
#include "game/online/waits.h"
#include "game/addons/addonEggPrefs.h"
#include "game/data/models/modelHouse.h"
#include "game/data/stats/stattables.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace online {

namespace nr = data::nestara;
using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// The upper limit serverTime accepts; a value beyond it is treated as no time at all.
constexpr double kMaxServerTime = 4102444800;  // 2100-01-01
constexpr double kUpdateHold = 60;              // seconds between two list updates
// Limits the entries kept from one answer, not the entries read: dropped ones don't count towards
// it.
constexpr size_t kMaxListEntries = 64;
// This is 2,592,000 seconds. applyListEntry takes a longer time-out as none.
constexpr double kMaxTimeout = 30 * 86400;    // a time-out's seconds left, at most

using data::models::sessionUser;
using comps::hud::ownUserName;

// False without a session user or a stored version, so a missing version doesn't block the shared
// eggs.
bool outdated() {
    auto u = sessionUser();
    return u && u->data["nestara"]["serverVersion"].toNumber(0) > nr::kNestaraClientVersion;
}

Value session() { return data::models::appSession(); }

double now() { return data::models::modelBase::now(); }

using comps::hud::incompatiblePopup;

void hideLoad() {
    if (auto a = game::context()) a->hideLoad();
}

// Returns a fresh list of shared pointers, so the eggs stay alive during a loop even if the loop's
// work changes the user's own list.
std::vector<std::shared_ptr<data::models::modelEgg>> sharedEggs() {
    std::vector<std::shared_ptr<data::models::modelEgg>> out;
    if (auto u = sessionUser())
        for (const auto& e : u->getEggs())
            if (e && e->data.isTable() && e->data["isMultiplayer"].truthy()) out.push_back(e);
    return out;
}

void call(const DoneFn& done) {
    if (done) done();
}

// ---- Timers ----

void startTimer(const char* key, double ms, std::function<void()> tick) {
    Value s = session();
    // A key that already holds a timer is left alone. Starting twice therefore doesn't double the
    // ticks, but a changed delay takes effect only after stopTimer.
    if (!s.isTable() || s[key].as<platform::TimerRecord>()) return;
    auto handle = platform::engine().timers.performWithDelay(
        ms, [tick](const Value&) { tick(); }, 0);
    s.set(key, Value(std::static_pointer_cast<platform::Object>(handle)));
}

void stopTimer(const char* key) {
    Value s = session();
    if (!s.isTable()) return;
    if (auto h = s[key].as<platform::TimerRecord>()) platform::engine().timers.cancel(h);
    // Clearing the key matters as much as cancelling: startTimer refuses while a timer record is
    // there, and multiplayerUpdateTimersActive reads the same field.
    s.set(key, Value());
}

Value retryList(const char* key) {
    auto u = sessionUser();
    if (!u || !u->data.isTable()) return {};
    // The list is created in the user's data on first use and returned as that same table, so
    // removing an entry from the result changes what saveUser stores.
    if (!u->data[key].isTable()) u->data.set(key, arr({}));
    return u->data[key];
}

// The element at the round-robin index (from 1, wrapping); nil for an empty list.
Value nextOf(const Value& list, const char* indexKey) {
    Value s = session();
    if (!list.isTable() || list.length() == 0 || !s.isTable()) return {};
    // The stored index is the next one to serve. With three entries the turns go 1, 2, 3; then 4
    // is out of range and falls back to 1. The same test covers a list that became shorter since
    // the last turn.
    double i = s[indexKey].toNumber(1);
    if (i < 1 || i > static_cast<double>(list.length())) i = 1;
    s.set(indexKey, i + 1);
    return list[static_cast<int>(i)];
}

void saveUser() {
    if (auto u = sessionUser()) u->dirty = true;
    if (auto a = game::context(); a && a->manager) a->manager->saveAll();
}

// The player's clothes the partner took off a shared egg go back to the player's wardrobe: a worn
// item the player put on that the server's record no longer holds (same putter's place, same
// clothing number) is returned once, to the session house.
void returnPlayersClothes(const Value& d, const Value& snapVisuals, const std::string& player) {
    // Both sides describe a worn item differently. The local one holds an item id in field 1 and
    // the putter's name in field 7; the server's record holds a clothing number and the putter's
    // place among the owners. With owners "ann" and "bob" and player "bob", a local item is still
    // worn if the record has its number with place 2.
    const Value owners = d["owners"];
    auto house = data::models::sessionHouse();
    if (player.empty() || !owners.isTable() || !d["visuals"].isTable() || !house) return;
    double place = 0;
    for (size_t i = 1; i <= owners.length(); ++i)
        if (owners[static_cast<int>(i)] == Value(player)) place = static_cast<double>(i);
    // A player who isn't among the owners has no place to compare with, so nothing is given back.
    if (place == 0) return;
    for (size_t i = 1; i <= d["visuals"].length() && i <= 64; ++i) {
        const Value v = d["visuals"][static_cast<int>(i)];
        if (!v.isTable() || v[7] != Value(player) || !v[1].isString()) continue;
        const auto code = data::socialData::clothingIndexOf(v[1].str());
        // An item without a clothing number can't be looked up in the record, so it isn't taken as
        // removed.
        if (!code) continue;
        bool kept = false;
        // A record that isn't a table would leave kept false for every item and return them all,
        // so the caller must pass a real list.
        for (size_t j = 1; snapVisuals.isTable() && j <= snapVisuals.length() && !kept; ++j) {
            const Value w = snapVisuals[static_cast<int>(j)];
            kept = w.isTable() && w[7] == Value(place) && w[1] == Value(*code);
        }
        if (kept) continue;
        Value item = tbl({{"id", v[1]}, {"src", "clothes"}, {"count", 1}});
        // The house type is copied only if the worn item carries one as text.
        if (v[8].isString()) item.set("housetype", v[8]);
        house->adjustItem(item);
        Log::info("shared egg: the partner took off {}; it is back in the wardrobe", v[1].str());
    }
}

bool isFriend(const std::shared_ptr<data::models::modelUser>& u, const std::string& name) {
    const Value friends = u && u->data.isTable() ? u->data["nestara"]["friends"] : Value();
    for (size_t i = 1; friends.isTable() && i <= friends.length(); ++i)
        if (friends[static_cast<int>(i)]["UN"] == Value(name)) return true;
    return false;
}

// The referral partner still to befriend: one search, and one more page when the answer allows it.
void addReferralFriend(bool more = false) {
    // Runs after each list update that merged entries. A failed search leaves addRefFriend set, so
    // the name is tried again at the next one.
    auto u = sessionUser();
    const Value name = u && u->data.isTable() ? u->data["addRefFriend"] : Value();
    if (!name.isString() || name.str().empty() || name.str().size() > 64) return;
    // Once the partner is in the friends list the reminder is cleared and saved, which ends the
    // searches.
    if (isFriend(u, name.str())) {
        u->data.set("addRefFriend", Value());
        saveUser();
        return;
    }
    Value req = tbl({{"UN", name}});
    if (more) req.set("continueScan", 1);
    // The wanted name is copied into the answer's function because the user's field may have
    // changed by then; the session user is fetched again for the same reason.
    socialActionFindUser(req, [more, wanted = name.str()](const Value& r) {
        auto u = sessionUser();
        if (!u || r["resultcode"].toNumber(-1) != nr::kResultSuccess || !r["resultdata"].isTable()) return;  // next update
        if (referralAccept::addFriendFrom(u, wanted, r["resultdata"])) {
            saveUser();
            return;
        }
        // The second call passes more as true, which stops it from asking for a third page: an
        // update makes at most two searches.
        if (!more && r["cancontinue"].toNumber(0) == 1) addReferralFriend(true);
    });
}

}  // namespace

// Gives an egg number one spelling, whether it arrives as text or as a number: 12 and "12" both
// become "12". Fractions, infinities and values of 1e15 or more give an empty string, which
// sameEgg treats as no id. Text is returned unchanged, so "012" stays different from "12".
std::string idText(const Value& v) {
    if (v.isString()) return v.str();
    if (v.isNumber()) {
        const double d = v.toNumber();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    }
    return {};
}

bool sameEgg(const Value& ceidA, const Value& unA, const Value& ceidB, const Value& unB) {
    // An empty id matches nothing, not even another empty one; otherwise two records without a
    // usable number would pass as the same egg.
    const std::string a = idText(ceidA);
    return !a.empty() && a == idText(ceidB) && unA.isString() && unB.isString() && unA.str() == unB.str();
}

std::optional<double> serverTime(const Value& v) { return comps::hud::wholeNumber(v, 0, kMaxServerTime); }

// ---- Locks ----

bool lockIsHeld(const Value& record, const Value& request, const std::string& player) {
    // Decides from the server's record alone. A deleted egg can't be locked, and a lock in the
    // player's own name counts without looking at its age. Otherwise the lock is free to take once
    // its stamp is old enough.
    if (!record.isTable() || !record["wasDeleted"].isNil()) return false;
    if (!player.empty() && record["eggLock"].isString() && record["eggLock"].str() == player) return true;
    const auto stamp = serverTime(record["locktimestamp"]);
    const auto server = serverTime(record["currServerTime"]);
    if (!stamp || !server) return false;
    // With the default tunings this is 60 * 3 = 180 seconds. A stamp of 1000 against a server time
    // of 1100 is still fresh, so the lock isn't had; at 1180 it is stale and may be taken over.
    // Both times come from the record, so the device's clock plays no part.
    const double stale = data::models::tuning("MULTIPLAYER_LOCK_UPDATE_TIMER", 60) * data::models::tuning("LOCK_OVERRIDE_MULTIPLIER", 3);
    if (std::fabs(*stamp - *server) < stale) return false;
    // Even a stale lock isn't granted for withdrawing an invitation that the partner has meanwhile
    // accepted.
    return !(request["takePurpose"] == Value("cancelInvite") && record["inviteAccepted"] == Value("inviteAccepted"));
}

// Codes of 0 and above are no failure. An invalid request and an egg that no longer exists show
// nothing; failures without a case of their own get the general connection message.
void lockFailurePopup(double code) {
    if (code >= 0) return;
    if (code == nr::kResultIncompatibleVersion || code == nr::kResultContentUpdateRequired)
        incompatiblePopup();
    else if (code == nr::kResultFloodProtection)
        openNestaraResultDialog(static_cast<int>(code));
    else if (code != nr::kResultInvalidMultiplayerReq && code != nr::kResultMultiplayerEggNotExists)
        comps::hud::okPopup("MP_EGG_CONNECTION_ERROR", "MP_EGG_CONNECTION_ERROR_BODY");
}

// Works in two steps: ask for the lock, then read the egg's lock record. The callback gets
// haveLock false both for a failure and for an egg someone else holds; the sign of resultcode
// tells them apart. quiet silences the failure popup but not the one for an outdated client.
void takeMultiplayerEggLock(const Value& request, ResultFn callback, bool quiet) {
    auto answer = [callback](bool have, const Value& data, double code) {
        if (callback) callback(tbl({{"haveLock", have}, {"lockData", data}, {"resultcode", code}}));
    };
    // The lock requests skip the version check, so it has to be made here.
    if (outdated()) {
        incompatiblePopup();
        hideLoad();
        answer(false, Value(), nr::kResultIncompatibleVersion);
        return;
    }
    // The answer to the request itself isn't read, since the record fetched next shows who holds
    // the lock. The check is sent from inside the answer because the slot is taken until then.
    socialActionRequestMultiplayerLock(request, [request, answer, quiet](const Value&) {
        socialActionCheckMultiplayerLock(request, [request, answer, quiet](const Value& r) {
            const Value rc = r["resultcode"];
            // An answer without a numeric code is handled as -1, that is, as a failure.
            const double code = rc.isNumber() ? rc.toNumber() : -1;
            if (!rc.isNumber() || code < 0) {
                if (!quiet) lockFailurePopup(code);
                hideLoad();
                answer(false, Value(), code);
                return;
            }
            const Value record = r["resultdata"].isTable() ? r["resultdata"] : Value();
            // From here the load screen is left as it is, even when haveLock is false, so the
            // caller decides what to show for an egg in the partner's hands.
            answer(lockIsHeld(record, request, ownUserName()), record, code);
        });
    });
}

void takeLockWhenFree(const Value& request, ResultFn done, DoneFn ended, bool quiet) {
    // The way out when no lock answer comes: it calls ended instead of done, so a caller has to be
    // ready for either.
    auto left = [ended] {
        hideLoad();
        if (ended) ended();
    };
    // The inner call is made quiet, and the failure popup is shown further down according to this
    // function's own flag. Otherwise one failure would raise two popups.
    sendWhenFree([request](ResultFn answer) { takeMultiplayerEggLock(request, std::move(answer), true); },
                 [done, left, quiet](const Value& answer) {
                     if (answer["noAnswer"].truthy()) {
                         openNestaraAnswerDialog(answer);
                         left();
                         return;
                     }
                     const double code = answer["resultcode"].toNumber(-1);
                     // The road's own answer (the world closed) is a lock not had.
                     Value lock = answer["haveLock"].isNil() ? tbl({{"haveLock", false}, {"resultcode", code}}) : answer;
                     if (code < 0) {
                         hideLoad();
                         // An outdated client's lock has said so itself.
                         if (!quiet && !(code == nr::kResultIncompatibleVersion && outdated())) lockFailurePopup(code);
                     }
                     if (done) done(lock);
                 },
                 left, Leave::BeforeSent);
}

// Refreshes the lock stamp of each shared egg the player currently holds, so that it doesn't grow
// stale and become free for the partner. done is also called when there is nothing to refresh.
void updateAllMultiplayerLocks(DoneFn done) {
    const std::string player = ownUserName();
    if (player.empty() || outdated()) {
        call(done);
        return;
    }
    // The records are collected before the first one is sent, so a later change to the user's eggs
    // doesn't disturb the pass.
    auto pass = std::make_shared<std::vector<Value>>();
    for (const auto& e : sharedEggs())
        if (e->data["currentOwner"].isString() && e->data["currentOwner"].str() == player)
            pass->push_back(tbl({{"UN", e->data["MultiplayerCreator"]},
                                 {"CEID", e->data["MultiplayerId"]},
                                 {"localUser", player},
                                 {"timestamp", std::floor(now())}}));
    if (pass->empty()) {
        call(done);
        return;
    }
    // Each answer holds the pass on; nothing holds it once the last one is in.
    auto step = std::make_shared<std::function<void(size_t)>>();
    // The function refers to itself weakly, because a strong reference stored inside it would keep
    // it alive for good. Each pending answer holds the strong one, which carries the chain across
    // the wait.
    std::weak_ptr<std::function<void(size_t)>> weak = step;
    *step = [pass, done, weak](size_t i) {
        auto self = weak.lock();
        if (!self) return;
        if (i >= pass->size()) {
            call(done);
            return;
        }
        // The next egg is sent from the answer to the one before: two eggs run as steps 0 and 1,
        // and step 2 calls done. An ordinary failure just moves on to the next egg, while a
        // version or content code ends the pass at once.
        socialActionUpdateLockTimeStamp((*pass)[i], [done, self, i](const Value& r) {
            const double code = r["resultcode"].toNumber(-1);
            if (code == nr::kResultIncompatibleVersion || code == nr::kResultContentUpdateRequired) {
                call(done);
                return;
            }
            (*self)(i + 1);
        });
    };
    (*step)(0);
}

// ---- The list update ----

Value updateRecord(const data::models::modelEgg& egg) {
    // An egg without a feed sends an empty list, not nil.
    return tbl({{"CEID", egg.data["MultiplayerId"]},
                {"UN", egg.data["MultiplayerCreator"]},
                {"MultiEggData", data::socialData::createMultiplayerSnapshot(egg)},
                {"MultiEggFeed", egg.data["MultiEggFeed"].isTable() ? egg.data["MultiEggFeed"] : arr({})}});
}

void pushEggUpdate(const Value& record) {
    Value s = session();
    // While a request is in progress the record is kept in the session instead of being sent. The
    // session table isn't the user's saved data.
    if (socialActionIsPending()) {
        if (!s["updateMPEggQueue"].isTable()) s.set("updateMPEggQueue", arr({}));
        s["updateMPEggQueue"].table()->append(record);
        return;
    }
    socialActionUpdateMultiplayerEgg(record, updateMPEggQueueCallback);
}

// Each success sends one more queued record, and the answer to that comes back here, so the queue
// empties one request at a time. It moves on when an update sent with this callback succeeds, not
// whenever the slot becomes free.
void updateMPEggQueueCallback(const Value& result) {
    if (result["resultcode"].toNumber(-1) < 0) return;  // the queue waits for a later success
    Value s = session();
    Value queue = s["updateMPEggQueue"];
    if (!queue.isTable()) return;
    if (queue.length() == 0) {
        s.set("updateMPEggQueue", Value());
        return;
    }
    Value last = queue.table()->remove(queue.length());
    socialActionUpdateMultiplayerEgg(last, updateMPEggQueueCallback);
}

// Merges one server entry into the local egg. The caller has already matched the ids and checked
// the snapshot. Fields that are missing or of the wrong type mostly leave the local value alone;
// those with a different rule are noted below. The order matters: the change of holder is worked
// out before currentOwner is replaced, and returned clothes are found before the visuals are.
void applyListEntry(data::models::modelEgg& egg, const Value& entry, const std::string& player) {
    // Writes through d go to the egg's own table.
    Value d = egg.data;
    const Value snap = entry["MultiEggData"].isTable() ? entry["MultiEggData"] : tbl();
    const std::string before = d["currentOwner"].toString("");
    const std::string holder = entry["currentuser"].toString("");
    const bool changed = holder != before;
    if (changed) {
        // While firstTimeBack is set, updateAllMultiplayerEggs applies the server's record even to
        // an egg the player already holds.
        if (before != player) d.set("firstTimeBack", true);
        if (holder == player) {
            d.set("wasSent", true);
            d.set("playerNotSeenFeed", true);
        } else {
            d.set("wasTaken", true);
        }
    }
    const double t = std::floor(now());
    // The times are counted from this moment on: with the default delay and t at 10000, sending
    // opens at 13600, while a takeEggTime of 0 sets no wait.
    if (holder == player) {
        d.set("firstTimeBack", true);
        d.set("sendEggTime", t + data::models::tuning("MP_SEND_EGG_DELAY", 3600));
        d.set("takeEggTime", 0);
    }
    if (changed && !d["wasSent"].truthy()) d.set("wasTaken", true);

    // Copies finite numbers only; a NaN or infinity from the partner's record would otherwise
    // spread through the egg's later arithmetic.
    auto number = [&](const char* k) {
        const Value v = snap[k];
        if (v.isNumber() && std::isfinite(v.toNumber())) d.set(k, v);
    };
    // A text over its limit is dropped whole, not cut, and the local one stays.
    auto text = [&](const char* k, size_t max) {
        const Value v = snap[k];
        if (v.isString() && v.str().size() <= max) d.set(k, v);
    };
    text("name", 64);
    // An empty name may be copied, but an empty egg type may not.
    if (snap["eggtype"].isString() && !snap["eggtype"].str().empty()) text("eggtype", 32);
    for (const char* k : {"clean1", "clean2", "clean3", "clean4", "food", "mood", "energy", "hp", "growthLevel", "growthStage",
                          "jealousy"})
        number(k);
    text("lifeDeathRequest_name", 64);
    // The risky request's answer is a word ("none", a request's name), as the snapshot sends it.
    text("lifeDeathRequest_asked", 64);
    text("sickness", 32);
    // A status this client doesn't know is ignored, so the egg keeps one the rest of the game can
    // handle.
    if (snap["status"].isString() && data::models::modelEgg::isKnownStatus(snap["status"].str())) {
        d.set("status", snap["status"]);
        if (snap["status"].str() == "buried") d.set("shinyCreature", Value());
    }
    if (snap["bodyTextureId"].isNumber() && std::isfinite(snap["bodyTextureId"].toNumber()))
        d.set("bodyTextureId", std::floor(snap["bodyTextureId"].toNumber()));
    // The values above now come from the snapshot, so their update stamps restart at t instead of
    // keeping the times of the old local values.
    for (const char* k : {"foodupdate", "moodupdate", "cleanupdate", "energyupdate", "jealousyupdate", "sweettick"}) d.set(k, t);
    if (auto last = serverTime(entry["lasttransfertime"])) d.set("lastMultiplayerTransfer", *last);
    // A flag may arrive as 1 or as true. A missing payForFriends becomes false, while a missing
    // vaccinated keeps the local value.
    d.set("payForFriends", snap["payForFriends"] == Value(1) || snap["payForFriends"] == Value(true));
    if (!snap["vaccinated"].isNil()) d.set("vaccinated", snap["vaccinated"] == Value(1) || snap["vaccinated"] == Value(true));
    // The record gives the sickness as seconds elapsed, the egg keeps its starting time: with t at
    // 10000 and 600 seconds elapsed, 9400 is stored. The two devices' clocks therefore needn't
    // agree. The sickness itself was copied further up, so it is in place when validateSickness
    // runs.
    if (auto since = serverTime(snap["sicknessTime"])) {
        d.set("sicknessTime", t - *since);
        egg.validateSickness();
    }
    // Without the worn items in the record the copy keeps its own, and nothing comes back.
    if (snap["visuals"].isTable()) {
        // Must come before the visuals are replaced: it compares the old worn items with the new
        // ones. Afterwards the removed items are gone from the egg, so they aren't handed back a
        // second time.
        returnPlayersClothes(d, snap["visuals"], player);
        // The snapshot names who put an item on by place, so a list of owners is needed to read
        // it. The local list goes first and the record's is the fallback.
        const Value owners = d["owners"].isTable() ? d["owners"] : snap["owners"];
        d.set("visuals", data::socialData::visualsFromMultiplayerSnapshot(snap["visuals"], owners));
    }
    if (snap["person"].isTable()) {
        Value person = tbl();
        // The table is built anew with all six entries. A value that is missing, negative, not
        // finite or above 1e6 becomes 0 instead of keeping the old one.
        for (int i = 1; i <= 6; ++i) {
            const Value w = snap["person"][i];
            person.set(data::stats::stattables::personalityFromIndex(i),
                       w.isNumber() && std::isfinite(w.toNumber()) && w.toNumber() >= 0 && w.toNumber() <= 1e6 ? w : Value(0));
        }
        d.set("person", person);
    }
    if (snap["grades"].isTable()) {
        // The entry stays in the session's MultiEggList, so the egg gets a copy of its own; with a
        // shared table, later changes to the egg would alter that list as well.
        d.set("grades", Value(snap["grades"].table()->deepCopy()));
    } else {
        // A record without grades starts the egg's report cards anew, not the local copy's old ones.
        d.set("grades", Value());
        egg.initializeNewGrades(d);
        data::models::modelEgg::removeOldGradeData(d);
    }
    // The three counters are filled with 0 when the record lacks them, so later code can count on
    // numbers there.
    Value ach = snap["achievements"].isTable() ? Value(snap["achievements"].table()->deepCopy()) : tbl();
    for (const char* k : {"feral", "sick", "tantrum"})
        if (!ach[k].isNumber()) ach.set(k, 0);
    d.set("achievements", ach);
    // Nil, 0 and false mean no; any other value puts the egg in limbo.
    d.set("inLimbo", !(snap["inLimbo"].isNil() || snap["inLimbo"] == Value(0) || snap["inLimbo"] == Value(false)));
    const bool referral = entry["isReferral"].truthy();
    // Runs when the referral mark differs from the local one. The partner is the first of two
    // owners who isn't the player: for "me" and "ann" that is "ann". The name is left in
    // addRefFriend, where addReferralFriend picks it up after the update.
    if (referral != d["isReferral"].truthy()) {
        const Value owners = snap["owners"];
        std::string partner = owners[1].toString("");
        if (partner == player) partner = owners[2].toString("");
        if (auto u = sessionUser(); u && !partner.empty()) u->data.set("addRefFriend", partner);
        d.set("inLimbo", false);
    }
    d.set("isReferral", referral);
    if (entry["MultiEggFeed"].isTable()) d.set("MultiEggFeed", entry["MultiEggFeed"]);
    d.set("currentOwner", holder);
    // Replaced after the visuals, which were read against the owners held until now.
    if (snap["owners"].isTable()) d.set("owners", snap["owners"]);
    if (snap["timeout"].isNumber()) {
        const double v = snap["timeout"].toNumber();
        if (!d["timeout"].isTable()) d.set("timeout", tbl());
        // The record sends the seconds left, the egg keeps an end time: 600 seconds at t 10000
        // give an expiry of 10600. Zero, negative or overlong values store 0, meaning no time-out
        // is running.
        const bool running = std::isfinite(v) && v > 0 && v <= kMaxTimeout;
        d["timeout"].set("expiry", running ? t + v : 0);
        // An egg that just changed hands sits its time-out again from the start.
        if (changed && running)
            if (auto a = game::context(); a && a->manager && a->manager->eggPrefs)
                a->manager->eggPrefs->activateTimeout(std::static_pointer_cast<data::models::modelEgg>(egg.shared_from_this()));
    }
    egg.dirty = true;
}

// Ends early through several guards, and each of them still calls done. force lifts only the hold
// between two updates, not the checks on version, scene or name.
void updateAllMultiplayerEggs(DoneFn done, bool force) {
    auto app = game::context();
    Value s = session();
    // Clears the progress flag before done runs, so done sees the update as finished.
    auto end = [done] {
        session().set("MPUpdateInProgress", Value());
        call(done);
    };
    if (!app || !app->manager || !s.isTable()) {
        call(done);
        return;
    }
    s.set("MPUpdateInProgress", true);
    if (outdated()) {
        s.set("MPUpdateResultCode", nr::kResultIncompatibleVersion);
        end();
        return;
    }
    const std::string scene = app->getCurrentViewName().value_or("");
    if (scene == "vTitle" || scene == "vSplash") {
        end();
        return;
    }
    // The first call sets the time 120 seconds ahead, so the difference of 120 passes the
    // 60-second hold at once. Later, an update 30 seconds ago holds the next one back. Because the
    // difference is taken without its sign, a clock set back by an hour doesn't block updates for
    // that hour.
    if (s["lastMPUpdate"].isNil()) s.set("lastMPUpdate", now() + 120);
    if (!force && std::fabs(now() - s["lastMPUpdate"].toNumber(0)) < kUpdateHold) {
        end();
        return;
    }
    // This test can't be left to the request: without a name socialActionGetMultiplayerEggList may
    // return without answering, and the progress flag would stay set.
    if (ownUserName().empty()) {
        app->waitForMPEggUpdate = false;
        end();
        return;
    }
    // The eggs are numbered from 1 in the field names: UN_1 with CEID_1, UN_2 with CEID_2. Without
    // shared eggs the table is empty and is still sent.
    Value request = tbl();
    int n = 0;
    for (const auto& e : sharedEggs()) {
        ++n;
        request.set(("UN_" + std::to_string(n)).c_str(), e->data["MultiplayerCreator"]);
        request.set(("CEID_" + std::to_string(n)).c_str(), e->data["MultiplayerId"]);
    }
    // The timers' requests would compete for the same slot while the list is on its way. They are
    // started again once an answer with at least one usable entry has been merged.
    cancelMultiplayerUpdateTimers();
    s.set("MPUpdateResultCode", nr::kResultInProgress);
    socialActionGetMultiplayerEggList(request, [end](const Value& r) {
        auto app = game::context();
        Value s = session();
        if (!app || !s.isTable()) return;
        const double code = r["resultcode"].toNumber(-1);
        s.set("MPUpdateResultCode", code);
        if (code < 0) {
            end();
            return;
        }
        Value list = arr({});
        const Value got = r["resultdata"];
        for (size_t i = 1; got.isTable() && i <= got.length() && list.length() < kMaxListEntries; ++i) {
            const Value entry = got[static_cast<int>(i)];
            // A record with a server time but no UN is not an egg, so it is passed over without an
            // error in the log.
            if (!entry.isTable() || (entry["UN"].isNil() && !entry["currServerTime"].isNil())) continue;  // the time record
            if (!entry["UN"].isString() || idText(entry["CEID"]).empty() || !entry["currentuser"].isString()) {
                Log::error("getmultiplayeregglist: an entry without its egg's names; dropped");
                continue;
            }
            // The snapshot is a peer's record: it passes the shared-egg check or is not used.
            Value snap = entry["MultiEggData"];
            // The check needs the egg's ids inside the record, so they are added to a shallow copy
            // and the entry itself stays as it was received. An entry without a snapshot table is
            // kept, and its holder is still applied.
            if (snap.isTable()) {
                Value ids = Value(snap.table()->shallowCopy());
                ids.set("MultiplayerId", idText(entry["CEID"]));
                ids.set("MultiplayerCreator", entry["UN"]);
                if (data::models::modelEgg::validatePeerRecord(ids).isNil()) {
                    Log::error("getmultiplayeregglist: an entry whose egg record fails its check; dropped");
                    continue;
                }
            }
            list.table()->append(entry);
        }
        s.set("MultiEggList", list);
        // Set on success only, so a failed request doesn't start the hold and the next call may
        // try again right away.
        s.set("lastMPUpdate", now());
        if (list.length() == 0) {
            app->hideLoad();
            app->waitForMPEggUpdate = false;
            end();
            return;
        }
        const std::string player = ownUserName();
        // A local egg without an entry in the answer is left untouched.
        for (const auto& e : sharedEggs())
            for (size_t i = 1; i <= list.length(); ++i) {
                const Value entry = list[static_cast<int>(i)];
                if (!sameEgg(e->data["MultiplayerId"], e->data["MultiplayerCreator"], entry["CEID"], entry["UN"])) continue;
                const std::string holder = entry["currentuser"].str();
                const bool changed = holder != e->data["currentOwner"].toString("");
                // The server's record wins when someone else holds the egg, when it has just
                // changed hands or when firstTimeBack is set. Otherwise the player is caring for
                // the egg and the local state is the newer one, so it is pushed back if firstShare
                // is set and not overwritten.
                if (holder != player || changed || e->data["firstTimeBack"].truthy())
                    applyListEntry(*e, entry, player);
                else if (s["firstShare"].truthy())
                    pushEggUpdate(updateRecord(*e));
            }
        if (app->manager) app->manager->saveAll();
        createMultiplayerUpdateTimers();
        app->waitForMPEggUpdate = false;
        end();
        // Comes last because the search needs the request slot, and the update's own done goes
        // first.
        addReferralFriend();
    });
}

// ---- Retry lists and timers ----

bool removeRetryEntry(const Value& list, const Value& ceid, const Value& un) {
    if (!list.isTable()) return false;
    for (size_t i = 1; i <= list.length(); ++i) {
        const Value e = list[static_cast<int>(i)];
        // Two creators may each have an egg of the same number: the creator decides too.
        if (sameEgg(e["CEID"], e["UN"], ceid, un)) {
            list.table()->remove(i);
            return true;
        }
    }
    return false;
}

void deleteRetryTurn() {
    Value list = retryList("MultiEggDeleteList");
    Value entry = nextOf(list, "multiEggDeleteIndex");
    if (!entry.isTable()) return;
    socialActionDeleteMultiplayerEgg(entry, [entry](const Value& r) {
        const double code = r["resultcode"].toNumber(-1);
        if (code != nr::kResultMultiplayerEggDeleted && code != nr::kResultUsersStillInList && code != nr::kResultMultiplayerEggNotExists)
            return;
        const Value d = r["resultdata"];
        const Value un = d["UN"].isString() ? d["UN"] : entry["UN"];
        if (removeRetryEntry(retryList("MultiEggDeleteList"), d["CEID"].isNil() ? entry["CEID"] : d["CEID"], un)) saveUser();
    });
}

void updateRetryTurn() {
    Value list = retryList("MultiEggUpdateList");
    Value entry = nextOf(list, "multiEggUpdateIndex");
    if (!entry.isTable()) return;
    socialActionUpdateMultiplayerEgg(entry, [entry](const Value& r) {
        if (r["resultcode"].toNumber(-1) != nr::kResultSuccess) return;
        const Value d = r["resultdata"];
        const Value un = d["UN"].isString() ? d["UN"] : entry["UN"];
        if (removeRetryEntry(retryList("MultiEggUpdateList"), d["CEID"].isNil() ? entry["CEID"] : d["CEID"], un)) saveUser();
    });
}

void createMultiplayerUpdateTimers() {
    auto u = sessionUser();
    if (!u || u->sess("tutAll") != Value("done")) return;
    const double del = data::models::tuning("MULTIPLAYER_DELETE_DELAY", 60000);
    startTimer("multiEggDeleteTimer", del, deleteRetryTurn);
    startTimer("multiEggUpdateDelayTimer", del + 30000, updateRetryTurn);
    startTimer("lockCheckTimer", data::models::tuning("MULTIPLAYER_LOCK_UPDATE_TIMER", 60) * 1000, [] {
        auto app = game::context();
        if (!app || app->getCurrentViewName().value_or("") == "vTitle" || ownUserName().empty() || outdated()) return;
        updateAllMultiplayerLocks(nullptr);
    });
}

void cancelMultiplayerUpdateTimers() {
    stopTimer("multiEggDeleteTimer");
    stopTimer("lockCheckTimer");
    stopTimer("multiEggUpdateDelayTimer");
}

bool multiplayerUpdateTimersActive() {
    Value s = session();
    return s.isTable() && s["lockCheckTimer"].as<platform::TimerRecord>() != nullptr;
}

}  // namespace online
