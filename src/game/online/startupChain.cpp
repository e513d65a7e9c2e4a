/*
 * Runs the online start-up work as a chain of timer-driven steps: referral code, share, giveaway,
 * received spells, their removal, privacy filters. Each request has its own flag, set before
 * sending and cleared in the answer, and the answer schedules the following step, so control
 * passes through callbacks rather than return values. A step that meets another pending request
 * parks itself on one shared wait timer kept in the application session. Callbacks hold the chain
 * weakly and look the session user up again, since either may be gone by the time they run.
 * Answers are written straight into the user's data tables, which then need the user's dirty flag
 * set.
 */
#include "game/online/startupChain.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/services/hudCommon.h"
#include "game/data/HouseData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/spellRecords.h"
#include "game/online/client.h"
#include "game/online/requests.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/native/device.h"

namespace online {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

using data::models::sessionUser;
using comps::hud::ownUserName;

// Makes the "nestara" table on first use, and gives nil without a session user or user data.
// Callers write into the returned table and never set it back, so it has to be the one held in the
// user's data.
Value nestaraRecord() {
    auto u = sessionUser();
    if (!u || !u->data.isTable()) return {};
    if (!u->data["nestara"].isTable()) u->data.set("nestara", tbl());
    return u->data["nestara"];
}

// Gets or creates a child table; a value of another type under the key is replaced by an empty
// table. A parent that is no table gives nil.
Value table(const Value& parent, const char* key) {
    if (!parent.isTable()) return {};
    if (!parent[key].isTable()) parent.set(key, tbl());
    return parent[key];
}

// A whole number from 0 to `max`, else nothing.
std::optional<double> whole(const Value& v, double max) { return comps::hud::wholeNumber(v, 0, max); }

bool success(const Value& r) { return r["resultcode"].toNumber(-1) == data::nestara::kResultSuccess; }

double now() { return data::models::modelBase::now(); }

std::string deviceId() {
    auto app = game::context();
    return app && app->manager ? app->manager->getLSItem("deviceid").toString("") : std::string();
}

void markUser() {
    if (auto u = sessionUser()) u->dirty = true;
}

}  // namespace

// Built with make_shared because the steps call weak_from_this(), which yields a usable pointer
// only for an object owned by a shared_ptr.
std::shared_ptr<StartupChain> startupChain() {
    auto app = game::context();
    if (!app || !app->nestara) return nullptr;
    if (!app->nestara->chain) app->nestara->chain = std::make_shared<StartupChain>();
    return app->nestara->chain;
}

void StartupChain::finish() {
    auto app = game::context();
    if (!app) return;
    // The hook is moved out and the field cleared before the call, so a hook that installs a new
    // one does not have it wiped afterwards, and a second finish() does not run the old one again.
    auto done = std::move(app->finishedInitializingUpdate);
    app->finishedInitializingUpdate = nullptr;
    if (done) done();
}

// The stored timer handle itself is the sign of a wait. It lives in the session, so the steps all
// see the same wait.
bool StartupChain::waiting() const {
    auto app = game::context();
    return app && app->session["tmrCheckNREvents"].as<platform::TimerRecord>() != nullptr;
}

// Unlike wait(), this takes any function, for steps that need arguments when they are tried again.
void StartupChain::waitThen(std::function<void()> again) {
    auto app = game::context();
    if (!app) return;
    auto handle = platform::engine().timers.performWithDelay(kWaitMs, [again](const Value&) {
        // Cleared before the retry: the steps return early while waiting() is true, so a handle
        // left here would stop the very step the timer resumes.
        if (auto a = game::context()) a->session.set("tmrCheckNREvents", Value());
        again();
    });
    app->session.set("tmrCheckNREvents", Value(std::static_pointer_cast<platform::Object>(handle)));
}

