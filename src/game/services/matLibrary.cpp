#include "game/services/matLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "framework/Lumarind/lmLog.h"
#include "game/data/adService.h"
#include "game/data/nestara.h"
#include "game/data/replays.h"
#include "platform/core/files.h"
#include "platform/native/device.h"
#include "platform/net/online.h"

namespace util {

using platform::tbl;
using platform::Value;
namespace nr = data::nestara;
namespace ad = data::adService;

Value matLibrary::adRecord(const char* request, int code, Value data) {
    Value r = tbl({{"name", ad::kAdServiceEvent}, {"request", request}, {"resultcode", code}});
    if (!data.isNil()) r.set("resultdata", data);
    return r;
}

// The recorder's codes are the replay table's.
int matLibrary::replayCode(const char* name, int fallback) { return data::replays::code(name).value_or(fallback); }

// The base: setters keep the record and say success.
int matLibrary::nestaraSetClientVersion(const Value& record) {
    clientVersion = record;
    return nr::kResultSuccess;
}
int matLibrary::nestaraSetContentVersion(const Value& record) {
    contentVersion = record;
    return nr::kResultSuccess;
}
int matLibrary::nestaraSetBuildVersion(const Value& record) {
    buildVersion = record;
    return nr::kResultSuccess;
}
int matLibrary::nestaraSetUsingEmbeddedCredentials(bool) { return nr::kResultSuccess; }
int matLibrary::nestaraSetUsingStagingServer(bool) { return nr::kResultSuccess; }

namespace {

OnlineSettings fromEnvironment() {
    OnlineSettings s;
    if (const char* v = std::getenv("HW_ONLINE_ADDRESS")) s.address = v;
    if (const char* v = std::getenv("HW_ONLINE_TOKEN")) s.token = v;
    if (const char* v = std::getenv("HW_ONLINE_PASSWORD")) s.password = v;
    return s;
}

OnlineSettings& settingsSlot() {
    static OnlineSettings s = fromEnvironment();
    return s;
}

NativeLibraryFactory& factory() {
    static NativeLibraryFactory f;
    return f;
}

// "plugin.library": the online family over the settings' address.
class nativeMatLibrary final : public matLibrary {
public:
    explicit nativeMatLibrary(std::unique_ptr<platform::net::OnlineLibrary> lib) : lib_(std::move(lib)) {}
    const char* typeName() const override { return "plugin.library"; }
    int nestaraSetClientVersion(const Value& record) override {
        matLibrary::nestaraSetClientVersion(record);
        lib_->setClientField("CV", record["CV"]);
        return nr::kResultSuccess;
    }
    int nestaraSetContentVersion(const Value& record) override {
        matLibrary::nestaraSetContentVersion(record);
        lib_->setClientField("CONTENT", record["CONTENT"]);
        return nr::kResultSuccess;
    }
    int nestaraSetBuildVersion(const Value& record) override {
        matLibrary::nestaraSetBuildVersion(record);
        lib_->setClientField("V", record["V"]);
        return nr::kResultSuccess;
    }
    int nestaraSetUsingStagingServer(bool on) override {
        lib_->setClientField("staging", on);
        return nr::kResultSuccess;
    }
    Value nestaraGetLastResultData() override { return lib_->lastResult(); }
    bool nestaraResultDataAvailable() override { return lib_->resultAvailable(); }
    void nestara(const std::string& operation, const Value& record) override {
        const std::string request = nr::requestOfOperation(operation);
        if (request.empty()) {
            Log::warn("plugin.library: no operation {}", operation);
            return;
        }
        lib_->send(request, record);
    }
    void emailParentValidation(const Value& record) override { lib_->post("emailparentvalidation", record); }

private:
    std::unique_ptr<platform::net::OnlineLibrary> lib_;
};

}  // namespace

const OnlineSettings& onlineSettings() { return settingsSlot(); }
void setOnlineSettings(const OnlineSettings& s) { settingsSlot() = s; }

void setNativeLibraryFactory(NativeLibraryFactory f) { factory() = std::move(f); }

std::shared_ptr<matLibrary> loadNativeLibrary() {
    if (factory()) return factory()();
    const OnlineSettings& s = onlineSettings();
    platform::net::OnlineSettings ns;
    ns.address = s.address;
    if (!s.token.empty()) ns.headers.emplace_back("Authorization", "Bearer " + s.token);
    auto lib = platform::net::OnlineLibrary::open(std::move(ns));
    if (!lib) return nullptr;
    return std::make_shared<nativeMatLibrary>(std::move(lib));
}


double matLibrary::checkRemainingDiskSpace() {
    const int64_t bytes =
        platform::native::DeviceServices::freeDiskSpace(platform::folderPath(platform::Folder::Documents));
    return bytes < 0 ? 0 : static_cast<double>(bytes) / 1048576.0;
}

// No advertising service ships with the desktop library: the answer is final at once.
int matLibrary::adsInitialize(const Value&) {
    adResult_ = adRecord(ad::kAdServiceRequestInitialize, ad::kResultInitFailed);
    return ad::kResultInitFailed;
}

int matLibrary::adsShowVideo(const Value&) {
    adResult_ = adRecord(ad::kAdServiceRequestShowVideo, ad::kResultInitFailed);
    return ad::kResultInitFailed;
}

Value matLibrary::adsGetResult() {
    Value r = adResult_;
    if (!r.isNil() && r["resultcode"].toNumber() != ad::kResultInProgress) adResult_ = Value();
    return r;
}

void matLibrary::replayStartRecording(ReplayFn callback) {
    if (callback) callback(tbl({{"phase", "began"}, {"result", replayCode("kReplayResultUnsupported", -1)}}));
}

void matLibrary::replayShowPreview(ReplayFn callback) {
    if (callback) callback(tbl({{"phase", "began"}, {"result", replayCode("kReplayResultUnsupported", -1)}}));
}

bool matLibrary::showAchievements() {
    Log::info("plugin.library: no platform achievements screen on this device");
    return false;
}

Value matLibrary::getOpenFileHandles() {
    std::error_code ec;
    std::filesystem::directory_iterator it("/proc/self/fd", ec), end;
    if (ec) return {};
    double n = 0;
    for (; it != end; it.increment(ec)) {
        if (ec) return {};
        ++n;
    }
    // The listing's own descriptor is among them.
    return n > 0 ? Value(n - 1) : Value();
}

namespace {

std::string externalStorage() {
    if (const char* d = std::getenv("HW_EXTERNAL_STORAGE"); d && *d) return d;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/Documents/hatchwell" : std::string();
}

}  // namespace

Value matLibrary::copyToExternalStorage(const Value& record) {
    const std::string name = record["filename"].toString("");
    const std::string from = name.empty() ? std::string() : platform::pathFor(name, platform::Folder::Documents);
    const std::string dir = externalStorage();
    if (from.empty() || dir.empty() || !platform::fileExists(from)) {
        Log::error("plugin.library: copyToExternalStorage of '{}' has no file or no external storage", name);
        return {};
    }
    std::error_code ec;
    const std::filesystem::path to = std::filesystem::path(dir) / name;
    std::filesystem::create_directories(to.parent_path(), ec);
    if (!ec) std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        Log::error("plugin.library: '{}' not copied to {}: {}", name, dir, ec.message());
        return {};
    }
    return Value(to.string());
}

bool matLibrary::cloudsaveSetPlatform(const std::string& platform) {
    if (platform.empty()) {
        Log::error("Must provide a platform for the cloud saves!");
        return false;
    }
    return true;
}

}  // namespace util
