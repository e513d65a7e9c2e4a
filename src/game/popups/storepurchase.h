#pragma once
// The purchase confirmation of one store-table product for coins or charms (template
// "StorePurchase"): name, description, picture and price, a cancel button and one buy button.
// A coin price buys in one tap, a charm price in two (closedCharms arms, openCharms buys; a touch
// on the panel's background disarms). Too few coins or charms: the red button goes through the
// loading overlay to the shop-keeper's store on its coin or charm page, with returnArgs.
//
// Arguments: {iap {id (required), noReward, delayPurchase}, altTitle, altDesc, returnArgs,
// onComplete (the buy button's release event, after a purchase), closeOnOutsideTap,
// buttons {cancel, buyCoin, buyCoinRed, buyCharms, closedCharms, openCharms: {onRelease,
// startDisabled}}}. Each caller's onRelease runs after the popup's own action; the popup closes
// unless it answers false.
//
// Paying tests the balance again at the tap: when it fell below the price meanwhile, nothing is
// granted or charged and the red button shows instead. The product is granted (unless noReward),
// then charged (unless delayPurchase) on the user's own wallet, saved at once, reported as
// "purchase" and announced with "evtCoinPurchaseComplete" / "evtCharmPurchaseComplete".

#include <optional>
#include <string>

#include "game/data/items/ItemBase.h"
#include "game/data/store/storePrices.h"
#include "game/widgets/popups/base.h"
#include "platform/value/value.h"

namespace popups::storepurchase {

constexpr const char* kTemplate = "StorePurchase";

// The prices are the store table's rule.
using data::storePrices::Price;
using data::storePrices::priceAt;
using data::storePrices::priceOf;
using data::storePrices::product;
using data::storePrices::productItem;

struct Info {
    comps::ItemPtr item;  // the product object (null without a row)
    double price = 0;
    bool charms = false;
};
// The product, its price and currency; with an arguments table it also fills the title, body,
// icon and price texts and sets `info`, and removes altTitle / altDesc once used.
Info setArgsForInfo(const platform::Value& args, const std::string& id);

// Null (logged) without iap.id or without a row for it.
PopupPtr create(const platform::Value& args);
// Registers "storepurchase" with the named popups (at start): the HUD, meters and loads open it by name.
void registerNamed();

}  // namespace popups::storepurchase
