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
#include "game/data/nestara.h"
#include "game/online/requests.h"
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

void popupsOk(const std::string& title, const std::string& body) {
    popups::openTemplate("Ok", platform::tbl({{"title", platform::tbl({{"text", title}})}, {"body", platform::tbl({{"text", body}})}}));
}

}  // namespace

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

void takeMultiplayerEggLock(const Value& request, ResultFn callback) {
    socialActionRequestMultiplayerLock(request, std::move(callback));
}

ContentUpdateFn& contentUpdateHook() {
    static ContentUpdateFn fn;
    return fn;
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
        socialActionTransferMultiplayerControl(
                    platform::tbl({{"UN", request["UN"]}, {"CEID", request["CEID"]}, {"giveToUser", me}}),
                    [we, me, failed](const Value& r) {
                        auto e = we.lock();
                        const Value d = r["resultdata"];
                        if (!e || r["resultcode"].toNumber(-1) != data::nestara::kResultSuccess || !d.isTable() || d["currentuser"].toString() != me) {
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

}  // namespace online
