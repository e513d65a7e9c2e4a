#pragma once
// Two small dialogs no scene opens yet (both reach openDialog by module name):
// - "dialogReward" {tier}: one tier of the invite rewards (REWARD_TIERS), unlocked when the user's
//   accepted invites reach its `invites`; it pictures the coins and the further reward (or the
//   alternative coins) and only shows: it gives nothing.
// - "dialogMinigameEnd" {host, coinAmount, customBG}: the minigame's score table. The opener makes
//   two number fields and calls startWithDelay; the won coins fly from one into the other, counting
//   up, and when the shower stops the host's rewardCoin pays them once (never when the dialog went
//   first). Then Exit and Play again fade in; the back key presses Exit.

#include <functional>
#include <memory>
#include <string>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/comps/hud/coinHost.h"
#include "game/comps/dialogs/dialogBase.h"

namespace comps {

class dialogReward : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogReward";
    static std::shared_ptr<dialogReward> create(const platform::Value& options = {}) {
        return make<dialogReward>(options);
    }
    const char* typeName() const override { return "dialogReward"; }

    platform::Value tier;
    bool unlocked = false;
    platform::TextObjectPtr signature, plus;
    platform::GroupPtr pictures, coinPicture, rewardPicture;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    // The body's text for the tier (what createText shows).
    static std::string textFor(const platform::Value& tier, bool unlocked);
    static bool isUnlocked(const platform::Value& tier);

private:
    void createBackground();
    void createText();
    void createSignature();
    platform::GroupPtr createCoinImage(double coins);
    platform::GroupPtr createRewardImage(const std::string& reward);
    void createPlusSign();
};

class dialogMinigameEnd : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogMinigameEnd";
    static constexpr double cointime = 50;
    static std::shared_ptr<dialogMinigameEnd> create(const platform::Value& options = {}) {
        return make<dialogMinigameEnd>(options);
    }
    const char* typeName() const override { return "dialogMinigameEnd"; }

    // A number field: background, icon, number.
    struct NumberField {
        platform::GroupPtr ui;
        platform::ImageObjectPtr back, icon;
        platform::TextObjectPtr text;
        double value = 0;
    };
    using FieldPtr = std::shared_ptr<NumberField>;

    double coinAmount = 0;
    std::string customBG = "art/menus/scoretable_rorarizariz.png";
    platform::GroupPtr rows;
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    FieldPtr source, destination;
    double cvalue = 0, textOffset = 0;
    int emitted = 0, landed = 0;
    bool stopped = false;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    void update() override;
    FieldPtr createTextField(const std::string& icon = "", const std::string& background = "",
                             double iconScale = 1, bool hideBackground = false, double offset = 0);
    void startWithDelay(double delayMs, const FieldPtr& from, const FieldPtr& to);
    void setGrpText(NumberField& field, double value);
    // Counts the field down from `from` to `to` in steps, one every 0.9 x cointime.
    void countdownVal(const FieldPtr& field, double from, double to, double step);

protected:
    void teardown() override;

private:
    std::weak_ptr<CoinHost> host_;
    void startAnim();
    void emit(double n, double value);
    void onCoinDone(double value);
    void stopAnim();
    void after(double ms, std::function<void(dialogMinigameEnd&)> fn);
};

void registerRewardDialogs();

}  // namespace comps
