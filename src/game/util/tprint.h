#pragma once
// A printer of nested records for developers: one entry a line, nested records indented by two,
// texts in double quotes; a record already printed shows as its text form, so cycles end.

#include <functional>
#include <string>

#include "platform/value/value.h"

namespace util {

// The text tprint writes (every line ends with a newline).
std::string tprintText(const platform::Value& record, int indent = 0);
// Writes that text to the console; returns it.
std::string tprint(const platform::Value& record, int indent = 0);

}  // namespace util
