#pragma once
// The mailbox gift button and the train button of the HUD.
//
// ButtonMailbox {img, parent, housename, holiday, view, speechbubble}: at the player's own house a
// click opens "dialogMailbox" {housename, mailbox} and keeps it as `popup`; while visiting it
// refuses a second gift to the same house on the same day, asks the visited mailbox's count and
// opens "dialogSelectGift" with VALENTINE_GIFT_LIST below MAX_GIFTS_PER_MAILBOX (else the "full"
// popup). At home one recount timer asks the online world how many gifts wait in this house's
// mailbox every VALENTINE_GIFT_COUNT_TIME seconds and fetches the list when the count differs from
// the pending gifts; each event is checked (receiveEvent) and kept once. Answers after destroy are
// ignored. `gui` and `gamelayer` stand for the scene's HUD group and 2D layer, where the heart
// bursts go.
//
// ButtonTrain {parent, alpha}: a mirrored image button in the top-left corner that leads to the
// online world's hub behind the loading overlay (leaving a visit first, else closing the top
// dialog); it plays "uibeep".

#include <memory>
#include <string>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace addons {
class Dialog;
}

namespace comps {

// The open mailbox dialog as the button feeds it ("dialogMailbox" is one): a gift that arrives
// while it shows joins its list.
class MailboxList {
public:
    virtual ~MailboxList() = default;
    virtual void addGift(const platform::Value& gift, bool animate) = 0;
};

// An item of VALENTINE_GIFT_LIST that the item database defines.
bool isValentineGift(const std::string& itemId);

class ButtonMailbox : public qvl1000::qvImageButton {
public:
    static constexpr const char* IMAGE = "art/menus/mailbox/btn_mailbox.png";
    static std::shared_ptr<ButtonMailbox> create(const platform::Value& options = {}) {
        return make<ButtonMailbox>(options);
    }
    const char* typeName() const override { return "ButtonMailbox"; }

    std::string housename = "standard";
    std::string holiday;  // the local setting that remembers the year this mailbox was seen
    platform::GroupPtr gui;                         // the scene's HUD group
    std::shared_ptr<qvl1000::qv2DLayer> gamelayer;  // the scene's 2D layer
    platform::DisplayObjectPtr speechbubble;
    std::weak_ptr<addons::Dialog> popup;
    platform::TimerHandle recountTimer;
    bool disableClicks = false;

    void init(const platform::Value& options) override;
    void clickCallback();
    void onMailboxClick() { clickCallback(); }
    // 25 hearts burst at the button into the scene's layer.
    void burstHearts();
    // A gift event {EID "VG", SU, TS, EP1, EP2, RU}: true when it became a pending gift (a bad one,
    // a repeat of a pending gift or one beyond a full mailbox is dropped with a log line).
    bool receiveEvent(const platform::Value& event);

    // The recount at home: after max(last recount + seconds - now, 0) seconds (at least 1 ms).
    void scheduleRecount(double seconds);
    void getLocalCountCallback(const platform::Value& result);
    void getGiftListCallback(const platform::Value& result);
    // The visited mailbox's count, asked by a click while visiting.
    void getNestaraCountCallback(const platform::Value& result);
    // Not visiting and either this year's mailbox not yet seen or gifts pending.
    bool bubbleWanted() const;

    // The pending gifts of a house (a list, made when absent).
    static platform::Value pendingGifts(const std::string& house);
    // Whole days since the epoch of the current time.
    static double dayNumber();
    static size_t maxGifts();
    // The current two-digit year of the local calendar.
    static std::string yearText();

protected:
    // Cancels the recount timer; later answers find the button destroyed.
    void teardown() override;

private:
    void requestGiftList();
    void updateBubble();
    double lastRecount() const;
    void noteRecount();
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
