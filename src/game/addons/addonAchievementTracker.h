#pragma once
// The badge tracker (APP.achievements): every badge's progress in the user record's
// `achievements` (badge id -> {progress, lastValue, completionDate, state}), the runtime listeners
// of every incomplete badge, completion ("evtAchBadgeComplete"), rewards on collection
// ("evtAchBadgeCollected") and progress reports ("evtAchBadgeProgress"). The badges are the
// definitions of data/AchievementData; the egg-type unlocks are badges of type "unlock" made here
// from the unlock table (data.progressionUnlocks, overridden by "data.unlocks"), counted by
// "evtEggHatched" and collected the moment they complete (the egg type is given).
// Progress of a badge without the `tutorial` flag is ignored until "tutAll" is "done".

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace addons {

class addonAchievementTracker : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonAchievementTracker";
    static constexpr const char* kUntracked = "Untracked event type. Add code to update progress for previously completed events";
    const char* typeName() const override { return "addonAchievementTracker"; }
    ~addonAchievementTracker() override;

    // The first start stamps badgeStart; then the listeners and the unlocks.
    void init();
    // Builds the badge table anew (the definitions, then one "unlock" badge per incomplete unlock,
    // its progress brought in line with the hatched eggs but the tutorial's first) and listens again.
    // An unlock with another event than "evtEggHatched", or whose count is no whole number >= 0, is
    // logged and skipped; the others go on.
    void refreshBadgeData();
    void addBadgeListeners();
    void removeBadgeListeners();

    // The one way progress changes (a number or a table).
    void updateProgress(const std::string& badge, const platform::Value& value);
    void updateProgress(const std::string& badge, double value) { updateProgress(badge, platform::Value(value)); }
    // The badge table (AchievementData's `badges`), nil while not loaded.
    static platform::Value badges();
    platform::Value getProgress(const std::string& badge) const;
    // 1 when complete; a badge that reached its total without completing is completed now.
    double getProgressPercentForBadge(const std::string& badge);
    bool isBadgeComplete(const std::string& badge) const;
    double getCompletionDateForBadge(const std::string& badge) const;
    // The record's state ("completed", "collected", "pinned") or "".
    std::string getBadgeState(const std::string& badge) const;
    // (current, total) from the definition's statusCallback; (0, 0) without one.
    std::pair<double, double> status(const std::string& badge) const;
    void badgeCompleted(const std::string& badge);
    void collectBadgeRewards(const std::string& badge);
    void pinBadge(const std::string& badge);
    platform::Value getAvatarIconWithTrophy(const platform::Value& icon) const { return icon; }
    // Only with viewedAchievements on the user record: every badge with a platform record again.
    void unlockPlatformAchievements();
    // Development builds only.
    void debugUnlockBadge(const std::string& badge);
    void debugUnlockAllBadges();
    void debugResetBadges();

    bool updateInProgress = false;

private:
    void unlockOnPlatform(const platform::Value& def) const;
    // badge id -> (event name, listener id)
    std::map<std::string, std::vector<std::pair<std::string, platform::ListenerId>>> listeners_;
};

}  // namespace addons
