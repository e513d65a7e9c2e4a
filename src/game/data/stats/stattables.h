#pragma once
// The egg body tables (`stattables`): what all eggs of one type share, by egg type (`body`): health,
// hatch time, growth stages and the shape of each need (food, mood, energy, clean, jealousy) as a
// list of value steps with its decay. The data module "data.stats.bodies"
// (assets/data/stats/bodies.json: {version, body = {type = body}}) holds the thirteen types; the
// tutorial body is the standard body ("normal") with a short hatch time and the tutorial mark,
// overlaid by a "tutorial" entry of the data when there is one. Records are shared and only read.
//
// A body that lacks what the rules read (a stat family without a steps list, a number that is not
// one) is left out when the table is built, with a log line: an egg of that type then has no body,
// as an egg of an unknown type has none.

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace data::stats::stattables {

constexpr const char* kModule = "data.stats.bodies";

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

// Forgets the built table (tests, and a downloaded update that must take effect).
void reset();

}  // namespace data::stats::stattables
