#pragma once
// Progression: the badge tracker (APP.achievements, addonAchievementTracker.h) and the pig-wizard
// visits (APP.pigwizards) in their first form: no visits yet. The environmental effects
// (APP.enveffects) are addonEnvEffects.h.

#include <memory>
#include <utility>
#include <string>

#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonEnvEffects.h"
#include "platform/value/value.h"

namespace addons {

class addonPigWizards : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonPigWizards";
    const char* typeName() const override { return "addonPigWizards"; }
    // The visits stay away while the session's hidePigWizard is set (a move between houses runs).
    static bool heldBack();
};

}  // namespace addons
