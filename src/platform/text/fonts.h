#pragma once
// The font registry behind text layout: the table of the game's font names, FreeType faces loaded
// once and shared, per-character fallback (CJK face, then DejaVu) and cached advances. FreeType
// stays inside fonts.cpp; callers see small integer ids.
//
// Font names. The game names its faces; Debian's free fonts stand in for them:
//   "BangoPro"                          Comic Neue Bold (a bold display face)
//   "Andes"                             Quicksand Medium
//   "Andes-ExtraBold", "AndesExtraBold" Quicksand Bold
//   "native.systemFont"                 DejaVu Sans
//   "native.systemFontBold"             DejaVu Sans Bold
// Any other name is looked up as a font file (absolute, or relative to the assets folder); an
// unknown name or a missing file falls back to the system font and logs once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::text {

using FontId = int;  // a resolved font name: a primary face plus its fallbacks
using FaceId = int;  // one loaded font file; -1 = none (metrics are estimated)

FontId resolveFont(const std::string& name);

// The file a font name resolved to ("" when no font file could be loaded at all).
std::string fontFile(const std::string& name);

struct FontMetrics {  // per unit of size (multiply by the font size)
    double ascent = 0.8;
    double descent = 0.2;  // positive, below the baseline
    double lineHeight = 1.2;
};
FontMetrics fontMetrics(FontId font);

struct GlyphInfo {
    FaceId face = -1;      // the face that has the character (the primary, or a fallback)
    uint32_t glyph = 0;    // glyph index in that face (0 = the primary's missing-glyph box)
    double advance = 0.5;  // per unit of size
    double drop = 0;       // per unit of size, downwards (a fallback face's CJK glyph)
};
// The glyph that draws cp in this font, choosing a fallback face per character when the primary
// lacks it. Cached. A CJK character from a fallback face is moved down so that the face's
// ideographs cover the rows the primary's Latin text covers, capitals to descenders.
GlyphInfo glyphFor(FontId font, uint32_t cp);
// The same for many characters under one lock (layout measures whole strings).
void glyphsFor(FontId font, const uint32_t* cps, size_t count, GlyphInfo* out);

// The glyphs of one laid-out line at a font size, pen positions from the line's left edge.
struct PlacedGlyph {
    FaceId face = -1;
    uint32_t glyph = 0;
    double x = 0;
    double advance = 0;
    double dy = 0;  // downwards from the line's baseline
};
std::vector<PlacedGlyph> placeLine(const std::string& utf8, const std::string& font, double size);

// A glyph rendered to 8-bit coverage at a pixel size.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // pen position to the bitmap's top-left: x + left, baseline - top
    std::vector<uint8_t> alpha;  // width x height, rows top to bottom
};
bool rasterizeGlyph(FaceId face, uint32_t glyph, double pixelSize, GlyphBitmap& out);

// The file behind a face (for tests and logs).
std::string faceFile(FaceId face);

}  // namespace platform::text
