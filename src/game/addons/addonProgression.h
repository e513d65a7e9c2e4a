#pragma once
// Badges and pig-wizard visits (APP.achievements, APP.pigwizards) in their first form: badges are
// read from the user's records; of the counting only the egg-type unlocks run, brought in line with
// the hatched eggs at start (an unlock reached gives its egg type); no pig wizard visits. The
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

    // The egg-type unlocks: one badge of type "unlock" per entry of the unlock table that is not
    // complete, in the badge table; the stored progress is brought in line with the hatched eggs
    // (all but the tutorial's first), which completes and gives an unlock the player reached.
    // Called at start, after the user record is loaded; counting each hatch as it happens comes with
    // the badges.
    void refreshBadgeData();
    // Stores a badge's progress (ignored before the first-run tutorial is over, for an unknown or a
    // complete badge); at its total the badge completes ("evtAchBadgeComplete") and an unlock gives
    // its rewards at once.
    void updateProgress(const std::string& badge, double value);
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

private:
    void badgeCompleted(const std::string& badge);
    void collectBadgeRewards(const std::string& badge);
    bool updateInProgress_ = false;
};

class addonPigWizards : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonPigWizards";
    const char* typeName() const override { return "addonPigWizards"; }
    // The visits stay away while the session's hidePigWizard is set (a move between houses runs).
    static bool heldBack();
};

}  // namespace addons
