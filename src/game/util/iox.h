#pragma once
// Small file helpers: a readability test and a byte-for-byte file copy.

#include <string>

#include "platform/core/files.h"
#include "platform/value/value.h"

namespace util::iox {

// True when a path is given and the file at it can be opened for reading.
bool access(const std::string& path);

// Copies source to target. Nil when the source cannot be opened, 1 when the target exists and
// overwrite is off, false when the target cannot be written or the copy fails, 2 after a complete
// copy. The target is replaced in one durable step, so a failed copy leaves it as it was.
// Messages go to the console, not to the logger.
platform::Value copyFile(const std::string& sourceName, platform::Folder sourceFolder,
                         const std::string& targetName, platform::Folder targetFolder, bool overwrite);

}  // namespace util::iox
