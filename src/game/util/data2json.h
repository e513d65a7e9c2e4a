#pragma once
// data2json: connects a data table with its JSON mirror, a file {version, data} in the resources
// named by the mirror name ("data.balancing" is data/balancing.json).
//
// On a device it imports: the mirror is loaded through the overlay loader (so a downloaded override
// with a higher version wins) and its data merged into the table, which is the result. In the
// simulator it exports: when the table differs from the mirror's data, the mirror takes the table's
// values, its version rises by one and it is written into the documents folder under
// kExportFolder (never into the resources, and never where the loader takes downloads from); the
// mirror's data is the result. A table that ships as its own mirror (same name) is not exported.

#include <string>

#include "platform/value/value.h"

namespace util {

inline constexpr const char* kExportFolder = "mirrors";

// The exported mirror's file, relative to the documents folder ("mirrors/data/balancing.json").
std::string exportedMirrorFile(const std::string& mirrorName);

// source: a module name (text), the table itself, or nil (then the mirror's data is the result).
platform::Value data2json(const platform::Value& source, const std::string& mirrorName);

// The mirror's equality: numbers within 0.0001; maps key by key, a key also found as text or as a
// number, false inside a map counting as missing; other values when they are the same.
bool mirrorEqual(const platform::Value& a, const platform::Value& b);

}  // namespace util
