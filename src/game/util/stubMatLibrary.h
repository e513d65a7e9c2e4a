#pragma once
// The native library ("plugin.library") as the game calls it, and its stub.
//
// The library is our own: its online family sends each request to the online world's address
// from the settings (util::onlineSettings) and holds the answer (platform::net::OnlineLibrary).
// Without an address it does not load. The stub answers with sample data after a round trip's
// delay, and stands in only in development, staging or with HW_SIMULATOR=1: a live build without
// the library keeps APP.matLibrary empty, so its online requests answer "not initialised"
// instead of sign-ups and shares that look sent.
//
// Every request operation of the online family goes through `nestara(operation, record)` with
// the operation's name ("nestaraVisit"); its answer is the held record of
// nestaraGetLastResultData (in progress until final; the final one once), or a record pushed to
// the function given to nestaraSetCallback.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace util {

class matLibrary : public platform::Object {
public:
    const char* typeName() const override { return "matLibrary"; }
    using AlertFn = std::function<void(const std::string& name, const std::string& message)>;
    using RecordFn = std::function<void(const platform::Value& record)>;
    virtual bool isStub() const { return false; }
    virtual void init(AlertFn alert) { alert_ = std::move(alert); }
    virtual void initializeAnalytics(const std::string&) {}
    virtual void logEvent(const std::string&, const platform::Value&) {}
    // Megabytes free where the game keeps its files (0 when it cannot be read).
    virtual double checkRemainingDiskSpace();
    virtual bool analyticsStarted() const { return false; }
    // Unlocks the platform's achievement named by a badge's platform record {id = {googleplay}};
    // the stub, with no platform service, ignores it.
    virtual void unlockAchievement(const platform::Value& record) { (void)record; }
    // Signs a content network's access policy (Base64); nothing where no signing key ships.
    virtual std::optional<std::string> cloudfrontEncryptPolicy(const std::string& policy) {
        (void)policy;
        return std::nullopt;
    }

    // Rewarded video: requests answer through the held record of adsGetResult (in progress until
    // final; the final one once). This library carries no advertising service: every request is
    // refused with the ad service's "init failed".
    virtual int adsInitialize(const platform::Value& record);
    virtual int adsShowVideo(const platform::Value& record);
    virtual platform::Value adsGetResult();

    // Screen-recording replays: {phase, result, replayAvailable} to the record's callback. This
    // library has no recorder: unsupported.
    using ReplayFn = std::function<void(const platform::Value& event)>;
    virtual bool replayIsSupported() const { return false; }
    virtual bool replayIsAvailable() const { return false; }
    virtual bool replayIsActive() const { return false; }
    virtual void replayStartRecording(ReplayFn callback);
    virtual void replayStopRecording() {}
    virtual void replayShowPreview(ReplayFn callback);

    // Cloud save: status codes (busy above kStatusBusyBase). This library has no cloud service:
    // always signed out, every request refused.
    static constexpr int kStatusSignedOut = 1, kStatusSignedIn = 2, kStatusBusyBase = 100, kStatusWaiting = 101,
                         kStatusSigningIn = 102, kStatusSigningOut = 103, kStatusDownloading = 104,
                         kStatusUploading = 105;
    virtual int cloudsaveGetStatus() const { return kStatusSignedOut; }
    // The store's cloud service to sign in to ("amazon", "apple", "googleplay").
    virtual void cloudsaveSetPlatform(const std::string&) {}
    virtual void cloudsaveSignIn() {}
    virtual void cloudsaveSignOut() {}
    virtual platform::Value cloudsaveGetSaveList(const platform::Value&) { return {}; }
    virtual bool cloudsaveDownloadData(const platform::Value&) { return false; }
    virtual bool cloudsaveUploadData(const platform::Value&) { return false; }

