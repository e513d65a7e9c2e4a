/*
 * Reads lists of sound names from data modules and compares such a list with the files at hand.
 * All lookups go through dataOf, whose nil result on failure makes the list functions return an
 * empty vector and buttonSound return nil.
 */
#include "game/util/sounds.h"

#include <set>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace util::sounds {

using platform::Value;

namespace {

Value dataOf(const char* path) {
    std::string err;
    Value module = platform::modules().require(path, &err);
    if (!module.isTable()) {
        Log::error("{} could not be read: {}", path, err);
        return {};
    }
    return module["data"];
}

std::vector<std::string> namesOf(const char* path) {
    std::vector<std::string> out;
    Value list = dataOf(path);
    if (!list.isTable()) return out;
    // Lists count from 1. Entries that are not strings are passed over, and the others keep their
    // order.
    for (size_t i = 1; i <= list.length(); ++i)
        if (list[static_cast<int>(i)].isString()) out.push_back(list[static_cast<int>(i)].str());
    return out;
}

}  // namespace

std::vector<std::string> soundList() { return namesOf("data.sounds"); }
std::vector<std::string> preloadList() { return namesOf("data.soundpreload"); }

Value buttonSound(const std::string& baseName) {
    Value table = dataOf("data.buttonsounds");
    if (!table.isTable() || baseName.empty()) return {};
    Value v = table[baseName.c_str()];
    return v.isString() ? v : Value();
}

std::vector<std::string> missingSounds(const std::vector<std::string>& list, const std::vector<std::string>& files) {
    std::set<std::string> present;
    for (const auto& f : files) {
        for (const char* ext : {".mp3", ".wav"}) {
            size_t n = std::string(ext).size();
            // The size test keeps a bare ".mp3" from counting as a sound with an empty name.
            // "click.mp3" is entered as "click"; the comparison is case-sensitive.
            if (f.size() > n && f.compare(f.size() - n, n, ext) == 0) present.insert(f.substr(0, f.size() - n));
        }
    }
    std::vector<std::string> missing;
    // The result follows the order of the list, and a missing name listed twice is reported twice.
    for (const auto& name : list)
        if (!present.count(name)) missing.push_back(name);
    return missing;
}

}  // namespace util::sounds
