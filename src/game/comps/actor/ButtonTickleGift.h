#pragma once
// The tickle gift: a present that pops out of the egg after enough rewarded tickles and drops in
// an arc towards its destination, where a tap collects it. While visiting it holds coins and an
// item drawn from B.visitingGiftCoinWeights and B.visitingGiftItems (one gift per egg and visit:
// its state goes back into the visit's tickle-gift states); at home it is a ticket, given at most
// once per tickle session from the third session on (certain at B.firstTicketNumTickles sessions
// while none was given, else by B.tickleTicketRewardChance).
//
// States: kTickleGiftStateNotGifted 0 -> Animating 1 -> Gifted 2 -> Opened 3; at home an
// opened gift fades out and returns to the first state. Every coin, ticket and item it gives is
// saved at once.

#include <memory>
#include <string>

#include "framework/qvl1000/ui/buttons/qvButtonBase.h"
#include "game/comps/hud/tickleSession.h"
#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace comps {

class zaririactor;

class ButtonTickleGift : public qvl1000::qvButtonBase {
public:
    static constexpr const char* kTicketSheet = "art/menus/social/ticketsolo_spritesheet.png";
    static std::shared_ptr<ButtonTickleGift> create(const platform::Value& options = {}) {
        return make<ButtonTickleGift>(options);
    }
    const char* typeName() const override { return "ButtonTickleGift"; }

    double coins = 0;
    std::string item;         // "ticket", "none" or an item id
    std::string giftBoxType;  // visiting: "normal" or a personality
    int giftState = 0;
    double tickleValue = 0;
    double giftStartTime = 0;
    bool giftNow = false;
    bool tickleactive = false;
    platform::DisplayObjectPtr icon;
    std::weak_ptr<zaririactor> actor;
    std::weak_ptr<TickleSession> ticklemg;
    double startX = 0, startY = 0, xDest = 0, yDest = 0;

    // Options: parent, actor, ticklemg, giftState, tickleValue, xDest, yDest, egg (the shown egg:
    // its name and basket slot).
    void init(const platform::Value& options) override;
    void selectGift();
    void clickCallback();
    void openVisitTickleGiftDialog();
    void evtEggTickled(const platform::Value& event);
    void update() override;

protected:
    void teardown() override;

private:
    bool visiting_ = false;
    bool ticketForSignUpGiven_ = false;
    platform::Value egg_;
    platform::ListenerId tickledListener_ = 0;
    void collectAtHome();
    void collectVisiting();
    void floatTicketText();
};

}  // namespace comps
