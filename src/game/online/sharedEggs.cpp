#include "game/online/sharedEggs.h"

#include <cmath>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/addons/addonNestara.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/socialData.h"
#include "game/online/socialActions.h"
#include "game/popups/base.h"
#include "game/util/frontPopups.h"
#include "game/util/l10n.h"
#include "game/util/replays.h"
#include "platform/core/engine.h"

namespace online {

using platform::Value;

namespace {

bool& timersOn() {
    static bool on = false;
    return on;
}

Answer& answer() {
    static Answer a;
    return a;
}

void popupsOk(const std::string& title, const std::string& body) {
    popups::openTemplate("Ok", platform::tbl({{"title", platform::tbl({{"text", title}})}, {"body", platform::tbl({{"text", body}})}}));
}

}  // namespace

namespace {
// The answers on their way (timers: an engine reset cancels them, and with them the slot).
std::vector<platform::TimerHandle>& inflight() {
    static std::vector<platform::TimerHandle> v;
    return v;
}
}  // namespace

bool requestPending() {
    auto& v = inflight();
    std::erase_if(v, [](const platform::TimerHandle& h) { return !h || !h->running(); });
    return !v.empty();
}

void sendRequest(const char* kind, const Value& request, ResultFn callback) {
    if (auto& a = answer()) {
        Value r = a(kind, request);
        if (callback) callback(r);
        return;
    }
    Log::info("Nestara: no native library; the request \"{}\" is refused", kind);
    inflight().push_back(platform::engine().timers.performWithDelay(2000, [callback](const Value&) {
        if (callback) callback(platform::tbl({{"resultcode", NR::kResultInvalidInitialization}}));
    }));
}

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

void socialActionCreateMultiplayerEgg(const data::models::modelEgg& egg, const Value& args, ResultFn callback) {
    auto user = data::models::sessionUser();
    const Value me = user ? user->data["nestara"]["userName"] : Value();
    const Value owners = ownersWithPlayer(args["ownerList"], me);
    if (args["INVITEE"].isNil() || args["INVID"].isNil()) Log::warn("Nestara: a shared egg's invitation without INVITEE or INVID");
    const Value& d = egg.data;
    sendRequest("createmultiplayeregg",
                platform::tbl({{"UN", me},
                               {"CEID", d["MultiplayerId"]},
                               {"eggUserList", owners},
                               {"eggUserAcceptList", platform::arr({me})},
                               {"currentuser", d["currentOwner"]},
                               {"INVID", args["INVID"]},
                               {"INVITEE", args["INVITEE"]},
                               {"lasttransfertime", std::floor(platform::engine().clock.wallSeconds())},
                               {"MultiEggData", data::socialData::createMultiplayerSnapshot(egg)},
                               {"MultiEggFeed", d["MultiEggFeed"]},
                               {"isReferral", args["isReferral"] == Value(true)}}),
                std::move(callback));
}

void socialActionUpdateMultiplayerEgg(const Value& request, ResultFn callback) {
    sendRequest("update", request, std::move(callback));
}
void socialActionDeleteMultiplayerEgg(const Value& request, ResultFn callback) {
    sendRequest("delete", request, std::move(callback));
}
void socialActionTransferMultiplayerControl(const Value& request, ResultFn callback) {
    sendRequest("transfereggcontrol", request, std::move(callback));
}

ContentUpdateFn& contentUpdateHook() {
    static ContentUpdateFn fn;
    return fn;
}

void openNestaraResultDialog(double code, ResultFn callback) {
    auto answer = [callback](bool upToDate) {
        if (callback) callback(platform::tbl({{"isContentUpToDate", upToDate}}));
    };
    util::frontPopups::Message m;
    m.kind = "Ok";
    if (code == NR::kResultContentUpdateRequired) {
        if (auto& update = contentUpdateHook()) {
            update([callback](const Value& r) {
                if (callback) callback(r);
            });
            return;
        }
        m.title = "nestaraIncompatibleVersionDialogTitle";
        m.body = "nestaraIncompatibleVersionDialogBody";
        util::frontPopups::open(m);
        answer(false);
        return;
    }
    if (code == NR::kResultIncompatibleVersion) {
        m.title = "nestaraIncompatibleVersionDialogTitle";
        m.body = "nestaraIncompatibleVersionDialogBody";
    } else if (code == NR::kResultFloodProtection) {
        m.title = "nestaraFloodProtectionDialogTitle";
        m.body = "nestaraFloodProtectionDialogBody";
    } else {
        m.title = "MP_EGG_CONNECTION_ERROR";
        m.body = "MP_EGG_CONNECTION_ERROR_BODY";
    }
    util::frontPopups::open(m);
    answer(true);
}

void takeMultiplayerEgg(const Value& request, const std::shared_ptr<data::models::modelEgg>& egg) {
    std::weak_ptr<data::models::modelEgg> we = egg;
    auto failed = [we] {
        auto e = we.lock();
        if (auto a = game::APP()) a->hideLoad();
        createMultiplayerUpdateTimers();
        const std::string partner = e ? e->data["currentOwner"].toString() : std::string();
        popupsOk(L("MP_FAILED_GRAB_TITLE"),
                 util::format(L("MP_FAILED_GRAB_BODY"), {e ? e->data["name"] : Value(""), Value(partner)}));
    };
    takeMultiplayerEggLock(request, [request, we, failed](const Value& lock) {
        if (!lock["haveLock"].truthy()) {
            failed();
            return;
        }
        const std::string me = request["localUser"].toString();
        sendRequest("transfereggcontrol",
                    platform::tbl({{"UN", request["UN"]}, {"CEID", request["CEID"]}, {"giveToUser", me}}),
                    [we, me, failed](const Value& r) {
                        auto e = we.lock();
                        const Value d = r["resultdata"];
                        if (!e || r["resultcode"].toNumber(-1) != NR::kResultSuccess || !d.isTable() || d["currentuser"].toString() != me) {
                            failed();
                            return;
                        }
                        const std::string previous = e->data["currentOwner"].toString();
                        const double now = std::floor(platform::engine().clock.wallSeconds());
                        e->data.set("currentOwner", me);
                        e->data.set("firstTimeBack", true);
                        e->data.set("playerNotSeenFeed", true);
                        e->data.set("sendEggTime", now + data::models::tuning("MP_SEND_EGG_DELAY", 3600));
                        e->data.set("takeEggTime", 0);
                        if (d["lasttransfertime"].isNumber()) e->data.set("lastMultiplayerTransfer", d["lasttransfertime"]);
                        e->dirty = true;
                        e->save(true);
                        data::models::analytics("mp_egg_taken", platform::tbl());
                        auto a = game::APP();
                        if (a && a->push && !previous.empty())
                            a->push->PostNotification(platform::tbl(
                                {{"text", platform::arr({"NOTIF_MULTIPLAYER_ACCEPT", me})},
                                 {"tags", platform::arr({platform::tbl({{"key", "NRUN"}, {"relation", "="}, {"value", previous}})})}}));
                        if (a && a->manager) a->manager->saveAll();
                        createMultiplayerUpdateTimers();
                        if (a) {
                            if (a->nestara) a->nestara->updateAllMultiplayerEggs(true, nullptr);
                            a->hideLoad();
                            a->gotoView("views.vNursery");
                        }
                    });
    });
}

void createMultiplayerUpdateTimers() { timersOn() = true; }
void cancelMultiplayerUpdateTimers() { timersOn() = false; }
bool multiplayerUpdateTimersActive() { return timersOn(); }
void setAnswer(Answer a) { answer() = std::move(a); }

}  // namespace online
