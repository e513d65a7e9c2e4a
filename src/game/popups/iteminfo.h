#pragma once
// The item information popup in its first form: a panel in the popup layer with the item's
// picture, name and description, its price or count, and a close button. It keeps the popup's
// contract with the shelves: it is made with {item, params, slideTransition, useContainerGroup,
// isWardrobePopup, holdPurchases, blockPurchases, invalidItem, leaveRightFree (the stores: the
// panel stands left of the maneggquin), retract {onRelease},
// buttons {buyCoin, buyCharmArmed, buyEquip, buyCoinRed, buyCharmRed}} and has close and destroy.
// The close button and a touch outside the panel run retract.onRelease. The buy button buys one
// unit through comps::storeBuy (coins at once; charms in two taps: the first arms it, the second
// buys), held as a delivery with holdPurchases, then runs buyCoin / buyCharmArmed; short of the
// price it is the red button (buyCoinRed / buyCharmRed) that goes to the shop-keeper's store with
// the coin or charm category. blockPurchases and priceless items buy nothing but run the handler.
// `press` runs a handler alone (the developer gallery and the tests).

#include <functional>
#include <memory>
#include <string>

#include "game/comps/ItemBase.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"
#include "platform/value/value.h"

namespace popups {

class iteminfo : public platform::Object {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.popups.iteminfo";
    const char* typeName() const override { return "iteminfo"; }

    static std::shared_ptr<iteminfo> create(const platform::Value& args);

    comps::ItemPtr item;
    platform::Value params;
    platform::Value args;
    bool invalidItem = false;
    bool closed = false;
    bool armed = false;  // a charm price waits for its second tap
    platform::GroupPtr ui;
    platform::DisplayObjectPtr buyButton;
    platform::TextObjectPtr buyLabel;

    // Runs the handler of a control: "retract", "buyCoin", "buyCharmArmed", "buyEquip", "buyCoinRed",
    // "buyCharmRed". False when the caller gave none.
    bool press(const std::string& control);
    // Slides the panel away (instant: at once) and removes it.
    void close(const platform::Value& options = {});
    // The buy button's tap: buys (or arms, or sends to the store) and runs the matching handler.
    // The name of the handler run ("" for none).
    std::string pressBuy();
    void destroy();

    // The popups made so far that are still open (tests).
    static int openCount();

private:
    void build();
    void buildBuyButton(const platform::GroupPtr& panel);
    void refreshBuyButton();
};

using iteminfoPtr = std::shared_ptr<iteminfo>;

}  // namespace popups
