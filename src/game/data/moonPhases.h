#pragma once
// The moon's phases (data table "data.moonphases", assets/data/moonphases.json, written by
// tools/moonphases): rows {year, month, day, phase "new" | "first" | "full" | "last"} in date
// order from April 2015 to the end of 2045, each phase starting at 19:00 local time on its date. A
// full moon opens a window of HAUNT_EVENT_HOURS hours (B), both ends included. Past the last row
// there is no window and no next full moon. Rows not of that form are left out with a log line.

#include <optional>
#include <string>
#include <utility>

#include "platform/value/value.h"

namespace data::moonPhases {

constexpr const char* kModule = "data.moonphases";

// The phase of the last row starting at or before the time; "first" before the first row.
std::string getCurrentMoonPhase(double time);
// {start, end} of the full-moon window holding the time (both ends in it); none outside every
// window.
std::optional<std::pair<double, double>> getFullMoonStart(double time);
// The start of the first full moon after the time; none past the end of the table.
std::optional<double> getNextFullMoonStart(double time);
// The window's length in seconds (HAUNT_EVENT_HOURS of B, 12 hours without it).
double windowSeconds();
void reset();

}  // namespace data::moonPhases
