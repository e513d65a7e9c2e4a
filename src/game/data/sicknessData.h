#pragma once
// The sickness table (`sicknessData`): the sicknesses an egg can catch, in draw order, each
// {id, name, desc (text keys), duration (seconds), weight (draw weight, 0: never drawn), cure (the
// medicine's item id), and how the egg actor shows it}. A data module "data.sicknessData"
// (assets/data/sicknessData.json: {version, sicknessTexturePath, data = [record, ...]}).
//
// Records without a text id, or whose duration or weight is not a number of 0 or more, are left
// out when the table loads (a log line each), so the weighted draw never meets a negative weight.
// When the table is built each record's `name` and `desc` keys are looked up once (the keys stay
// as `nameKey` and `descKey`), and a particle `count` given as a range [lo, hi] is drawn once.

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace data::sicknessData {

constexpr const char* kModule = "data.sicknessData";
constexpr const char* kNone = "none";  // an egg's `sickness` when it is healthy

// The list of records (shared; only read).
const platform::Value& data();
// The first record with that id; nil for "none" and for ids the table does not hold.
platform::Value getData(std::string_view id);
// A sickness drawn by weight (the game's weighted draw); "" when every weight is 0.
std::string drawSickness();
// The folder of the sickness textures.
std::string sicknessTexturePath();
// Forgets the loaded table.
void reset();

}  // namespace data::sicknessData
