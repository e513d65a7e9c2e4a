/*
 * Turns checked peer records into local shared eggs and carries out the hand-over of an egg to the
 * player. Taking an egg is a chain of callbacks: the lock is asked for first, its answer starts
 * the transfer, and the transfer's answer changes the local egg and leads to a forced list update,
 * whose end opens the nursery. Once the lock has been asked for, each way the chain can end
 * switches the update timers on again. The remaining code tells a waiting player why the shared
 * eggs are not up to date, and starts a refresh where that can end the wait.
 */
#include "game/online/sharedEggs.h"

#include "game/online/waits.h"

#include <cmath>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/services/hudCommon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/socialData.h"
#include "game/data/nestara.h"
#include "game/online/requests.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "game/addons/push.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace online {

using platform::tbl;
using platform::Value;

// The two sources must not be mixed up: keeper, identity, owners, feed and transfer time come from
// `checked`, while `egg` is the peer's own data. Its optional fields are tested by type here, so a
// texture id sent as text or a preference list that is no table goes on as nil.
Value sharedEggOptions(const data::models::modelHouse& house, int basket, const Value& checked, const Value& egg) {
    return tbl({{"houseid", house._id},
                {"userid", house.data["user_id"]},
                {"basketid", basket},
                {"perst", tbl()},
                {"eggtype", egg["eggtype"]},
                {"name", egg["name"]},
                {"currentOwner", checked["currentOwner"]},
                {"eggStatus", egg["status"]},
                {"MultiplayerId", checked["MultiplayerId"]},
                {"MultiplayerCreator", checked["MultiplayerCreator"]},
                {"MultiEggFeed", checked["MultiEggFeed"]},
                {"lastMultiplayerTransfer", checked["lastMultiplayerTransfer"]},
                {"ownerList", checked["owners"]},
                {"bodyTextureId", egg["bodyTextureId"].isNumber() ? egg["bodyTextureId"] : Value()},
                {"basePref", egg["basePref"].isTable() ? egg["basePref"] : Value()},
                {"personality", egg["person"].isTable() ? egg["person"] : Value()},
                {"perfect", false},
                {"isMultiplayer", true}});
}

std::shared_ptr<data::models::modelEgg> makeSharedEgg(const Value& options, const char* who) {
    auto app = game::context();
    if (!app || !app->manager) return nullptr;
    std::shared_ptr<data::models::modelEgg> made;
    Value error;
    // The callback writes to locals held by reference and they are read straight after the call,
    // so this relies on createEgg calling back before it returns. An egg of another model type
    // fails the cast and counts as not made.
    app->manager->createEgg(options, [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value& err) {
        made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
        error = err;
    });
    if (!made || !error.isNil()) {
        Log::warn("{}: the shared egg could not be made", who);
        return nullptr;
    }
    if (!(made->data["MultiplayerId"] == options["MultiplayerId"])) {
        made->data.set("MultiplayerId", options["MultiplayerId"]);
        made->dirty = true;
    }
    return made;
}

// Builds a new array, so the caller's list stays unchanged, and keeps the order with the player
// last: ["a", "b"] with "c" gives ["a", "b", "c"], with "a" it stays ["a", "b"]. A name that is
// empty or no string is not appended.
Value ownersWithPlayer(const Value& list, const Value& me) {
    Value owners = platform::arr({});
    bool hasMe = false;
    for (size_t i = 1; i <= list.length(); ++i) {
        owners.table()->append(list[static_cast<int>(i)]);
        hasMe = hasMe || list[static_cast<int>(i)] == me;
    }
    if (!hasMe && me.isString() && !me.str().empty()) owners.table()->append(me);
    return owners;
}

// Returned by reference so that the same call serves to set and to read the hook. It is empty
// until something is assigned, so test it before calling.
ContentUpdateFn& contentUpdateHook() {
    static ContentUpdateFn fn;
    return fn;
}

