/*
 * Tests and copies files through the current qvFileOps, so a replaced implementation serves both
 * functions. copyFile resolves both names to paths, opens the source as a test, reads it whole
 * into memory and then writes it in one atomic step.
 */
#include "game/util/iox.h"

#include <cstdio>
#include <cstring>

#include "framework/qvl1100/qvFileOps.h"

namespace util::iox {

using qvl1100::qvFileOps;

bool access(const std::string& path) {
    if (path.empty()) return false;
    auto ops = qvFileOps::current();
    int fd = ops->open(path, false, nullptr);
    if (fd < 0) return false;
    ops->close(fd, nullptr);
    return true;
}

platform::Value copyFile(const std::string& sourceName, platform::Folder sourceFolder,
                         const std::string& targetName, platform::Folder targetFolder, bool overwrite) {
    auto ops = qvFileOps::current();
    std::string from = platform::pathFor(sourceName, sourceFolder);
    std::string to = platform::pathFor(targetName, targetFolder);
    std::string content;
    int e = 0;
    int fd = from.empty() ? -1 : ops->open(from, false, &e);
    if (fd < 0) {
        // With no source path nothing was opened and e is still 0, hence the other wording.
        std::printf("File error: %s\n", e ? std::strerror(e) : "no path");
        return {};
    }
    ops->close(fd, nullptr);
    std::printf("File found: %s\n", sourceName.c_str());
    if (!qvl1100::fileops::readAll(*ops, from, content, &e)) {
        std::printf("Read error!\n");
        return false;
    }
    if (to.empty()) {
        std::printf("File error: no path for %s\n", targetName.c_str());
        return false;
    }
    // Checked after the read, so a source that opens but cannot be read gives false even when the
    // target exists.
    if (!overwrite && ops->exists(to)) return 1;
    if (!qvl1100::fileops::writeAtomic(*ops, to, content, &e)) {
        std::printf("File error: %s\n", std::strerror(e));
        std::printf("Write error!\n");
        return false;
    }
    return 2;
}

}  // namespace util::iox
