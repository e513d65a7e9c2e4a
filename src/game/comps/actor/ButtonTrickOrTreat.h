#pragma once
// The trick-or-treat buttons of a visit: the candy bowl (a gift once a day per visited player and
// house) and the pumpkin pail (a ticket's trip to a random player who dressed an egg).
//
// Candy bowl: at home it tells how often the player was trick-or-treated; visiting, with eggs and
// dressed eggs and not yet today, it sends "trickortreat", gives a drawn gift of
// B.TRICK_OR_TREAT_GIFT_ITEMS to the player and 1000 ms later shows it. The day is recorded only
// on the online world's success; the gift comes whatever the answer. The item table "food" is
// loaded beside the others (never replacing them) and unloaded again only when the bowl loaded it.
// A gift list that is no list, whose weights sum to 0 or whose items are unknown is refused or
// trimmed with a log line.
//
// Pumpkin pail: one ticket per trip; a failed answer refunds the ticket and shows the result
// dialog. The answer's RID and UN are checked; a bad one counts as a failure.
//
// Options: img, parent, host (a gamelayer, dancingEggs), housename (candy bowl).

#include <memory>
#include <string>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "platform/value/value.h"

namespace comps {

// Whether the player has eggs / dressed eggs (at home while visiting).
bool userHasEggs();
bool userHasDressedEggs();

class ButtonCandyBowl : public qvl1000::qvImageButton {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.ButtonCandyBowl";
    static std::shared_ptr<ButtonCandyBowl> create(const platform::Value& options = {}) { return make<ButtonCandyBowl>(options); }
    const char* typeName() const override { return "ButtonCandyBowl"; }

    double today = 0;
    std::string item;
    std::string housename = "standard";
    bool disableClicks = false;
    bool loadedFood = false;  // the bowl loaded "food" itself
    platform::DisplayObjectPtr prompt;
    platform::Value host;

    void init(const platform::Value& options) override;
    void clickCallback();
    // Draws the gift and gives it; "" when nothing could be drawn.
    std::string giftItem();
    void openGiftDialog();
    void trickOrTreatCallback(const platform::Value& result);
    std::string houseKey() const;
    // The treat's burst: candies from the bowl on the host's game layer for 500 ms, and the host's
    // dancing eggs (when it has them) jump.
    void celebrate();
    std::shared_ptr<qvl1000::qvParticleEmitterBase> candyEmitter;

protected:
    void teardown() override;
};

class ButtonPumpkinPail : public qvl1000::qvImageButton {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.ButtonPumpkinPail";
    static constexpr int kVisitModeTrickOrTreat = 6;
    static constexpr int kMaxOwnEggSkips = 10;
    static std::shared_ptr<ButtonPumpkinPail> create(const platform::Value& options = {}) { return make<ButtonPumpkinPail>(options); }
    const char* typeName() const override { return "ButtonPumpkinPail"; }

    int ownSkips = 0;
    void init(const platform::Value& options) override;
    void clickCallback();
    void requestRandomEgg();
    void visitUserCallback(const platform::Value& result);
};

}  // namespace comps
