/*
 * Carries out the device requests a desktop can meet and logs those it refuses or cannot do.
 * openURL() checks the address, looks for xdg-open and hands both to the spawner, which can be
 * replaced. The rest talks to SDL's screen saver and the file system, and device() holds the one
 * shared instance.
 */
#include "platform/native/device.h"

#include <SDL.h>
#include <sys/statvfs.h>

#include <cctype>

#include "platform/native/log.h"

namespace platform::native {
namespace {

// Only s is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// What a log line may show of a URL that came from outside.
std::string shown(std::string_view url) {
    // Control characters become '?' so the text stays on one log line, and bytes past 200 are cut.
    std::string out;
    for (char c : url.substr(0, 200)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (url.size() > 200) out += "...";
    return out;
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    if (url.size() > 8192) return false;
    size_t rest;
    if (startsWithNoCase(url, "http://")) rest = 7;
    else if (startsWithNoCase(url, "https://")) rest = 8;
    else return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    size_t hostEnd = url.find_first_of("/?#", rest);
    if (hostEnd == std::string_view::npos) hostEnd = url.size();
    std::string_view host = url.substr(rest, hostEnd - rest);
    size_t at = host.rfind('@');
    if (at != std::string_view::npos) host = host.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

DeviceServices::DeviceServices() : spawn_(&spawnDetached) {}

// An empty spawner restores the default, so spawn_ can be called without a check.
void DeviceServices::setSpawner(Spawner s) { spawn_ = s ? std::move(s) : Spawner(&spawnDetached); }

bool DeviceServices::openURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log("openURL: refused \"" + shown(url) + "\" (only http and https URLs open)");
        return false;
    }
    std::string tool = findOnPath("xdg-open");
    if (tool.empty()) {
        log("openURL: no xdg-open on this system; not opening \"" + shown(url) + "\"");
        return false;
    }
    if (!spawn_({tool, url})) {
        log("openURL: could not start " + tool);
        return false;
    }
    return true;
}

void DeviceServices::setIdleTimer(bool enabled) {
    idleTimer_ = enabled;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (enabled) SDL_EnableScreenSaver();
        else SDL_DisableScreenSaver();
    }
}

void DeviceServices::vibrate() {
    ++vibrations_;
    log("vibrate: this device does not vibrate");
}

int64_t DeviceServices::freeDiskSpace(const std::string& folder) {
    struct statvfs st {};
    if (folder.empty() || ::statvfs(folder.c_str(), &st) != 0) return -1;
    // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000. Both are widened
    // before multiplying.
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

DeviceServices& device() {
    static DeviceServices d;
    return d;
}

}  // namespace platform::native
