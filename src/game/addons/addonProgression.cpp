#include "game/addons/addonProgression.h"

#include "platform/core/engine.h"

namespace addons {

std::string addonEnvironmentalEffects::getSeason(int month) const {
    int m = ((month - 1) % 12 + 12) % 12 + 1;
    if (southern) m = (m + 5) % 12 + 1;
    int idx = m % 12;  // December 0
    static const char* names[] = {"winter", "spring", "summer", "autumn"};
    return names[idx / 3];
}

std::string addonEnvironmentalEffects::getSeason() const {
    return getSeason(platform::engine().clock.localDate().month);
}

void addonEnvironmentalEffects::onSuspend() {
    resumeWeather = weatherRunning;
    timersPaused = true;
    weatherRunning = false;
}

void addonEnvironmentalEffects::onResume() {
    timersPaused = false;
    if (resumeWeather) weatherRunning = true;
}

}  // namespace addons
