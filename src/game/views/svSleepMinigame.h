#pragma once
// The sleep minigame (room "sleepmg") in its first form: the scored game itself is not built yet.
// It keeps the contract every minigame keeps with the care scene (its background, a labelled
// panel, the back key and the "Back" button) and what the sleep microgame's way back relies on:
// it shows the large energy meter of its own and, when it ends, leaves `sleepmgBlocker` on the
// care scene and returns to the playroom, which fades in behind the blocker (views/sleepmgReturn).

#include <memory>

#include "game/views/svStandIn.h"

namespace comps {
class CareMeter;
}

namespace game::views {

class svSleepMinigame : public svStandIn {
public:
    static constexpr const char* kModule = "views.svSleepMinigame";
    static std::shared_ptr<svSleepMinigame> create(const platform::Value& options = {}) {
        return make<svSleepMinigame>(options);
    }
    const char* typeName() const override { return "svSleepMinigame"; }

    // Options: host (the care scene), parent.
    void init(const platform::Value& options) override;
    void update() override;
    // The game's end: the blocker on the scene, then the playroom.
    void quit() override;

    std::shared_ptr<comps::CareMeter> meter;

protected:
    void teardown() override;
};

}  // namespace game::views
