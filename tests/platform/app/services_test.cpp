#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
    notifications()->setShow([](const native::Notification&) {});
    notifications()->schedule(0, n);
    native::accelerometer().tilt(0.1, -0.2, -0.9);
    engine().stepFrames(10);
    EXPECT_GE(tilts, 1);
    EXPECT_EQ(notes, 1);
    shutdownServices();
    engine().reset();
    std::filesystem::remove_all(dir);
}
