#pragma once
// Share pictures: a picture composed off screen (drawn behind the current scene), saved as a PNG in
// the documents folder, then handed with the invitation text to the platform's share (on a
// desktop: the Pictures folder, as the phone's share sheet). One share at a time: while one waits
// for its report, every share returns at once.

#include <functional>
#include <string>

#include "platform/display/group.h"
#include "platform/value/value.h"

namespace util::sharePictures {

// The seven picture files.
constexpr const char* kReferral = "pz2-referral-code.png";
constexpr const char* kMinigame = "pz2-referral-minigame.png";
constexpr const char* kHatching = "pz2-referral-hatching.png";
constexpr const char* kUnlocks = "pz2-referral-unlocks.png";
constexpr const char* kWizardGifts = "pz2-referral-wizardgifts.png";
constexpr const char* kAchievement = "pz2-referral-achievement.png";
constexpr const char* kLakeGift = "pz2-referral-lakegift.png";

// The friend-code photos' size (points).
constexpr double kPhotoWidth = 1024, kPhotoHeight = 1536;

// What a share uses of the game; the defaults reach the application object and the platform.
struct Services {
    std::function<std::string()> friendCode;
    std::function<bool(const platform::GroupPtr& picture, const std::string& file)> save;  // into documents
    // {message, image = {filename, baseDir}, listener}: answers {action = "sent" | ...} later.
    std::function<bool(const platform::Value& options)> share;
    // The loading overlay from the press until the picture is written; shown runs once it covers
    // the screen (at once without one).
    std::function<void(std::function<void()> shown)> showLoad;
    std::function<void()> hideLoad;
    // The player told how the share ended where no sheet says so: the place the files went (a
    // desktop's answer names them), or that nothing was shared.
    std::function<void(const platform::Value& answer)> tell;
    std::function<void(const std::string& event, const platform::Value& data)> analytics;
};
Services& services();
void resetServices();

// True from the start of a share until its report.
bool waitingForShareSheet();

// {context "shareFriendCode" | "adoptCharmsNeeded", view}: the friend-code picture. False when a
// share was already waiting (nothing happens then).
bool shareReferralCodeNative(const platform::Value& options);

// {score, highScore, view = the minigame's key, difficulty "easy" | "medium" | "hard"}: the score
// picture. False when a share was already waiting.
bool shareMinigameScore(const platform::Value& options);
// {egg, hatchbadge {final {grade}}, view}: the hatched creature with its title and grade badge.
bool shareEggHatched(const platform::Value& options);
// {unlocks = list of egg-type product ids, view}: the first unlocked egg at its last stage.
bool shareUnlocks(const platform::Value& options);
// {rewards = list of {item = id}, view}: a plain egg wearing the gifts the item tables know (its
// body and face hidden) and the limited-gift bubble pointing at the pig wizard.
bool shareWizardGifts(const platform::Value& options);
// {badgeicon = the badge's image, rewards, view}: the badge, with the second wizard.
bool shareAchievement(const platform::Value& options);
// {gift {itemid, db}, view}: the lake's pig and the gift's icon (none for an unknown item).
bool shareLakeGift(const platform::Value& options);
// A picture already saved (filename inside baseDir) with a text, through the same one-at-a-time
// share (no analytics: the caller sends its own). False when a share was already waiting.
bool shareFile(const std::string& message, const std::string& filename, const std::string& baseDir);
// The grade badge picture of a hatch grade ("AA" .. "F"; D and F share one).
std::string gradeBadgeImage(const std::string& grade);

// The display name key of a minigame key ("eggbalance" -> "MINIGAME_DISPLAY_NAME_EGG_BALANCE"); ""
// for another.
std::string minigameNameKey(const std::string& view);
// The picture of the last share, until it is saved (tests).
platform::GroupPtr lastPicture();

// The strip every picture shares at its bottom: frame, the invitation line and the code, the host
// figure ("zaru", "rezidida" or none) and the logo. Returns the host figure, or null.
// frameSheet/frameIndex choose the strip's frame from a sheet table instead of the hatch box.
platform::DisplayObjectPtr addCommonShareScreenElements(const platform::GroupPtr& group, const std::string& host,
                                                        const std::string& code, const std::string& frameSheet = "",
                                                        const std::string& frameName = "");

}  // namespace util::sharePictures
