#pragma once
// The tuning table `B` (module "data.balancing"): one flat record of named settings that every part
// of the game reads by name. Built once at start-up, before any addon or service exists, from the
// shipped assets/data/balancing.json with a downloaded override laid over it (util::loadDataTable:
// a damaged override, or a value of another kind than the shipped one, changes nothing for that
// setting and is logged). It stays unchanged for the run; a download takes effect at the next
// start (or when the download screens call load again).
//
// The models read it through data::models::tuning / tuningValue, which read modelUser::B: publish
// points that at the same table and publishes the global "B".

#include <string>

#include "platform/value/value.h"

namespace data::balancing {

constexpr const char* kModuleName = "data.balancing";
constexpr const char* kMirrorName = "data.balancing";

// The shipped table with the downloaded override; an empty record (logged) when the shipped table
// cannot be read, so start-up goes on.
platform::Value load();
// Makes the table the game's `B`: the global "B" and modelUser::B.
void publish(const platform::Value& table);
// The published table (nil before publish).
platform::Value B();
// A number of the published table; the fallback when it is missing or not a finite number.
double number(const char* key, double fallback);

}  // namespace data::balancing
