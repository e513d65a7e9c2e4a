/*
 * Copies the frame numbers and sizes of an art table into a wheel's options, with every lookup
 * done before the first write.
 */
#include "game/widgets/pickerSheet.h"

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"

namespace widgets {

using platform::Value;

bool setPickerWheelSheet(Value& options, const std::string& tablePath) {
    if (!options.isTable()) return false;
    Value table = art::loadTable(tablePath);
    Value frames = art::sheetOptions(table)["frames"];
    struct Part {
        const char *name, *key;
        int index = 0;
        Value rect;
    } parts[] = {{"overlay", "overlayFrame", 0, {}}, {"background", "backgroundFrame", 0, {}}, {"separator", "separatorFrame", 0, {}}};
    // A failure here or at the image load returns before options is touched, so a caller never
    // sees a half-set wheel.
    for (auto& p : parts) {
        auto i = art::getFrameIndex(table, p.name);
        if (i) p.index = *i, p.rect = frames[*i];
        if (!p.rect.isTable()) {
            Log::error("pickerSheet: {} has no frame \"{}\"", tablePath, p.name);
            return false;
        }
    }
    auto sheet = art::newSheet(tablePath);
    if (!sheet) return false;
    options.set("sheet", Value(sheet));
    // The key is also the prefix of the sizes: overlayFrame gives overlayFrameWidth and
    // overlayFrameHeight.
    for (const auto& p : parts) {
        const std::string k = p.key;
        options.set(k, p.index);
        options.set(k + "Width", p.rect["width"]);
        options.set(k + "Height", p.rect["height"]);
    }
    return true;
}

}  // namespace widgets
