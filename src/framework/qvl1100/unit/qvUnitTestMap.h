#pragma once
// The sample test map of the unit-test runner: group "QVL 1100" with "Sample Test" (holds),
// "Sample Test 2" (fails) and the sub-group "Sample Group", whose "Group Setup" stores a random
// whole number from 1 to 5 in the group's data, "Group Test 1" and "Group Test 2" assert it is at
// most 3, and "Group Breakdown" removes it.

#include "platform/value/value.h"

namespace qvl1100::qvUnitTestMap {

inline constexpr const char* kModulePath = "com.qorvath.qvl1100.unit.qvUnitTestMap";

// The module record {data = the map}, built on first use.
const platform::Value& module();
inline platform::Value data() { return module().get("data"); }

}  // namespace qvl1100::qvUnitTestMap
