/*
 * Checks that the installed services carry device input to listeners on the runtime while the
 * engine's frames run. Each test installs the services with silent audio and a notifications file
 * in its own temporary folder, adds listeners, feeds in input and then lets time pass. The first
 * test steps the engine directly, the second goes through the headless script runner. Engine,
 * accelerometer and services are process-wide, so each test shuts the services down and resets the
 * engine before it removes its folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/app/headless.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/native/accelerometer.h"
#include "platform/native/notifications.h"

using namespace platform;

TEST(Services, FramePollsDeliverAccelerometerAndNotifications) {
    engine().reset();
    auto dir = std::filesystem::temp_directory_path() / ("hw-services-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ServicesOptions opts;
    opts.silentAudio = true;
    opts.notificationsFile = (dir / "notifications.json").string();
    installServices(opts);
    ASSERT_NE(gameAudio(), nullptr);
    ASSERT_NE(notifications(), nullptr);

    int tilts = 0, notes = 0;
    runtime().addEventListener("accelerometer", [&](const Value&) { ++tilts; return Value(); });
    runtime().addEventListener("notification", [&](const Value& e) {
        EXPECT_EQ(e["alert"].str(), "hello");
        ++notes;
        return Value();
    });
    native::NotificationOptions n;
    n.alert = "hello";
    // An empty show callback takes the place of a real one, so the test needs no desktop to
    // display on.
    notifications()->setShow([](const native::Notification&) {});
    notifications()->schedule(0, n);
    native::accelerometer().tilt(0.1, -0.2, -0.9);
    engine().stepFrames(10);
    // How many readings fit into ten frames is left open, but a notification scheduled once must
    // arrive exactly once.
    EXPECT_GE(tilts, 1);
    EXPECT_EQ(notes, 1);
    shutdownServices();
    engine().reset();
    std::filesystem::remove_all(dir);
}

// A script's tilt holds the device until the next one and its readings come at the set interval;
// a shake goes out with the next reading. Without the services a step is one plain event.
TEST(Services, ScriptTiltsDriveTheDevicesAccelerometer) {
    platform::testing::Headless h;
    auto dir = std::filesystem::temp_directory_path() / ("hw-services-tilt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ServicesOptions opts;
    opts.silentAudio = true;
    opts.notificationsFile = (dir / "notifications.json").string();
    native::accelerometer().reset();  // before the services, which add their bridge to it
    installServices(opts);
    native::accelerometer().setInterval(50);
    std::vector<Value> seen;
    auto id = runtime().addEventListener("accelerometer", [&](const Value& e) {
        seen.push_back(e);
        return Value();
    });
    std::string err;
    ASSERT_TRUE(h.runScriptText(R"([{"tilt": [0, 0.5, -0.8]}, {"wait": 500}])", &err)) << err;
    ASSERT_GE(seen.size(), 10u) << "readings at the set interval (one a frame at most), the tilt held";
    EXPECT_EQ(seen.back()["yGravity"].toNumber(), 0.5);
    int shakes = 0;
    for (const auto& e : seen) shakes += e["isShake"].truthy();
    EXPECT_EQ(shakes, 0);
    // Dropping the earlier readings makes the next count cover the second script alone.
    seen.clear();
    ASSERT_TRUE(h.runScriptText(R"([{"shake": true}, {"wait": 200}])", &err)) << err;
    shakes = 0;
    for (const auto& e : seen) shakes += e["isShake"].truthy();
    // Exactly one reading carries the shake, although the wait lets more of them through.
    EXPECT_EQ(shakes, 1);
    // The second script sets no tilt, so this value is still held from the first.
    EXPECT_EQ(seen.back()["yGravity"].toNumber(), 0.5);
    // The listener writes to seen, a local of this test, so it is removed before that goes out of
    // scope.
    runtime().removeEventListener(id);
    shutdownServices();
    // Shutting down must also clear the hook, or later script steps would still be sent to the
    // stopped services.
    EXPECT_FALSE(platform::testing::onAccelerometer());
    native::accelerometer().reset();
    engine().reset();
    std::filesystem::remove_all(dir);
}

