#pragma once
// ISO time stamps.

#include "platform/value/value.h"

namespace util {

// Wall-clock seconds of "YYYY-MM-DDTHH:MM:SSZ" with the date and time taken as local time (the
// trailing Z is optional); the year "0000" stands for the current year. 0 for nil, the empty text
// and (with an error logged) anything else.
double makeTimeStamp(const platform::Value& text);

}  // namespace util
