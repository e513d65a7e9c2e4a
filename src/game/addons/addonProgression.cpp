#include "game/addons/addonProgression.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/Application.h"

#include "framework/Lumarind/lmLog.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/progressionUnlocks.h"
#include "game/data/models/modelUser.h"
#include "platform/core/modules.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace addons {

namespace {

platform::Value badgeRecord(const std::string& badge) {
    auto user = data::models::sessionUser();
    return user ? user->data["achievements"][badge] : platform::Value();
}

}  // namespace

platform::Value addonAchievementTracker::badges() { return platform::modules().loaded("AchievementData")["badges"]; }

platform::Value addonAchievementTracker::getProgress(const std::string& badge) const {
    return badgeRecord(badge)["progress"];
}

bool addonAchievementTracker::isBadgeComplete(const std::string& badge) const {
    const platform::Value date = badgeRecord(badge)["completionDate"];
    if (date.isNil()) return false;
    if (!date.isTable()) return true;
    const platform::Value def = badges()[badge];
    return date.length() == (def.isTable() ? def.length() : 0);
}

double addonAchievementTracker::getCompletionDateForBadge(const std::string& badge) const {
    if (!isBadgeComplete(badge)) return 0;
    const platform::Value date = badgeRecord(badge)["completionDate"];
    if (date.isNumber()) return date.toNumber();
    return date.isTable() && date.length() > 0 ? date[static_cast<int>(date.length())].toNumber(0) : 0;
}

std::pair<double, double> addonAchievementTracker::status(const std::string& badge) const {
    const platform::Value cb = badges()[badge]["statusCallback"];
    if (!cb.isFunction()) return {0, 0};
    platform::Value r = cb.call({platform::tbl({{"badgename", badge}})});
    // The callback answers two numbers: a list of them, or {current, total}.
    if (r.isTable() && r["total"].isNumber()) return {r["current"].toNumber(0), r["total"].toNumber(0)};
    if (r.isTable()) return {r[1].toNumber(0), r[2].toNumber(0)};
    return {r.toNumber(0), 0};
}

double addonAchievementTracker::getProgressPercentForBadge(const std::string& badge) const {
    if (isBadgeComplete(badge)) return 1;
    auto [current, total] = status(badge);
    if (!(total > 0)) return 0;
    return std::clamp(current / total, 0.0, 1.0);
}

namespace {

bool developmentBuild() {
    auto app = game::APP();
    return app && app->env >= qvl1100::qvApplicationBase::ENV_DEV;
}

}  // namespace

void addonAchievementTracker::debugUnlockBadge(const std::string& badge) {
    if (!developmentBuild()) return;
    const platform::Value def = badges()[badge];
    auto user = data::models::sessionUser();
    if (!def.isTable() || !user || !user->data.isTable()) return;
    if (!user->data["achievements"].isTable()) user->data.set("achievements", platform::tbl());
    platform::Value all = user->data["achievements"];
    if (!all[badge].isTable()) all.set(badge, platform::tbl());
    const double now = std::floor(platform::engine().clock.wallSeconds());
    platform::Value date = now;
    if (def.length() > 0) {
        date = platform::arr();
        for (size_t i = 0; i < def.length(); ++i) date.table()->append(now);
    }
    all[badge].set("completionDate", date);
    user->dirty = true;
}

void addonAchievementTracker::debugUnlockAllBadges() {
    const platform::Value table = badges();
    if (!table.isTable()) return;
    std::vector<std::string> names;
    table.table()->forEach([&](const platform::Value& k, const platform::Value&) {
        if (k.isString()) names.push_back(k.toString());
        return true;
    });
    for (const auto& n : names) debugUnlockBadge(n);
}

void addonAchievementTracker::debugResetBadges() {
    if (!developmentBuild()) return;
    auto user = data::models::sessionUser();
    if (!user || !user->data.isTable()) return;
    user->data.set("achievements", platform::tbl());
    user->dirty = true;
}

// ---- Egg-type unlocks ----

namespace {

// The badge table, made when no definitions are loaded yet, so the unlocks have a place.
platform::Value badgeTable() {
    platform::Value data = platform::modules().loaded("AchievementData");
    if (!data.isTable()) {
        data = platform::tbl();
        platform::modules().setLoaded("AchievementData", data);
    }
    if (!data["badges"].isTable()) data.set("badges", platform::tbl());
    return data["badges"];
}

bool tutorialDone() {
    auto user = data::models::sessionUser();
    return user && user->sess("tutAll") == platform::Value("done");
}

// Hatched eggs kept in the session's record of hatched eggs.
double hatchedCount() {
    auto app = game::APP();
    if (!app || !app->manager) return 0;
    platform::Value hatched = app->manager->session()["hatched"];
    double n = 0;
    if (hatched.isTable())
        hatched.table()->forEach([&](const platform::Value&, const platform::Value&) {
            ++n;
            return true;
        });
    return n;
}

}  // namespace

