// The care scene's hatch meter: over the egg, fed by the scene's egg each frame.
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/meters/meterHatch.h"
#include "game/views/care/vGame.h"

namespace game::views {

void vGame::showHatchMeter() {
    if (!egg || !hud) return;
    // Low at the egg's left, clear of it even at its last stage: the upper right is the thought
    // bubble's and beyond it the care funnel's meters and grow button stand; the upper left has
    // the insta-hatch button.
    hatchMeter = comps::meterHatch::create(platform::tbl({{"parent", platform::Value(std::static_pointer_cast<platform::Object>(hud))},
                                                           {"x", oax - 240},
                                                           {"y", oay - 75},
                                                           {"ingame", true}}));
    hatchMeter->setEgg(egg);
    hatchMeter->show();
}

}  // namespace game::views