// For steps without arguments. The weak pointer keeps a pending timer from prolonging the chain's
// life, and the retry is dropped if the chain is gone.
void StartupChain::wait(void (StartupChain::*again)()) {
    std::weak_ptr<StartupChain> weak = weak_from_this();
    waitThen([weak, again] {
        if (auto self = weak.lock()) ((*self).*again)();
    });
}

void StartupChain::later(void (StartupChain::*next)()) {
    std::weak_ptr<StartupChain> weak = weak_from_this();
    platform::engine().timers.performWithDelay(kStepMs, [weak, next](const Value&) {
        if (auto self = weak.lock()) ((*self).*next)();
    });
}

// ---- One chain at a time ----

void StartupChain::start(bool skipReferralSync) {
    const double t = platform::engine().clock.wallSeconds();
    // A run counts as live for 180 seconds: with one begun at 1000, a start at 1100 is kept for
    // later, while one at 1180 or after begins a new run.
    if (running_ && t - startedAt_ < kStaleSeconds) {
        // The kept start skips the referral step only if every start merged into it asked for
        // that: true followed by false gives false. The first one kept ignores the value left over
        // from an earlier round.
        againSkipsReferral_ = (again_ ? againSkipsReferral_ : true) && skipReferralSync;
        again_ = true;
        return;
    }
    running_ = true;
    startedAt_ = t;
    sendSharedData(skipReferralSync);
}

void StartupChain::startFromTitle() {
    const double t = platform::engine().clock.wallSeconds();
    if (running_ && t - startedAt_ < kStaleSeconds) return;
    running_ = true;
    startedAt_ = t;
    // False means no referral request or wait took over, so the chain has to be moved on from
    // here; otherwise the referral path schedules the giveaway step itself.
    if (!syncReferralCode(true)) later(&StartupChain::setupCheckGiveaway);
}

// running_ is cleared first, so that the kept start, run from a timer, is not taken for another
// overlapping one and kept again.
void StartupChain::end() {
    running_ = false;
    if (!again_) return;
    again_ = false;
    const bool skip = againSkipsReferral_;
    std::weak_ptr<StartupChain> weak = weak_from_this();
    platform::engine().timers.performWithDelay(kStepMs, [weak, skip](const Value&) {
        if (auto self = weak.lock()) self->start(skip);
    });
}

// ---- Referral ----

bool StartupChain::syncReferralCode(bool skipShare) {
    auto u = sessionUser();
    if (!u || waiting()) return false;
    Value code = table(u->data, "friendCode");
    const Value last = code["lastSyncTimestamp"];
    // With the default of 86400, a sync stamped 1000000 keeps the next one back until 1086400.
    // Without a numeric stamp the sync is due at once.
    if (last.isNumber() && now() < last.toNumber() + data::models::tuning("REFERRAL_TIME_BETWEEN_SYNCS", 86400)) return false;
    const std::string rc = u->getReferralFriendCode();
    std::weak_ptr<StartupChain> weak = weak_from_this();
    // Another action's request is pending. After the wait the title's chain goes on to the
    // giveaway without the referral sync, while the other path enters the share step again, which
    // tries the referral first.
    if (socialActionIsPending() && !referral_) {
        waitThen([weak, skipShare] {
            auto self = weak.lock();
            if (!self) return;
            if (skipShare)
                self->later(&StartupChain::setupCheckGiveaway);
            else
                self->sendSharedData();
        });
        return true;
    }
    // Our own request is already under way; true tells the caller to stop, as that answer will
    // carry the chain on.
    if (referral_) return true;
    referral_ = true;
    const std::string name = ownUserName();
    Value fields = tbl({{"RC", rc}});
    // A player without a user name is identified to the server by the device id instead.
    if (name.empty())
        fields.set("UID", deviceId());
    else
        fields.set("UN", name);
    socialActionSyncReferralCode(fields, [weak, skipShare](const Value& r) {
        if (auto self = weak.lock()) self->onReferral(r, skipShare);
    });
    return true;
}

