#pragma once
// A scripted double of the content service, for the tests and the gallery (the game's own
// downloader is util::NetAssetDownloader, uiservices/assetDownloader.h). It
// holds a package list (the list file first), knows which packages are downloaded and installed,
// and answers as the phones' downloader does: one operation at a time (a call made while one runs
// is ignored and gets no answer), every event delivered by a 1 ms timer, `cancel` turning
// `isActive` false at once while the stopped operation answers kAssetResultUserCancelled at its
// next step. A fault can be scripted at a package of an operation. Nothing is fetched and no file
// is written.

#include <optional>
#include <string>
#include <vector>

#include "game/util/assets.h"
#include "platform/core/timer.h"

namespace util {

class ScriptedAssetDownloader : public AssetDownloader, public std::enable_shared_from_this<ScriptedAssetDownloader> {
public:
    struct Package {
        std::string name;
        double bytes = 0;
        bool downloaded = false, installed = false;
    };
    struct Fault {
        std::string operation;  // "check", "download", "unzip"
        int package = 0;        // 1-based place in the list (0: at once)
        int result = kAssetResultUnreachable;
    };

    // A list file and the packages (name, bytes); `changed` says the server's content differs.
    static std::shared_ptr<ScriptedAssetDownloader> create(const std::vector<std::pair<std::string, double>>& packages,
                                                           bool changed = true);

    std::vector<Package> list;
    bool changed = true;
    std::optional<Fault> fault;  // used once
    int progressSteps = 2;       // progress events per package
    int started = 0;             // operations started (ignored calls not counted)
    std::string installedVersion;
    bool listed = false;         // the list is known (after a check or a download)

    void downloadPackages(Report report) override;
    void downloadAndUnzip(Report report) override;
    void checkForUpdates(Report answer) override;
    void unzipPackages(Report report) override;
    void clearCache() override;
    void cancel() override;
    bool isActive() const override { return active_; }
    int numUpdatesAvailable() const override;
    int numUpdatesReady() const override;

private:
    using Step = std::function<platform::Value()>;  // nil: nothing to send at this step
    struct Op {
        std::vector<Step> steps;
        size_t at = 0;
        Report report;
        bool cancelled = false;
    };
    void run(std::vector<Step> steps, Report report);
    void next(const std::shared_ptr<Op>& op);
    void refreshRecords();
    platform::Value packageRecord(size_t i) const;
    bool takeFault(const std::string& op, int package, int& result);
    std::vector<Step> transferSteps(bool unzip);
    std::shared_ptr<Op> op_;
    bool active_ = false;
};

}  // namespace util
