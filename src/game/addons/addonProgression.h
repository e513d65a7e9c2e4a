#pragma once
// Badges and pig-wizard visits (APP.achievements, APP.pigwizards) in their first form: badges are
// read from the user's records (nothing counts progress yet), no pig wizard visits. The
// environmental effects (APP.enveffects) are addonEnvEffects.h.

#include <memory>
#include <utility>
#include <string>

#include "game/addons/addonEnvEffects.h"
#include "platform/value/value.h"

namespace addons {

class addonAchievementTracker : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonAchievementTracker";
    const char* typeName() const override { return "addonAchievementTracker"; }
    // The badge table (AchievementData's `badges`): definitions by id, nil while not loaded.
    static platform::Value badges();
    // The stored progress of the badge's user record, nil without one.
    platform::Value getProgress(const std::string& badge) const;
    // False without a record or completionDate; a list of dates counts when it has as many
    // entries as the definition's own list part.
    bool isBadgeComplete(const std::string& badge) const;
    // Wall-clock seconds of completion, 0 while incomplete.
    double getCompletionDateForBadge(const std::string& badge) const;
    // 1 when complete, else the definition's statusCallback (current, total) as a fraction in
    // 0..1; 0 without a definition or a usable total.
    double getProgressPercentForBadge(const std::string& badge) const;
    // (current, total) from the definition's statusCallback; (0, 0) without one.
    std::pair<double, double> status(const std::string& badge) const;
    // Development builds only (anything else does nothing): complete one badge (one completion date
    // per entry of a definition's list part, else one date; a name without a definition does
    // nothing), complete every badge of the table, or clear the user's badge progress.
    void debugUnlockBadge(const std::string& badge);
    void debugUnlockAllBadges();
    void debugResetBadges();
    void unlockPlatformAchievements() {}
};

class addonPigWizards : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonPigWizards";
    const char* typeName() const override { return "addonPigWizards"; }
    // The visits stay away while the session's hidePigWizard is set (a move between houses runs).
    static bool heldBack();
};

}  // namespace addons