void StartupChain::onReferral(const Value& r, bool skipShare) {
    referral_ = false;
    auto u = sessionUser();
    // On failure the hook runs and the chain ends without the later steps. lastSyncTimestamp is
    // left alone, so the next chain may ask again at once.
    if (!u || !success(r)) {
        finish();
        end();
        return;
    }
    Value code = table(u->data, "friendCode");
    code.set("codeSaved", true);
    if (!ownUserName().empty()) code.set("codeLinked", true);
    const double known = whole(code["lastUseCount"], kMaxCount).value_or(0);
    const auto count = whole(r["resultdata"]["RUC"], kMaxCount);
    if (!count && !r["resultdata"]["RUC"].isNil()) Log::error("syncreferralcode: RUC is no whole number; ignored");
    // One message pays at most kMaxReferralMessageCharms: the uses past that are paid by the next
    // syncs, so lastUseCount never moves past a use not paid.
    const double each = data::models::tuning("REFERRAL_REFERREE_REWARD", 5);
    // At 5 charms a use this is floor(500 / 5) = 100 uses. A reward above 500 would floor to 0, so
    // the lower bound of 1 still lets one use be paid; a reward of 0 or less pays nothing.
    const double payable = each > 0 ? std::max(1.0, std::floor(kMaxReferralMessageCharms / each)) : 0;
    // With 20 uses known and 150 counted, min(130, 100) = 100 uses are paid. A missing, unusable
    // or lower count gives 0.
    const double more = count && *count > known ? std::min(*count - known, payable) : 0;
    if (count && *count > known && more < *count - known)
        Log::warn("syncreferralcode: {} new uses, {} paid now (one message's most); the rest at the next sync", *count - known, more);
    if (more > 0) {
        u->insertMessage(tbl({{"message", tbl({{"type", "referral reward"},
                                               {"subject", L("REFERRAL_REWARD_REFERREE_MESSAGE_SUBJECT")},
                                               {"sender", L("REFERRAL_REWARD_REFERREE_MESSAGE_SENDER")},
                                               {"content", L("REFERRAL_REWARD_REFERREE_MESSAGE_BODY")},
                                               {"viewed", 0},
                                               {"timestamp", now()},
                                               {"items", arr({tbl({{"item", "charms"}, {"quantity", each * more}})})},
                                               {"stickied", 0}})}}));
        if (auto app = game::context()) app->AT("referral", tbl({{"code", code["code"]}, {"qty", more}}));
        platform::runtime().dispatchEvent(tbl({{"name", "evtReferralFriendCodeUsed"}, {"count", more}}));
    } else if (count && *count < known) {
        Log::info("syncreferralcode: the server counts {} uses, fewer than the {} known; kept", *count, known);
    }
    // Stamped for any successful answer, even with an unusable count. The share step scheduled
    // below calls syncReferralCode again, and it is this fresh stamp that lets it pass through
    // instead of sending once more.
    code.set("lastSyncTimestamp", now());
    // Moves on by what was paid, not to the server's count: 20 known and 100 paid store 120,
    // leaving 30 of the 150 for a later sync.
    if (more > 0) code.set("lastUseCount", known + more);
    markUser();
    if (skipShare)
        later(&StartupChain::setupCheckGiveaway);
    else {
        std::weak_ptr<StartupChain> weak = weak_from_this();
        // later() accepts only member functions without parameters, and a default argument does
        // not change sendSharedData's type, so this step needs its own timer.
        platform::engine().timers.performWithDelay(kStepMs, [weak](const Value&) {
            if (auto self = weak.lock()) self->sendSharedData();
        });
    }
}

// ---- Share ----

