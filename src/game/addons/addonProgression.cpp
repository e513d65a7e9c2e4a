/*
 * Tells from a session flag whether the pig-wizard visits are held back.
 */
#include "game/addons/addonProgression.h"

#include "game/data/models/modelSession.h"

namespace addons {

bool addonPigWizards::heldBack() { return data::models::appSession()["hidePigWizard"].truthy(); }

}  // namespace addons
