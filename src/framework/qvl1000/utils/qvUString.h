#pragma once
// Splitting a text at separator characters.

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qvl1000::qvUString {

// The non-empty runs of the value's text form between separator characters (each character of
// `separators` separates on its own). Unlike the logger's split, empty pieces never appear.
std::vector<std::string> split(const platform::Value& value, std::string_view separators = ":");

}  // namespace qvl1000::qvUString
