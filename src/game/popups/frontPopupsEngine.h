#pragma once
// The popup engine's side of the front popups (services/frontPopups): the hooks pointed at its
// templates, set once as the game starts.

#include "game/services/frontPopups.h"

namespace util::frontPopups {

// Points the hooks at the game's popup engine (its templates Ok, OkCancel, Next, RetryCancel).
void installEngine();

}  // namespace util::frontPopups
