/*
 * Fills the shared class registry with a maker for each minigame sub-view, so that a view can be
 * built later from its module path. Each entry goes through one local helper, which turns the
 * module constant into a path and skips paths that are already taken. Nothing is created here; a
 * maker forwards its platform value to the view's create() when it is called.
 */
#include "game/minigames/registry.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "game/context.h"
#include "game/minigames/eggbalance/svEggBalance.h"
#include "game/minigames/fashion/svDozodaderidav.h"
#include "game/minigames/pattern/svRirevIde.h"
#include "game/minigames/sleep/svSleepMinigame.h"
#include "game/minigames/flyer/svVuvirEzu.h"
#include "game/minigames/svDovovazadev.h"
#include "game/minigames/svRorarizariz.h"

namespace minigames {

void registerClasses() {
    auto& reg = qvl1000::classes();
    auto add = [&](const char* module, auto maker) {
        // The same resolved path serves the check and the insertion, so an earlier registration
        // wins and a repeated call adds nothing.
        const std::string path = game::Context::viewModule(module);
        if (!reg.has(path)) reg.add(path, maker);
    };
    // The spelled-out return type makes the lambda itself convert to the common base pointer.
    add(svRorarizariz::kModule, [](const platform::Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return svRorarizariz::create(o); });
    add(eggbalance::svEggBalance::kModule,
        [](const platform::Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return eggbalance::svEggBalance::create(o); });
    add(svDozodaderidav::kModule, [](const platform::Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return svDozodaderidav::create(o); });
    add(svRirevIde::kModule, [](const platform::Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return svRirevIde::create(o); });
    add(svVuvirEzu::kModule, [](const platform::Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return svVuvirEzu::create(o); });
    add(game::views::svSleepMinigame::kModule,
        [](const platform::Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return game::views::svSleepMinigame::create(o); });
    add(svDovovazadev::kModule, [](const platform::Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return svDovovazadev::create(o); });
}

}  // namespace minigames
