#pragma once
// The native library ("plugin.library") as the game calls it: the online world, rewarded video,
// replays, cloud save, the companion watch, achievements, analytics and the disk. This class is
// the library as the desktop build has it; `util/stubMatLibrary` stands in for it with sample
// answers where it cannot load.
//
// The online family sends each request to the online world's address from the settings
// (util::onlineSettings) and holds the answer (platform::net::OnlineLibrary); without an address
// the library does not load. Every request operation goes through `nestara(operation, record)`
// with the operation's name ("nestaraVisit"); its answer is the held record of
// nestaraGetLastResultData (in progress until final; the final one once), or a record pushed to
// the function given to nestaraSetCallback.

#include <functional>
#include <memory>
#include <optional>
#include <string>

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
    // The platform's own achievements screen; false where the platform has none (the desktop's).
    virtual bool showAchievements();
    // How many files the game holds open (the process's descriptors); nothing where unknown.
    virtual platform::Value getOpenFileHandles();
    // Copies a file of the documents folder {filename} to the device's external storage (on a
    // desktop the folder HW_EXTERNAL_STORAGE names, else ~/Documents/hatchwell); the copy's path,
    // or nothing when the name is no plain relative path or the copy fails.
    virtual platform::Value copyToExternalStorage(const platform::Value& record);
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

    // The companion watch: a desktop has none paired, so the library offers no watch
    // (watchIsSupported false); the watch service then sends nothing.
    using WatchRequestFn = std::function<void(const platform::Value& request)>;
    virtual bool watchIsSupported() const { return false; }
    virtual void watchSetCallback(WatchRequestFn fn) { watchCallback_ = std::move(fn); }
    virtual void watchSync(const platform::Value& data) { (void)data; }
    virtual void watchSendEggImage(const std::string& path) { (void)path; }

    // Cloud save: status codes (busy above kStatusBusyBase). This library has no cloud service:
    // always signed out, every request refused.
    static constexpr int kStatusSignedOut = 1, kStatusSignedIn = 2, kStatusBusyBase = 100, kStatusWaiting = 101,
                         kStatusSigningIn = 102, kStatusSigningOut = 103, kStatusDownloading = 104,
                         kStatusUploading = 105;
    virtual int cloudsaveGetStatus() const { return kStatusSignedOut; }
    // The store's cloud service to sign in to ("amazon", "apple", "googleplay").
    // False (logged) without a platform.
    virtual bool cloudsaveSetPlatform(const std::string& platform);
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
    // An ad service record {name "adServiceEvent", request, resultcode, resultdata}.
    static platform::Value adRecord(const char* request, int code, platform::Value data = {});
    // A replay result code by its name in the replay table.
    static int replayCode(const char* name, int fallback);
    AlertFn alert_;
    RecordFn nrCallback_;
    WatchRequestFn watchCallback_;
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

using NativeLibraryFactory = std::function<std::shared_ptr<matLibrary>()>;
// Replaces how "plugin.library" is made (tests); empty: from the settings' address.
void setNativeLibraryFactory(NativeLibraryFactory factory);
// "plugin.library", or null when it cannot load (no allowed address).
std::shared_ptr<matLibrary> loadNativeLibrary();

}  // namespace util
