#pragma once
// The weather's data (data/weatherdata.json): the two hemispheres with their countries, seasons
// by month and weights by season; the order in which a season's weights are walked; one record
// per weather (with its sunrise, sunset and night parts) and the seasonal overrides; the
// particle, sound and ambient-effect tables that the weather layer looks names up in.

#include <string>

#include "platform/value/value.h"

namespace data::weatherdata {

// {northern = HemisphereRecord, southern = HemisphereRecord}; a record is {name, countries,
// seasons (month name to season), weather (season to weather name to weight)}.
const platform::Value& EnvironmentalEffectsWeights();
// Season to the list of its weather names, in the order a draw walks them.
const platform::Value& weatherWalkOrder();
// Weather name to its WeatherRecord.
const platform::Value& EnvironmentalEffectsDefinitions();
// Season to weather name to a partial WeatherRecord.
const platform::Value& SeasonalEffectsDefinitions();
// Particle name to {emitter = emitter options}.
const platform::Value& EnvironmentalParticlesLookup();
// Sound name to the options of an ambient sound player.
const platform::Value& EnvironmentalSFXLookup();
// Month number (1-12) to "january" ... "december", and back (0 for another name).
std::string Index2Month(int month);
int Month2Index(const std::string& name);

// Merges source into destination: a non-empty keyed table merges key by key into a table of the
// destination; anything else (numbers, texts, lists, empty tables) replaces. Answers destination.
platform::Value weatherMerge(const platform::Value& destination, const platform::Value& source);

}  // namespace data::weatherdata
