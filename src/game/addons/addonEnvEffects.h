#pragma once
// The environmental effects service (`APP.enveffects`) as the egg requests, the nursery and the
// newspaper see it: the calendar and the day's weather. The weather of a date is drawn from its
// season's weights with the game's generator seeded by the date's midnight (the generator's state is
// put back afterwards), so one date always gives the same weather and a forecast can be computed
// ahead; the hemisphere comes from the device's country. The weather layer itself (particles,
// backgrounds, sky events) is not drawn yet: pausing only records the view that asked.

#include <string>
#include <utility>

#include "platform/core/clock.h"
#include "platform/value/value.h"

namespace addons::addonEnvEffects {

// Weathers and seasons by name.
constexpr const char* kWeathers[] = {"sunny", "windy", "blizzard", "rainy", "spring", "thunderstorm", "spooky"};

// {weather, season} of the local date of a wall-clock time (now by default).
std::pair<std::string, std::string> getWeather(double seconds = -1);
// Weather visuals, least form: no weather is drawn yet, so pausing only records the view that
// asked (the nursery pauses it, its destruction resumes it).
void pauseWeather(const std::string& view);
void resumeWeather();
// The view that paused the weather; empty while it runs.
const std::string& weatherPausedBy();
// The season of a month (1 to 12) in the northern hemisphere.
std::string seasonOfMonth(int month);

// ---- Calendar and weather of a date ----
// The date of now plus the offset, in UTC or local time.
platform::DateRecord getDate(bool utc = false, double offsetSeconds = 0);
// The device's country code ("US" when the platform gives none).
std::string getCountry();
// "southern" for the 67 southern country codes, else "northern" (the device's country by default).
std::string hemisphereOf(const std::string& country = "");
// "winter", "spring", "summer" or "autumn" of a month (1-12) in a hemisphere.
std::string seasonOf(const std::string& hemisphere, int month);
// The weights of a season's weathers, in their fixed order.
std::vector<std::pair<std::string, int>> weatherWeights(const std::string& season);
// {weather, season} of a date's calendar day (hemisphere: the device's when empty).
std::pair<std::string, std::string> getWeatherOfDate(const platform::DateRecord& date, const std::string& hemisphere = "");
struct WeatherData {
    platform::Value record;  // the weather's effect record ({name, season} until the layer has its tables)
    std::string weather, season;
};
WeatherData getWeatherData(const platform::DateRecord& date, const std::string& hemisphere = "");

}  // namespace addons::addonEnvEffects
