#pragma once
// Data tables shipped as JSON mirrors with downloadable overrides.
//
// A shipped table is a file of the resources in the mirror form {"version": N, "data": {...}}, named
// by its module path ("data.balancing" is data/balancing.json). A downloaded override has the same
// form and name and lands in the documents folder: enciphered (".pzd", documents then resources),
// else plain (".json", documents only, since the plain file of the resources is the shipped one).
// The first override that reads is laid over the shipped data setting by setting:
//  - a record merges into the record of the same name, name by name and recursively;
//  - any other value replaces the shipped one when it is of the same kind (number, text, flag,
//    record), or when the shipped table has no such name;
//  - a value of another kind is skipped and logged, so a damaged download changes that setting
//    and nothing else.
// An override that does not read, or is not of the form {version, data}, is ignored with a log
// line. Overrides are data: never run, and their names come from module paths, so they never
// leave their folders.

#include <string>
#include <vector>

#include "platform/value/value.h"

namespace util {

struct DataTableResult {
    platform::Value data;                // the merged data; nil when the shipped table is missing
    std::string overrideFile;            // the override laid over it ("" when none)
    platform::Value shipped;             // the shipped data before the override (nil when none was laid)
    std::vector<std::string> rejected;   // dotted names of override values that were skipped
    std::string error;                   // why the shipped table could not be read
};

// The shipped table of module `moduleName` with the override found under `mirrorName` (the
// same name when empty) laid over it. `what` names the table in log lines.
DataTableResult loadDataTable(const std::string& moduleName, const std::string& mirrorName = "");

// Lays `over` onto `base` by the rules above; the dotted names of skipped values are appended to
// *rejected, prefixed by `path`.
void layOver(const platform::Value& base, const platform::Value& over, const std::string& path,
             std::vector<std::string>* rejected);

}  // namespace util
