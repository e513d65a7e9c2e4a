#include "game/util/downloadedFiles.h"

#include <optional>

#include "platform/core/files.h"
#include "platform/display/display.h"
#include "platform/display/image.h"

namespace util::downloadedFiles {

namespace {

namespace display = platform::display;

std::optional<display::Hooks>& saved() {
    static std::optional<display::Hooks> h;
    return h;
}

// A load the downloaded copy may stand in for: from the resources, with a downloaded regular file.
bool downloaded(const std::string& file, const std::string& baseDir) {
    if (file.empty() || !(baseDir.empty() || baseDir == "resource")) return false;
    if (!platform::isSafeRelativeName(file)) return false;
    platform::DirEntry st;
    const std::string path = platform::pathFor(file, platform::Folder::Documents);
    return !path.empty() && platform::statPath(path, st) && st.kind == platform::EntryKind::File;
}

}  // namespace

bool installed() { return saved().has_value(); }

void install() {
    if (installed()) return;
    auto& h = display::hooks();
    saved() = h;
    const display::Hooks before = h;
    auto image = before.newImage ? before.newImage : display::defaultHooks().newImage;
    h.newImage = [image](const display::ImageRequest& r) -> platform::ImageObjectPtr {
        if (!r.sheet && downloaded(r.file, r.baseDir)) {
            display::ImageRequest d = r;
            d.baseDir = "documents";
            if (auto got = image(d); got && !got->isMissing()) return got;
        }
        return image(r);
    };
    auto sheet = before.newImageSheet;
    if (sheet)
        h.newImageSheet = [sheet](const std::string& file, const std::string& baseDir,
                                  const platform::Value& options) -> platform::ImageSheetPtr {
            if (downloaded(file, baseDir))
                if (auto got = sheet(file, "documents", options); got && !got->missing) return got;
            return sheet(file, baseDir, options);
        };
    auto mask = before.newMask;
    if (mask)
        h.newMask = [mask](const std::string& file, const std::string& baseDir) -> platform::MaskPtr {
            if (downloaded(file, baseDir))
                if (auto got = mask(file, "documents")) return got;
            return mask(file, baseDir);
        };
    auto wrapSound = [](std::function<platform::Value(const std::string&, const std::string&)> load) {
        return [load](const std::string& file, const std::string& baseDir) -> platform::Value {
            if (!load) return {};
            if (downloaded(file, baseDir))
                if (auto got = load(file, "documents"); !got.isNil()) return got;
            return load(file, baseDir);
        };
    };
    if (before.loadSound) h.loadSound = wrapSound(before.loadSound);
    if (before.loadStream) h.loadStream = wrapSound(before.loadStream);
}

void uninstall() {
    if (!installed()) return;
    display::hooks() = *saved();
    saved().reset();
}

}  // namespace util::downloadedFiles
