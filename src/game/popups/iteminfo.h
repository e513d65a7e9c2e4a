#pragma once
// The item information popup: a panel of the popup engine (template "ItemInfo") that slides in
// from the left over an item shelf and describes one item (title, description, picture, count,
// flag, sale or offer days, stock, uses, attribute meter, personality stamps), with the quantity
// control, the price, one buy button, the sold-out label, the restock box with its charm skip, and
// the wardrobe's equip button.
//
// Made with {item, params, slideTransition, useContainerGroup, isWardrobePopup, holdPurchases,
// blockPurchases, invalidItem, retract {onRelease}, buttons {buyCoin, buyCoinRed, buyCharm,
// buyCharmArmed, buyCharmRed, buyEquip: {onRelease}}, x, y, onOpened, onClose, leaveRightFree}.
// Every button runs the popup's own action first and then the caller's handler of that button; the
// engine closes the popup unless that answers false. Payments go through comps::storeBuy, which
// tests the balance again at the moment it pays, grants first, charges only what was granted and
// saves at once. `press` releases a control as a tap does (tests and the gallery).

#include <functional>
#include <memory>
#include <string>

#include "game/data/items/ItemBase.h"
#include "game/widgets/popups/base.h"
#include "platform/core/timer.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {
class inventory;
}

namespace popups {

class iteminfo : public Handle {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.popups.iteminfo";
    static constexpr const char* kTemplate = "ItemInfo";
    const char* typeName() const override { return "iteminfo"; }

    // Null (logged) without an item or without its definition.
    static std::shared_ptr<iteminfo> create(const platform::Value& args);
    // Registers "iteminfo" with the named popups (at start): the shelves open it by name.
    static void registerNamed();
    // The title's font size for a name in a box of that width: smaller for three lines and more,
    // and smaller still (to a floor) until no word breaks inside.
    static double titleSizeFor(const std::string& title, double width);

    comps::ItemPtr item;
    platform::Value params;
    platform::Value args;
    bool invalidItem = false;
    bool closed = false;
    bool blockPurchases = false;
    bool isOwnedWardrobeItem = false;
    PopupPtr popup;
    platform::GroupPtr ui;  // the popup

    // Buying state.
    double _itemQuantity = -1;
    double _cost = 0, _charm = 0;
    std::string _currency = "none";

    // Releases a control as a tap does: "retract", "buyCoin", "buyCoinRed", "buyCharm",
    // "buyCharmArmed", "buyCharmRed", "buyEquip", "charmSkip", "charmSkipArmed", "charmSkipRed",
    // "increment", "decrement". False when the control is hidden, disabled or has no action.
    bool press(const std::string& control);
    // Slides the panel away and removes it (stopping its timers); a second call does nothing.
    void close(const platform::Value& options = {}) override;
    // Removes it at once.
    void destroy() override;

    // The operations of the lower half.
    void setQuantity(double n);
    void setCost(double total);
    void setCharms(double total);
    void setOwned();
    void startQuantityCounter(const std::string& button, int step);
    void stopQuantityCounter(const std::string& button);
    bool counting(const std::string& button) const;
    void startRestockTimer();
    void stopRestockTimer();
    bool restockTimerRunning() const { return restockTimer_ != nullptr; }
    void setRestockTimer(double seconds);
    void resetStockItem();
    // A touch on the touch background while a charm button may be armed; true when swallowed.
    bool processScrim(const platform::Value& event);
    void resetSkip();
    void stopTimers();
    void finalize() { stopTimers(); }

    // A named part: a child of the popup, of its buttons row, of quantity, cost or restockTimer.
    platform::DisplayObjectPtr part(const std::string& name) const;
    std::string textOf(const std::string& name) const;
    bool shown(const std::string& name) const;
    double stockLeft() const;

    // The popups made so far that are still open (tests).
    static int openCount();

private:
    bool build();
    platform::Value pictureGroup();
    void dressManeggquin(const platform::GroupPtr& icon);
    void buildMeterAndStamps(const platform::Value& a);
    void installHandlers(platform::Value& a);
    platform::Value onButton(const std::string& name, const platform::Value& ev);
    platform::Value callerHandler(const std::string& name, const platform::Value& ev);
    bool buyForCoins();
    bool buyForCharms();
    void skipRestock();
    void goToStore(bool charms);
    void chooseSkip();
    void showButton(const std::string& name);
    void setSoldOut(bool on);
    // The "Sold out" sash over the buy buttons; their words go while it lies over them.
    void showSash(bool on);
    void greyQuantity(bool minus, bool plus);
    void stepQuantity(const std::string& button, int step, int stepsDone);
    void shakeButtons();
    void refuseDrag();
    void dragFromPicture(const platform::Value& event);
    bool isStorePack() const;
    bool hasStorePack() const;
    double balance(bool charms) const;
    // Lays the price out again at `size` (0: the template's) and draws it smaller where it would
    // run past its box or under the coin or charm tag.
    void fitCostLabel(double size = 0);

    platform::Value callerButtons_, callerRetract_;
    std::weak_ptr<comps::inventory> shelf_;  // the shelf that opened it (drags from the picture)
    std::string armed_;  // "" or the armed button
    platform::TimerHandle restockTimer_;
    struct Counter {
        platform::TimerHandle timer;
        int step = 0;
        bool pendingFirst = false;  // the first step has not come yet
    };
    Counter minus_, plus_;
    bool refusing_ = false;
    platform::TimerHandle shake_;
    double shakeCentre_ = 0;
    double costSize_ = 0, costX_ = 0;  // the price's size and place as the template gave them
};

using iteminfoPtr = std::shared_ptr<iteminfo>;

}  // namespace popups
