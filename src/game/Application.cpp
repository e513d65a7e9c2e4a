/*
 * Ties the saved game, the session record and the platform's events to the application's life.
 * init registers listeners, runs the base's init, wires the manager and only then loads the
 * session, whose callbacks fill the session record and call begin. Suspend saves and resume picks
 * the timers up again, both passing over the game's state while the session has no user. teardown
 * saves once more before the manager is destroyed.
 */
#include "game/Application.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/popups/backKey.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/native/notifications.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"

namespace game {

using platform::tbl;
using platform::Value;

std::shared_ptr<Application> APP() { return qvl1000::global("APP").as<Application>(); }

void Application::init(const Value& options) {
    Value opts = asRecord(options);
    // Set over whatever the caller passed: begin is called from usercallback below, once the user
    // and volumes are in place.
    opts.set("delaybegin", true);
    session = data::models::appSession();
    // The saved game reports what it found as it opens, so these listen first.
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    auto& events = platform::runtime();
    // The callbacks that need the application hold it weakly and do nothing once it is gone. The
    // manager belongs to the application, so a strong capture in its callbacks would keep both
    // alive.
    specialListener_ = events.addEventListener(data::eggmanager::kSpecialEvent, [weak](const Value& e) -> Value {
        if (auto app = weak.lock()) app->onSpecialEvent(e);
        return {};
    });
    rollbackListener_ = events.addEventListener(data::eggmanager::kRollbackEvent, [weak](const Value& e) -> Value {
        auto app = weak.lock();
        if (app && e["corruptFile"].truthy()) app->RollbackFileDetected = true;
        return {};
    });
    // The back key goes to the modal layer first: a popup, else the top dialog.
    backListener_ = events.addEventListener("key", [](const Value& e) -> Value {
        // Only the "down" phase counts, so one press does not close two layers.
        if (e.get("keyName").str() != "back" || e.get("phase").str() != "down") return {};
        return popups::handleBackKey() ? Value(true) : Value();
    });
    qvl1100::qvApplicationBase::init(opts);

    manager = data::eggmanager::create();
    manager->appsession = session;
    manager->generateRandomID = [weak] {
        auto app = weak.lock();
        return app ? app->generateRandomID() : std::string();
    };
    manager->newHousePurchased = [weak] {
        if (auto app = weak.lock()) app->newHousePurchased = true;
    };
    data::eggmanager::SessionCallbacks callbacks;
    // The order matters: the user enters the session before begin runs, and the volumes are read
    // from settings that are loaded by now. The content version is written only when none is
    // stored, so an existing one is kept.
    callbacks.usercallback = [weak] {
        auto app = weak.lock();
        if (!app || !app->manager) return;
        auto& m = *app->manager;
        app->session.set("user", Value(m.currentuser));
        if (m.getLSItem("egg_contentupdate.md5").isNil()) m.setLSItem("egg_contentupdate.md5", kContentVersion);
        app->applyVolumes();
        app->begin(10);
    };
    callbacks.storecallback = [weak] {
        auto app = weak.lock();
        if (app && app->manager) app->session.set("store", Value(app->manager->currentstore));
    };
    // Comes last, because the callbacks use the manager and the session set up above.
    manager->loadLocalSession(callbacks);
}

// The flags are only raised here, never lowered, and one event can raise both.
void Application::onSpecialEvent(const Value& event) {
    Log::debug("APP: Received SPECIAL EVENT");
    if (event["detectedFileVersion"] == Value(140)) Version140Award = true;
    if (event["corruptFile"].truthy()) CorruptedFileDetected = true;
}

void Application::applyVolumes() {
    auto* audio = platform::gameAudio();
    if (!audio || !manager) return;
    auto volume = [&](const char* key) {
        // A missing or non-numeric setting counts as full volume. The finite test is needed
        // because clamp lets NaN through: 1.7 becomes 1, -0.2 becomes 0 and NaN becomes 1.
        double v = manager->getLSItem(key, 1).toNumber(1);
        return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
    };
    double music = volume("music"), sfx = volume("sfx");
    int n = audio->totalChannels();
    // Channels count from 1: 1 to 8 take the music volume, 9 and up the effects volume.
    for (int ch = 1; ch <= n; ++ch) audio->setVolume(ch, ch <= 8 ? music : sfx);
}

std::string Application::generateRandomID(const std::string&) const {
    return data::eggmanager::systemRandomId(data::eggmanager::kDeviceIdLength);
}

void Application::onOrientation(const Value& event) {
    qvl1100::qvApplicationBase::onOrientation(event);
    AS().refresh();
}

void Application::onSuspendApp() {
    // Sent before the user check, so listeners hear it even without a loaded game, and before
    // saveAll, so what they change in the saved state is still written.
    platform::runtime().dispatchEvent(tbl({{"name", SUSPEND_EVENT}}));
    if (!manager || !session.isTable() || !session["user"].truthy()) return;
    manager->saveAll();
    if (manager->currentstore) manager->currentstore->cancelRestockTimers();
    // Local notifications beyond the eggs' own are scheduled only with "notifNhood" on.
    if (manager->getLSItem("notifNhood", 1).toNumber(1) != 1) {
        if (auto* n = platform::notifications()) n->cancelAll();
    } else {
        manager->scheduleNotifications();
    }
}

void Application::onResumeApp() {
    // Runs even without a user. What was scheduled at suspend is dropped while the game is in
    // front and scheduled anew at the next suspend.
    if (auto* n = platform::notifications()) n->cancelAll();
    if (!manager || !session.isTable() || !session["user"].truthy()) return;
    if (manager->currentstore) manager->currentstore->processRestockTimers();
    manager->checkForHauntingWindow();
}

// Listeners go first, so no event reaches a half-closed application; the save needs the manager,
// so it comes before destroy, and the base's teardown runs last.
void Application::teardown() {
    isExiting = true;  // storage sources answer at once from here on
    auto& events = platform::runtime();
    if (specialListener_) events.removeEventListener(specialListener_);
    if (rollbackListener_) events.removeEventListener(rollbackListener_);
    if (backListener_) events.removeEventListener(backListener_);
    // Zero means not registered, so a repeated call removes nothing twice.
    specialListener_ = rollbackListener_ = backListener_ = 0;
    galleryEntry = nullptr;
    if (manager) {
        // Leaving without a suspend (a desktop window closed, the end of a headless run) saves too.
        if (session["user"].truthy()) {
            manager->saveAll();
            manager->settleSessionFile();
        }
        manager->destroy();
    }
    qvl1100::qvApplicationBase::teardown();
}

}  // namespace game
