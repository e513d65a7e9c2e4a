/*
 * Ties four module paths to their native apply functions in the addon registry. It must run before
 * those paths are applied, or the lookup falls through to the module table; running it again
 * merely replaces the entries.
 */
#include "framework/qvl1000/addons/qvFrameworkAddons.h"

#include "framework/qvl1000/addons/qvAOColorBorders.h"
#include "framework/qvl1000/addons/qvAOGravity.h"
#include "framework/qvl1000/addons/qvAOParticleEngine.h"
#include "framework/qvl1000/addons/qvAOSpriteSheetManager.h"
#include "framework/qvl1000/addons/qvAddons.h"

namespace qvl1000 {

void registerFrameworkAddons() {
    registerAddon(qvAOGravity::kModulePath, qvAOGravity::apply);
    registerAddon(qvAOParticleEngine::kModulePath, qvAOParticleEngine::apply);
    registerAddon(qvAOSpriteSheetManager::kModulePath, qvAOSpriteSheetManager::apply);
    registerAddon(qvAOColorBorders::kModulePath, qvAOColorBorders::apply);
}

}  // namespace qvl1000
