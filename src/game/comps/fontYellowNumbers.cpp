/*
 * Checks the whole text first, so a bad character is refused before any group exists, then lays
 * the glyphs out from left to right and centres the row. An empty text gives an empty group, not
 * null.
 */
#include "game/comps/fontYellowNumbers.h"

#include "framework/Lumarind/lmLog.h"
#include "game/popups/toolkit.h"

namespace comps::fontYellowNumbers {

platform::GroupPtr getNumber(const std::string& text, bool dim) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.')) {
            Log::error("Not a valid character for this font!");
            return nullptr;
        }
    }
    auto g = platform::Group::create();
    g->name = "fontYellowNumbers";
    double x = 0;
    for (char c : text) {
        platform::TextOptions to;
        to.text = std::string(1, c);
        to.font = popups::kit::fontBangoPro();
        to.fontSize = kGlyphSize;
        auto glyph = platform::display::newText(g, to);
        glyph->setAnchor(0, 0.5);
        glyph->setPosition(x, 0);
        if (dim) glyph->setFillColor(0.62, 0.52, 0.22);
        else glyph->setFillColor(1, 0.82, 0.16);
        x += glyph->width();
    }
    // The total width is known only now: three glyphs 20 wide stand at 0, 20 and 40, and all move
    // left by 30.
    for (const auto& glyph : g->children()) glyph->translate(-x / 2, 0);
    return g;
}

}  // namespace comps::fontYellowNumbers
