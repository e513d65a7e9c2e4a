/*
 * Signs the player in to the game network and reports badge progress to it. Sign-in, loading the
 * player and loading the achievements form a chain in which each successful reply schedules the
 * next step through later. playerID is the gate: unlockAchievement drops reports until it is set.
 * The progress map holds the last known percentage of each badge and keeps back reports that would
 * not raise it. Callbacks hold weak pointers, so a late reply or event does nothing once the
 * object is gone.
 */
#include "game/addons/addonGameCenter.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonAchievementTracker.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"

namespace addons {

using platform::tbl;
using platform::Value;

// Without a network there is no object, so the other methods use net_ unchecked. percentOf is a
// replaceable hook that gives a fraction, and 0 while the context or its tracker is absent.
std::shared_ptr<addonGameCenter> addonGameCenter::create(std::shared_ptr<platform::native::GameNetwork> network) {
    if (!network) return nullptr;
    auto g = std::make_shared<addonGameCenter>();
    g->net_ = std::move(network);
    g->percentOf = [](const std::string& badge) {
        auto app = game::context();
        return app && app->achievements ? app->achievements->getProgressPercentForBadge(badge) : 0.0;
    };
    return g;
}

addonGameCenter::~addonGameCenter() {
    if (progressListener_) platform::runtime().removeEventListener(progressListener_);
    if (completeListener_) platform::runtime().removeEventListener(completeListener_);
}

// Runs the step from a timer, after the network callback that asked for it has returned. The
// object must be owned by a shared_ptr, as shared_from_this needs one.
void addonGameCenter::later(void (addonGameCenter::*step)()) {
    std::weak_ptr<addonGameCenter> weak = std::static_pointer_cast<addonGameCenter>(shared_from_this());
    platform::engine().timers.performWithDelay(1, [weak, step](const Value&) {
        if (auto g = weak.lock()) ((*g).*step)();
    });
}

// requestActive is set before anything else, so a repeated call can't add the two listeners twice
// or start a second init.
void addonGameCenter::signIn() {
    if (signedIn || requestActive) return;
    requestActive = true;
    std::weak_ptr<addonGameCenter> weak = std::static_pointer_cast<addonGameCenter>(shared_from_this());
    progressListener_ = platform::runtime().addEventListener("evtAchBadgeProgress", [weak](const Value& e) -> Value {
        auto g = weak.lock();
        if (!g || !e["badge"].isString()) return {};
        const double fraction = g->percentOf ? g->percentOf(e["badge"].str()) : 0;
        // Rounds down so that unfinished work never shows as complete: a fraction of 0.996 gives
        // 99, and 100 needs the full 1.0.
        g->unlockAchievement(e["badge"].str(), std::floor(fraction * 100));
        return {};
    });
    completeListener_ = platform::runtime().addEventListener("evtAchBadgeComplete", [weak](const Value& e) -> Value {
        if (auto g = weak.lock(); g && e["badge"].isString()) g->unlockAchievement(e["badge"].str(), 100);
        return {};
    });
    net_->init("gamecenter", [weak](const Value& e) {
        auto g = weak.lock();
        if (!g) return;
        // This event is neither success nor failure, so it is passed over without the log line
        // below.
        if (e["type"] == Value("showSignIn")) return;
        // The data must be the boolean true itself; another truthy value counts as not signed in.
        if (!e["isError"].truthy() && e["data"] == Value(true)) {
            g->signedIn = true;
            g->later(&addonGameCenter::loadLocalPlayer);
            return;
        }
        Log::info("game network: not signed in ({})", e["errorMessage"].toString(""));
    });
}

void addonGameCenter::loadLocalPlayer() {
    std::weak_ptr<addonGameCenter> weak = std::static_pointer_cast<addonGameCenter>(shared_from_this());
    net_->request("loadLocalPlayer", tbl(), [weak](const Value& e) {
        auto g = weak.lock();
        const Value d = e["data"];
        if (!g || !d["isAuthenticated"].truthy() || !d["playerID"].isString()) return;
        // Adds an empty gameCenter table to the session user only when there is none; an existing
        // one keeps its contents.
        if (auto u = data::models::sessionUser(); u && u->data.isTable() && !u->data["gameCenter"].isTable())
            u->data.set("gameCenter", tbl());
        // Set before the next step is scheduled, because loadAchievements ignores its reply while
        // playerID is empty.
        g->playerID = d["playerID"].str();
        g->later(&addonGameCenter::loadAchievements);
    });
}

void addonGameCenter::loadAchievements() {
    std::weak_ptr<addonGameCenter> weak = std::static_pointer_cast<addonGameCenter>(shared_from_this());
    net_->request("loadAchievements", tbl(), [weak](const Value& e) {
        auto g = weak.lock();
        if (!g || g->playerID.empty()) return;
        const Value list = e["data"];
        // Value lists count from 1. Entries without a string identifier or a numeric percentage
        // are skipped.
        for (size_t i = 1; i <= list.length(); ++i) {
            const Value a = list[static_cast<int>(i)];
            if (a["identifier"].isString() && a["percentComplete"].isNumber())
                g->progress[a["identifier"].str()] = a["percentComplete"].toNumber();
        }
    });
}

void addonGameCenter::resetAchievements() { net_->request("resetAchievements", tbl(), [](const Value&) {}); }

// Sends only increases. With 40 stored, a report of 40 or 35 stops here and 41 goes out; a badge
// not yet known starts at 0, so a report of 0 is never sent.
void addonGameCenter::unlockAchievement(const std::string& id, double percent) {
    if (playerID.empty()) return;
    auto it = progress.emplace(id, 0.0).first;
    if (it->second >= percent) return;
    it->second = percent;  // a repeat before the answer is not reported again
    std::weak_ptr<addonGameCenter> weak = std::static_pointer_cast<addonGameCenter>(shared_from_this());
    net_->request("unlockAchievement",
                  tbl({{"identifier", id}, {"percentComplete", percent}, {"showsCompletionBanner", true}}),
                  [weak, id](const Value& e) {
                      auto g = weak.lock();
                      // The network's figure replaces the one stored before the request, even if
                      // lower; a reply without a number leaves the stored one.
                      if (g && e["data"]["percentComplete"].isNumber()) g->progress[id] = e["data"]["percentComplete"].toNumber();
                  });
}

}  // namespace addons
