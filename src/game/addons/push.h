#pragma once
// The push-notification service (APP.push): posts, device tags and the egg pushes
// (util/pushEggs.cpp), on the device's local notifications and the push service's REST interface.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace util {

// The push-notification service (APP.push). The desktop has no device SDK, so no push id arrives
// and tags stay here (recorded); each post {text, title, delay, tags, ids, segments, data} is
// recorded (a copy, newest last) and, with the push service's settings, sent through its REST
// interface (addons/addonNotifications); without them nothing is sent.
//
// Egg pushes stand in as local notifications of this device (platform::notifications()): each is
// scheduled for its delay with the egg's text, kept under the egg's `notifications` ids and tagged
// {category, egg, title} so that only the push service's own calls cancel it. What the push
// service also decides (the feral and sickness times, the grow and hatch pushes) comes with it.
class push : public platform::Object {
public:
    static constexpr const char* kModulePath = "push";
    static constexpr size_t kMaxRecorded = 64;
    static constexpr double kTooFar = 2147483647;
    const char* typeName() const override { return "push"; }
    ~push() override;
    void CancelNetworkRequests();
    void PostNotification(const platform::Value& options);
    std::vector<platform::Value> posted;
    // A device tag of the push service (the notification classes). No service: false, logged.
    bool SendTag(const std::string& key, const platform::Value& value);
    // Asks the device to register this install for pushes (no service: counted and logged).
    void RegisterForNotifications();
    int registrations = 0;
    std::map<std::string, platform::Value> tags;

    // One push of an egg {egg, text, title, category, delay (s)}; text and title are a key or a
    // list {key, args...}. Skipped (0) for a delay of 0 or less or of kTooFar or more, and while the
    // category's local setting is 0; else the notification's id, appended to the egg's list.
    int64_t PostEggNotification(const platform::Value& options);
    // The egg's care push (the meter that turns red first: food, mood, energy, clean; an override
    // {statOverride, delayOverride} forces meter and delay) with its button and the watch's data,
    // for a sleeping egg its wake push, then its feral, sickness (an awake egg's only), grow and
    // hatch pushes.
    // Nothing for an egg without a `notifications` list, dead, buried, hatched or feral, or before
    // the tutorial is done. The number of pushes scheduled.
    int ScheduleEggNotifications(const std::shared_ptr<data::models::modelEgg>& egg, const platform::Value& options = {});
    // Cancels every push of the egg (its list emptied).
    void CancelEggNotifications(const std::shared_ptr<data::models::modelEgg>& egg);
    void UpdateEggNotifications(const std::shared_ptr<data::models::modelEgg>& egg);
    // Listens to the egg events that cancel ("evtEggDied", "evtDeclineResurrect") or renew
    // ("evtEggTickleFinished", "evtEggReadingSuccess") an egg's pushes.
    void listen();

    static constexpr double kCooldown = 3;  // seconds between two care updates of any eggs
    // Feral and sickness (awake eggs only), grow and hatch after the care push; the pushes posted.
    int scheduleFateOf(const std::shared_ptr<data::models::modelEgg>& egg, double careDelay);

private:
    std::vector<platform::ListenerId> listeners_;
    std::optional<double> lastUpdate_;
};

}  // namespace util
