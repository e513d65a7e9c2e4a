#pragma once
// The way back from the sleep minigame to the playroom: the minigame leaves `sleepmgBlocker` on
// the care scene (an invisible full-screen rectangle in front of everything that swallows every
// touch) and returns to the playroom; the playroom opens with its books and lamp transparent and,
// every frame while the blocker is there, fades them and the scene's fground, hud and oui layers
// to full opacity over 500 ms; 500 ms after its first frame the blocker goes. So nothing can be
// touched while the minigame's picture gives way to the room.

#include <vector>

#include "platform/display/display.h"

namespace game::views {

class vGame;

namespace sleepmgReturn {

// Puts the blocker on the scene (unless it has one or is destroyed).
void leaveBlocker(vGame& scene);
// One frame of the playroom's return: the fades of the room's own pieces and the scene's layers,
// and (once) the timer that removes the blocker. Nothing without a blocker.
void step(vGame& scene, const std::vector<platform::DisplayObjectPtr>& roomPieces);

}  // namespace sleepmgReturn
}  // namespace game::views