    // The online family.
    virtual void nestaraSetCallback(RecordFn fn) { nrCallback_ = std::move(fn); }
    virtual int nestaraSetClientVersion(const platform::Value& record);
    virtual int nestaraSetContentVersion(const platform::Value& record);
    virtual int nestaraSetBuildVersion(const platform::Value& record);
    virtual int nestaraSetUsingEmbeddedCredentials(bool on);
    virtual int nestaraSetUsingStagingServer(bool on);
    // A library without the online family holds nothing and sends nothing.
    virtual platform::Value nestaraGetLastResultData() { return {}; }
    virtual bool nestaraResultDataAvailable() { return false; }
    virtual void nestara(const std::string&, const platform::Value&) {}
    virtual void emailParentValidation(const platform::Value&) {}

    platform::Value clientVersion, contentVersion, buildVersion;

protected:
    AlertFn alert_;
    RecordFn nrCallback_;
    platform::Value adResult_;
};

// Where the online world is and how to sign in to it: from the environment (HW_ONLINE_ADDRESS,
// HW_ONLINE_TOKEN, HW_ONLINE_PASSWORD), never from the code or the shipped files.
struct OnlineSettings {
    std::string address;
    std::string token;     // sent as the credential of every request
    std::string password;  // the sign-up's shared registration password
};
const OnlineSettings& onlineSettings();
void setOnlineSettings(const OnlineSettings& settings);  // tests, development tools

class stubMatLibrary final : public matLibrary {
public:
    static constexpr const char* kModulePath = "util.stubMatLibrary";
    const char* typeName() const override { return "stubMatLibrary"; }
    bool isStub() const override { return true; }
    ~stubMatLibrary() override;
    double checkRemainingDiskSpace() override { return 42; }
    int adsInitialize(const platform::Value& record) override;
    int adsShowVideo(const platform::Value& record) override;
    bool replayIsSupported() const override { return true; }
    bool replayIsAvailable() const override { return true; }
    bool replayIsActive() const override { return static_cast<bool>(replay_); }
    void replayStartRecording(ReplayFn callback) override;
    void replayStopRecording() override;
    int cloudsaveGetStatus() const override { return cloudStatus_; }
    void cloudsaveSignIn() override;
    void cloudsaveSignOut() override;
    platform::Value cloudsaveGetSaveList(const platform::Value& record) override;
    bool cloudsaveDownloadData(const platform::Value& record) override;
    bool cloudsaveUploadData(const platform::Value& record) override;
    void init(AlertFn alert) override;
    int nestaraSetUsingEmbeddedCredentials(bool) override;
    int nestaraSetUsingStagingServer(bool) override;
    platform::Value nestaraGetLastResultData() override;
    bool nestaraResultDataAvailable() override;
    void nestara(const std::string& operation, const platform::Value& record) override;

    // The held record (open for the gallery and the tests).
    platform::Value lastResultData;
    // The sample snapshot every house answer shares (a visit changes its activeHouse).
    platform::Value sampleSnapshot();
    bool hasCallback() const { return static_cast<bool>(nrCallback_); }

private:
    platform::Value snapshot_;
    ReplayFn replay_;
    int cloudStatus_ = kStatusSignedOut;
    platform::Value saveList_;
    // After 1000 ms the status becomes `then` (and `done` runs first).
    void cloudLater(int busy, int then, std::function<void()> done = nullptr);
    // Signed in and idle; else false, starting a sign-in unless the record says disableSignIn.
    bool cloudReady(const platform::Value& record);
    platform::TimerHandle cloudTimer_, adTimer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the timers' closures check it
};

using NativeLibraryFactory = std::function<std::shared_ptr<matLibrary>()>;
// Replaces how "plugin.library" is made (tests); empty: from the settings' address.
void setNativeLibraryFactory(NativeLibraryFactory factory);
// "plugin.library", or null when it cannot load (no allowed address).
std::shared_ptr<matLibrary> loadNativeLibrary();
// The stub where it may stand in: environment staging (1) or development (2), or HW_SIMULATOR=1.
std::shared_ptr<matLibrary> loadStubLibrary(int env);
// Tests switch the stub off to see a build without either.
void setStubAvailable(bool on);

}  // namespace util
