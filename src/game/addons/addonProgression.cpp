#include "game/addons/addonProgression.h"

#include "game/data/models/modelSession.h"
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
    if (forced["season"].isString() && forced["season"].str() != "actual") return forced["season"].str();
    return getSeason(platform::engine().clock.localDate().month);
}

bool addonEnvironmentalEffects::debugSetEnvironment(const platform::Value& choice) {
    if (!choice.isTable()) return false;
    static const char* kSeasons[] = {"actual", "winter", "spring", "summer", "autumn"};
    const std::string season = choice["season"].isString() ? choice["season"].str() : "actual";
    bool known = false;
    for (const char* s : kSeasons) known = known || season == s;
    if (!known) return false;
    forced = choice;
    return true;
}

bool addonPigWizards::heldBack() { return data::models::appSession()["hidePigWizard"].truthy(); }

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
