/*
 * Loads the interface sounds through the audio add-on and keeps track of the names that did not
 * load. apply fills the caller's list, retry shrinks it, and simulatorCheck compares the full
 * sound list with the folder on its own.
 */
#include "game/addons/addonSoundPreloader.h"

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonAudio.h"
#include "game/util/sounds.h"
#include "platform/core/files.h"

namespace addons::addonSoundPreloader {

void apply(addonAudio& audio, std::vector<std::string>& failed) {
    for (const auto& name : util::sounds::preloadList()) {
        audio.loadSound(name);
        if (!audio.isSoundLoaded(name)) failed.push_back(name);
    }
}

void retry(addonAudio& audio, std::vector<std::string>& failed) {
    // The survivors go into a second list because the loop is still reading `failed`.
    std::vector<std::string> still;
    for (const auto& name : failed) {
        audio.loadSound(name);
        if (!audio.isSoundLoaded(name)) still.push_back(name);
    }
    failed = std::move(still);
}

std::vector<std::string> simulatorCheck() {
    std::vector<std::string> files;
    std::vector<platform::DirEntry> entries;
    std::string folder = platform::pathFor("sound", platform::Folder::Resources);
    // If the folder cannot be found or listed, `files` stays empty and the comparison still runs.
    if (!folder.empty() && platform::listDir(folder, entries))
        for (const auto& e : entries) files.push_back(e.name);
    auto missing = util::sounds::missingSounds(util::sounds::soundList(), files);
    // Sounds not yet made play silence, so a missing one is named, not fatal.
    for (const auto& name : missing) Log::error("{} not found in sounds folder!", name);
    return missing;
}

}  // namespace addons::addonSoundPreloader
