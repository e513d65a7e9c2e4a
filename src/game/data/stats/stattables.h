#pragma once
// The egg body tables (`stattables`): what all eggs of one type share, by egg type (`body`): health,
// hatch time, growth stages and the shape of each need (food, mood, energy, clean, jealousy) as a
// list of value steps with its decay and transfers. The data module "data.stats.bodies"
// (assets/data/stats/bodies.json: {version, body = {type = body}}) holds the thirteen types; the
// tutorial body is a deep copy of the standard body ("normal") with its own art, a short hatch time
// and the tutorial mark. Records are shared and only read.
//
// Beside the bodies the module keeps the lookups `lookupTypes`, `lookupPerst` and `eggCosts`
// (thirteen {eggtype, product} records in sticker-book order, also keyed by type). Once the table
// is built, the downloaded update "data.eggs" (its `data` map) is merged into the module key by
// key: after the tutorial copy, so a change to "normal" stays out of the tutorial body unless the
// update names "tutorial" itself. A merged body that fails the body check keeps its shipped record
// (a new type failing it is dropped), with a log line.
//
// A body that lacks what the rules read (a stat family without a steps list, a number that is not
// one) is left out when the table is built, with a log line: an egg of that type then has no body,
// as an egg of an unknown type has none.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace data::stats::stattables {

constexpr const char* kModule = "data.stats.bodies";
constexpr const char* kUpdateModule = "data.eggs";

// The whole module: {body, lookupTypes, lookupPerst, eggCosts}; built on first use.
const platform::Value& module();
// Egg type -> body; built on first use.
const platform::Value& body();
// The body of a type; nil for a type without one.
platform::Value getBody(std::string_view eggtype);
// The number of growth stages of a type; 0 for a type without a body.
int getNumGrowthStages(std::string_view eggtype);

// The thirteen playable types in code order (`lookupTypes`); the position is the type's `iconid`.
const std::vector<std::string>& lookupTypes();
// The six personalities by index (`lookupPerst`): normal, cute, dark, nerdy, pretty, athletic.
const std::vector<std::string>& lookupPerst();
// The personality of an index from 1 to 6; empty outside.
std::string personalityFromIndex(int index);
// 1 to 6 for a personality name, 0 for any other.
int indexForPersonality(std::string_view name);

// The stat families a body describes, and whether a stat name ("clean3", "food") has one.
const std::vector<std::string>& families();
// The family of a stat: "clean" for clean1 to clean4, the stat itself for the others; empty for
// a name that is no stat of a body.
std::string familyOf(std::string_view stat);

// `eggCosts`: {eggtype, product} by position (1 galaxy ... 13 coral) and by type name.
const platform::Value& eggCosts();
// The position of a type in eggCosts, or 0.
int getEggIndex(std::string_view eggtype);
// The egg type a product id unlocks ("PZ_PID_Sugar" -> "sugar"), or "".
std::string getEggType(std::string_view product);
// A creature id ("sproutnerdy") split into the position of its type in lookupTypes (0 when none
// begins the id) and the index of its personality (1 when none follows).
std::pair<int, int> lookupEggTypeAndPersonality(std::string_view id);
// The creature id of a type position and a personality index: the two names joined; "" outside.
std::string idFromEggTypeAndPersonality(int typePosition, int personality);
// {food, mood, energy} -> {min, max, steps (7 values)} over every body (the tutorial's included),
// max capped at CARE_METER_<STAT>_UPPER_LIMIT of `B`.
platform::Value calculateMinMaxRanges();
// Logs the bodies whose iconid differs from their position in lookupTypes; returns the count.
int checkStatTables();
// Why a body cannot be used by the rules, or "" when it can.
std::string bodyFault(const platform::Value& body);

// Forgets the built table (tests, and a downloaded update that must take effect).
void reset();

}  // namespace data::stats::stattables
