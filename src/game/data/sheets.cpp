/*
 * Fetches frame tables and brings both accepted layouts into one form, which the frame lookup and
 * the image sheet creation then use.
 */
#include "game/data/sheets.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"

namespace data::sheets {

using platform::Value;

Value getSheet(const std::string& module) {
    std::string err;
    Value m = platform::modules().require(module, &err);
    if (m["frames"].isTable()) return m;
    // A bare list is wrapped under "frames", so callers can read both layouts alike; it carries no
    // sheet size.
    if (m.isTable() && m.length() > 0 && m[1].isTable()) return platform::tbl({{"frames", m}});
    Log::error("sheets: no frames in \"{}\": {}", module, err.empty() ? std::string("no frame list") : err);
    return {};
}

int getFrameIndex(const std::string& module, const std::string& name) {
    Value frames = getSheet(module)["frames"];
    size_t n = frames.length();
    // Positions start at 1, which leaves 0 free for "not found". If a name occurs twice, the first
    // frame wins.
    for (size_t i = 1; i <= n; ++i)
        if (frames[static_cast<int>(i)]["name"] == Value(name)) return static_cast<int>(i);
    return 0;
}

platform::ImageSheetPtr newSheet(const std::string& module, const std::string& picture) {
    Value options = getSheet(module);
    if (!options.isTable()) return nullptr;
    return platform::display::newImageSheet(picture, options);
}

}  // namespace data::sheets
