#pragma once
// The online world's operations on the application object: the result handler and its dispatch
// (every online result ends here), the version setters handed to the native library, the
// connection probe; the ticket-train and cloud loaders never show.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace online {
class StartupChain;
}

namespace addons {

class addonNestara : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonNestara";
    const char* typeName() const override { return "addonNestara"; }
    using ResultFn = std::function<void(const platform::Value& result, const platform::Value& listener)>;

    ResultFn callback;
    bool isTrainAnimActive = false;
    std::string clientVersion;

    // Keeps the handler and registers it with the native library, which may push results to it.
    void socialSetCallback(ResultFn fn);
    // {CV = the client's version} to the library; its code (kResultInvalidInitialization without).
    int socialActionSetClientVersion();
    // What the title screen tells the client: the build version, and in development the built-in
    // developer sign-in, in staging the staging server.
    std::string buildVersion;
    bool usingEmbeddedCredentials = false, usingStagingServer = false;
    void socialActionSetBuildVersion(const std::string& version);
    int socialActionSetUsingEmbeddedCredentials(bool on);
    int socialActionSetUsingStagingServer(bool on);
    // Hands {CONTENT} to the library and returns the version (nil when none is installed).
    platform::Value socialActionSetContentVersion(const platform::Value& contentVersion);

    // The dispatch. handleNestaraResult takes every record (the client's own, the library's
    // pushed ones): a pushed maintenance answer back-dates the hub's refresh; a progress record
    // reads the library's last result and polls again while it is in progress.
    void handleNestaraResult(const platform::Value& result, const platform::Value& listener);
    // Checks the answer (outside input), keeps a higher server version (CV) and serves the given
    // listener, else the pending one, else keeps it for a parked one, else drops it.
    void receiveNestaraResultData(const platform::Value& result, const platform::Value& listener);
    // Without a given listener takes (and empties) the pending slot; a success of "visit",
    // "topuser", "topegg" or "randomegg" starts the visit from its checked house snapshot before
    // the listener runs (without one it becomes kResultProfileDataError); then the listener.
    void executeNestaraListener(const platform::Value& result, const platform::Value& listener);
    // The limits of an answer's texts and lists before any listener sees it.
    static constexpr size_t kMaxAnswerText = 2048;
    static constexpr size_t kMaxAnswerEntries = 256;
    static constexpr double kMaxServerVersion = 1000;
    // The answer as listeners may see it: a record with a whole result code (else
    // kResultUnavailableUnreachable), result data a table (else refused the same way), CV a whole
    // number from 0 to kMaxServerVersion (else left out), texts and lists cut (logged).
    static platform::Value checkedAnswer(const platform::Value& result);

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
    // INTERNET_CONNECTION_CHECK_TIMER ms; the multiplayer timers wait for the tutorial; the pandemic check has
    // nothing to check.
    void createInternetConnectionCheckTimer();
    void cancelInternetConnectionCheck();
    void createMultiplayerUpdateTimers();
    void cancelMultiplayerUpdateTimers();
    void createPandemicCheckTimer() {}
    void cancelPandemicCheckTimer() {}
    bool connected = false;  // the last probe's answer
    // The repeating check's state: warnings shown since the last good probe, and the last tick's
    // result (nil until the first). A tick probes only while a shared egg's care scene is open: the
    // first failure warns; later ones warn again (its OK leads to the nursery) while a care room is
    // open; the connection back refreshes every lock of the player's shared eggs.
    int timeoutCounter = 0;
    platform::Value internetConnection;
    void connectionTick();
    // The shared-egg passes (online/sharedEggSync, online/invitations); each callback once, on
    // every path, with an empty table.
    using AnswerFn = std::function<void(const platform::Value& answer)>;
    void updateAllMultiplayerLocks(AnswerFn callback);
    void updateGetMultiplayerInvites(AnswerFn callback);
    void updateAllMultiplayerEggs(bool force, AnswerFn callback);
    // The start-up chain (online/startupChain) from its share step: referral code, share, giveaway,
    // spells, filters, then the application's finishedInitializingUpdate. Nothing while visiting;
    // `skipReferralSync` leaves the referral code alone.
    void sendSharedData(bool skipReferralSync = false);
    std::shared_ptr<online::StartupChain> chain;
    bool sharingInFlight() const;

private:
    std::shared_ptr<platform::TimerRecord> checkTimer_;
};

}  // namespace addons
