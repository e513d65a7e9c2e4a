// Scene changes: the back key, view tiers, history collapse and the per-switch clean-up.
#include <memory>

#include "framework/Lumarind/lmLog.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/app/Application.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/addons/addonReferenceTracker.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/loads/cloudLoad.h"
#include "game/comps/loads/eggload.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/util/downloadedFiles.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/util/tableHelpers.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "game/online/waits.h"
#include "game/views/backKey.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game {

using platform::tbl;
using platform::Value;

namespace {
constexpr const char* kViewsPrefix = "views.";
// How long a scene entered under a load has to end it.
constexpr double kLoadRoadGraceMs = 5000;

std::string shortModule(const std::string& module) {
    const std::string full = std::string(util::kGameNamespace) + ".";
    return module.rfind(full, 0) == 0 ? module.substr(full.size()) : module;
}
}  // namespace

const std::vector<Application::ViewTier>& Application::viewTiers() {
    static const std::vector<ViewTier> tiers = {
        {TIER_EXIT, {"views.vSplash"}},
        {TIER_EXIT, {"views.vTitle", "views.vAnimationTest"}},
        {TIER_CONFIRM_EXIT, {"views.vNhood"}},
        {TIER_BACK,
         {"views.vNursery", "views.vDock", "views.vSecretShop", "views.vTutorialIntro", "views.vNestaraCentral"}},
        {TIER_BACK, {"views.vMailbox", "views.vMailboxMessage"}},
        {TIER_BACK, {"views.vMrZaruStore"}},
        {TIER_BACK, {"views.vNestaraOnline", "views.vNestaraProfile", "views.vRainbowLake"}},
        {TIER_BACK, {"views.vCredits", "views.vEula"}},
        {TIER_BACK, {"views.vBackyard", "views.vGame", "views.vAdoption", "views.vDeadEgg", "views.vResurrect"}},
        {TIER_BACK, {"views.vGraveyard"}},
        {TIER_BACK, {"views.vAdoptionPen"}},
        {TIER_BACK, {"views.vStoreFront"}},
        {TIER_BACK, {"views.vStoreCategory"}},
        {TIER_BACK, {"views.vScrapbook", "views.vBadgeBox"}},
        {TIER_BACK, {"views.vEggStats", "views.vStickerbook"}},
        {TIER_BACK, {"views.vCreatureHatchedDetails"}},
        {TIER_BACK, {"views.vAvatarList"}},
        {TIER_BACK, {"views.vPackContents", "views.vCharmPackContents"}},
        {TIER_BACK, {"views.vMultiplayerInvite"}},
    };
    return tiers;
}

namespace {
const Application::ViewTier kNoCollapse{Application::TIER_BACK, {}};
}  // namespace

const Application::ViewTier* Application::findTier(const std::string& module) {
    const std::string name = shortModule(module);
    for (const auto& tier : viewTiers())
        for (const auto& v : tier.views)
            if (v == name) return &tier;
    return nullptr;
}

std::string Context::viewModule(const std::string& name) {
    // Views registered under their short path ("views.vCredits") keep it.
    if (name.rfind(kViewsPrefix, 0) != 0 || qvl1000::classes().has(name)) return name;
    return std::string(util::kGameNamespace) + "." + name;
}

