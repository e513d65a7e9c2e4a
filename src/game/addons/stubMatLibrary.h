#pragma once
// The stub of the native library (util/matLibrary): online requests answered with sample data
// after a round trip's delay, cloud save, rewarded video and replays as the simulator plays
// them, a companion watch that takes what it is sent, and no-ops for the rest. It stands in only
// in development, staging or with HW_SIMULATOR=1: a live build without the library keeps
// APP.matLibrary empty, so its online requests answer "not initialised" instead of sign-ups and
// shares that look sent.

#include <functional>
#include <memory>
#include <string>

#include "game/services/matLibrary.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace util {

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
    bool showAchievements() override;
    platform::Value getOpenFileHandles() override;
    platform::Value copyToExternalStorage(const platform::Value& record) override;
    // The simulator plays a paired watch: it keeps the last table sent and, 500 ms after a
    // picture, answers "fileTransferComplete" with the picture's file name. Elsewhere no watch.
    bool watchIsSupported() const override { return watchPaired; }
    void watchSync(const platform::Value& data) override;
    void watchSendEggImage(const std::string& path) override;
    bool watchPaired = false;
    platform::Value watchData;
    // A request of the paired watch ({request "needsSync"}, {request "basicCare", id, attribute}).
    void watchAsks(const platform::Value& request);
    stubMatLibrary();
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
    platform::TimerHandle cloudTimer_, adTimer_, watchTimer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the timers' closures check it
};

// The stub where it may stand in: environment staging (1) or development (2), or HW_SIMULATOR=1.
std::shared_ptr<matLibrary> loadStubLibrary(int env);
// Tests switch the stub off to see a build without either.
void setStubAvailable(bool on);

}  // namespace util
