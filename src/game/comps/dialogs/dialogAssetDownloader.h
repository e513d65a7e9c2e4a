#pragma once
// The asset download dialog ("dialogAssetDownloader", option packageName): fetches one package, a
// zip archive, into the caches folder when it is not there, makes sure its files are extracted
// beside it, and says what it is doing: downloading, extracting, ready or failed. "Ready" shows
// only once the listing or the extraction confirmed the files. The OK button shows when the files
// are ready and after a failure, so every player can leave.

#include <memory>
#include <string>

#include "game/comps/dialogs/dialogBase.h"
#include "game/uiservices/packageDownloader.h"
#include "platform/archive/archive.h"

namespace comps {

class dialogAssetDownloader : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogAssetDownloader";
    enum FileStatus { Absent = 0, Present = 1 };

    static std::shared_ptr<dialogAssetDownloader> create(const platform::Value& options = {}) {
        return make<dialogAssetDownloader>(options);
    }
    const char* typeName() const override { return "dialogAssetDownloader"; }

    std::string packageName;
    int fileStatus = Absent;
    std::shared_ptr<util::PackageDownloader> downloader;
    std::string bodyKey;  // the text key shown
    bool extracted = false;  // an extraction ran

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    bool buttonHandler(const std::string& key);
    void checkFileStatus();
    void downloadEvent(int result);
    void downloadStatus(int result, double bytes, double estimated);
    void zipListEvent(const platform::archive::ArchiveResult& result);
    void zipExtractEvent(const platform::archive::ArchiveResult& result);
    bool okShown() const;

protected:
    void teardown() override;

private:
    void setBody(const std::string& key);
    void later(std::function<void(dialogAssetDownloader&)> fn);
    void showOk();
    std::string packagePath() const;
};

void registerAssetDownloaderDialog();

}  // namespace comps