void StartupChain::sendSharedData(bool skipReferralSync) {
    // While visiting, nothing is shared and the chain ends without calling the hook.
    if (data::models::isVisiting()) {
        end();
        return;
    }
    // When the referral step takes over, its answer or its wait comes back to this function, so
    // returning here does not lose the share.
    if (!skipReferralSync && syncReferralCode(false)) return;
    auto u = sessionUser();
    if (!u) {
        end();
        return;
    }
    auto app = game::context();
    const std::string name = ownUserName();
    // Without a user name there is nothing to share under: the share flag is dropped and the eggs
    // are still synced with the watch. The chain then goes on to the giveaway, or ends here if the
    // referral step was skipped.
    if (name.empty()) {
        u->setShareRequired(false);
        if (app && app->manager) app->manager->syncEggsWithWatch();
        if (!skipReferralSync) later(&StartupChain::setupCheckGiveaway);
        else end();
        return;
    }
    // Set before the timer starts, so a second call within the 10 ms delay does not send the share
    // twice.
    if (share_) return;
    share_ = true;
    std::weak_ptr<StartupChain> weak = weak_from_this();
    platform::engine().timers.performWithDelay(kStepMs, [weak](const Value&) {
        auto self = weak.lock();
        if (!self) return;
        auto u = sessionUser();
        auto app = game::context();
        // User and name are read again because the session may have changed during the delay. If
        // either is gone, share_ must be released here, as no answer will come to do it.
        const std::string name = ownUserName();
        if (!u || name.empty()) {
            self->share_ = false;
            self->later(&StartupChain::setupCheckGiveaway);
            return;
        }
        if (app && app->manager) app->manager->syncEggsWithWatch();
        const Value n = nestaraRecord();
        Value friends = arr({});
        // Only the friends' user names are sent, not their records.
        for (size_t i = 1; i <= n["friends"].length(); ++i) friends.table()->append(n["friends"][static_cast<int>(i)]["UN"]);
        socialActionShare(tbl({{"UN", name},
                               {"AI", n["avatarIcon"]},
                               {"HT", data::HouseData::getIndexFromHouseType(u->getHouseType())},
                               {"FL", friends}}),
                          [weak](const Value& r) {
                              if (auto self = weak.lock()) self->onShare(r);
                          });
    });
}

void StartupChain::onShare(const Value& r) {
    share_ = false;
    auto u = sessionUser();
    const double code = r["resultcode"].toNumber(-1);
    if (u && code == data::nestara::kResultSuccess) {
        u->setShareRequired(false);
        const Value n = nestaraRecord();
        const Value d = r["resultdata"];
        if (auto h = whole(d["H"], kMaxCount)) {
            // The event carries the difference from the stored total: 40 stored and 43 answered
            // give 3. It must be worked out before "hearts" is overwritten below; an unchanged
            // total still dispatches 0.
            const double stored = whole(n["hearts"], kMaxCount).value_or(0);
            platform::runtime().dispatchEvent(
                tbl({{"name", "evtEggHearted"}, {"username", ownUserName()}, {"numHearts", *h - stored}}));
            n.set("hearts", *h);
        } else if (!d["H"].isNil()) {
            Log::error("share: H is no whole number; ignored");
        }
        const auto eggs = u->getEggs();
        // The answer has numbered slots 0 to 12, with keys such as "B3EID" for the egg's id and
        // "B3H" for its hearts. Eggs are matched by id, so the order of the slots does not matter,
        // and a slot without a text id is skipped.
        for (int b = 0; b <= 12; ++b) {
            std::string key = "B";  // appended: GCC 12 warns falsely (-Wrestrict) on "B" + text
            key += std::to_string(b);
            const Value id = d[(key + "EID").c_str()];
            if (!id.isString()) continue;
            for (const auto& egg : eggs) {
                if (!egg || egg->_id != id.str()) continue;
                // A missing or unusable heart count is taken as 0 and overwrites the egg's stored
                // number.
                const double hearts = whole(d[(key + "H").c_str()], kMaxCount).value_or(0);
                // The egg is marked dirty only when its number changes.
                if (egg->data["hearts"].toNumber(-1) != hearts) {
                    egg->data.set("hearts", hearts);
                    egg->dirty = true;
                }
            }
        }
        if (auto tt = whole(d["TT"], kMaxCount)) n.set("trickOrTreated", *tt);
        markUser();
    } else if (u && (code == data::nestara::kResultContentUpdateRequired || code == data::nestara::kResultIncompatibleVersion)) {
        // For these two version results the share is no longer asked for, just as after a success,
        // but nothing is taken from the answer.
        u->setShareRequired(false);
    } else {
        // The hook runs already here, although the chain goes on; the finish() at its end then
        // does nothing unless a new hook was set meanwhile.
        finish();
    }
    later(&StartupChain::setupCheckGiveaway);
}

