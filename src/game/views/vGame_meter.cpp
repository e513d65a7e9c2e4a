// The care scene's hatch meter: over the egg, fed by the scene's egg each frame.
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/meterHatch.h"
#include "game/views/vGame.h"

namespace game::views {

void vGame::showHatchMeter() {
    if (!egg || !hud) return;
    // Beside the egg's upper left, clear of its face: the upper right is the thought bubble's, and
    // beyond it the care funnel's meters and grow button stand.
    hatchMeter = comps::meterHatch::create(platform::tbl({{"parent", platform::Value(std::static_pointer_cast<platform::Object>(hud))},
                                                           {"x", oax - 165},
                                                           {"y", oay - 250},
                                                           {"ingame", true}}));
    hatchMeter->setEgg(egg);
    hatchMeter->show();
}

}  // namespace game::views
