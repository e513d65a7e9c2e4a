#pragma once
// Device services as a desktop can give them: URLs open in the desktop's browser (http and https
// only), the idle timer keeps the screen saver away, the badge, status bar and immersive mode are
// kept as state, vibration only logs, and exit is a request the runner reads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native/spawn.h"

namespace platform::native {

// http:// or https:// (any case) with a host, no spaces or control characters, at most 8 KiB.
bool isOpenableUrl(std::string_view url);

class DeviceServices {
public:
    DeviceServices();

    // Opens the URL with xdg-open found on $PATH, the URL as its one argument. False (and logged)
    // for any other kind of URL, when there is no xdg-open, or when it could not be started.
    bool openURL(const std::string& url);
    // Replaces how programs are started (tests record the argv instead).
    void setSpawner(Spawner s);

    // Idle timer on: the screen may blank when nobody touches it. Off: the screen saver is held off
    // while SDL's video is up.
    void setIdleTimer(bool enabled);
    bool idleTimer() const { return idleTimer_; }

    void vibrate();
    int vibrations() const { return vibrations_; }

    // The application's badge number (negative numbers clear it).
    void setBadge(int n) { badge_ = n < 0 ? 0 : n; }
    int badge() const { return badge_; }

    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool statusBarHidden() const { return statusBarHidden_; }
    void setImmersive(bool on) { immersive_ = on; }
    bool immersive() const { return immersive_; }

    void requestExit() { exitRequested_ = true; }
    bool exitRequested() const { return exitRequested_; }
    void clearExitRequest() { exitRequested_ = false; }

    // Bytes free to the user on the file system holding folder; -1 when it cannot be read.
    static int64_t freeDiskSpace(const std::string& folder);

    // App stores this build can send the player to: none on a desktop.
    std::vector<std::string> appStores() const { return {}; }

private:
    Spawner spawn_;
    bool idleTimer_ = true;
    int vibrations_ = 0;
    int badge_ = 0;
    bool statusBarHidden_ = false;
    bool immersive_ = false;
    bool exitRequested_ = false;
};

// The process-wide device services.
DeviceServices& device();

}  // namespace platform::native
