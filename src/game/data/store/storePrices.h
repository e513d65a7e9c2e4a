#pragma once
// The prices of the store's products: a product's record and what it costs now (its sale window
// read in local time). A rule of the store table, for the popups that sell and for the buttons
// that check a price before opening one.

#include <optional>
#include <string>

#include "game/data/items/ItemBase.h"
#include "platform/value/value.h"

namespace data::storePrices {

struct Price {
    double amount = 0;
    bool charms = true;
};
// The product object of the store table (loading the table when needed and unloading it again).
comps::ItemPtr productItem(const std::string& id);
// Its record; nil without a row.
platform::Value product(const std::string& id);
// The product's price now (its sale window in local time: first second on sale, end second off);
// none without a record.
std::optional<Price> priceOf(const platform::Value& product);
std::optional<Price> priceAt(const platform::Value& product, double nowSeconds);

}  // namespace data::storePrices
