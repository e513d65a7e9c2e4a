#pragma once
// Registers the built minigame sub-views under their room table modules (views.svRorarizariz,
// views.svSleepMinigame,
// views.svDovovazadev), before the care scene's stand-ins take the rest.

namespace minigames {
void registerClasses();
}
