// Feeds arbitrary bytes to the zip reader: list them, then extract them into a scratch folder.
// Beyond crashes and sanitizer reports it checks that nothing was written outside that folder.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/archive/archive.h"

namespace fs = std::filesystem;

namespace {

// scratch/ holds only dest/; anything else appearing there escaped the folder.
const fs::path& scratch() {
    // Never destroyed, so the exit handler below can still use it.
    static const fs::path& dir = *[] {
        std::string t = (fs::temp_directory_path() / "hw-fuzz-zip-XXXXXX").string();
        if (!::mkdtemp(t.data())) std::abort();
        return new fs::path(t);
    }();
    static const bool cleanup = [] {
        return std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch(), ec);
        }) == 0;
    }();
    (void)cleanup;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path dest = scratch() / "dest";

    platform::archive::ArchiveResult listed = platform::archive::listData(bytes);
    if (listed.isError && listed.error.empty()) std::abort();
    if (!listed.isError && listed.files.size() != listed.entries.size()) std::abort();

    platform::archive::ArchiveResult r = platform::archive::extractData(bytes, dest.string());
    if (r.isError && r.error.empty()) std::abort();
    for (const std::string& f : r.files) {
        if (!platform::archive::isSafeEntryName(f)) std::abort();
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(dest / f, ec))) std::abort();
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(scratch(), ec)) {
        if (e.path().filename() != "dest") {
            std::fprintf(stderr, "escaped the folder: %s\n", e.path().c_str());
            std::abort();
        }
    }
    fs::remove_all(dest, ec);
    return 0;
}
