#pragma once
// The referral reward meter: a bar on a wooden board filling up to the number of friends who
// accepted the player's invitation, with one marker per reward tier. Each tier the fill passes
// unlocks with a spinning glow and pays its coins (or altCoins when the player owns its reward
// already) and its reward, once per player (the fill fraction is saved). Once the bar is still the
// unlocked tiers are announced one popup after another, then the per-invitation coins of
// invitations accepted since the first meter of this run.
//
// B.REWARD_TIERS is downloaded tuning: a list of at least two tiers with whole `invites` from 1
// up, strictly ascending, and coins of 0 or more. Anything else is refused with a log line: the
// meter then shows its board only, pays nothing and divides by nothing.
//
// Options: the sprite options (parent, x, y, ...).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

class RewardMeter : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.RewardMeter";
    static constexpr const char* METER_BACKGROUND = "art/menus/referral/RewardMeterWood.png";
    static constexpr const char* METER_MASK = "art/menus/referral/RewardMeterMask.png";
    static constexpr double OUTLINE_WIDTH = 12, MIN_FILL_OFFSET = 38, FIRST_MARKER_OFFSET = 80, LAST_MARKER_OFFSET = 80;
    static constexpr double MARKER_WIDTH = 15, TEXT_Y_OFFSET = 20, FILL_SPEED = 125, DIALOG_OPEN_DELAY = 300;
    static constexpr double COIN_SCALE = 0.7, COIN_OFFSET_Y = 15, SPINNER_SCALE = 0.5, SPINNER_ROTATION_SPEED = 90;
    static constexpr double SPINNER_DURATION = 1000, CASTLE_SPINNER_DURATION = 2900, SPINNER_FADE_TIME = 200;
    static constexpr const char* kCastle = "zariri.enchantedcastle";

    static std::shared_ptr<RewardMeter> create(const platform::Value& options = {}) { return make<RewardMeter>(options); }
    const char* typeName() const override { return "ReferralMeter"; }

    // The tiers of B.REWARD_TIERS, checked (copies); none, logged, when they cannot drive a meter.
    static std::optional<platform::Value> checkedTiers(const platform::Value& tiers);
    // REWARD_ICON_SHEET and REWARD_ICON_FRAMES (data.rewardMeter).
    static platform::Value rewardIconSheet();
    static platform::Value rewardIconFrames();

    double WIDTH = 650, HEIGHT = 190;
    platform::Value tiers;  // the checked list; nil when refused
    bool usable = false;
    platform::GroupPtr spinners;
    platform::RectObjectPtr fill;
    struct Reward {
        platform::GroupPtr group;
        platform::Value tier;
        double ratio = 0;
        bool locked = false;
        std::vector<platform::DisplayObjectPtr> pictures;  // unlocked ones, then locked ones
    };
    std::vector<Reward> rewards;
    struct Spinner {
        platform::DisplayObjectPtr image;
        bool active = true;
    };
    std::vector<std::shared_ptr<Spinner>> spinnerList;
    bool dialogOpen = false;
    bool filledOnce = false;
    std::optional<double> lastTime, delayStart;

    void init(const platform::Value& options) override;
    void onTransitionInDone();
    double lastInvites() const;
    double inviteNumToProgress(double n) const { return n / lastInvites(); }
    double progressToInviteNum(double f) const { return f * lastInvites(); }
    double markerX(size_t i) const;  // x_i, i from 1
    double inviteNumToPixel(double n) const;
    double pixelToInviteNum(double px) const;
    double progressToPixel(double f) const { return inviteNumToPixel(progressToInviteNum(f)); }
    double pixelToProgress(double px) const { return inviteNumToProgress(pixelToInviteNum(px)); }
    // Shows a fraction; `pay` false at the first call (tiers above it lock, nothing is paid).
    void setProgress(double fraction, bool pay = true);
    bool isAnimating() const;
    void unlockReward(Reward& r);
    void openRewardDialog(const platform::Value& tier, double coins);
    void update() override;

protected:
    void teardown() override;

private:
    double innerW() const { return WIDTH - OUTLINE_WIDTH; }
    double innerH() const { return HEIGHT - OUTLINE_WIDTH; }
    bool firstProgress_ = true;
};

}  // namespace comps
