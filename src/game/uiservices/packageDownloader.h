#pragma once
// The downloader of one content package: a GET of "<content host>/<package name>" whose body is
// written whole into the caches folder under the package's name (a temporary file renamed into
// place, so a failed download leaves nothing). The event handler receives one result code when
// the download ends (kAssetResultSuccess 0, else a failure); the status handler progress reports
// (kAssetResultProgress, bytes so far, bytes announced or -1). Both run on the game thread, from
// the frame's HTTP poll. The package name must be a plain file name: anything else fails at once
// (kAssetResultFileNotFound) without a request.

#include <functional>
#include <memory>
#include <string>

#include "platform/net/http.h"

namespace util {

// The asset result codes.
constexpr int kAssetResultSuccess = 0;
constexpr int kAssetResultProgress = 1;
constexpr int kAssetResultFileNotFound = -1;
constexpr int kAssetResultUnreachable = -2;
constexpr int kAssetResultUncompressFailed = -3;
constexpr int kAssetResultCorruptFile = -4;
constexpr int kAssetResultUserCancelled = -5;
constexpr int kAssetResultDriveFull = -6;

class PackageDownloader : public std::enable_shared_from_this<PackageDownloader> {
public:
    using EventFn = std::function<void(int result)>;
    using StatusFn = std::function<void(int result, double bytes, double bytesEstimated)>;

    static std::shared_ptr<PackageDownloader> create(std::string packageName, EventFn onEvent, StatusFn onStatus = {});
    ~PackageDownloader();

    // Starts the download (once); a second call does nothing.
    void start();
    // Stops it: nothing is reported after.
    void cancel();
    bool running() const { return request_ != 0; }

    const std::string& packageName() const { return packageName_; }
    // Where packages come from: the web service's "content" address unless set (tests, tools).
    static std::string contentHost();
    static void setContentHost(const std::string& host);
    // A name that stays a single file in the caches folder.
    static bool isPlainFileName(const std::string& name);
    // Seconds a download may take, connect included (tests shorten it).
    static double defaultTimeoutSeconds;
    double timeoutSeconds = defaultTimeoutSeconds;

private:
    PackageDownloader() = default;
    void ended(platform::net::HttpEvent& e);
    void report(int result);
    std::string packageName_;
    EventFn onEvent_;
    StatusFn onStatus_;
    platform::net::RequestId request_ = 0;
    bool started_ = false;
};

}  // namespace util
