/*
 * Chooses a seasonal theme by date and gives the camera icon that belongs to it. Dates become
 * day-of-year numbers, seasonalThemeOn compares them with each theme's range, and getCameraIcon
 * turns the chosen name into an icon. The theme list is built once and not changed here, so
 * pointers from findTheme stay valid.
 */
#include "game/util/screencapture.h"

#include "platform/core/engine.h"

namespace util::screencapture {

using platform::tbl;
using platform::Value;

namespace {

Value icon(const char* file, double w, double h) {
    return tbl({{"filename", file}, {"options", tbl({{"width", w}, {"height", h}, {"numFrames", 1}})}});
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

const std::vector<Theme>& themes() {
    static const std::vector<Theme> list = {
        {"default", {1, 1}, {12, 31}, icon("art/menus/camera.png", 118, 101)},
        {"fall", {9, 1}, {11, 30}, icon("art/menus/postcard/camera_fall.png", 121, 128)},
        {"winter", {12, 1}, {2, 28}, icon("art/menus/postcard/camera_winter.png", 121, 128)},
        {"valentine", {2, 7}, {2, 14}, icon("art/menus/postcard/camera_valentine.png", 121, 128)},
    };
    return list;
}

const Theme* findTheme(const std::string& name) {
    for (const auto& t : themes())
        if (t.name == name) return &t;
    return nullptr;
}

// A month outside 1 to 12 is clamped, but the day is taken as given. March 1, 2024 gives 59 + 1 +
// 1 = 61, the last 1 for the leap day.
int dayOfYear(int year, MonthDay md) {
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int m = md.month < 1 ? 1 : md.month > 12 ? 12 : md.month;
    return before[m - 1] + md.day + (m > 2 && leap(year) ? 1 : 0);
}

std::optional<std::string> seasonalThemeOn(int year, int month, int day) {
    int today = dayOfYear(year, {month, day});
    std::optional<std::string> best;
    int bestSpan = 1000;
    for (const auto& t : themes()) {
        int s = dayOfYear(year, t.start), f = dayOfYear(year, t.finish);
        int span = f - s;
        bool inForce;
        if (span < 0) {
            // Winter in 2023 runs from day 335 to day 59: 59 - 335 + 365 = 89. On February 10
            // valentine, with a span of 7, therefore beats it.
            span += 365;
            inForce = today >= s || today <= f;
        } else {
            inForce = today >= s && today <= f;
        }
        if (inForce && span < bestSpan) {
            best = t.name;
            bestSpan = span;
        }
    }
    return best;
}

std::optional<std::string> getSeasonalTheme() {
    platform::DateRecord d = platform::engine().clock.localDate();
    return seasonalThemeOn(d.year, d.month, d.day);
}

Value getCameraIcon(const Value& options) {
    std::string name = options.get("theme").isString() ? options.get("theme").str() : "default";
    if (name == "seasonal") name = getSeasonalTheme().value_or("default");
    const Theme* t = findTheme(name);
    return (t ? t : &themes().front())->icon;
}

}  // namespace util::screencapture
