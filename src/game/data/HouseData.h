#pragma once
// The house type data (`HouseData`, published at start as a global): the table of house types
// `HTYPES` ("standard", "enchanted", "haunted", and "expanded", which no store sells: only a
// restored purchase that names its product makes one), each with its art by month, its index,
// backyard slots, its creation record `create` ({title, coinMultiplier, state of a house still
// for sale, giftInventory}) and per-state records
// whose `price` is a number (0: free) or the product id that makes the house the player's; the
// house type numbers `HouseTypeLookup`; the premade houses `HPREMADE` ({name, optional season
// bounds from, to as ISO texts}). A data module "data.HouseData" (assets/data/HouseData.json), so
// downloads may change it.
//
// A type entry that is not a map is left out when the table loads; an entry without a creation
// record gets an empty one.

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace data::HouseData {

constexpr const char* kModule = "data.HouseData";

// Type -> entry.
const platform::Value& HTYPES();
// The entry of a type; nil for a type the table does not hold.
platform::Value getType(std::string_view type);
// {"standard", "enchanted", "haunted"}: the position of a type is its house type number.
const platform::Value& HouseTypeLookup();
// The type of a house type number ("" outside the list), and the number of a type (0 for none).
std::string houseTypeFromNumber(int number);
int houseTypeNumber(std::string_view type);
// The list of premade house types.
const platform::Value& HPREMADE();
// The first type entry (in table order) with a state record whose `price` is that product id;
// nil for none.
platform::Value getHouseForIAPID(std::string_view productId);
// The type number of a type: its record's `index`; 0 for a type the table lacks.
int getIndexFromHouseType(std::string_view type);
// The product id of a type: the `price` of its `locked` record when that is a text; "" otherwise
// (the standard house). A type the table lacks is a caller's fault: logged, "" given.
std::string getIAPIDForHouseType(std::string_view type);
// The type whose product id equals it, with its name; {"", nil} when none does.
struct NamedType {
    std::string name;
    platform::Value record;
};
NamedType getHouseForIAPIDNamed(std::string_view productId);
// The entry of a month table ("m01" .. "m12"); nil when it has none.
platform::Value monthEntry(const platform::Value& monthTable, std::string_view month);
// Creature slot `slot` (1..6) of yard `yard` (1..13) of a type, in points of a content area of
// that size, in the coordinates of yard 1; nil for a slot or yard out of range. Yard 1 takes
// critterSlotsFirst, even yards critterSlotsEven, odd yards after the first critterSlotsOdd.
platform::Value slotPoint(std::string_view type, int yard, int slot, double contentWidth, double contentHeight);
// The key of a type entry (its house type), "" when the entry is not in the table.
std::string typeOfEntry(const platform::Value& entry);
// The global table {HTYPES, HouseTypeLookup, HPREMADE}.
platform::Value asValue();
// Forgets the loaded table.
void reset();

}  // namespace data::HouseData
