/*
 * Helpers that describe a frame of the common sheet as a child table, fill text places, and switch
 * a control's look and touch together.
 */
#include "game/popups/nestaraCommon.h"

#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "platform/widgets/button.h"

namespace popups::nestara {

using platform::tbl;
using platform::Value;

Value commonFrame(const std::string& frame) {
    const Value table = art::loadTable(kCommonSheet);
    const auto n = art::getFrameIndex(table, frame);
    if (!n) return tbl({});
    return tbl({{"imagesheet", tbl({{"filename", art::imagePath(kCommonSheet)}, {"options", art::sheetOptions(table)}})},
                {"frames", platform::arr({*n})}});
}

// Scans the text once, so a "%s" inside a value is not filled again. With one value, "%s has %s"
// becomes "Ann has %s": surplus places stay as written and surplus values are dropped.
std::string fillPlaces(const std::string& text, std::initializer_list<std::string> values) {
    std::string out;
    auto it = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && it != values.end()) {
            out += *it++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

double darkening() { return data::models::tuning("BUTTON_PRESS_DARKENING", 0.75); }

// A null control is ignored, so callers can pass the result of a lookup directly.
void setActive(const platform::DisplayObjectPtr& d, bool on) {
    if (!d) return;
    const double grey = on ? 1.0 : darkening();
    d->setFillColor(grey);
    // A button is a group: its colour tints the picture it draws.
    if (auto b = std::dynamic_pointer_cast<platform::widgets::Button>(d)) b->setEnabled(on);
}

}  // namespace popups::nestara
