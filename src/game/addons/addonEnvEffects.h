#pragma once
// The environmental effects service (`APP.enveffects`) as the egg requests see it: the day's
// weather and season. Until the weather subsystem exists the weather is fixed ("sunny") and the
// season is the one of the local date in the northern hemisphere (March to May "spring", June to
// August "summer", September to November "fall", December to February "winter").

#include <string>
#include <utility>

namespace addons::addonEnvEffects {

constexpr const char* kFixedWeather = "sunny";

// {weather, season} of the local date of a wall-clock time (now by default).
std::pair<std::string, std::string> getWeather(double seconds = -1);
// Weather visuals, least form: no weather is drawn yet, so pausing only records the view that
// asked (the nursery pauses it, its destruction resumes it).
void pauseWeather(const std::string& view);
void resumeWeather();
// The view that paused the weather; empty while it runs.
const std::string& weatherPausedBy();
// The season of a month (1 to 12).
std::string seasonOfMonth(int month);

}  // namespace addons::addonEnvEffects
