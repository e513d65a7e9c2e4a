#pragma once
// The store category module: the store promotion alert. It offers the promoted item of the running
// promotion (store table items with the PROMO bit) that ends first and that the player has not
// dismissed for its window, in a confirmation popup; cancelling it records the window's end in the
// user's `alertRecord`. The store table is loaded for the run only when it was not loaded.

#include <functional>
#include <string>
#include <vector>

#include "game/data/items/ItemBase.h"
#include "platform/value/value.h"

namespace game::views::vStoreCategory {

struct Alert {
    comps::ItemPtr promo;   // the promotion
    comps::ItemPtr target;  // what it offers
    double end = 0;
};

// The promotion to offer at `now` among the store items, or none (promo null). `owned` tells
// whether the player owns a product id; `floor` is the recorded time of a promotion the
// alertRecord does not name.
Alert pickAlert(const std::vector<comps::ItemPtr>& storeItems, const platform::Value& alertRecord, double now,
                double floor, const std::function<bool(const std::string&)>& owned);

// 2000-01-01 00:00 local time.
double floorTimeStamp();

// Runs the alert once (no arguments, no result).
void checkForStoreProductAlerts();

}  // namespace game::views::vStoreCategory
