/*
 * Fetches one package over HTTP and stores it in the caches folder. start() checks the name and
 * host and sends the request, ended() turns the outcome into a result code and writes the body,
 * and report() passes the code on from a timer. The request and the timer hold the downloader
 * weakly, so the caller must keep its pointer until the result arrives or nothing is reported.
 */
#include "game/uiservices/packageDownloader.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "game/addons/addonserverconfig.h"
#include "platform/archive/archive.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"

namespace util {

// Read when a downloader is created; a later change does not touch those that already exist.
double PackageDownloader::defaultTimeoutSeconds = 60;

namespace {

std::string& hostOverride() {
    // Empty means no override is set, so setting an empty host brings back the web service's
    // address.
    static std::string host;
    return host;
}

int resultOf(const platform::net::HttpEvent& e) {
    using platform::net::HttpError;
    // Only status 200 counts as success; a 404, a 500 or even a 204 becomes "file not found".
    if (!e.isError) return e.status == 200 ? kAssetResultSuccess : kAssetResultFileNotFound;
    switch (e.error) {
        case HttpError::Timeout:
        case HttpError::Refused:
        case HttpError::Unreachable:
        case HttpError::HostNotFound:
            return kAssetResultUnreachable;
        default:
            return kAssetResultCorruptFile;  // a body cut off or spoilt on the way
    }
}

}  // namespace

std::shared_ptr<PackageDownloader> PackageDownloader::create(std::string packageName, EventFn onEvent,
                                                             StatusFn onStatus) {
    // The constructor is private, so make_shared cannot be used. The shared pointer is required,
    // because start() and report() call shared_from_this().
    std::shared_ptr<PackageDownloader> d(new PackageDownloader());
    d->packageName_ = std::move(packageName);
    d->onEvent_ = std::move(onEvent);
    d->onStatus_ = std::move(onStatus);
    return d;
}

// A request left running finds no downloader and reports nothing (the HTTP service may be gone).
PackageDownloader::~PackageDownloader() = default;

std::string PackageDownloader::contentHost() {
    if (!hostOverride().empty()) return hostOverride();
    if (auto remote = qvl1000::global("REMOTE").as<addons::addonserverconfig>()) return remote->url("content");
    return "";
}

void PackageDownloader::setContentHost(const std::string& host) { hostOverride() = host; }

bool PackageDownloader::isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.find('\0') == std::string::npos && platform::archive::isSafeEntryName(name);
}

void PackageDownloader::start() {
    if (started_) return;
    // Set before the checks, so a start that fails at once also uses the downloader up; another
    // try needs a new one.
    started_ = true;
    if (!isPlainFileName(packageName_)) {
        Log::error("PackageDownloader: \"{}\" is no plain file name; nothing fetched", packageName_);
        report(kAssetResultFileNotFound);
        return;
    }
    std::string host = contentHost();
    if (host.empty()) {
        Log::warn("PackageDownloader: no content host; \"{}\" not fetched", packageName_);
        report(kAssetResultUnreachable);
        return;
    }
    if (host.back() != '/') host += '/';
    platform::net::HttpRequest req;
    req.url = host + packageName_;
    req.timeoutSeconds = timeoutSeconds;
    req.progress = static_cast<bool>(onStatus_);
    std::weak_ptr<PackageDownloader> weak = shared_from_this();
    request_ = platform::net::http().request(std::move(req), [weak](platform::net::HttpEvent& e) {
        // The locked pointer also keeps the downloader alive while a handler runs, even if that
        // handler drops the caller's last reference.
        auto d = weak.lock();
        if (!d) return;
        if (e.phase == platform::net::HttpPhase::Progress) {
            if (d->onStatus_)
                d->onStatus_(kAssetResultProgress, static_cast<double>(e.bytesTransferred),
                             static_cast<double>(e.bytesEstimated));
            return;
        }
        d->ended(e);
    });
    // An id of 0 means no request is running, so no event will come and the failure is reported
    // here.
    if (request_ == 0) report(kAssetResultUnreachable);
}

void PackageDownloader::ended(platform::net::HttpEvent& e) {
    // Cleared first, so running() is already false when the result is delivered and a late
    // cancel() does not use an ended request's id.
    request_ = 0;
    int result = resultOf(e);
    if (result != kAssetResultSuccess) {
        Log::info("PackageDownloader: \"{}\" failed: status {} {}", packageName_, e.status, e.errorText);
        report(result);
        return;
    }
    std::string path = platform::pathFor(packageName_, platform::Folder::Caches);
    std::string temp = path + ".part";
    std::string err;
    // The tests run in order and stop at the first failure, so the final name appears only after
    // the whole body was written. An empty path, a failed write and a failed rename all give the
    // same code.
    if (path.empty() || !platform::writeFile(temp, e.body, &err) || !platform::renameFile(temp, path, &err)) {
        Log::error("PackageDownloader: cannot write \"{}\": {}", packageName_, err);
        platform::removeFile(temp);
        report(kAssetResultDriveFull);
        return;
    }
    report(kAssetResultSuccess);
}

void PackageDownloader::report(int result) {
    // Always from the frame, never inside start().
    std::weak_ptr<PackageDownloader> weak = shared_from_this();
    platform::engine().timers.performWithDelay(1, [weak, result](const platform::Value&) {
        // The handler is looked up when the timer fires, so a cancel() made after the download
        // ended still silences the result.
        auto d = weak.lock();
        if (d && d->onEvent_) d->onEvent_(result);
    });
}

void PackageDownloader::cancel() {
    if (request_) platform::net::http().cancel(request_);
    request_ = 0;
    // Dropping the handlers also frees whatever they captured.
    onEvent_ = nullptr;
    onStatus_ = nullptr;
}

}  // namespace util
