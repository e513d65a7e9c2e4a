/*
 * Puts wrappers around the display's loader hooks that try the documents folder before the
 * resources. install saves the hooks in force and replaces them; each wrapper notes the load, asks
 * downloaded whether a copy may stand in, and falls back to the original request when that copy
 * fails. The notes go into one shared tally, which resetReferences empties and printTypeCount
 * turns into lines. Nothing is noted unless a switch is on and the application runs in a
 * development environment.
 */
#include "game/util/downloadedFiles.h"

#include <cstdio>
#include <optional>
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"
#include "platform/display/image.h"

namespace util::downloadedFiles {

namespace {

namespace display = platform::display;

// The hooks as they were before install; empty while nothing is installed.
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

#ifndef HW_ASSET_REFERENCES
// A build switches a diagnostic on by defining its macro as non-zero. Left undefined, each one is
// 0.
#define HW_ASSET_REFERENCES 0
#endif
#ifndef HW_ASSET_COUNTS
#define HW_ASSET_COUNTS 0
#endif
#ifndef HW_ASSET_COUNT_FILES
#define HW_ASSET_COUNT_FILES 0
#endif

// The order in which the counts are printed. The names must match those passed to noteLoad, or a
// kind would be counted and not printed.
constexpr const char* kKinds[] = {"image", "imagerect", "imagesheet", "mask", "sound", "stream"};

// Starts with the build's switches until setDiagnostics replaces them. The counts go from kind to
// file to number of loads.
struct Tally {
    Diagnostics on = buildDiagnostics();
    std::set<std::string> referenced;
    std::map<std::string, std::map<std::string, int>> counts;
};
Tally& tally() {
    static Tally t;
    return t;
}

// Without an application context this is false, so loads made before there is one are not noted.
bool development() {
    auto app = game::context();
    return app && app->env >= qvl1100::qvApplicationBase::ENV_DEV;
}

// Every wrapped load of a file name.
void noteLoad(const char* kind, const std::string& file) {
    Tally& t = tally();
    if (file.empty() || !(t.on.outputReferencedAssets || t.on.outputCountedAssets) || !development()) return;
    // insert reports true only for a name not yet in the set, which limits the line to one per
    // file between resets.
    if (t.on.outputReferencedAssets && t.referenced.insert(file).second) Log::info("** ASSET REFERENCE ** {}", file);
    if (t.on.outputCountedAssets) ++t.counts[kind][file];
}

}  // namespace

const Diagnostics& buildDiagnostics() {
    static const Diagnostics d{HW_ASSET_REFERENCES != 0, HW_ASSET_COUNTS != 0, HW_ASSET_COUNT_FILES != 0};
    return d;
}

// Changes the switches alone; names and counts gathered so far stay.
void setDiagnostics(const Diagnostics& d) { tally().on = d; }

void resetReferences(const std::string& entered) {
    Tally& t = tally();
    // Both are emptied whatever the switches say; only the log line depends on them.
    t.referenced.clear();
    t.counts.clear();
    if ((t.on.outputReferencedAssets || t.on.outputCountedAssets) && development()) Log::debug("asset references reset for {}", entered);
}

void entered(const std::string& name) {
    resetReferences(name);
    if (!tally().on.outputCountedAssets || !development()) return;
    // The callback captures nothing and prints the tally as it stands when it fires. If another
    // switch comes within the second, the first print shows the loads since that later reset.
    platform::engine().timers.performWithDelay(1000, [](const platform::Value&) { printTypeCount(); });
}

std::vector<std::string> printTypeCount() {
    Tally& t = tally();
    std::vector<std::string> lines;
    if (!t.on.outputCountedAssets || !development()) return lines;
    // snprintf stops at the buffer's size, so a very long file name is cut in the printed line.
    char line[256];
    for (const char* kind : kKinds) {
        // Looked up with find, as operator[] would add an empty kind to the counts.
        const auto it = t.counts.find(kind);
        const size_t unique = it == t.counts.end() ? 0 : it->second.size();
        std::snprintf(line, sizeof line, "-- >> %zu unique assets loaded of type: %s <<", unique, kind);
        lines.emplace_back(line);
        if (!t.on.printEachFile) continue;
        if (unique == 0) {
            std::snprintf(line, sizeof line, "-- >> Type: %-10s, No assets were loaded for this type!!!<<", kind);
            lines.emplace_back(line);
            continue;
        }
        for (const auto& [file, n] : it->second) {
            std::snprintf(line, sizeof line, "-- >> Type: %-10s, File: %-50s, Loaded [%i] times<<", kind, file.c_str(), n);
            lines.emplace_back(line);
        }
    }
    for (const auto& l : lines) Log::debug("{}", l);
    return lines;
}

const std::map<std::string, std::map<std::string, int>>& countedAssets() { return tally().counts; }

namespace {

// The image loader's wrapper, by name: a display whose hooks were reset since (a test's fresh
// start) has lost the wrappers and takes them again.
struct ImageWrapper {
    std::function<platform::ImageObjectPtr(const display::ImageRequest&)> image;
    platform::ImageObjectPtr operator()(const display::ImageRequest& r) const {
        // A picture taken from a sheet is not noted or redirected here, because the sheet's own
        // load already was.
        if (!r.sheet) noteLoad(r.sized ? "imagerect" : "image", r.file);
        if (!r.sheet && downloaded(r.file, r.baseDir)) {
            display::ImageRequest d = r;
            d.baseDir = "documents";
            if (auto got = image(d); got && !got->isMissing()) return got;
        }
        return image(r);
    }
};

}  // namespace

// Both halves are needed. After a reset of the hooks the saved set is still there but the image
// hook is no longer an ImageWrapper, so this is false and install wraps again. A lambda could not
// be recognised this way, as its type has no name.
bool installed() { return saved().has_value() && display::hooks().newImage.target<ImageWrapper>() != nullptr; }

void install() {
    if (installed()) return;
    auto& h = display::hooks();
    // Saved before the first hook is replaced, so uninstall gets the unwrapped set.
    saved() = h;
    const display::Hooks before = h;
    // The wrapper calls its inner loader without a check, so an empty hook is replaced by the
    // default one.
    auto image = before.newImage ? before.newImage : display::defaultHooks().newImage;
    h.newImage = ImageWrapper{image};
    auto sheet = before.newImageSheet;
    // An empty hook stays empty, so callers can still tell that there is no such loader.
    if (sheet)
        h.newImageSheet = [sheet](const std::string& file, const std::string& baseDir,
                                  const platform::Value& options) -> platform::ImageSheetPtr {
            noteLoad("imagesheet", file);
            if (downloaded(file, baseDir))
                if (auto got = sheet(file, "documents", options); got && !got->missing) return got;
            return sheet(file, baseDir, options);
        };
    auto mask = before.newMask;
    if (mask)
        h.newMask = [mask](const std::string& file, const std::string& baseDir) -> platform::MaskPtr {
            noteLoad("mask", file);
            if (downloaded(file, baseDir))
                if (auto got = mask(file, "documents")) return got;
            return mask(file, baseDir);
        };
    // Sounds and streams differ only in the kind they are counted under. A nil value counts as a
    // failed load and leads to the built-in file.
    auto wrapSound = [](const char* kind, std::function<platform::Value(const std::string&, const std::string&)> load) {
        return [kind, load](const std::string& file, const std::string& baseDir) -> platform::Value {
            if (!load) return {};
            noteLoad(kind, file);
            if (downloaded(file, baseDir))
                if (auto got = load(file, "documents"); !got.isNil()) return got;
            return load(file, baseDir);
        };
    };
    if (before.loadSound) h.loadSound = wrapSound("sound", before.loadSound);
    if (before.loadStream) h.loadStream = wrapSound("stream", before.loadStream);
}

// Restores the whole set of hooks, so a hook someone else changed after install is put back too.
void uninstall() {
    if (!saved()) return;
    display::hooks() = *saved();
    saved().reset();
}

}  // namespace util::downloadedFiles