void takeMultiplayerEgg(const Value& request, const std::shared_ptr<data::models::modelEgg>& egg) {
    auto u = data::models::sessionUser();
    if (u && u->data["nestara"]["serverVersion"].toNumber(0) > data::nestara::kNestaraClientVersion) {
        // The caller's loading screen would stay up with the back key dead.
        if (auto a = game::context()) a->hideLoad();
        comps::hud::incompatiblePopup();
        return;
    }
    // Held weakly because the egg may be gone by the time the lock or the transfer answers; each
    // callback locks it again and copes with null.
    std::weak_ptr<data::models::modelEgg> we = egg;
    // The lock waits for the one slot (the nursery's own refresh may hold it: the lock was refused as
    // a flood, "Slow down!"); the back key leaves it only before it is out.
    takeLockWhenFree(request, [request, we](const Value& lock) {
        if (!lock["haveLock"].truthy()) {
            auto e = we.lock();
            createMultiplayerUpdateTimers();
            if (auto a = game::context()) a->hideLoad();
            // Without a lock record the lock step has said what went wrong already.
            if (!lock["lockData"].isTable()) return;
            // Only a holder given as text reaches the popup; otherwise the name is left empty.
            const Value holder = lock["lockData"]["eggLock"].isString() ? lock["lockData"]["eggLock"] : Value("");
            comps::hud::okPopupText("MP_FAILED_GRAB_TITLE",
                                    util::formatv(L("MP_FAILED_GRAB_BODY"), e ? e->data["name"].toString(L("egg")) : L("egg"), holder.toString("")));
            data::models::analytics("mp_egg_taken", platform::tbl({{"state", "failed"}, {"reason", "other user playing with egg"}}));
            return;
        }
        const std::string me = request["localUser"].toString();
        socialActionTransferMultiplayerControl(
            platform::tbl({{"UN", request["UN"]}, {"CEID", request["CEID"]}, {"giveToUser", me}}), [we, me](const Value& r) {
                // Comes before the result is looked at, so that a refused transfer gets the timers
                // back too.
                createMultiplayerUpdateTimers();
                auto a = game::context();
                // An answer without a result code reads as -1 and so counts as a failure; the egg
                // is still unchanged here.
                if (r["resultcode"].toNumber(-1) < 0) {
                    comps::hud::incompatiblePopup();
                    if (a) a->hideLoad();
                    return;
                }
                const Value d = r["resultdata"];
                auto e = we.lock();
                // The answer has to name this very egg, compared as text, so 7 and "7" match. If
                // it does not, or the egg is gone, nothing local changes, but the list update
                // below still runs.
                if (e && d.isTable() && d["currentuser"].isString() &&
                    sameEgg(d["CEID"], d["UN"], e->data["MultiplayerId"], e->data["MultiplayerCreator"])) {
                    // Read before currentOwner is overwritten: the push further down is addressed
                    // to this name.
                    const std::string previous = e->data["currentOwner"].toString();
                    const double now = std::floor(data::models::modelBase::now());
                    e->data.set("currentOwner", d["currentuser"]);
                    e->data.set("firstTimeBack", true);
                    e->data.set("playerNotSeenFeed", true);
                    // Counted from whole seconds: at 1000.6 with the default delay of 3600 this
                    // becomes 4600.
                    e->data.set("sendEggTime", now + data::models::tuning("MP_SEND_EGG_DELAY", 3600));
                    e->data.set("takeEggTime", 0);
                    // A time that is no valid server time leaves the earlier value in place.
                    if (auto last = serverTime(d["lasttransfertime"])) e->data.set("lastMultiplayerTransfer", *last);
                    e->dirty = true;
                    e->save(true);
                    data::models::analytics("mp_egg_taken", platform::tbl({{"state", "success"}}));
                    platform::runtime().dispatchEvent(platform::tbl({{"name", "evtMultiplayerEggTaken"}, {"egg", Value(e)}}));
                    if (a && a->push && !previous.empty())
                        a->push->PostNotification(platform::tbl(
                            {{"text", platform::arr({"NOTIF_MULTIPLAYER_TAKE", me, e->data["name"]})},
                             {"tags", platform::arr({platform::tbl({{"key", "notifMulti"}, {"relation", "="}, {"value", 1}}),
                                                     platform::tbl({{"key", "NRUN"}, {"relation", "="}, {"value", previous}})})}}));
                    if (a && a->manager) a->manager->saveAll();
                }
                // Forced, since the hold between updates could otherwise skip it. The loading
                // screen stays up until its callback, which therefore has to run on failure as
                // well.
                updateAllMultiplayerEggs(
                    [] {
                        if (auto a = game::context()) {
                            a->hideLoad();
                            a->gotoView("views.vNursery");
                        }
                    },
                    true);
            });
    }, [] { createMultiplayerUpdateTimers(); });
}

// The wait ends only with a refresh that reaches the world: one is started when none runs (after a
// resume without a connection none was, and the wait never ended).
namespace {
// Does nothing unless the game is waiting for the eggs, and the session flag keeps a second pass
// from starting beside a running one.
void refreshIfIdle() {
    auto a = game::context();
    if (a && a->nestara && a->waitForMPEggUpdate && !a->session["MPUpdateInProgress"].truthy())
        a->nestara->updateAllMultiplayerEggs(true, nullptr);
}
}  // namespace

void explainRefreshWait() {
    auto a = game::context();
    // No stored code reads as 0, which is handled below as a plain wait and not as a failure.
    const double code = a ? a->session["MPUpdateResultCode"].toNumber(0) : 0;
    // A code the result dialog has no words for shows nothing there: the wait notice says it.
    data::nestara::DialogKeys keys;
    // The content-update code is let through without asking for dialog words; `keys` is filled
    // only to learn whether the other codes have any.
    if (code >= 0 || (code != data::nestara::kResultContentUpdateRequired && !data::nestara::dialogKeysFor(static_cast<int>(code), keys))) {
        refreshIfIdle();
        comps::hud::okPopup("MP_EGG_UPDATING", "MP_EGG_UPDATING_BODY");
        return;
    }
    openNestaraResultDialog(static_cast<int>(code), [code](const Value& r) {
        auto a = game::context();
        if (!a) return;
        // With the content up to date a refresh is started directly. If a required content update
        // was not completed, neither branch runs and no refresh is started.
        if (r["isContentUpToDate"].truthy()) {
            if (a->nestara) a->nestara->updateAllMultiplayerEggs(true, nullptr);
            comps::hud::okPopup("MP_EGG_UPDATING", "MP_EGG_UPDATING_BODY");
        } else if (code != data::nestara::kResultContentUpdateRequired) {
            refreshIfIdle();  // said why; the next tap finds the eggs up to date once the world answers
        }
    });
}

}  // namespace online
