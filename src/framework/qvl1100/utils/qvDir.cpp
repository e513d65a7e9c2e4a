/*
 * Resolves a relative path against a base folder and filters the directory's entries down to
 * names; a refused path or failed read is logged and gives an empty list.
 */
#include "framework/qvl1100/utils/qvDir.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"

namespace qvl1100::qvDir {

std::vector<std::string> list(std::string_view path, const std::optional<std::string>& base,
                              const platform::Value& options) {
    std::vector<std::string> out;
    if (!platform::isSafeRelativeName(path)) {
        Log::error("qvDir: refusing \"{}\": it leaves its folder", std::string(path));
        return out;
    }
    std::string root = base ? *base : platform::folderPath(platform::Folder::Documents);
    bool fileonly = true;
    if (options.isTable()) {
        platform::Value f = options.get("fileonly");
        // A table without a boolean fileonly turns the filter off, so fileonly = 1 lists folders
        // too.
        fileonly = f.isBool() && f.toBool();
    }
    std::string folder = path.empty() ? root : root + "/" + std::string(path);
    std::vector<platform::DirEntry> entries;
    std::string err;
    // An empty root is tested first: path "a" would otherwise become "/a", at the top of the file
    // system.
    if (root.empty() || !platform::listDir(folder, entries, &err)) {
        Log::warn("qvDir: cannot list \"{}\": {}", folder, err);
        return out;
    }
    for (auto& e : entries) {
        if (e.name.empty() || e.name[0] == '.') continue;
        if (fileonly && e.kind != platform::EntryKind::File) continue;
        out.push_back(std::move(e.name));
    }
    return out;
}

}  // namespace qvl1100::qvDir
