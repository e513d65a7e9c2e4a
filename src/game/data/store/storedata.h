#pragma once
// Store constants (`StoreDataConsts`, module "data.storedata", global `SD`), the cost table of the
// store's item table (`cost` of "data.db.db_store") and the shop floors (modules "data.mrpeegstore"
// and "data.spellstore": {version, floors = [{db, floorpos, tab}, ...]}). Every module may be laid
// over by downloaded data, which is outside input: values that cannot be right are left out with a
// log line and the shipped ones stand.

#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace data::storedata {

constexpr const char* kModule = "data.storedata";
constexpr const char* kShopKeeperFloors = "data.mrpeegstore";
constexpr const char* kSpellFloors = "data.spellstore";
constexpr int kDefaultMaxBackyardExpansions = 12;

// `SD.MAX_BACKYARD_EXPANSIONS`: yards that can be bought on top of the free one.
int maxBackyardExpansions();
// Whether the backyard offers another yard to a player holding `yards` (the free one included).
bool offersYard(int yards);

struct Floor {
    std::vector<std::string> db;     // item tables the floor sells
    std::optional<double> floorpos;  // order of its tab
    std::string tab;                 // the shelf menu key of its tab
};
// The floors of a floor module in tab order: by floorpos ascending, floors without one after, then
// by tab. A floor without a tab or without a list of table names is left out.
std::vector<Floor> floors(const std::string& module);
// Every table the floors sell, each once, in floor order.
std::vector<std::string> floorTables(const std::vector<Floor>& floors);

// A price of the cost table.
struct Price {
    double amount = 0;
    std::string currency = "coins";  // "coins" or "charms"
};
// The cost table (`cost` of the store's item table); nil when it cannot be loaded.
platform::Value costTable();
// A flat cost setting such as "NESTARA_DR_VACCINE_PRICE"; none when absent or no amount of 0 or more.
std::optional<double> cost(const std::string& name);
// Nursery basket n: "priceBasket"n in "priceTypeBasket"n (coins when absent); none without a price.
std::optional<Price> basketPrice(int n);

// A house product's price at a time (seconds): strictly inside its `sale` window the sale price with
// the discount as a whole percent (rounded up), else the `sale` price (or `charms`), discount 0.
struct HousePrice {
    double charms = 0;
    int discount = 0;
};
HousePrice housePrice(const platform::Value& product, double now);

// Tests: forget the loaded constants.
void reset();

}  // namespace data::storedata
