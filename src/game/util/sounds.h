#pragma once
// The game's data lists of sound names: the sound list every build must ship ("data.sounds"),
// the interface sounds loaded at start ("data.soundpreload") and the press sounds of buttons by
// the base name of their image ("data.buttonsounds"). Each is read once; a missing or bad table
// gives an empty list (logged).

#include <string>
#include <vector>

#include "platform/value/value.h"

namespace util::sounds {

std::vector<std::string> soundList();
std::vector<std::string> preloadList();
// Base name of a button image to its press sound; nil for an image without one.
platform::Value buttonSound(const std::string& baseName);

// Names of the list without a ".mp3" or ".wav" file among the file names given.
std::vector<std::string> missingSounds(const std::vector<std::string>& list, const std::vector<std::string>& files);

}  // namespace util::sounds
