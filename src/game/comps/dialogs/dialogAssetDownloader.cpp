/*
 * Makes sure the files of a named package lie unpacked in the caches folder and tells the player
 * how that stands. init downloads the package or, if it is already there, goes straight to
 * checkFileStatus; the archive is then listed, its entries compared with the folder, and extracted
 * if one is missing. Each stage answers through a callback that drops out when the dialog is gone.
 * The ok button stays hidden until a final message, good or bad, is shown.
 */
#include "game/comps/dialogs/dialogAssetDownloader.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "game/util/l10n.h"
#include "game/util/later.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

// The length is compared first, because size() is unsigned and a tail longer than the string would
// make the subtraction wrap round.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Puts off a change to the dialog by a delay of 100 instead of making it inside the current
// callback or init; fn receives the dialog as its argument.
void dialogAssetDownloader::later(std::function<void(dialogAssetDownloader&)> fn) {
    util::later(std::static_pointer_cast<dialogAssetDownloader>(shared_from_this()), 100, std::move(fn));
}

// Empty for a name that is not a plain file name, so no path is built from it; checkFileStatus
// takes an empty path as an absent file.
std::string dialogAssetDownloader::packagePath() const {
    return util::PackageDownloader::isPlainFileName(packageName)
               ? platform::pathFor(packageName, platform::Folder::Caches)
               : std::string();
}

void dialogAssetDownloader::init(const Value& options) {
    name = "dialogAssetDownloader";
    packageName = options["packageName"].toString("");
    Value o = options.isTable() ? options : tbl({});
    std::weak_ptr<dialogAssetDownloader> weak = std::static_pointer_cast<dialogAssetDownloader>(shared_from_this());
    // The default handler is installed only if the caller gave no callback. It reads the button
    // key from the second argument and answers true when the dialog no longer exists.
    if (!o["callback"].isFunction())
        o.set("fn", platform::fn([weak](const platform::Args& a) -> Value {
                  auto d = weak.lock();
                  return Value(!d || d->buttonHandler(a.size() > 1 ? a[1].toString("") : ""));
              }));
    bool unsafe = false;
    if (packageName.empty()) {
        Log::debug("No package name specified for downloading");
    } else if (!util::PackageDownloader::isPlainFileName(packageName)) {
        Log::error("dialogAssetDownloader: package name \"{}\" is no plain file name; refused", packageName);
        unsafe = true;
    } else {
        platform::DirEntry st;
        std::string err;
        if (!platform::statPath(packagePath(), st, &err)) {
            Log::debug("Requested file not found; error: {}", err.empty() ? "No error string provided" : err);
            fileStatus = Absent;
        } else {
            fileStatus = Present;
        }
    }
    // Has to follow the stat above: createBody picks the extracting or the downloading text by
    // fileStatus.
    dialogBase::init(o);
    if (unsafe) {
        later([](dialogAssetDownloader& d) {
            d.setBody("ASSET_DOWNLOADER_DLG_DOWNLOAD_FAILED_BODY");
            d.showOk();
        });
        return;
    }
    if (packageName.empty()) return;
    if (fileStatus == Present) {
        checkFileStatus();
        return;
    }
    downloader = util::PackageDownloader::create(
        packageName,
        [weak](int r) {
            if (auto d = weak.lock(); d && !d->destroyed()) d->downloadEvent(r);
        },
        [weak](int r, double b, double e) {
            if (auto d = weak.lock(); d && !d->destroyed()) d->downloadStatus(r, b, e);
        });
    // The start is delayed as well, and teardown may have cleared the downloader by then, hence
    // the test.
    later([](dialogAssetDownloader& d) {
        if (d.downloader) d.downloader->start();
    });
}

bool dialogAssetDownloader::createBody(const Value& options) {
    Value o = options;
    o.set("title", L("ASSET_DOWNLOADER_DLG_TITLE"));
    o.set("buttons", platform::arr({"ok"}));
    bodyKey = fileStatus == Present ? "ASSET_DOWNLOADER_DLG_EXTRACTING_BODY" : "ASSET_DOWNLOADER_DLG_DOWNLOADING_BODY";
    o.set("text", L(bodyKey));
    if (!dialogBase::createBody(o)) return false;
    // Made but hidden; showOk brings it into view when the work has ended.
    for (auto& b : buttons) b->setVisible(false);
    return true;
}

// showOk switches the buttons together, so the first speaks for them.
bool dialogAssetDownloader::okShown() const { return !buttons.empty() && buttons[0]->isVisible(); }

void dialogAssetDownloader::showOk() {
    for (auto& b : buttons) b->setVisible(true);
}

void dialogAssetDownloader::setBody(const std::string& key) {
    // The key is kept beside the translated text so that downloadEvent can tell which message is
    // showing.
    bodyKey = key;
    createBodyText(Value(L(key)), false, 35);
}

bool dialogAssetDownloader::buttonHandler(const std::string& key) {
    (void)key;
    return true;
}

