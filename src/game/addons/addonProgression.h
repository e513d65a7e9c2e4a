#pragma once
// Progression: the badge tracker (APP.achievements, addonAchievementTracker.h), the pig-wizard
// visits (APP.pigwizards, named here only: the add-on stands with the pig wizards in
// comps/pigwizard/addonPigWizards.h) and the environmental effects (APP.enveffects,
// addonEnvEffects.h).

#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonEnvEffects.h"

namespace addons {
class addonPigWizards;
}
