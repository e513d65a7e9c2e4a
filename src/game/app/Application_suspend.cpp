// Suspend, resume and the resume's online refresh.
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "game/app/Application.h"
#include "game/comps/loads/trainLoad.h"

#include "game/addons/addonHolidayEvents.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonCloudsave.h"
#include "game/addons/addonEggPrefs.h"
#include "game/online/addonNestara.h"
#include "game/addons/addonProgression.h"
#include "game/addons/addonSoundPreloader.h"
#include "game/comps/loads/eggload.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "game/addons/push.h"
#include "game/uiservices/replays.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/native/device.h"
#include "platform/native/notifications.h"
#include "platform/native/textfield.h"

namespace game {

using platform::tbl;
using platform::Value;

namespace {

// The key is cleared even if it held no timer, so a later truthy test on it reads as not running.
void cancelSessionTimer(Value& session, const char* key) {
    if (auto h = session[key].as<platform::TimerRecord>()) platform::engine().timers.cancel(h);
    session.set(key, Value());
}

std::string currentName(const Application& app) { return app.currentView ? app.currentView->name : ""; }

bool openEggIsShared(const Application& app) {
    auto egg = app.session["egg"].as<data::models::modelEgg>();
    return egg && egg->data.isTable() && egg->data["isMultiplayer"].truthy();
}

}  // namespace

// Runs in a fixed order: stop live activity, save, then cancel timers and schedule notifications.
// The steps above the user check also run during start-up, when there may be no manager or user
// yet.
void Application::onSuspendApp() {
    platform::runtime().dispatchEvent(tbl({{"name", SUSPEND_EVENT}}));
    if (replays && replays->isActive()) replays->stopRecording();
    if (push) push->CancelNetworkRequests();
    // A ticket being torn ends now: the train shows at once and the visit goes on.
    comps::trainLoad::skipTicket(true);
    auto user = manager ? manager->sessionUser() : nullptr;
    if (!manager || !session.isTable() || !user) {
        Log::info("{}", !manager                ? "Manager not yet initialized when suspending"
                        : !session.isTable() ? "Session not yet initialized when suspending"
                                             : "User not yet initialized when suspending");
        if (manager) manager->waitForSaves();  // the default record of a first start, say
        return;
    }
    // The save must hold the backyard as it was before a release flow.
    if (session["originalBackYardData"].truthy()) {
        Log::info("Suspended during release flow, swapping backyard data!");
        // The edited backyard is parked in the session while the original takes its place in the
        // user's record for the save. "originalBackYardData" stays set, so a second suspend in the
        // same release flow swaps again.
        session.set("inProgressBackYardData", user->data["backyard"]);
        user->data.set("backyard", session["originalBackYardData"]);
    }
    // The player's record carries the moment the game left, changed or not: the frames saved what
    // changed as it happened, and the next start counts the time away from this stamp.
    user->dirty = true;
    manager->saveAll();
    // The system may end a suspended program at any moment: the save must be on disk first.
    manager->waitForSaves();
    // Must come after the save has finished, or the half-edited backyard could be what is written.
    // Clearing the parked copy keeps a later suspend outside a release flow from putting old data
    // back.
    if (session["inProgressBackYardData"].truthy()) {
        Log::info("Backyard data swapped back!");
        user->data.set("backyard", session["inProgressBackYardData"]);
        session.set("inProgressBackYardData", Value());
    }
    if (enveffects) enveffects->onSuspend();
    if (nestara) {
        nestara->cancelInternetConnectionCheck();
        nestara->cancelMultiplayerUpdateTimers();
        nestara->cancelPandemicCheckTimer();
    }
    cancelSessionTimer(session, "hauntingTimer");
    // Tested before the cancel, which clears the key: the flag is to be set only if an end timer
    // was there.
    if (session["hauntEndTimer"].truthy()) {
        cancelSessionTimer(session, "hauntEndTimer");
        session.set("hauntSuspended", true);
    }
    if (manager->eggPrefs) manager->eggPrefs->cancelPreferencesTimers();
    // The counts are handed over and then set to zero, so the next suspend reports only the plays
    // since this one. The keys themselves stay.
    if (minigamePlays.isTable()) {
        AT("sessionminigames", minigamePlays);
        minigamePlays.table()->forEach([&](const Value& k, const Value&) {
            minigamePlays.set(k, 0);
            return true;
        });
    }
    if (manager->currentstore) manager->currentstore->cancelRestockTimers();
    cancelSessionTimer(session, "tmrCheckNREvents");
    // Parks the listener for onResumeApp, which moves it back. The queued event is emptied first,
    // so that only an event put there after this point is replayed on resume.
    if (session["qvNestaraListener"].truthy()) {
        session.set("qvNestaraListenerQueued", session["qvNestaraListener"]);
        session.set("qvNestaraListenerQueuedEvent", Value());
        session.set("qvNestaraListener", Value());
    }
    // A setting that was never written counts as on, because the default is 1.
    if (manager->getLSItem("notifNhood", 1).toNumber(1) == 1) {
        Log::info("Scheduling notifications");
        manager->scheduleNotifications();
        // After the egg manager's schedule, which cancels what was pending.
        if (holidays) holidays->scheduleHolidayNotifications();
        Log::info("Done scheduling notifications");
    } else {
        Log::info("User option notifications is OFF - no notifications scheduled");
        // Clears what earlier suspends may have scheduled, so switching the option off also
        // silences pending notifications.
        if (auto* n = platform::notifications()) n->cancelAll();
    }
}

// Leaves the care scene of a shared egg for the nursery. It calls gotoView directly:
// gotoViewAfterUpdate would hold the switch back while waitForMPEggUpdate is set, as it is when
// the refresh branch of a resume follows a parked listener.
void Application::sharedEggExit() {
    if (util::frontPopups::active()) util::frontPopups::closeFirst();
    // Fully opaque for the length of the switch, then back to an alpha of 0.6 below.
    if (eggload) eggload->setScrimColor(platform::arr({0, 0, 0, 1}));
    gotoView("views.vNursery");
    session.set("room", Value());
    if (eggload) eggload->setScrimColor(platform::arr({0, 0, 0, 0.6}));
}

// Undoes the suspend step by step, then refreshes the shared eggs. Without a user the middle part
// is skipped, but the notifications are still cancelled, failed sounds retried and the haunting
// window checked.
void Application::onResumeApp() {
    if (auto* n = platform::notifications()) n->cancelAll();
    platform::native::device().setImmersive(true);
    // Leaves everything below undone, including the timers that the suspend cancelled.
    if (timeTraveling) return;
    auto user = manager ? manager->sessionUser() : nullptr;
    if (manager && session.isTable() && user) {
        if (suspendFromShareSheet) {
            platform::native::setKeyboardFocus(nullptr);
            suspendFromShareSheet = false;
        }
        if (enveffects) enveffects->onResume();
        if (manager->currentstore) manager->currentstore->processRestockTimers();
        if (manager->eggPrefs) manager->eggPrefs->createPreferencesTimers();
        if (nestara) {
            nestara->createMultiplayerUpdateTimers();
            nestara->createInternetConnectionCheckTimer();
            nestara->createPandemicCheckTimer();
        }
        // Taken once, before sharedEggExit can change the scene, so the tests below all speak of
        // the scene the player came back to.
        const std::string current = currentName(*this);
        // A parked listener takes precedence: it is put back and the shared eggs are locked, and
        // the refresh in the other branch, with its overlay and cloud upload, does not run.
        if (session["qvNestaraListenerQueued"].truthy()) {
            session.set("qvNestaraListener", session["qvNestaraListenerQueued"]);
            session.set("qvNestaraListenerQueued", Value());
            // Read and cleared before it is executed, so one queued event is replayed once. The
            // listener is already back in its place by then.
            Value kept = session["qvNestaraListenerQueuedEvent"];
            session.set("qvNestaraListenerQueuedEvent", Value());
            if (kept.truthy() && nestara) nestara->executeNestaraListener(kept, Value());
            Log::info("LOCKING MP EGGS!");
            // From here gotoViewAfterUpdate holds its scene changes and looks again every 100 ms
            // until the flag is cleared.
            waitForMPEggUpdate = true;
            session.set("lastMPUpdate", 0);
            session.set("lastMPInviteUpdate", 0);
            if (openEggIsShared(*this) && current == "vGame") sharedEggExit();
        } else if (!user->sess("tutAll").isNil() && !isVisiting() && current != "vSplash" && current != "vTitle") {
            // One pass answers both questions. It may stop at the first feral egg the player
            // currently owns, because anyShared is already true by then.
            bool anyShared = false, feralHeld = false;
            for (const auto& egg : user->getEggs()) {
                if (!egg || !egg->data["isMultiplayer"].truthy()) continue;
                anyShared = true;
                if (egg->getStatus() == "feral" && egg->isCurrentOwner()) {
                    feralHeld = true;
                    break;
                }
            }
            if (anyShared && nestara) {
                std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
                // Holds the application weakly: the callback is stored in the application itself,
                // and a strong pointer would keep it alive through its own member. It is set
                // before the refresh starts so that every way out can find it.
                finishedInitializingUpdate = [weak] {
                    if (auto app = weak.lock()) app->hideLoad();
                };
                // The switch comes before showLoad, because a gotoView that enters nothing hides a
                // load that is already up.
                if (openEggIsShared(*this) && current == "vGame") sharedEggExit();
                showLoad(L("CIC_REDEEM_CONNECTING"), false);
                waitForMPEggUpdate = true;
                session.set("lastMPUpdate", 0);
                session.set("lastMPInviteUpdate", 0);
                Log::info("LOCKING THE MP EGGS!");
                // The refresh is a chain in which each step starts the next from its callback:
                // connection, locks, invites, eggs, and last the player's shared data. The
                // callbacks look the application up again, since it may be gone when an answer
                // arrives.
                nestara->checkInternetConnection([weak](bool connected) {
                    auto app = weak.lock();
                    if (!app || !app->nestara) return;
                    // Ends the refresh at most once. The callback is moved out and the member
                    // cleared before the call, so a second endRefresh finds nothing, and a
                    // callback that sets a new one does not have it wiped afterwards.
                    auto endRefresh = [weak] {
                        auto a = weak.lock();
                        if (!a) return;
                        auto done = std::move(a->finishedInitializingUpdate);
                        a->finishedInitializingUpdate = nullptr;
                        if (done) done();
                    };
                    if (!connected) {
                        // The eggs wait for a refresh that did not run: the send button says why.
                        app->session.set("MPUpdateResultCode", data::nestara::kResultUnavailableUnreachable);
                        // Takes the overlay down without touching waitForMPEggUpdate, so the
                        // shared eggs remain locked while offline.
                        endRefresh();
                        return;
                    }
                    auto n = app->nestara;
                    n->updateAllMultiplayerLocks([weak, n, endRefresh](const Value&) {
                        n->updateGetMultiplayerInvites([weak, n, endRefresh](const Value&) {
                            n->updateAllMultiplayerEggs(true, [weak, n, endRefresh](const Value&) {
                                auto a = weak.lock();
                                auto u = a && a->manager ? a->manager->sessionUser() : nullptr;
                                const bool named = u && u->data["nestara"]["userName"].isString() &&
                                                   !u->data["nestara"]["userName"].str().empty();
                                // Without an online name nothing else would end the overlay.
                                if (named)
                                    n->sendSharedData();
                                else
                                    endRefresh();
                            });
                        });
                    });
                });
                // Does not wait for the refresh: the chain above has only been started. It cannot
                // follow a sharedEggExit in the same resume, as that needs "vGame" as the current
                // scene.
                if (feralHeld && current == "vBackyard") gotoView("views.vNursery");
            } else if (nestara) {
                // With no shared egg there is nothing to lock or refresh, so the data is sent
                // without an overlay.
                nestara->sendSharedData();
            }
            // Needs a "cloudsave" setting that holds text and sign-in not disabled. The result is
            // ignored, so a failed upload does not disturb the resume.
            if (cloudsave && manager->getLSItem("cloudsave").isString() &&
                !manager->getLSItem("disablesignin", false).truthy())
                cloudsave->uploadSaves(manager->getLSItem("cloudsave").str(), [](const Value&) {});
        }
    }
    // Outside the user check, so sounds still listed in sndPreload are tried again even on a
    // resume during start-up.
    if (audio && !sndPreload.empty()) addons::addonSoundPreloader::retry(*audio, sndPreload);
    if (manager) manager->checkForHauntingWindow();
}

}  // namespace game

