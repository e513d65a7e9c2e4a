#pragma once
// The online world's operations on the application object, in their first form: the native
// library's result callback is kept, the client and content versions are handed over (logged,
// as no online world is reachable yet), and the ticket-train and cloud loaders never show.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace addons {

class addonNestara : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonNestara";
    const char* typeName() const override { return "addonNestara"; }
    using ResultFn = std::function<void(const platform::Value& result, const platform::Value& listener)>;

    ResultFn callback;
    bool isTrainAnimActive = false;
    std::string clientVersion;

    void socialSetCallback(ResultFn fn) { callback = std::move(fn); }
    void socialActionSetClientVersion(const std::string& version);
    // What the title screen tells the client: the build version, and in development the built-in
    // developer sign-in, in staging the staging server. Kept (and logged) for the client to come.
    std::string buildVersion;
    bool usingEmbeddedCredentials = false, usingStagingServer = false;
    void socialActionSetBuildVersion(const std::string& version);
    void socialActionSetUsingEmbeddedCredentials(bool on);
    void socialActionSetUsingStagingServer(bool on);
    // Hands the installed content version over and returns it (nil when none is installed).
    platform::Value socialActionSetContentVersion(const platform::Value& contentVersion);
    // A result of the native library: nothing handles it yet; logged.
    void handleNestaraResult(const platform::Value& result, const platform::Value& listener);

    // The connection probe: when the platform reports a network, a plain HTTP GET of the host (the
    // web service's address, REMOTE, when empty; "http://" is put before a bare host name) with the
    // time-out in seconds (15 when not above 0); connected when an answer arrives, whatever its
    // status. Without a network or an address, not connected (at once).
    using ConnectedFn = std::function<void(bool connected)>;
    void checkInternetConnection(ConnectedFn callback) { checkInternetConnection(std::string(), std::move(callback), 15); }
    void checkInternetConnection(ConnectedFn callback, double timeoutSeconds) {
        checkInternetConnection(std::string(), std::move(callback), timeoutSeconds);
    }
    void checkInternetConnection(const std::string& host, ConnectedFn callback, double timeoutSeconds = 15);
    // Where the probe goes; empty: REMOTE's base address.
    std::string probeUrl;
    // The repeating timers of the online world. The connectivity check probes every
    // INTERNET_CHECK_SECONDS; the multiplayer timers wait for the tutorial; the pandemic check has
    // nothing to check.
    void createInternetConnectionCheckTimer();
    void cancelInternetConnectionCheck();
    void createMultiplayerUpdateTimers() {}
    void cancelMultiplayerUpdateTimers() {}
    void createPandemicCheckTimer() {}
    void cancelPandemicCheckTimer() {}
    bool connected = false;  // the last probe's answer
    // The multiplayer calls need an online account, which the desktop has none of: each answers
    // {errorCode = kNoAccount} at once.
    static constexpr int kNoAccount = -1;
    using AnswerFn = std::function<void(const platform::Value& answer)>;
    void updateAllMultiplayerLocks(AnswerFn callback);
    void updateGetMultiplayerInvites(AnswerFn callback);
    void updateAllMultiplayerEggs(bool force, AnswerFn callback);
    // Sends the player's shared data; the check chain after it ends by calling (and clearing) the
    // application's finishedInitializingUpdate, whether the send worked or not.
    void sendSharedData(AnswerFn callback = nullptr);
    // The snapshot of the player's house and eggs for the online world: nothing while visiting,
    // at most one request under way; `skipReferralSync` leaves the referral code alone; a success
    // clears the user's share-required flag.
    void sendSharedData(bool skipReferralSync, AnswerFn callback);
    bool sharingInFlight() const { return sharing_; }
    // Delivers a result to the pending request's listener (APP.session.qvNestaraListener); while
    // the listener is parked for a suspend, the result is kept for the resume instead.
    void executeNestaraListener(const platform::Value& event);

private:
    std::shared_ptr<platform::TimerRecord> checkTimer_;
    bool sharing_ = false;
};

}  // namespace addons
