/*
 * Opens the queued haunting popup once the scene and the session allow it. After install, the room
 * and view events and the hook showQueuedHauntingPopup all end in showQueued, which checks the
 * session's queued mark and the other conditions afresh each time. A condition that fails leaves
 * the mark in place, so a later event can try again. reset takes the hooks and listeners away.
 */
#include "game/popups/hauntingStarted.h"

#include <vector>

#include "game/context.h"
#include "game/nhoodScene.h"
#include "game/art/sheets.h"
#include "game/data/HauntingEvents.h"
#include "game/data/icons.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "platform/core/runtime.h"

namespace popups::hauntingStarted {

using platform::tbl;
using platform::Value;
namespace HE = data::HauntingEvents;

namespace {

// The ids returned by the runtime are kept here because reset needs them to remove the listeners.
std::vector<platform::ListenerId>& listeners() {
    static std::vector<platform::ListenerId> ids;
    return ids;
}

std::string currentViewName() {
    auto app = game::context();
    return app && app->currentView ? app->currentView->name : "";
}

// The neighbourhood (not while it moves house) or the nursery.
bool sceneTakesItNow() {
    auto app = game::context();
    if (!app || !app->currentView) return false;
    if (auto nhood = std::dynamic_pointer_cast<game::NhoodScene>(app->currentView)) return !nhood->nhoodMoving();
    return app->currentView->name == "vNursery";
}

Value shadowIcon() {
    const Value table = art::eggIconTable();
    // Without a frame for the shadow egg the icon is an empty table, and the popup is still asked
    // for.
    const auto frame = art::getFrameIndex(table, data::icons::getEggIcon("shadow")["img"].toString());
    if (!frame) return tbl({});
    return tbl({{"imagesheet", tbl({{"filename", art::imagePath("art/iap/iapeggs")}, {"options", art::sheetOptions(table)}})},
                {"frames", platform::arr({*frame})}});
}

}  // namespace

bool showQueued() {
    Value session = data::models::appSession();
    if (!session.isTable() || !session["queuedHauntingPopup"].truthy()) return false;
    if (session["visiting"].truthy() || !HE::canSetupHauntingEvent()) return false;
    auto user = data::models::sessionUser();
    if (!user || user->getHouseType() != "haunted") return false;
    if (!HE::isHauntingEventActive(HE::hauntedHouse())) return false;
    // The mark goes before the template opens, so a scene event arriving meanwhile finds nothing
    // queued and cannot open the popup twice.
    session.set("queuedHauntingPopup", Value());
    return openTemplate("Ok", tbl({{"title", tbl({{"text", L("HAUNT_EVENT_STARTED_DIALOG_TITLE")}})},
                                   {"body", tbl({{"text", L("HAUNT_EVENT_STARTED_DIALOG_BODY")}})},
                                   {"icon", shadowIcon()}})) != nullptr;
}

void install() {
    // Clearing first lets install run again without leaving two listeners for the same event.
    reset();
    HE::showQueuedHauntingPopup = [] { showQueued(); };
    HE::sceneTakesPopupNow = sceneTakesItNow;
    auto& rt = platform::runtime();
    listeners().push_back(rt.addEventListener("evtRoomOpened", [](const Value&) -> Value {
        showQueued();
        return {};
    }));
    listeners().push_back(rt.addEventListener("evtViewOpened", [](const Value&) -> Value {
        const std::string v = currentViewName();
        if (v == "vNursery" || v == "vNhood") showQueued();
        return {};
    }));
}

void reset() {
    for (auto id : listeners()) platform::runtime().removeEventListener(id);
    listeners().clear();
    HE::showQueuedHauntingPopup = nullptr;
    HE::sceneTakesPopupNow = nullptr;
}

}  // namespace popups::hauntingStarted
