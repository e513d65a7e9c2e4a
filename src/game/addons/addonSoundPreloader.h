#pragma once
// The sound preloader: loads the interface sounds ("data.soundpreload") at start, and in the
// simulator names every sound of the sound list that has no file in the resources' "sound"
// folder.

#include <string>
#include <vector>

namespace addons {
class addonAudio;
}

namespace addons::addonSoundPreloader {

constexpr const char* kModulePath = "addons.addonSoundPreloader";

// Loads each preload name in order; the names still not loaded are appended to failed
// (APP.sndPreload), which every resume retries.
void apply(addonAudio& audio, std::vector<std::string>& failed);
// Loads the failed names again and keeps those that still fail.
void retry(addonAudio& audio, std::vector<std::string>& failed);
// The sound list's names missing from the "sound" folder, each logged as an error.
std::vector<std::string> simulatorCheck();

}  // namespace addons::addonSoundPreloader
