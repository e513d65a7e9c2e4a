// Every test process gets its own home, documents, caches and pictures folders. ctest runs tests
// side by side as separate processes; sharing the user's ~/.local/share/hatchwell let one test's
// downloaded table show up in another's lookups, and the pictures the games took and shared piled
// up in the machine's real ~/Pictures/hatchwell. The games a test starts inherit the same folders.
// A process that finds something written into the real user's game folders while it ran names the
// files in its output; scripts/test fails the run on them (a game the user plays beside the tests
// writes there too, so one test process cannot tell whose write it was).

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

// The folders a game run with the user's own environment writes into (documents, caches, the photo
// library and shares, external storage), each the game's own "hatchwell" folder.
std::vector<fs::path> realGameFolders() {
    const std::string home = env("HOME");
    std::vector<fs::path> out;
    auto add = [&](const std::string& base, const char* below) {
        if (!base.empty() && base[0] == '/') out.push_back(fs::path(base) / below);
    };
    const std::string data = env("XDG_DATA_HOME");
    const std::string cache = env("XDG_CACHE_HOME");
    const std::string pictures = env("XDG_PICTURES_DIR");
    add(data.empty() && !home.empty() ? home + "/.local/share" : data, "hatchwell");
    add(cache.empty() && !home.empty() ? home + "/.cache" : cache, "hatchwell");
    add(pictures.empty() && !home.empty() ? home + "/Pictures" : pictures, "hatchwell");
    if (!home.empty()) add(home, "Documents/hatchwell");
    add(env("HW_EXTERNAL_STORAGE"), "");
    return out;
}

struct TestFolders {
    std::string root;
    std::vector<fs::path> watched;
    fs::file_time_type started = fs::file_time_type::clock::now();

    TestFolders() {
        watched = realGameFolders();
        std::string base = fs::temp_directory_path().string() + "/hw-test-XXXXXX";
        if (!::mkdtemp(base.data())) return;
        root = base;
        std::error_code ec;
        fs::create_directories(root + "/home/Pictures", ec);
        ::setenv("HOME", (root + "/home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
        // The pictures folder follows HOME (tests of the photo library plant a user-dirs.dirs there).
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_PICTURES_DIR");
        ::unsetenv("HW_EXTERNAL_STORAGE");
    }

    // Files written into the real folders since this process started.
    std::vector<std::string> strays() const {
        std::vector<std::string> found;
        for (const fs::path& dir : watched) {
            std::error_code ec;
            if (!fs::is_directory(dir, ec)) continue;
            for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code e2;
                if (!it->is_regular_file(e2)) continue;
                if (it->last_write_time(e2) >= started && !e2) found.push_back(it->path().string());
            }
        }
        return found;
    }

    ~TestFolders() {
        const std::vector<std::string> found = strays();
        if (!root.empty()) {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
        if (found.empty()) return;
        std::fprintf(stderr, "test folders: written into the user's own game folders while this test ran:\n");
        for (const std::string& f : found) std::fprintf(stderr, "  %s\n", f.c_str());
        std::fflush(stderr);
    }
};

const TestFolders folders;

}  // namespace
