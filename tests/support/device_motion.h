#pragma once
// The device moved as the player moves it: through the platform's own accelerometer (the input the
// desktop keys and the headless run's "tilt" and "shake" steps feed), read out by the services'
// poller at the interval the game sets, so every reading carries what the platform sends.

#include <string>

#include "platform/app/services.h"
#include "platform/native/accelerometer.h"

namespace testsupport {

struct DeviceMotion {
    // On a started game: the services as hatchwell installs them (silent sounds, the notifications
    // in the test's own documents), with a flat, still device.
    explicit DeviceMotion(const std::string& docs) {
        platform::native::accelerometer().reset();
        platform::ServicesOptions services;
        services.silentAudio = true;
        services.notificationsFile = docs + "/notifications.json";
        platform::installServices(services);
    }
    // The services stopped (their pollers go with the next engine reset), the device flat and still.
    ~DeviceMotion() {
        platform::shutdownServices();
        platform::native::accelerometer().reset();
    }
    DeviceMotion(const DeviceMotion&) = delete;
    DeviceMotion& operator=(const DeviceMotion&) = delete;

    // Held this way until the next tilt (gravity in g along each axis).
    static void tilt(double x, double y, double z) { platform::native::accelerometer().tilt(x, y, z); }
    // The next reading reports a shake.
    static void shake() { platform::native::accelerometer().shake(); }
    // Time enough for the next reading at the slowest interval the game sets.
    static constexpr double kReadingMs = 120;
};

}  // namespace testsupport
