#pragma once
// The photo's seasonal themes: each has a range of days in any year (a range whose finish comes
// before its start runs over the new year), the camera button's image and the passes that dress
// the postcard. The theme in force today is the one with the shortest range that contains today
// (on the engine's wall clock, local time); between two of the same span the earlier in the list
// wins.

#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace util::screencapture {

struct MonthDay {
    int month = 1, day = 1;
};

struct Theme {
    std::string name;
    MonthDay start, finish;
    // {filename, options {width, height, numFrames}}
    platform::Value icon;
};

// The themes in their order ("default" first).
const std::vector<Theme>& themes();
const Theme* findTheme(const std::string& name);
// Day of the year (from 1) of a month and day in a year.
int dayOfYear(int year, MonthDay md);
// The theme in force on a date (year, month, day), or nothing.
std::optional<std::string> seasonalThemeOn(int year, int month, int day);
// getSeasonalTheme: the theme in force today.
std::optional<std::string> getSeasonalTheme();
// getCameraIcon: the icon of options.theme ("default" when absent; "seasonal" asks
// getSeasonalTheme); the default theme's icon for an unknown name.
platform::Value getCameraIcon(const platform::Value& options = {});

}  // namespace util::screencapture
