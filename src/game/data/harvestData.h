#pragma once
// The harvest trees' settings (`harvestData`, data table "data.harvestData",
// assets/data/harvestData.json): `neighborhood`, the neighbourhood tree's record, and `backyard`,
// one record per yard (1 to 13). A record: image ("harvesttree_1" / "harvesttree_2"), readyTime
// (hours), coins, itemChance and charmChance (a roll of 1..100 below them gives a food item or a
// charm), items (food ids). A downloaded record of the wrong shape is dropped with a log line and
// the shipped one kept.

#include <string>

#include "platform/value/value.h"

namespace data::harvestData {

constexpr const char* kModule = "data.harvestData";
constexpr int kYards = 13;

// The neighbourhood tree's settings, or yard n's (1..13); nil for any other yard.
platform::Value neighborhood();
platform::Value backyard(int yard);
// Whether a settings record has the shape the trees rely on.
bool goodSettings(const platform::Value& s, std::string* why = nullptr);
// The whole table {neighborhood, backyard}.
const platform::Value& table();
void reset();

}  // namespace data::harvestData
