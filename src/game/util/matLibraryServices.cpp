// The native library's services beside the online world: rewarded video, replays, cloud save and
// the disk, as this desktop library answers them and as the stub does.
#include "framework/Lumarind/lmLog.h"
#include "game/data/adService.h"
#include "game/data/replays.h"
#include "game/util/stubMatLibrary.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/native/device.h"

namespace util {

using platform::tbl;
using platform::Value;
namespace ad = data::adService;

namespace {

// A nil data adds no "resultdata" key at all, so a reader can tell a bare outcome from one that
// carries a payload.
Value adRecord(const char* request, int code, Value data = {}) {
    Value r = tbl({{"name", ad::kAdServiceEvent}, {"request", request}, {"resultcode", code}});
    if (!data.isNil()) r.set("resultdata", data);
    return r;
}

// The recorder's codes are the replay table's.
int replayCode(const char* name, int fallback) { return data::replays::code(name).value_or(fallback); }
// The fallback counts only when the replay table has no code under that name; a code found there
// wins, even if it differs.
int replaySuccess() { return replayCode("kReplayResultSuccess", 0); }
int replayUnsupported() { return replayCode("kReplayResultUnsupported", -1); }

}  // namespace

// A negative byte count reads as an empty disk, so callers never see a value below 0. The rest is
// divided by 1024 * 1024: 5242880 bytes give 5.0, and fractions are kept.
double matLibrary::checkRemainingDiskSpace() {
    const int64_t bytes =
        platform::native::DeviceServices::freeDiskSpace(platform::folderPath(platform::Folder::Documents));
    return bytes < 0 ? 0 : static_cast<double>(bytes) / 1048576.0;
}

// No advertising service ships with the desktop library: the answer is final at once.
int matLibrary::adsInitialize(const Value&) {
    // The outcome goes out twice: as the return value, and as a record that waits for
    // adsGetResult.
    adResult_ = adRecord(ad::kAdServiceRequestInitialize, ad::kResultInitFailed);
    return ad::kResultInitFailed;
}

int matLibrary::adsShowVideo(const Value&) {
    adResult_ = adRecord(ad::kAdServiceRequestShowVideo, ad::kResultInitFailed);
    return ad::kResultInitFailed;
}

Value matLibrary::adsGetResult() {
    // The copy is taken before the member is cleared. A record still in progress stays in place,
    // so polling sees it again; a finished one is handed out once, and the next call gives nil
    // until another request stores a record.
    Value r = adResult_;
    if (!r.isNil() && r["resultcode"].toNumber() != ad::kResultInProgress) adResult_ = Value();
    return r;
}

void matLibrary::replayStartRecording(ReplayFn callback) {
    // The callback runs before this method returns, so a caller must be ready for the answer while
    // still inside its own call.
    if (callback) callback(tbl({{"phase", "began"}, {"result", replayUnsupported()}}));
}

void matLibrary::replayShowPreview(ReplayFn callback) {
    if (callback) callback(tbl({{"phase", "began"}, {"result", replayUnsupported()}}));
}

// ---- the stub ----

// The stub may go while the engine's timers are being torn down (a timer's closure held the last
// reference): its own timers are left to fire into nothing instead of being cancelled there.
stubMatLibrary::~stubMatLibrary() = default;

// Plays an initialisation that succeeds after 1.5 seconds. The return value says only that the
// request was accepted; the outcome comes from adsGetResult, which shows "in progress" until the
// timer replaces the record.
int stubMatLibrary::adsInitialize(const Value&) {
    Log::debug("plugin.library adsInitialize() called on stub library");
    adResult_ = adRecord(ad::kAdServiceRequestInitialize, ad::kResultInProgress);
    // Both ad requests share one timer and one record. Without the cancel, an initialise timer
    // still pending when a video is requested would overwrite the video's record with its own
    // success.
    platform::engine().timers.cancel(adTimer_);
    adTimer_ = platform::engine().timers.performWithDelay(1500, [this, alive = std::weak_ptr<int>(alive_)](const Value&) {
        // This test must come before any use of the captured this: the destructor does not cancel
        // the timer, so it can fire after the object is gone.
        if (alive.expired()) return;
        adResult_ = adRecord(ad::kAdServiceRequestInitialize, ad::kResultSuccess);
    });
    return ad::kResultSuccess;
}

int stubMatLibrary::adsShowVideo(const Value&) {
    Log::debug("plugin.library adsShowVideo() called on stub library");
    adResult_ = adRecord(ad::kAdServiceRequestShowVideo, ad::kResultInProgress);
    platform::engine().timers.cancel(adTimer_);
    adTimer_ = platform::engine().timers.performWithDelay(3000, [this, alive = std::weak_ptr<int>(alive_)](const Value&) {
        if (alive.expired()) return;
        // The finished record also carries the reward, one "charms", under resultdata; the
        // in-progress record has no such key.
        adResult_ = adRecord(ad::kAdServiceRequestShowVideo, ad::kResultSuccess,
                             tbl({{"showVideoResult", ad::kResultVideoAdViewed},
                                  {"showVideoRewardName", "charms"},
                                  {"showVideoRewardAmount", 1}}));
    });
    return ad::kResultSuccess;
}

// replay_ is both the callback and the mark that a recording runs. A second start is refused
// through the new caller's callback, and the running recording keeps its own.
void stubMatLibrary::replayStartRecording(ReplayFn callback) {
    if (replay_) {
        if (callback) callback(tbl({{"phase", "began"}, {"result", replayCode("kReplayResultFailedToStart", -5803)}}));
        return;
    }
    // A caller without a callback gets an empty function in its place; a null replay_ would read
    // as "not recording", and stopping would then do nothing.
    replay_ = callback ? std::move(callback) : ReplayFn([](const Value&) {});
    replay_(tbl({{"phase", "began"}, {"result", replaySuccess()}}));
}

void stubMatLibrary::replayStopRecording() {
    if (!replay_) return;
    // The callback is taken out and the member cleared before the call, so the callback may itself
    // start a new recording without being refused or having its state wiped afterwards.
    auto cb = std::move(replay_);
    replay_ = nullptr;
    cb(tbl({{"phase", "ended"}, {"result", replaySuccess()}, {"replayAvailable", false}}));
}

// Shared course of the cloud operations: the busy status is set at once, and a second later done
// runs and the status becomes then. There is one timer, so a new call drops a pending operation
// along with its done; the callers therefore test for a busy status first.
void stubMatLibrary::cloudLater(int busy, int then, std::function<void()> done) {
    cloudStatus_ = busy;
    platform::engine().timers.cancel(cloudTimer_);
    cloudTimer_ = platform::engine().timers.performWithDelay(1000, [this, then, done, alive = std::weak_ptr<int>(alive_)](const Value&) {
        if (alive.expired()) return;
        // The work comes before the status change, so whoever sees the closing status also finds
        // the result in place, such as the filled saveList_.
        if (done) done();
        cloudStatus_ = then;
    });
}

void stubMatLibrary::cloudsaveSignIn() {
    // Statuses above kStatusBusyBase mean an operation is running. Signing in again during one, or
    // when already signed in, changes nothing.
    if (cloudStatus_ > kStatusBusyBase || cloudStatus_ == kStatusSignedIn) return;
    cloudLater(kStatusSigningIn, kStatusSignedIn);
}

void stubMatLibrary::cloudsaveSignOut() {
    if (cloudStatus_ > kStatusBusyBase || cloudStatus_ != kStatusSignedIn) return;
    cloudLater(kStatusSigningOut, kStatusSignedOut);
}

// Made to be called repeatedly: nil means "not yet", whether signed out, busy or still fetching.
// From signed out, the first call starts the sign-in, a later one starts the fetch, and one after
// that returns the list.
Value stubMatLibrary::cloudsaveGetSaveList(const Value& record) {
    if (cloudStatus_ > kStatusBusyBase) return {};
    if (cloudStatus_ != kStatusSignedIn) {
        if (!record["disableSignIn"].truthy()) cloudsaveSignIn();
        return {};
    }
    // cloudLater only sets the timer, so the call that starts the fetch still returns nil. The
    // list it brings is empty but not nil, which stops another fetch from starting.
    if (saveList_.isNil()) cloudLater(kStatusWaiting, kStatusSignedIn, [this] { saveList_ = platform::arr(); });
    return saveList_;
}

// A false answer may have a side effect: unless the record sets disableSignIn, it starts a
// sign-in, and the caller has to ask again once that is over.
bool stubMatLibrary::cloudReady(const Value& record) {
    if (cloudStatus_ > kStatusBusyBase) return false;
    if (cloudStatus_ != kStatusSignedIn) {
        if (!record["disableSignIn"].truthy()) cloudsaveSignIn();
        return false;
    }
    return true;
}

bool stubMatLibrary::cloudsaveDownloadData(const Value& record) {
    if (!record["filename"].isString() || !record["savename"].isString()) {
        Log::error("Caller must provide args.filename and args.savename");
        return false;
    }
    if (!cloudReady(record)) return false;
    // True means the download has begun, not ended. No file is written here; only the status
    // moves, from downloading back to signed in.
    cloudLater(kStatusDownloading, kStatusSignedIn);
    return true;
}

bool stubMatLibrary::cloudsaveUploadData(const Value& record) {
    if (!record["filename"].isString() || !record["savename"].isString() || !record["savedesc"].isString()) {
        Log::error("Caller must provide args.filename, args.savename and args.savedesc");
        return false;
    }
    if (!cloudReady(record)) return false;
    // The name is built now and captured by value, because the closure runs a second later and
    // must not depend on the caller's record.
    const std::string zip = record["savename"].str() + ".zip";
    cloudLater(kStatusUploading, kStatusSignedIn, [zip] {
        const std::string path = platform::pathFor(zip, platform::Folder::Documents);
        std::string why;
        // An archive that does not exist is passed over silently; only a removal that fails is
        // logged, and the status returns to signed in either way.
        if (!path.empty() && platform::fileExists(path) && !platform::removeFile(path, &why))
            Log::error("Failed to remove '{}' because '{}'", path, why);
    });
    return true;
}

}  // namespace util
