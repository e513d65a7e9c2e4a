#pragma once
// The badge definitions (`AchievementData`): the fifteen badges of the badge box. What each badge
// is (order, icon, rewards, platform record, total, the `tutorial` flag, its rule and the rule's
// events) is data, "data.AchievementData" (assets/data/AchievementData.json); the rules themselves
// are kinds written here ("plusOne", "stickersPlaced", "cleanHatch" ...), each a small function that
// reads the event, computes the new progress and hands it to the badge tracker. The texts are
// looked up when the table is built: "BADGE_" + id in capitals + "_TITLE", "_INCOMPLETE",
// "_COMPLETE", "_EVENT_TEXT".

#include <functional>
#include <string>

#include "platform/value/value.h"

namespace data::AchievementData {

constexpr const char* kModule = "data.AchievementData";
constexpr const char* kIconDir = "art/menus/achievements/badges/";

// Builds the badge table from the data (definitions with eventCallbacks and statusCallback) and
// publishes it as the module "AchievementData" {badges}; the table published before is replaced.
platform::Value load();

// Where the rules read and write a badge's progress: the badge tracker installs itself when it
// starts (the table sits below the tracker and reaches it only through this).
struct ProgressStore {
    std::function<platform::Value(const std::string& badge)> get;
    std::function<void(const std::string& badge, const platform::Value& value)> set;
};
void setProgressStore(ProgressStore store);

// The progress functions the rules share (event carries `badgename`).
platform::Value progress(const platform::Value& event);
platform::Value progressTable(const platform::Value& event);
double progressTableCount(const platform::Value& event);
void update(const platform::Value& event, const platform::Value& value);

// The UTC day number of wall-clock seconds.
double dayNumber(double wallSeconds);

}  // namespace data::AchievementData
