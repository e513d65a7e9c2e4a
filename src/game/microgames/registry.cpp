/*
 * Fills the shared class registry with the microgame classes, each under the game namespace joined
 * to its module name.
 */
#include "game/microgames/registry.h"

#include <string>

#include "framework/qvl1000/ClassRegistry.h"
#include "game/fx/careParticles.h"
#include "game/microgames/mgCleaning.h"
#include "game/microgames/mgCombos.h"
#include "game/microgames/mgConsume.h"
#include "game/microgames/mgPoke.h"
#include "game/microgames/mgTickle2.h"
#include "game/util/require.h"

namespace microgames {

namespace {
template <class T> void add(const char* module) {
    const std::string path = std::string(util::kGameNamespace) + "." + module;
    auto& reg = qvl1000::classes();
    // The first registration of a path wins, so a class put there earlier survives this call and
    // registerAll can run again without replacing anything.
    if (!reg.has(path)) reg.add<T>(path);
}
}  // namespace

void registerAll() {
    fx::registerCareParticles();
    add<microBase>("microgames.microBase");
    add<mgCleaning>("microgames.mgCleaning");
    add<mgConsume>("microgames.mgConsume");
    add<mgEating>("microgames.mgEating");
    add<mgPoke>("microgames.mgPoke");
    add<mgTickle2>("microgames.mgTickle2");
    add<mgCombos>("microgames.mgCombos");
}

}  // namespace microgames