// ---- Giveaway ----

void StartupChain::setupCheckGiveaway() {
    auto app = game::context();
    if (!app || !app->manager) return;
    // The id is part of the key, so a new giveaway starts with no stored state; id 1 uses "flag1".
    const std::string flag = "flag" + std::to_string(static_cast<int64_t>(data::models::tuning("GIVEAWAY_ID", 1)));
    const double state = app->manager->getLSItem(flag, 0).toNumber(0);
    // A stored 1 or 2 settles this giveaway for good, while checkedGiveaway lasts only as long as
    // the session table. Either way the request is skipped.
    if (state == 1 || state == 2 || app->session["checkedGiveaway"].truthy()) {
        later(&StartupChain::setupGetReceivedSpells);
        return;
    }
    if (waiting() || giveaway_) return;
    if (socialActionIsPending()) {
        wait(&StartupChain::setupCheckGiveaway);
        return;
    }
    giveaway_ = true;
    std::weak_ptr<StartupChain> weak = weak_from_this();
    socialActionCheckGiveaway([weak](const Value& r) {
        if (auto self = weak.lock()) self->onGiveaway(r);
    });
}

void StartupChain::onGiveaway(const Value& r) {
    giveaway_ = false;
    auto app = game::context();
    const Value d = r["resultdata"];
    // The giveaway's id and state may come as text: a text id never makes the check run again.
    // An id that is not ours, a word too, ends the checks for this run.
    const auto gid = comps::hud::wholeNumber(d["GID"], 0, kMaxCount, true);
    const auto ss = comps::hud::wholeNumber(d["SS"], 0, 2, true);
    const double mine = data::models::tuning("GIVEAWAY_ID", 1);
    if (app && app->manager && success(r) && !d["GID"].isNil() && !d["SS"].isNil() && (!gid || *gid != mine)) {
        app->session.set("checkedGiveaway", true);
    } else if (app && app->manager && success(r) && gid && ss) {
        if (*gid == mine) {
            // States 1 and 2 are kept in local storage. State 0 is noted only in the session, so a
            // later run asks again.
            if (*ss == 1 || *ss == 2)
                app->manager->setLSItem("flag" + std::to_string(static_cast<int64_t>(mine)), *ss);
            else
                app->session.set("checkedGiveaway", true);
        } else {
            app->session.set("checkedGiveaway", true);
        }
    }
    // Reached whatever the answer was. After a failure, or without a usable state, nothing is
    // recorded and the next chain repeats the check.
    later(&StartupChain::setupGetReceivedSpells);
}

// ---- Received spells ----

void StartupChain::setupGetReceivedSpells() {
    const std::string name = ownUserName();
    const Value events = table(nestaraRecord(), "spellEvents");
    const Value last = events["lastUpdate"];
    // By default the list is fetched at most once in 300 seconds; a sooner pass, or a player
    // without a name, goes straight to the privacy filters.
    if (name.empty() ||
        (last.isNumber() && now() < last.toNumber() + data::models::tuning("NESTARA_SPELLS_TIME_BETWEEN_CHECKS", 300))) {
        later(&StartupChain::setupUpdatePublicSettings);
        return;
    }
    if (waiting() || spells_) return;
    if (socialActionIsPending()) {
        wait(&StartupChain::setupGetReceivedSpells);
        return;
    }
    spells_ = true;
    std::weak_ptr<StartupChain> weak = weak_from_this();
    socialActionGetSpellList(name, [weak](const Value& r) {
        if (auto self = weak.lock()) self->onSpells(r);
    });
}

