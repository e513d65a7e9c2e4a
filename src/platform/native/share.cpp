/*
 * Turns a share request into files in the user's Pictures folder and tells the game's listener how
 * it went. share() gathers the text and the images, checks every image, finds the folder and a
 * free base name, and only then writes, so the early refusals leave no files behind. Both outcomes
 * leave through answer(), which puts the listener call on a timer; fail() also logs the reason and
 * gives the false that share() returns.
 */
#include "platform/native/share.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/native/log.h"

namespace platform::native {

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both come back as "", so callers need one test.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path; anything else is ignored.
std::string fromUserDirs(const std::string& home) {
    std::string config = env("XDG_CONFIG_HOME");
    // A relative value is dropped too: with home "/home/u" the folder becomes "/home/u/.config".
    if (config.empty() || config[0] != '/') config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    // A missing file gives no lines, so the result is "" and the caller falls back.
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string v = line.substr(key.size());
        // The quotes go first so that $HOME stands at the start: "$HOME/Bilder" with home
        // "/home/u" gives "/home/u/Bilder".
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.compare(0, 5, "$HOME") == 0) v = home + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return "";
}

// File names from outside keep letters, digits, dots, dashes and underscores.
std::string safeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        // The test is per byte, so a character of two UTF-8 bytes becomes two underscores.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_';
        out += ok ? c : '_';
    }
    while (!out.empty() && out[0] == '.') out.erase(0, 1);
    // A name made only of dots is empty by now and becomes "image".
    return out.empty() ? "image" : out;
}

// Local time to the second. Two shares within one second get the same stamp, which the search for
// a free name in share() sorts out.
std::string stamp() {
    time_t t = static_cast<time_t>(engine().clock.wallSeconds());
    struct tm tmv {};
    localtime_r(&t, &tmv);
    char buf[32];
    strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tmv);
    return buf;
}

struct ImageRef {
    std::string filename, baseDir;
};

// A table with a string filename is one image; another table is walked as a list from index 1,
// nested lists included. Values that are not tables add nothing.
void collectImages(const Value& v, std::vector<ImageRef>& out) {
    if (!v.isTable()) return;
    if (v["filename"].isString()) {
        out.push_back({v["filename"].str(), v["baseDir"].isString() ? v["baseDir"].str() : "resource"});
        return;
    }
    for (size_t i = 1; i <= v.length(); ++i) collectImages(v[static_cast<int>(i)], out);
}

void answer(const Value& listener, Value event) {
    if (!listener.isFunction()) return;
    // The lambda holds its own listener and event because share() has returned by the time the
    // timer runs it.
    engine().timers.performWithDelay(0, [listener, event](const Value&) { listener.call({event}); });
}

bool fail(const Value& listener, const std::string& reason) {
    log("share: " + reason);
    answer(listener, tbl({{"name", "popup"}, {"type", "social"}, {"action", "failed"}, {"reason", reason}}));
    return false;
}

}  // namespace

std::string picturesFolder() {
    std::string home = env("HOME");
    std::string direct = env("XDG_PICTURES_DIR");
    // An absolute value here is enough even when HOME is unset.
    if (!direct.empty() && direct[0] == '/') return direct;
    if (home.empty() || home[0] != '/') return "";
    std::string dirs = fromUserDirs(home);
    return dirs.empty() ? home + "/Pictures" : dirs;
}

bool share(const Value& options) {
    Value listener = options["listener"];
    std::string message = options["message"].toString("");
    std::string url = options["url"].toString("");
    std::vector<ImageRef> images;
    collectImages(options["image"], images);
    if (message.empty() && url.empty() && images.empty()) return fail(listener, "nothing to share");

    // Every image must be readable before anything is written, so a failure leaves no half share.
    std::vector<std::string> sources;
    for (const auto& im : images) {
        std::string path = display::resolvePath(im.filename, im.baseDir);
        std::error_code ec;
        // The error_code form reports a bad path as false instead of throwing.
        if (path.empty() || !fs::is_regular_file(path, ec)) return fail(listener, "image not found: \"" + im.filename + "\"");
        sources.push_back(path);
    }
    std::string pictures = picturesFolder();
    if (pictures.empty()) return fail(listener, "no Pictures folder (HOME is not set)");
    fs::path dir = fs::path(pictures) / "hatchwell";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder itself is tested because create_directories also returns false when it already
    // exists.
    if (!fs::is_directory(dir, ec)) return fail(listener, "cannot make " + dir.string());

    // One free base name for the whole share.
    std::string base = "share-" + stamp();
    // The comparison takes in the separator after the name, so one leftover file of an earlier
    // share, text or image, makes the whole base name taken.
    auto taken = [&](const std::string& b) {
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.path().filename().string().compare(0, b.size() + 1, b + ".") == 0 ||
                entry.path().filename().string().compare(0, b.size() + 1, b + "-") == 0)
                return true;
        return false;
    };
    std::string name = base;
    for (int n = 2; taken(name) && n < 10000; ++n) name = base + "-" + std::to_string(n);

    Value files = arr();
    std::vector<fs::path> written;
    // Removes the files completed so far; a path enters written only after its file succeeded.
    auto undo = [&] {
        for (auto& p : written) fs::remove(p, ec);
    };
    if (!message.empty() || !url.empty()) {
        fs::path p = dir / (name + ".txt");
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << message;
        if (!url.empty()) out << (message.empty() ? "" : "\n") << url;
        out << "\n";
        // Closing flushes the buffer, so a full disk shows up in the test that follows.
        out.close();
        if (!out) {
            undo();
            return fail(listener, "cannot write " + p.string());
        }
        written.push_back(p);
        files.table()->append(p.string());
    }
    // sources and images share their indices, as the check above added one path per image or gave
    // up.
    for (size_t i = 0; i < sources.size(); ++i) {
        fs::path p = dir / (name + "-" + safeName(fs::path(images[i].filename).filename().string()));
        // Two images may have the same file name: "a/pic.png" and "b/pic.png" become name-pic.png
        // and name-2-pic.png.
        if (fs::exists(p, ec)) p = dir / (name + "-" + std::to_string(i + 1) + "-" + safeName(fs::path(images[i].filename).filename().string()));
        if (!fs::copy_file(sources[i], p, fs::copy_options::overwrite_existing, ec)) {
            undo();
            return fail(listener, "cannot copy \"" + images[i].filename + "\" to " + p.string());
        }
        written.push_back(p);
        files.table()->append(p.string());
    }
    log("share: written to " + dir.string());
    answer(listener, tbl({{"name", "popup"}, {"type", "social"}, {"action", "sent"}, {"files", files}}));
    return true;
}

bool showPopup(const std::string& name, const Value& options) {
    if (name == "social" || name == "share") return share(options);
    log("showPopup: \"" + name + "\" does not exist on this desktop");
    return false;
}

}  // namespace platform::native
