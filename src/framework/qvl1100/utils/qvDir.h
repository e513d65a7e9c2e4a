#pragma once
// Listing a folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qvl1100::qvDir {

// Names (not paths) of the entries of the folder `path` inside `base` (the documents folder by
// default), in name order, without names that begin with ".". With the default options
// ({fileonly = true}) only regular files are listed; options given without `fileonly` = true list
// folders too. A path that would leave the base folder, or a folder that cannot be read, gives an
// empty list (logged).
std::vector<std::string> list(std::string_view path = "", const std::optional<std::string>& base = std::nullopt,
                              const platform::Value& options = {});

}  // namespace qvl1100::qvDir
