#pragma once
// Start-up of the game, called by main before the engine starts.

namespace platform::app {
struct CommandLine;
}

namespace game {

// The game's random generator and the logger first (before anything draws or logs), then the
// content configuration, the game's classes and the application object `APP` with its entry
// view. False when the application object could not be made.
bool startApplication(const platform::app::CommandLine& commandLine);

// Registers the game's classes under their module paths (idempotent).
void registerGameClasses();

}  // namespace game
