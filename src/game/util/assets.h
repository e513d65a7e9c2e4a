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
    // The package records ({id, name, md5, bytes}) and the bytes still to download.
    platform::Value packages;
    double bytesAvailable = 0;
};

}  // namespace util
