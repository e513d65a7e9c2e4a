#pragma once
// The purchase confirmation of a store-table product, in its least form: name ("itm_" + id),
// description ("itmd_" + id), picture (the product's `preview`) and price (the sale price inside
// the sale window, else `charms`, else `cost` in coins). A charm price takes the two-tap charm
// buttons (comps::charmsPopup), a coin price a buy button or the red button to the store. The
// confirming tap tests the purse again; it then gives the product (`giveStoreItem`) unless
// iap.noReward, takes the price unless iap.delayPurchase (saving the player at once) and runs
// onComplete. Cancel and a tap outside run buttons.cancel.onRelease.
//
// Arguments: {iap {id (required), noReward, delayPurchase}, closeOnOutsideTap, onComplete,
// buttons {cancel {onRelease, startDisabled}}}.

#include <optional>
#include <string>

#include "game/popups/base.h"
#include "platform/value/value.h"

namespace popups::storepurchase {

struct Price {
    double amount = 0;
    bool charms = true;
};
// The product's price now; none for a product without one.
std::optional<Price> priceOf(const platform::Value& product);
// The product record of the store table (loading the table when needed; unloading it again).
platform::Value product(const std::string& id);

PopupPtr create(const platform::Value& args);

}  // namespace popups::storepurchase