// Updates fileStatus at once, but the outcome for the player comes later through zipListEvent.
// downloadEvent relies on the immediate part when it tests fileStatus right after the call.
void dialogAssetDownloader::checkFileStatus() {
    std::string path = packagePath();
    platform::DirEntry st;
    std::string err;
    if (path.empty() || !platform::statPath(path, st, &err)) {
        Log::debug("Requested file not found; error: {}", err.empty() ? "No error string provided" : err);
        fileStatus = Absent;
        return;
    }
    fileStatus = Present;
    std::weak_ptr<dialogAssetDownloader> weak = std::static_pointer_cast<dialogAssetDownloader>(shared_from_this());
    platform::archive::list(path, [weak](const platform::archive::ArchiveResult& r) {
        if (auto d = weak.lock(); d && !d->destroyed()) d->zipListEvent(r);
    });
}

void dialogAssetDownloader::downloadEvent(int result) {
    Log::debug("dialogAssetDownloader: download ended with {}", result);
    downloader = nullptr;
    if (result == util::kAssetResultSuccess) {
        checkFileStatus();
        if (fileStatus == Present) {
            // Ready only once the listing or extraction has confirmed the files.
            if (bodyKey == "ASSET_DOWNLOADER_DLG_DOWNLOADING_BODY") setBody("ASSET_DOWNLOADER_DLG_EXTRACTING_BODY");
            return;
        }
    }
    // Reached in two cases: the download failed, or it reported success but the package is not at
    // its path.
    later([](dialogAssetDownloader& d) {
        d.setBody("ASSET_DOWNLOADER_DLG_DOWNLOAD_FAILED_BODY");
        d.showOk();
    });
}

void dialogAssetDownloader::downloadStatus(int result, double bytes, double estimated) {
    Log::debug("dialogAssetDownloader: status {} ({} of {} bytes)", result, bytes, estimated);
}

void dialogAssetDownloader::zipListEvent(const platform::archive::ArchiveResult& result) {
    auto extractFailed = [](dialogAssetDownloader& d) {
        d.setBody("ASSET_DOWNLOADER_DLG_EXTRACT_FAILED_BODY");
        d.showOk();
    };
    if (result.isError) {
        Log::warn("dialogAssetDownloader: cannot list \"{}\": {}", packageName, result.error);
        later(extractFailed);
        return;
    }
    // Every name is checked before any is looked up: none may lead out of the caches folder.
    for (const auto& e : result.entries)
        if (!platform::archive::isSafeEntryName(e.name)) {
            Log::warn("dialogAssetDownloader: \"{}\" holds the unsafe entry \"{}\"; not extracted", packageName, e.name);
            later(extractFailed);
            return;
        }
    bool missing = false;
    for (const auto& e : result.entries) {
        // Folder entries and DS_Store files do not count. For "art/", "art/a.png" and
        // "art/.DS_Store" only "art/a.png" is looked up; if it exists, nothing is extracted.
        if (endsWith(e.name, "/") || endsWith(e.name, "DS_Store")) continue;
        std::string p = platform::pathFor(e.name, platform::Folder::Caches);
        if (p.empty() || !platform::fileExists(p)) {
            // One absent file is enough, since the archive is extracted as a whole.
            missing = true;
            break;
        }
    }
    if (!missing) {
        later([](dialogAssetDownloader& d) {
            d.showOk();
            d.setBody("ASSET_DOWNLOADER_DLG_FILES_READY_BODY");
        });
        return;
    }
    // Set when extraction is started; success or failure arrives in zipExtractEvent.
    extracted = true;
    std::weak_ptr<dialogAssetDownloader> weak = std::static_pointer_cast<dialogAssetDownloader>(shared_from_this());
    platform::archive::extract(packagePath(), platform::folderPath(platform::Folder::Caches),
                               [weak](const platform::archive::ArchiveResult& r) {
                                   if (auto d = weak.lock(); d && !d->destroyed()) d->zipExtractEvent(r);
                               });
}

void dialogAssetDownloader::zipExtractEvent(const platform::archive::ArchiveResult& result) {
    if (!result.isError) {
        later([](dialogAssetDownloader& d) {
            d.showOk();
            d.setBody("ASSET_DOWNLOADER_DLG_FILES_READY_BODY");
        });
        return;
    }
    Log::warn("dialogAssetDownloader: cannot extract \"{}\": {}", packageName, result.error);
    later([](dialogAssetDownloader& d) {
        d.setBody("ASSET_DOWNLOADER_DLG_EXTRACT_FAILED_BODY");
        d.showOk();
    });
}

void dialogAssetDownloader::teardown() {
    // Cancelled before the pointer is dropped, so that a running download is told to stop rather
    // than just losing its owner here.
    if (downloader) downloader->cancel();
    downloader = nullptr;
    dialogBase::teardown();
}

void registerAssetDownloaderDialog() {
    auto& reg = qvl1000::classes();
    if (!reg.has(dialogAssetDownloader::kModulePath))
        reg.add<dialogAssetDownloader>(dialogAssetDownloader::kModulePath);
}

namespace {
const DialogKind kKind(registerAssetDownloaderDialog);
}  // namespace

}  // namespace comps
