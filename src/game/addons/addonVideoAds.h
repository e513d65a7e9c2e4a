#pragma once
// Rewarded video: one request at a time ("initialize", "show_video") through the native library,
// whose held record is polled once a second until final (a poll past B.AD_SERVICE_TIMEOUT ends the
// request as kResultTimeout). Every record reaches handleAdServiceResult, which frees the slot
// and answers the pending listener once; a refused request answers its own listener 100 ms later
// and leaves the pending one alone.
//
// The reward is outside input: rewardVideoCallback grants only a whole amount from 1 to
// kMaxRewardAmount of "coins", "charms" or a known item id, saves it, and dispatches
// "evtRewardedVideoViewed"; anything else grants nothing.

#include <functional>

#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace addons {

class addonVideoAds : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonVideoAds";
    static constexpr double kMaxRewardAmount = 1000;
    const char* typeName() const override { return "addonVideoAds"; }
    ~addonVideoAds() override;
    using ResultFn = std::function<void(const platform::Value& result, const platform::Value& listener)>;
    using ListenerFn = std::function<void(const platform::Value& record)>;

    ResultFn callback;
    void adServiceSetCallback(ResultFn fn) { callback = std::move(fn); }
    bool adServiceActionIsPending() const { return static_cast<bool>(pending_); }
    // options {UID (required), SID}.
    void adServiceInitialize(const platform::Value& options, ListenerFn listener);
    // The options are not read.
    void adServiceShowVideo(const platform::Value& options, ListenerFn listener);
    platform::Value adServiceGetResult() const;
    // listener: the refused request's own (a function object), or nil for the pending one.
    void handleAdServiceResult(const platform::Value& result, const platform::Value& listener);
    // The reward of a shown video; whether something was granted.
    static bool rewardVideoCallback(const platform::Value& result);

    bool videoAdsAvailable = false;

private:
    void request(const char* name, const platform::Value& record, ListenerFn listener);
    void poll(const platform::Value& record);
    ListenerFn pending_;
    platform::TimerHandle timer_;
};

}  // namespace addons
