/*
 * Lists the names directly inside one folder, without descending into subfolders. The folder is
 * the given base, or else the documents folder service, joined with path.
 */
#include "qvl1100/utils/qvDir.h"

#include <filesystem>
#include <system_error>

#include "Lumarind/lmLog.h"
#include "qvl1000/qvServices.h"

namespace qvl1100::qvDir {

namespace fs = std::filesystem;

std::vector<std::string> list(std::string_view path, const std::optional<std::string>& base,
                              const platform::Value& options) {
    std::vector<std::string> out;
    std::string root = base ? *base : qvl1000::services().documentsFolder();
    bool fileonly = true;
    if (options.isTable()) {
        platform::Value f = options.get("fileonly");
        // Without an options table only regular files are listed; a table turns that filter off
        // unless its fileonly is true.
        fileonly = f.isBool() && f.toBool();
    }
    std::string folder = root + "/" + std::string(path);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A missing or unreadable folder gives an empty list and a warning, not an exception.
    if (ec) {
        Log::warn("qvDir: cannot list \"{}\": {}", folder, ec.message());
        return out;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (fileonly) {
            // A separate error code, so a failed check skips this entry without ending the loop.
            std::error_code sec;
            if (!fs::is_regular_file(root + "/" + std::string(path) + "/" + name, sec)) continue;
        }
        out.push_back(std::move(name));
    }
    return out;
}

}  // namespace qvl1100::qvDir
