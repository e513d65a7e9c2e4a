#pragma once
// ISO time stamps of the data tables (sale and availability windows).

#include <string>

#include "platform/value/value.h"

namespace util {

// Epoch seconds of "YYYY-MM-DDTHH:MM:SS" followed by "Z", one other punctuation character or
// nothing: four or more year digits, any letter in place of the "T", seconds may carry a fraction
// (dropped). The fields are local wall time on the engine's clock even with "Z", so a window ends
// at its time on the player's clock; the year "0000" is the current year. A "+" or "-" designator
// followed by hours and minutes ("+01:00", "-0530") reads the fields at that offset from
// UTC instead. 0 for nil and the empty text; 0 with an error logged for any other text.
double makeTimeStamp(const platform::Value& text);

// The device's offset from UTC now: sign ("+" or "-"), hours and minutes, two digits each.
struct TimeOffset {
    std::string sign, hours, minutes;
};
TimeOffset getCurrentTimeOffset();

}  // namespace util
