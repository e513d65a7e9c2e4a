#pragma once
// Text layout and measurement on FreeType, usable without a GPU (the display tree measures text
// headless; the renderer draws the same layout from glyph atlases).

#include <string>
#include <vector>

namespace platform::text {

enum class Align { Left, Center, Right };

struct Line {
    std::string text;  // UTF-8 bytes of the line, without the break
    double width = 0;  // advance width in content units
};

struct Layout {
    double width = 0;   // widest line, or the box width for boxed text
    double height = 0;  // line count x line height, or the box height when given
    double lineHeight = 0;
    double ascent = 0;
    double descent = 0;  // below the baseline, positive
    std::vector<Line> lines;
};

// font: a game font name ("BangoPro", "Andes", "Andes-ExtraBold", "native.systemFont",
// "native.systemFontBold") or a file; unknown names fall back to the system font.
// boxWidth 0 means a single line (explicit "\n" still breaks); otherwise words wrap at boxWidth,
// and a word longer than the box breaks between characters; Chinese, Japanese and Korean text may
// break between any two characters (not before closing punctuation, nor after opening brackets).
// Spaces at a wrap are dropped. boxHeight 0 means as tall as needed; otherwise only the lines that
// fit are kept (at least one). Lines are spaced by the face's own line height.
Layout layout(const std::string& utf8, const std::string& font, double size, double boxWidth = 0,
              double boxHeight = 0);

// Advance width of a single line of text (with "\n" in it, the widest line's).
double measureWidth(const std::string& utf8, const std::string& font, double size);

// Left edge of a line inside the layout's width for an alignment.
double lineOffset(const Layout& layout, const Line& line, Align align);

}  // namespace platform::text
