#pragma once
// A first screen for runs where the game has put nothing on the stage yet: a sky over a hill, a
// rocking egg and the game's name, drawn from display objects alone (no art files). The game's
// own views replace it by clearing the stage.

#include "platform/display/group.h"

namespace platform::app {

// Builds the screen in a group on the stage and returns the group.
GroupPtr showPlaceholderScreen();
// The same, only when the stage has no children; null otherwise.
GroupPtr showPlaceholderIfEmpty();

}  // namespace platform::app
