#pragma once
// The rainbow lake (`views.vRainbowLake`): once a day, counted from local midnight, a free gift
// drawn by weight from `B.RAINBOW_LAKE_GIFT_POOL`; after it, each further gift costs
// `RAINBOW_LAKE_GIFT_CHARM_COST` charms (the store's cost table) and comes from
// `B.RAINBOW_LAKE_PAID_POOL` (the free pool when that is absent). A drawn gift waits in the user's
// `nestara.rainbowGift.unclaimedGift` until it is taken, so leaving never loses or re-draws it.
//
// A pool without an entry of positive weight, or a drawn item missing from its table, offers no
// gift (logged). A paid gift is drawn and checked before the charm is taken, and the charm and the
// drawn gift are saved together, so a charm is never taken for nothing. The countdown past zero
// reads "0s"; the next entry of the scene offers the new day's gift.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/core/timer.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace game::views {

namespace lake {
// The pool of a draw: the paid pool when paid and present, else the free pool.
platform::Value pool(bool paid);
// The draw: r = roll(total) (a whole number 1..total) walked over the entries of positive
// weight. A copy of the entry, or nil when no entry has positive weight or a usable item
// (logged). Entries need a text `db` and `itemid`; a weight is counted by its whole part.
platform::Value selectGift(const platform::Value& pool, const std::function<double(double total)>& roll);
// With the game's random generator.
platform::Value selectGift(bool paid);
// Today's local midnight of a wall-clock second, and the next one (a day of 23 or 25 hours when
// the clocks change).
double midnight(double now);
double nextMidnight(double now);
// Whether a free gift is due: the last one was taken before today's midnight.
bool freeGiftDue(double lastCollected, double now);
// The countdown of the seconds left: "42s" below a minute, else "07h 05m"; "0s" past zero.
std::string countdownText(double remaining);
// The price of a paid gift in charms.
double price();
// The item of a pool entry in its table, or null (the table is loaded when it is not; `loaded`
// names the table this call loaded, which the caller unloads).
platform::Value itemDefinition(const platform::Value& entry, std::string* loaded = nullptr);
// Whether the entry's item is in its table and has a picture: what a gift needs to be offered.
bool giftDrawable(const platform::Value& entry, std::string* loaded = nullptr);
// The simulator's check of both pools on every entry: each entry whose item is missing from its
// table is logged ("Rainbow Lake gift pool error: ..."); any miss stops the run at FATAL. The count
// of missing items.
int verifyGiftPools();
}  // namespace lake

class vRainbowLake : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "views.vRainbowLake";
    static std::shared_ptr<vRainbowLake> create(const platform::Value& options = {}) { return make<vRainbowLake>(options); }
    const char* typeName() const override { return "vRainbowLake"; }
    vRainbowLake() { name = "vRainbowLake"; }
    static void registerScene();

    bool enabled = false;
    platform::Value gift;                 // the entry shown
    platform::DisplayObjectPtr giftItem;  // its picture
    double nextGiftTime = 0;
    double lastDisplayedTime = 0;         // 0: the countdown is not running
    bool analyticSent = false;
    std::string unloaddb;

    platform::GroupPtr giftGroup, scrollGroup, buttonLayer;
    platform::DisplayObjectPtr spinner, scroll, keeper, countdownBox, blackout;
    platform::TextObjectPtr giftText, claimedText, countdownLabel;
    platform::DisplayObjectPtr charmShopButton, buyButton, confirmButton, exitButton;
    std::vector<platform::DisplayObjectPtr> sparkles;

    void init(const platform::Value& options) override;
    void update() override;
    void enable(bool flag);
    // Prepares the gift (the stored one, else a new draw); false when there is none to offer.
    bool setupNextGift(bool paid);
    bool loadGift(const platform::Value& entry);
    // A tap on the gift's picture.
    void takeGift();
    // The buy button: the first release arms it (the confirm button), the second pays.
    void armPurchase();
    void pay();
    void startGiftTransition();
    void startPurchasedGiftTransition();
    void startClaimedScrollTransition();

protected:
    bool onStart() override;
    void teardown() override;

private:
    void showClaimed();
    void startSparkle(size_t i, bool first);
    std::vector<platform::TimerHandle> timers_;
    bool taken_ = false;
    bool torn_ = false;
};

}  // namespace game::views
