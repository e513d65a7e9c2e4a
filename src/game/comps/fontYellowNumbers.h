#pragma once
// The yellow digit font of reward quantities and the popups' "imageText" children: a number as a
// display group of one glyph per character. Until its glyph sheet is drawn, each glyph is a yellow
// text of the display face (dimmed glyphs are a darker yellow).

#include <string>

#include "platform/display/display.h"

namespace comps::fontYellowNumbers {

constexpr const char* kModulePath = "com.vantorel.zariri.comps.fontYellowNumbers";
constexpr double kGlyphSize = 40;

// The glyphs of the text, centred on the group's origin; null, with the error "Not a valid
// character for this font!" logged, for a character other than the digits, ",", "-" and ".".
platform::GroupPtr getNumber(const std::string& text, bool dim = false);

}  // namespace comps::fontYellowNumbers
