#pragma once
// The buy dialog: the confirmation of a purchase paid in coins, opened by module name "dialogBuy"
// with {coinsource ("house"), total, cost, itemsrc, callback}. It shows the picture, the price, the
// house's and the player's coins, then plays the payment: the purses count down while coins fly
// into the paid counter. The button row (Cancel and Buy, or Cancel alone when the coins fall short,
// the counter then blinking) fades in when the animation ends. It changes no count itself: the
// first press reaches the callback (id, key) and closes the dialog; the opener charges.

#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/comps/dialogs/dialogBase.h"
#include "platform/core/timer.h"

namespace comps {

class dialogBuy : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogBuy";
    static constexpr double cointime = 50, blinktime = 500;

    static std::shared_ptr<dialogBuy> create(const platform::Value& options = {}) { return make<dialogBuy>(options); }
    const char* typeName() const override { return "dialogBuy"; }

    // A money row: number background, icon, number text; the countdown in progress.
    struct MoneyRow {
        platform::GroupPtr ui;
        platform::ImageObjectPtr back, icon;
        platform::TextObjectPtr text;
        bool hideBack = false;
        double value = 0;       // shown
        double target = 0;      // of the countdown
        bool started = false, ended = false;
        double cvalue = 0;      // the paid counter (paid row)
    };

    std::string coinsource = "house";
    double housevalue = 0, newhousevalue = 0, usedhousecoins = 0;
    double uservalue = 0, newuservalue = 0, usedusercoins = 0;
    double diffm = 0, srcm = 0, userm = 0, costm = 0;
    bool useshouse = false, usesuser = false, nobuy = false, buying = false, benabled = true;
    MoneyRow price, houseRow, userRow, paid;
    platform::DisplayObjectPtr picture;
    std::shared_ptr<qvl1000::qvSpriteCommon> pictureSprite;
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    platform::GroupPtr mg;
    double blinkAt = -1;  // platform ms of the next blink change; below 0: not blinking
    bool blinkWhite = true;
    int landed = 0, emitted = 0;

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    void click(const platform::Value& event) override;
    void update() override;
    void coinupdate(const platform::Value& event);
    void startAnim();
    // A shower of n coins (rounded, halves up) of value each, from the given height.
    void emit(double n, double height, double value);
    void stopAnim();
    void setGrpText(MoneyRow& row, double value);
    // The cap of the paid counter: the coins taking part, at most the price.
    double cap() const;

protected:
    void teardown() override;

private:
    platform::ListenerId coinListener_ = 0;
    std::vector<std::shared_ptr<std::function<void(dialogBuy&)>>> ticks_;  // the running countdowns
    void figures(double S, double C);
    void makeRow(MoneyRow& row, const std::string& icon, double iconScale, bool hideBack);
    void countdownVal(MoneyRow& row, double from, double to, double step);
    void playerStep();
    void onCoinDone(double value);
    void after(double ms, std::function<void(dialogBuy&)> fn);
};

void registerBuyDialog();

}  // namespace comps
