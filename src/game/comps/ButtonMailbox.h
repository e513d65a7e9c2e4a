#pragma once
// The mailbox gift button and the train button of the HUD, in their first form.
//
// ButtonMailbox: at the player's own house a click opens "dialogMailbox" {housename, mailbox} and
// keeps it as `popup`; while visiting it refuses a second gift to the same house on the same day
// and a full mailbox, and otherwise opens "dialogSelectGift" with VALENTINE_GIFT_LIST. Gift
// events of the online world enter through receiveEvent, which checks them (a bad one is skipped
// with a log line), stores each as a PendingGift in the user's pendingGifts and hands it to an
// open dialog. The timer that counts and fetches the house's events from the online world comes
// with the online client (no scene places this button yet). `gui` and `gamelayer` stand for the
// scene's HUD group and 2D layer, where the heart bursts go.
//
// ButtonTrain: a mirrored image button that leads to the online world's hub behind the loading
// overlay (leaving a visit first, else closing the top dialog); it plays "uibeep".

#include <memory>
#include <string>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "platform/value/value.h"

namespace comps {

class dialogBase;

class ButtonMailbox : public qvl1000::qvImageButton {
public:
    static constexpr const char* IMAGE = "art/menus/mailbox/btn_mailbox.png";
    static std::shared_ptr<ButtonMailbox> create(const platform::Value& options = {}) {
        return make<ButtonMailbox>(options);
    }
    const char* typeName() const override { return "ButtonMailbox"; }

    std::string housename = "standard";
    platform::GroupPtr gui;                         // the scene's HUD group
    std::shared_ptr<qvl1000::qv2DLayer> gamelayer;  // the scene's 2D layer
    platform::DisplayObjectPtr speechbubble;
    std::weak_ptr<dialogBase> popup;

    void init(const platform::Value& options) override;
    void onMailboxClick();
    // 25 hearts burst at the button into the scene's layer.
    void burstHearts();
    // A gift event {EID "VG", SU, TS, EP1, EP2, RU}: true when it became a pending gift.
    bool receiveEvent(const platform::Value& event);

    // The pending gifts of a house (a list, made when absent).
    static platform::Value pendingGifts(const std::string& house);
    // Whole days since the epoch of the current time.
    static double dayNumber();
    static size_t maxGifts();
};

class ButtonTrain : public qvl1000::qvImageButton {
public:
    static constexpr const char* IMAGE = "art/menus/social/TrainMenuButton.png";
    static constexpr const char* HUB = "com.vantorel.zariri.views.vNestaraCentral";
    static std::shared_ptr<ButtonTrain> create(const platform::Value& options = {}) { return make<ButtonTrain>(options); }
    const char* typeName() const override { return "ButtonTrain"; }
    void init(const platform::Value& options) override;
    void onTrainClick();
};

}  // namespace comps