void addonAchievementTracker::refreshBadgeData() {
    const platform::Value unlocks = data::progressionUnlocks::unlocks();
    platform::Value table = badgeTable();
    const double n = hatchedCount();
    std::vector<std::string> names;
    if (unlocks.isTable())
        unlocks.table()->forEach([&](const platform::Value& k, const platform::Value& v) {
            if (k.isString() && v.isTable()) names.push_back(k.toString());
            return true;
        });
    for (const auto& name : names) {
        const platform::Value u = unlocks[name];
        if (!badgeRecord(name)["completionDate"].isNil()) continue;
        if (u["event"].toString("") != "evtEggHatched") {
            Log::error("Untracked event type. Add code to update progress for previously completed events");
            continue;
        }
        const double count = u["count"].toNumber(-1);
        if (!(count >= 0) || count != std::floor(count)) {
            Log::error("ACHIEVEMENTS: the unlock {} has no whole count; skipped", name);
            continue;
        }
        const auto status = platform::fn([name, count](const platform::Args&) -> platform::Value {
            return platform::arr({badgeRecord(name)["progress"].toNumber(0), count});
        });
        table.set(name, platform::tbl({{"type", "unlock"},
                                       {"rewards", u["rewards"]},
                                       {"statusCallback", status},
                                       {"eventCallbacks", platform::tbl({{"evtEggHatched", true}})}}));
        // The first egg, hatched in the tutorial, does not count.
        const double target = std::max(0.0, n - 1);
        if (getProgress(name).toNumber(0) != target) updateProgress(name, std::min(count, target));
    }
}

void addonAchievementTracker::updateProgress(const std::string& badge, double value) {
    const platform::Value def = badgeTable()[badge];
    auto user = data::models::sessionUser();
    if (!def.isTable() || !user || !user->data.isTable()) return;
    if (!tutorialDone() && !def["tutorial"].truthy()) return;
    if (!user->data["achievements"].isTable()) user->data.set("achievements", platform::tbl());
    platform::Value all = user->data["achievements"];
    if (!all[badge].isTable()) all.set(badge, platform::tbl());
    platform::Value rec = all[badge];
    if (!rec["completionDate"].isNil()) return;
    rec.set("progress", value);
    user->dirty = true;
    auto [current, total] = status(badge);
    if (current <= rec["lastValue"].toNumber(0) && current < total) return;
    if (updateInProgress_) return;
    updateInProgress_ = true;
    rec.set("lastValue", current);
    Log::debug("BADGE PROGRESS  : {} ({}/{})", def["title"].toString(badge), current, total);
    if (total > 0 && current >= total) {
        Log::debug("BADGE COMPLETE : {}", def["title"].toString(badge));
        badgeCompleted(badge);
    } else {
        platform::runtime().dispatchEvent(platform::tbl({{"name", "evtAchBadgeProgress"}, {"badge", badge}}));
    }
    updateInProgress_ = false;
}

void addonAchievementTracker::badgeCompleted(const std::string& badge) {
    platform::Value rec = badgeRecord(badge);
    if (!rec.isTable()) return;
    rec.set("completionDate", std::floor(platform::engine().clock.wallSeconds()));
    rec.set("state", "completed");
    if (auto app = game::APP()) app->AT("achievement", platform::tbl({{"name", badge}}));
    const platform::Value def = badgeTable()[badge];
    platform::runtime().dispatchEvent(platform::tbl({{"name", "evtAchBadgeComplete"}, {"rewards", def["rewards"]}, {"badge", badge}}));
    if (def["type"].toString("") != "badge") collectBadgeRewards(badge);
}

void addonAchievementTracker::collectBadgeRewards(const std::string& badge) {
    auto user = data::models::sessionUser();
    platform::Value rec = badgeRecord(badge);
    if (!user || !rec.isTable()) return;
    rec.set("state", "collected");
    const platform::Value rewards = badgeTable()[badge]["rewards"];
    user->giveItems(rewards);
    // The egg type is the player's from this frame on, in the saved game too.
    user->save(true);
    platform::runtime().dispatchEvent(platform::tbl({{"name", "evtAchBadgeCollected"}, {"rewards", rewards}, {"badge", badge}}));
}

bool addonPigWizards::heldBack() { return data::models::appSession()["hidePigWizard"].truthy(); }

}  // namespace addons
