// Every test process gets its own documents and caches folders. ctest runs tests side by side as
// separate processes; sharing the user's ~/.local/share/hatchwell let one test's downloaded table
// show up in another's lookups (and left test files in a real player's folder).

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct TestFolders {
    std::string root;
    TestFolders() {
        std::string base = std::filesystem::temp_directory_path().string() + "/hw-test-XXXXXX";
        if (!::mkdtemp(base.data())) return;
        root = base;
        ::setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    }
    ~TestFolders() {
        if (root.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

const TestFolders folders;

}  // namespace
