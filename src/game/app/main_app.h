#pragma once
// Start-up of the game, called by main before the engine starts.

#include <string>

#include "platform/value/value.h"

namespace platform::app {
struct CommandLine;
}

namespace game {

// The start-up chain: the audio mix, the game's random generator (before anything draws), the
// logger, the overlay loader, the content configuration, the game's classes, the options (CONST,
// AS, REMOTE, B with its downloaded override, SD, HouseData) and the application object `APP`,
// whose base applies the addon list. False when the application object could not be made.
bool startApplication(const platform::app::CommandLine& commandLine);

// Registers the game's classes and addons under their module paths (idempotent).
void registerGameClasses();
// The start-up addon list, in order: the localiser (first, so L, N, G and the widened formatting
// exist before anything else), gravity 600, the particle engine, the dialog record, the egg timer.
// The start-up addons, the localiser first; a language given (the command line's) is the one it
// loads, read as one of the game's codes, instead of the device's.
platform::Value startupAddons(const std::string& language = "");

}  // namespace game
