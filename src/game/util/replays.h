#pragma once
// The screen-recording service (APP.replays) in its first form. Recording needs the native
// library's recorder, which no build has yet: isActive is false and stopRecording does nothing.
// Loading it publishes the tutorial objects layer as the global `Tutorial`; its recording
// indicator is a hidden group there.

#include <memory>
#include <vector>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace util {

class replays : public platform::Object {
public:
    static constexpr const char* kModulePath = "replays";
    const char* typeName() const override { return "replays"; }

    // Publishes `Tutorial` (the given layer) and makes the indicator in it.
    static std::shared_ptr<replays> create(const platform::GroupPtr& tutorialLayer);

    platform::GroupPtr indicator;
    bool isActive() const { return false; }
    void stopRecording() {}
};

// The push-notification service (APP.push) in its first form: no push server is reachable and
// no sending key is held, so nothing is in flight and nothing is sent; each post {text, tags} is
// recorded (a copy, newest last) and logged.
class push : public platform::Object {
public:
    static constexpr const char* kModulePath = "push";
    static constexpr size_t kMaxRecorded = 64;
    const char* typeName() const override { return "push"; }
    void CancelNetworkRequests() {}
    void PostNotification(const platform::Value& options);
    std::vector<platform::Value> posted;
    // A device tag of the push service (the notification classes). No service: false, logged.
    bool SendTag(const std::string& key, const platform::Value& value);
};

}  // namespace util
