#pragma once
// The ground splats' table: the pictures per season (piles of snow, flowers or leaves) with the
// most piles per season and weather, and the regions of the neighbourhood's islands, the backyard
// and the online world that splats may land in. No scene places splats yet.

#include <string>

#include "platform/value/value.h"

namespace data::splatdata {

// Season to {maxsplat, sources {{img, scaleMultiplier}}, <weather> = a record overriding its fields}.
const platform::Value& splat();
// {x, y, width, height} lists.
const platform::Value& islandRegions();
const platform::Value& backyardRegions();
const platform::Value& nestaraRegions();
// The season's record with its weather's override laid over it.
platform::Value forWeather(const std::string& season, const std::string& weather);

}  // namespace data::splatdata
