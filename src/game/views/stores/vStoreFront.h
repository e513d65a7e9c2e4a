#pragma once
// The store front module: `StoreConsts`, the store category ids that screens pass to the
// shop-keeper's store as its `category` option. Of them the store acts on "cmerch" alone.

#include "platform/value/value.h"

namespace game::views::vStoreFront {

constexpr const char* kModulePath = "com.vantorel.zariri.views.vStoreFront";
constexpr const char* CATEGORY_COINS = "ccoins";
constexpr const char* CATEGORY_CHARMS = "ccharms";
constexpr const char* CATEGORY_MERCHANDISE = "cmerch";
constexpr const char* CATEGORY_PACKS = "cpacks";
constexpr const char* CATEGORY_SPECIALS = "cspecials";
constexpr const char* CATEGORY_VIDEOADS = "videoads";

// The table {CATEGORY_COINS = "ccoins", ...}: one table for every caller.
const platform::Value& StoreConsts();

}  // namespace game::views::vStoreFront
