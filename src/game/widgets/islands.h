#pragma once
// A picture of up to three floating islands: house islands first (the house type's art of the
// current season), then empty ones, smaller and more blurred the farther back; clouds in front.

#include <string>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace widgets::islands {

// options: parent, x, y, callback (touch listener), houses (house-type keys), houseScales,
// numIslands, numClouds. Every image carries userData.type: the house key, "empty" or "cloud".
// Null (with the assertion logged) when there is no island to show.
platform::GroupPtr create(const platform::Value& options);

// The picture of a house type in a season (the house table's islandWidgets), "" when it has none.
// Set by the neighbourhood's house table; without it no house has island art.
using HouseArtFn = std::function<platform::DisplayObjectPtr(const platform::GroupPtr& parent,
                                                            const std::string& houseType, const std::string& season)>;
HouseArtFn& houseArt();

}  // namespace widgets::islands