void StartupChain::onSpells(const Value& r) {
    spells_ = false;
    auto u = sessionUser();
    const Value n = nestaraRecord();
    if (!u || !n.isTable()) return;
    Value events = table(n, "spellEvents");
    // Stamped before the result is looked at, so a failed request also waits out the interval.
    events.set("lastUpdate", now());
    Value removal = arr({});
    const Value received = r["resultdata"];
    if (success(r) && received.isTable()) {
        Value stored = data::spellRecords::userSpells(u->data);
        // Without a stored filter, spells from everyone are accepted.
        const double filter = n["eventFilters"]["spells"].toNumber(data::nestara::kSpellEventFilterAllowAll);
        const auto eggs = u->getEggs();
        // Events past the first 50 are neither stored nor put on the removal list.
        const size_t count = std::min(received.length(), kMaxReceivedSpells);
        if (received.length() > count) Log::error("getspelllist: {} events, only the first {} taken", received.length(), count);
        for (size_t i = 1; i <= count; ++i) {
            const Value e = received[static_cast<int>(i)];
            if (!e.isTable()) continue;
            const auto ts = whole(e["TS"], kMaxTime);
            const Value su = e["SU"];
            // Every event goes back for removal, kept or not; one the server could not name again
            // is left there.
            if (ts && su.isString()) removal.table()->append(tbl({{"RU", e["RU"]}, {"SU", su}, {"EID", e["EID"]}, {"TS", *ts}}));
            if (!ts) {
                Log::error("getspelllist: an event without a usable time; dropped");
                continue;
            }
            if (auto why = data::spellRecords::fault(e)) {
                Log::error("getspelllist: an unusable spell ({}); dropped", *why);
                continue;
            }
            bool own = false;
            // EP4 must be the id of one of the player's eggs.
            for (const auto& egg : eggs)
                if (egg && egg->_id == e["EP4"].toString("")) own = true;
            if (!own) {
                Log::error("getspelllist: a spell on no egg of the player's; dropped");
                continue;
            }
            bool duplicate = false;
            for (size_t k = 1; k <= stored.length(); ++k) {
                const Value s = stored[static_cast<int>(k)];
                // Time and sender together identify a spell. The search covers spells kept earlier
                // in this same loop, so a repeat within one answer is caught as well.
                if (s["TS"].toNumber(-1) == *ts && s["SU"] == su) duplicate = true;
            }
            if (duplicate) continue;
            // The filter comes after the event was queued for removal, so a spell the player does
            // not accept is also cleared from the server.
            if (filter == data::nestara::kSpellEventFilterAllowNone) continue;
            if (filter == data::nestara::kSpellEventFilterAllowFriends && !u->isUserInFriendsList(su.str())) continue;
            // With 100 spells stored the new one is dropped, not an older one, and its removal has
            // already been queued.
            if (stored.length() >= kMaxStoredSpells) {
                Log::error("getspelllist: the spell list is full; dropped");
                continue;
            }
            // Copies just the named fields, so anything else in the answer stays out of the saved
            // data.
            Value kept = tbl({{"RU", e["RU"]}, {"SU", su}, {"TS", *ts}, {"EID", e["EID"]}});
            for (const char* p : {"EP1", "EP2", "EP3", "EP4"}) kept.set(p, e[p]);
            // Keeps the list in ascending time order. The strict comparison places equal times
            // after those present: adding 20 to 10, 20, 30 inserts at position 3. If no later time
            // is found, the spell goes at the end.
            size_t at = stored.length() + 1;
            for (size_t k = 1; k <= stored.length(); ++k)
                if (stored[static_cast<int>(k)]["TS"].toNumber(0) > *ts) {
                    at = k;
                    break;
                }
            stored.table()->insert(at, kept);
        }
    }
    markUser();
    std::weak_ptr<StartupChain> weak = weak_from_this();
    if (removal.length() > 0)
        platform::engine().timers.performWithDelay(kStepMs, [weak, removal](const Value&) {
            if (auto self = weak.lock()) self->setupDeleteSpells(removal);
        });
    else
        later(&StartupChain::setupUpdatePublicSettings);
}

