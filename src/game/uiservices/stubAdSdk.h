#pragma once
// The simulator's substitute for an advertising SDK that a build would call directly (the game's
// rewarded video goes through the native library instead). It acts only while the application
// object's `adSdk` is set and the game runs in the simulator; elsewhere each operation logs that
// it was called on the device and does nothing. The game never sets `adSdk`, so it stays idle.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace util {

class stubAdSdk : public platform::Object {
public:
    static constexpr const char* kModulePath = "util.stubAdSdk";
    const char* typeName() const override { return "stubAdSdk"; }
    using Listener = std::function<void(const platform::Value& event)>;
    ~stubAdSdk() override;

    // Keeps the listener of the SDK's events.
    void init(Listener listener);
    // An interstitial: an event waits, and the popup's OK records "clicked", its Cancel "closed".
    void show();
    // 2000 ms later the listener gets {phase "loaded"}.
    void preloadVideo();
    // A video: the popup's OK or Cancel hands the listener, 500 ms later, {phase "videoWatched"}
    // or {phase "videoAborted"}.
    void showVideo();
    // {waiting 1 or 0, phase}; the phase is forgotten then.
    platform::Value getLastAdEventResult();
    void cancelLastAdEvent() {}

private:
    bool active(const char* operation) const;
    void later(double ms, const std::string& phase);
    Listener listener_;
    bool waiting_ = false;
    std::string phase_;
    platform::TimerHandle timer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace util
