#include "game/addons/addonProgression.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/Application.h"

#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/core/modules.h"
#include "platform/core/engine.h"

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

bool addonPigWizards::heldBack() { return data::models::appSession()["hidePigWizard"].truthy(); }

}  // namespace addons
