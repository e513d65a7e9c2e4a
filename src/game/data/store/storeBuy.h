#pragma once
// Buying with coins or charms, the one path every store screen takes: the balance is checked when
// the purchase is confirmed, the goods are granted, the price is taken only for what was granted,
// the user record is marked changed and saved at once, and the analytics event "purchase" goes
// out. A refused or failed grant takes nothing. With holdPurchases the goods become packages for
// delivery at the shop-keeper's store (`zaruStore.delivery`) and nothing reaches the inventory.

#include <functional>
#include <string>

#include "game/data/items/ItemBase.h"
#include "platform/value/value.h"

namespace comps::storeBuy {

struct Price {
    double amount = 0;     // per unit
    bool charms = false;   // else coins
    bool priceless = false;
};
// An item's price: `charms` when above 0, else `cost` in coins; during a sale (params.saleNow)
// the definition's `salePrice`; `priceless` items have none.
Price priceOf(const ItemBase& item, const platform::Value& params = {});

enum class Result { Bought, TooPoor, NotGranted, Invalid };
struct Outcome {
    Result result = Result::Invalid;
    double granted = 0;  // units given (or packaged)
    double charged = 0;  // coins or charms taken
    bool charms = false;
};
const char* resultName(Result r);

// The balance of the currency of a price (the session user's).
double balance(bool charms);

// Buys `quantity` units of an inventory item at the price.
Outcome buyItem(ItemBase& item, double quantity, const Price& price, bool holdPurchases);
// Buys a store product once (an egg type, a house, a pack ...) at the price through the user's
// giveItems: granted when the product is unlocked, or its count rose, afterwards.
Outcome buyProduct(ItemBase& product, const Price& price);
// Buys a store pack once (its `charms`, else `cost`; neither: given free): granted when the pack
// is unlocked (or packaged) afterwards.
Outcome buyPack(ItemBase& pack, bool holdPurchases);
// Buys a service once (a vaccination, a rename ...) reported as `word`: the balance is checked
// now; `grant` does the work and answers whether it was done; only then is the price taken.
Outcome buyService(const std::string& word, const Price& price, const std::function<bool()>& grant);

}  // namespace comps::storeBuy
