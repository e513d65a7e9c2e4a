#pragma once
// Wires the platform services into the engine's frame: HTTP and sockets, audio, the accelerometer,
// local notifications and physics are polled once a frame, timed by the engine's clocks, and log
// through the platform log.

#include <string>

namespace platform::audio { class Audio; }
namespace platform::native { class LocalNotifications; }

namespace platform {

struct ServicesOptions {
    bool silentAudio = false;    // headless runs and tests: the recording backend
    std::string notificationsFile;  // empty: <documents>/notifications.json
};

// Installs the pollers and hooks on engine() (again after engine().reset()). Idempotent.
void installServices(const ServicesOptions& options = {});
// Stops the services (audio closed). The pollers go with the next engine reset.
void shutdownServices();

// The services made by installServices (null before it).
audio::Audio* gameAudio();
native::LocalNotifications* notifications();

}  // namespace platform
