#pragma once
// The asset downloader of the content packages (`APP.assets`): the phones have one; the desktop
// has none (the field stays null), so the title's content check and the download icon run only
// where it exists. Results arrive on the game thread, 1 ms after each happens.

#include <functional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace util {

class AssetDownloader {
public:
    static constexpr int kAssetResultProgress = 1;
    static constexpr int kAssetResultSuccess = 0;
    static constexpr int kAssetResultFileNotFound = -1;
    static constexpr int kAssetResultUnreachable = -2;
    static constexpr int kAssetResultUncompressFailed = -3;
    static constexpr int kAssetResultCorruptFile = -4;
    static constexpr int kAssetResultUserCancelled = -5;
    static constexpr int kAssetResultDriveFull = -6;
    static constexpr int kAssetMismatchedDeviceTime = -7;

    virtual ~AssetDownloader() = default;
    // {result, package {id, name, md5, bytes}, bytesTransferred}.
    using Report = std::function<void(const platform::Value& report)>;
    // Downloads the list and then every package in order; nothing while a download runs.
    virtual void downloadPackages(Report report) = 0;
    // Answers {result, updatesAvailable, updatesReady}; nothing while a check or download runs.
    virtual void checkForUpdates(Report answer) = 0;
    virtual void clearCache() = 0;
    // Packages of the list that are not list files.
    virtual int numUpdatesAvailable() const = 0;
    // Listed packages whose zip has already been downloaded in full.
    virtual int numUpdatesReady() const { return 0; }
    // Downloads as downloadPackages does and installs each package while the next one downloads:
    // each install answers a success event with `unzip` true.
    virtual void downloadAndUnzip(Report report) { downloadPackages(std::move(report)); }
    // Installs the downloaded packages in list order: a success event for the list file and for
    // each package installed, a failure event on the first failure.
    virtual void unzipPackages(Report report) {
        if (report) report(platform::tbl({{"result", kAssetResultFileNotFound}}));
    }
    // Tells the running operation to stop: it answers kAssetResultUserCancelled at its next step,
    // and isActive turns false at once, before that answer. Nothing when no operation runs.
    virtual void cancel() {}
    // An operation runs (a call made meanwhile is ignored and gets no answer).
    virtual bool isActive() const { return false; }
    // The package records ({id, name, md5, bytes}) and the bytes still to download.
    platform::Value packages;
    double bytesAvailable = 0;
};

}  // namespace util