void Application::gotoView(const std::string& requested, Value args, Value transition, bool nohistory) {
    if (destroyed()) return;
    util::resetRequireSentinels();
    std::string name = viewModule(requested);
    const bool byBackKey = name == "BACK";

    if (byBackKey) {
        // A cover over a road that waits on the online world is the frontmost thing: the player's to leave.
        if (online::cancelWaitedRoad()) return;
        if (util::frontPopups::handleBackKey()) return;
        // An open notification shelf closes first, then an open settings shelf.
        if (comps::shelfmenu::handleBackKey()) return;
        if (isLoading() || (nestara && nestara->isTrainAnimActive)) {
            // The gate's clouds keep the key for the end of their trip.
            if (comps::cloudLoad::visible()) comps::cloudLoad::holdBackKey();
            return;
        }
        if (auto* aware = dynamic_cast<views::BackKeyAware*>(currentView.get())) {
            auto answer = aware->handleABK();
            if (!answer) return;
            name = viewModule(*answer);
        } else {
            name = "PREV";
        }
    }

    bool notedPrevious = false;
    if (name == "PREV") {
        if (history.size() >= 2) {
            notedPrevious = true;
            const std::string prev = shortModule(history[history.size() - 2].path);
            if (prev == "views.vTitle" && !session["intutorial"].truthy())
                name = viewModule("views.vNhood");
            else if (prev == "views.vMailboxMessage")
                name = viewModule("views.vMailbox");
        }
        const ViewTier* tier = history.empty() ? nullptr : findTier(history.back().path);
        int kind = tier ? tier->kind : TIER_BACK;
        if (kind == TIER_CONFIRM_EXIT) {
            enteredNothing();  // a load raised for the way back would cover the question
            std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
            util::frontPopups::Message m;
            m.kind = "OkCancel";
            m.title = "quitConfirmationTitle";
            m.body = "quitConfirmationBody";
            m.onOk = [weak] {
                if (auto app = weak.lock(); app && app->exitApp) app->exitApp();
            };
            util::frontPopups::open(m);
            return;
        }
        if (kind == TIER_EXIT) {
            if (exitApp) exitApp();
            return;
        }
    }

    const bool isPrev = name == "PREV";
    const bool isNext = name == "NEXT";
    if (!isPrev && !isNext) {
        std::string why;
        if (!canEnter(name, &why)) {
            if (!why.empty()) Log::error("gotoView: cannot enter \"{}\": {}", name, why);
            enteredNothing();
            return;
        }
    }
    // Going back needs an earlier scene; without one nothing is left.
    if (byBackKey && tutorial && (!isPrev || history.size() >= 2)) tutorial->sceneLeftByBackKey();
    if (!isPrev) platform::runtime().dispatchEvent(tbl({{"name", "evtViewClosed"}, {"view", Value(currentView)}}));
    if (viewSwitches > 0 && audio) audio->cleanup();
    ++viewSwitches;
    if (currentView) {
        if (!args.isTable()) args = Value(platform::Table::make());
        if (args["fromView"].isNil()) args.set("fromView", currentView->name);
    }
    auto before = currentView;
    qvl1100::qvApplicationBase::gotoView(name, args, transition, nohistory);
    if (currentView == before) {  // the switch did not happen (logged)
        enteredNothing();
        return;
    }
    util::downloadedFiles::entered(currentView ? currentView->name : name);
    if (isNext || isPrev) return;

    if (!notedPrevious && !args["noCollapse"].truthy()) {
        const ViewTier* group = findTier(name);
        // A developer view has no tier: entered without collapse, it is returned to the same way
        // (the return through the history carries the back request's options, not its own).
        if (!group && nohistory) group = &kNoCollapse;
        if (!group) {
            error(Value("ERROR: No tier information found for {}"), {Value(shortModule(name))});
            return;
        }
        for (size_t i = 0; i + 1 < history.size(); ++i) {
            bool inGroup = false;
            for (const auto& v : group->views) inGroup = inGroup || v == shortModule(history[i].path);
            if (!inGroup) continue;
            qvl1100::HistoryEntry keep = history[i].path == name ? history[i] : history.back();
            history.erase(history.begin() + static_cast<long>(i), history.end());
            history.push_back(keep);
            break;
        }
    }

    if (sharesheet) sharesheet->hide(0);
    std::weak_ptr<qvl1000::qvViewBase> opened = currentView;
    // A load raised before this switch covers the way here; the scene it led to has had its time
    // to end it, so one still up now has outlived its road (a scene that loads on raises its own).
    std::weak_ptr<Application> self = std::static_pointer_cast<Application>(shared_from_this());
    const int road = viewSwitches;
    platform::engine().timers.performWithDelay(kLoadRoadGraceMs, [self, opened, road](const Value&) {
        auto app = self.lock();
        auto v = opened.lock();
        if (!app || !v || v != app->currentView || !app->eggload || !app->eggload->getLoading()) return;
        if (app->eggload->road >= road) return;
        Log::warn("APP: the load raised on the way to {} outlived its road; it ends", v->name);
        app->hideLoad();
    });
    platform::engine().timers.performWithDelay(1, [opened, self](const Value&) {
        // A view replaced within the millisecond (two back keys in one frame) announces nothing:
        // its successor does. Still held somewhere, it would have its rules speak over the next
        // scene (the tutorial's "Let's adopt another egg!" on the title, for good).
        auto v = opened.lock();
        auto app = self.lock();
        if (v && app && v == app->currentView && !v->destroyed())
            platform::runtime().dispatchEvent(tbl({{"name", "evtViewOpened"}, {"view", Value(v)}}));
    });
    if (reftracker) reftracker->clearCategories(Value(addons::categories::TEMP));
}

void Application::enteredNothing() {
    // Whoever covered the screen for the switch waits for a view that never comes.
    if (isLoading() || comps::cloudLoad::visible()) hideLoad();
}

bool Application::key(const Value& event) {
    const std::string keyName = event["keyName"].toString();
    if (keyName != "back" && keyName != "escape") return false;
    if (tutorial && tutorial->_lockControls) return true;
    if (event["phase"].toString() != "up") return false;
    gotoView("BACK");
    return true;
}

void Application::gotoViewAfterUpdate(const std::string& name, Value args, Value transition, bool nohistory) {
    if (!waitForMPEggUpdate) {
        gotoView(name, args, transition, nohistory);
        return;
    }
    if (waitForMPEggTimer) platform::engine().timers.cancel(waitForMPEggTimer);
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    waitForMPEggTimer = platform::engine().timers.performWithDelay(
        100,
        [weak, name, args, transition, nohistory](const Value&) {
            auto app = weak.lock();
            if (!app || app->waitForMPEggUpdate) return;
            platform::engine().timers.cancel(app->waitForMPEggTimer);
            app->waitForMPEggTimer = nullptr;
            app->gotoView(name, args, transition, nohistory);
        },
        0);
}

void Application::dispatchEventWithDelay(double ms, const std::string& eventName, const Value& data) {
    if (!data["msgID"].truthy()) return;
    Value event = tbl({{"name", eventName}});
    Value copy = util::tableHelpers::deepcopy(data);
    copy.table()->forEach([&](const Value& k, const Value& v) {
        event.set(k, v);
        return true;
    });
    platform::engine().timers.performWithDelay(ms, [event](const Value&) { platform::runtime().dispatchEvent(event); });
}

}  // namespace game