void StartupChain::setupDeleteSpells(const Value& list) {
    if (waiting() || removal_) return;
    // No name (or nothing to remove): the chain ends here, without the hook.
    if (ownUserName().empty() || !list.isTable() || list.length() == 0) {
        end();
        return;
    }
    std::weak_ptr<StartupChain> weak = weak_from_this();
    if (socialActionIsPending()) {
        // The same list is carried across the wait; wait() takes only steps without arguments.
        waitThen([weak, list] {
            if (auto self = weak.lock()) self->setupDeleteSpells(list);
        });
        return;
    }
    removal_ = true;
    socialActionRemoveEvents(list, [weak](const Value&) {
        auto self = weak.lock();
        if (!self) return;
        self->removal_ = false;
        // The chain goes on whether or not the removal worked. A spell left on the server may be
        // received again, and is then recognised as a duplicate while it is still stored.
        self->later(&StartupChain::setupUpdatePublicSettings);
    });
}

// ---- Privacy filters ----

void StartupChain::setupUpdatePublicSettings() {
    if (waiting()) return;
    const std::string name = ownUserName();
    const Value filters = table(nestaraRecord(), "eventFilters");
    // With neither filter changed there is nothing to send, and this is the chain's normal end.
    if (name.empty() || !(filters["spellsDirty"].truthy() || filters["mpInvitesDirty"].truthy())) {
        // The hook runs before end(), while running_ is still set, so a start() made from the hook
        // is normally kept and begins 10 ms after end().
        finish();
        end();
        return;
    }
    if (filters_) return;
    if (socialActionIsPending()) {
        wait(&StartupChain::setupUpdatePublicSettings);
        return;
    }
    filters_ = true;
    std::weak_ptr<StartupChain> weak = weak_from_this();
    // Both filters are sent together, even if only one was changed.
    socialActionChangePublicSettings(tbl({{"UN", name}, {"SEF", filters["spells"]}, {"MIF", filters["mpInvites"]}}),
                                     [weak](const Value& r) {
                                         auto self = weak.lock();
                                         if (!self) return;
                                         self->filters_ = false;
                                         if (success(r)) {
                                             // Fetched again, as the session's user may have
                                             // changed while the request was out. After a failure
                                             // the flags stay set, so the next chain sends the
                                             // filters again.
                                             const Value f = table(nestaraRecord(), "eventFilters");
                                             f.set("spellsDirty", false);
                                             f.set("mpInvitesDirty", false);
                                             markUser();
                                         }
                                         finish();
                                         self->end();
                                     });
}

// ---- Rating ----

std::string rateUsURLFor(const std::vector<std::string>& appStores, bool windows) {
    auto has = [&appStores](const char* s) { return std::find(appStores.begin(), appStores.end(), s) != appStores.end(); };
    // The order decides when several facts hold: "amazon" wins over "apple", and either wins over
    // Windows. A list holding both stores gives "rateUsURLAmazon".
    const char* key = has("amazon") ? "rateUsURLAmazon" : has("apple") ? "rateUsURLiOS" : windows ? "rateUsURLWinPhone" : "rateUsURLSimulator";
    return data::models::tuningValue(key).toString("");
}

std::string getRateUsURL() {
    auto c = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
    // Without the constants object the platform counts as not Windows.
    return rateUsURLFor(platform::native::device().appStores(), c && c->WINDOWS);
}

}  // namespace online