namespace game {

// Appends one page of results to those kept, in order and without repeated names. With A and B
// kept, a page of B, C, C adds a single C as entry 3.
void Application::addNestaraSearchResults(const Value& page) {
    // Done before the page is checked, so the results are a table, perhaps an empty one, even
    // after an unusable page.
    if (!nestaraSearchResults.isTable()) nestaraSearchResults = Value(platform::Table::make());
    auto& kept = *nestaraSearchResults.table();
    if (!page.isTable()) return;
    std::set<std::string> names;
    // Reading "UN" as text needs no check here: the loop below keeps only entries whose "UN" is a
    // string.
    for (size_t i = 1; i <= kept.length(); ++i) names.insert(kept.get(Value(static_cast<double>(i)))["UN"].str());
    const size_t n = page.table()->length();
    // Table indices start at 1. The limit is tested against what is kept, so repeated or dropped
    // entries do not use up room.
    for (size_t i = 1; i <= n && kept.length() < kMaxSearchResults; ++i) {
        Value entry = page.table()->get(Value(static_cast<double>(i)));
        // An entry without a name of text cannot be told apart from others: it is dropped.
        if (!entry.isTable() || !entry["UN"].isString() || !names.insert(entry["UN"].str()).second) continue;
        // Only these five fields are carried over, so whatever else the page's entry holds is not
        // kept with the results.
        Value copy = tbl({});
        for (const char* f : {"UN", "H", "AI", "HT", "N"}) copy.set(f, entry[f]);
        kept.set(Value(static_cast<double>(kept.length() + 1)), copy);
    }
}

}  // namespace game
