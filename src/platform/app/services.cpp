/*
 * Connects the network, audio, notification, accelerometer and physics layers to the engine.
 * Installing gives them clocks and log hooks, registers pollers that drive them, and forwards
 * their events to the runtime. The audio and notification objects are owned here and survive a
 * repeated install, while hooks, pollers and listeners are set up again each time. Shutting down
 * cancels requests and destroys the two owned objects, after which a new install creates them
 * afresh.
 */
#include "platform/app/services.h"

#include <memory>

#include "platform/app/headless.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/native/accelerometer.h"
#include "platform/native/log.h"
#include "platform/native/notifications.h"
#include "platform/net/http.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/physics/physics.h"

namespace platform {

namespace {
// Both are null before the first install and after shutdown. The pollers read these globals on
// each call instead of capturing a pointer, so they follow a replaced object.
std::unique_ptr<audio::Audio> gAudio;
std::unique_ptr<native::LocalNotifications> gNotifications;

void audioLine(const char* line) { log(LOG_WARN, line); }
void nativeLine(const char* line) { log(LOG_INFO, line); }
}  // namespace

void installServices(const ServicesOptions& options) {
    Engine& e = engine();
    // Asks engine() at each call rather than capturing e, so the clock read is that of the engine
    // current at that moment.
    net::setClock([] { return engine().clock.platformMs(); });
    net::setLogHandler([](net::LogLevel level, const std::string& msg) {
        int l = level == net::LogLevel::Error ? LOG_ERROR
              : level == net::LogLevel::Warning ? LOG_WARN
              : level == net::LogLevel::Info ? LOG_INFO : LOG_DEBUG;
        log(l, msg);
    });
    audio::setLogHook(audioLine);
    native::setLogHook(nativeLine);

    // An existing object is kept, so silentAudio has no effect on a repeated install unless
    // shutdownServices() ran in between. The same holds for notificationsFile below.
    if (!gAudio) {
        audio::AudioConfig cfg;
        cfg.backend = options.silentAudio ? audio::BackendKind::Silent : audio::BackendKind::Auto;
        gAudio = audio::Audio::create(cfg);
    }
    if (!gNotifications) {
        std::string file = options.notificationsFile;
        if (file.empty()) file = pathFor("notifications.json", Folder::Documents);
        gNotifications = std::make_unique<native::LocalNotifications>(file);
        gNotifications->setListener([](const Value& event) { runtime().dispatchEvent(event); });
    }
    // Outside the block above, so a kept object gets its clock renewed on every install.
    gNotifications->setClock([] { return engine().clock.wallSeconds(); });
    // Static, so the id outlives the call; 0 means no listener has been added yet. Without the
    // removal, a second install would dispatch each reading twice.
    static native::Accelerometer::ListenerId accelerometerBridge = 0;
    if (accelerometerBridge) native::accelerometer().removeListener(accelerometerBridge);
    accelerometerBridge = native::accelerometer().addListener(
        [](const native::AccelerometerEvent& ev) { runtime().dispatchEvent(ev.toValue()); });

    e.addPoller("net", [](double) {
        net::http().poll();
        net::sockets().step();
    });
    e.addPoller("audio", [](double now) {
        if (gAudio) gAudio->update(now);
    });
    e.addPoller("physics", [](double now) { physics::world().update(now); });
    // Re-installing (after an engine reset) replaces the bridges instead of doubling them.
    static physics::ListenerId collisionBridge = 0;
    if (collisionBridge) physics::world().removeCollisionListener(collisionBridge);
    collisionBridge = physics::world().addCollisionListener(
        [](const physics::CollisionEvent& ev) { runtime().dispatchEvent(ev.value); });
    e.addPoller("accelerometer", [](double now) { native::accelerometer().update(now); });
    // A script's tilt holds the device that way until the next one, and a shake goes out with the
    // next reading, at the interval the game set: as the device itself reports.
    testing::onAccelerometer() = [](double x, double y, double z, bool shake) {
        native::accelerometer().tilt(x, y, z);
        if (shake) native::accelerometer().shake();
    };
    // Ignores the poller's time and uses the wall clock, so a jump of the wall clock alone, as
    // with Headless::advanceWallClock, is seen at the next poll.
    e.addPoller("notifications", [](double) {
        if (gNotifications) gNotifications->poll(engine().clock.wallSeconds());
    });
}

// The pollers and the collision and accelerometer listeners stay registered, which is why the
// audio and notifications pollers check for null. Emptying the tilt hook returns headless readings
// to the plain runtime event.
void shutdownServices() {
    net::http().cancelAll();
    gAudio.reset();
    gNotifications.reset();
    testing::onAccelerometer() = nullptr;
}

// Ownership stays here: the pointer is null outside install and shutdown, and one kept past
// shutdownServices() dangles.
audio::Audio* gameAudio() { return gAudio.get(); }
native::LocalNotifications* notifications() { return gNotifications.get(); }

}  // namespace platform
