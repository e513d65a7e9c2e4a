#pragma once
// Progression: the badge tracker (APP.achievements, addonAchievementTracker.h), the pig-wizard
// visits (APP.pigwizards, addonPigWizards.h) and the environmental effects (APP.enveffects,
// addonEnvEffects.h).

#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonEnvEffects.h"
#include "game/comps/pigwizard/addonPigWizards.h"
