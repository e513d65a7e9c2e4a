#include "game/addons/addonEnvEffects.h"

#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace addons::addonEnvEffects {

std::string seasonOfMonth(int month) {
    if (month >= 3 && month <= 5) return "spring";
    if (month >= 6 && month <= 8) return "summer";
    if (month >= 9 && month <= 11) return "fall";
    return "winter";
}

std::pair<std::string, std::string> getWeather(double seconds) {
    double t = seconds >= 0 ? seconds : platform::engine().clock.wallSeconds();
    return {kFixedWeather, seasonOfMonth(platform::localDate(t).month)};
}

namespace {
std::string& pausedBy() {
    static std::string v;
    return v;
}
}  // namespace

void pauseWeather(const std::string& view) { pausedBy() = view; }
void resumeWeather() { pausedBy().clear(); }
const std::string& weatherPausedBy() { return pausedBy(); }

}  // namespace addons::addonEnvEffects
