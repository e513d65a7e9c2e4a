#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/text/fonts.h"
#include "platform/text/text.h"
#include "platform/text/utf8.h"

namespace platform::text {
namespace {

struct Ch {
    uint32_t cp;
    size_t begin, end;  // byte range in the paragraph
    double adv;
};

bool isSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// Characters that never start a line (closing marks, small kana) and that never end one (openers).
bool noLineStart(uint32_t cp) {
    static constexpr std::u32string_view set =
        U"!%),.:;?]}\u00A2\u00B0\u2019\u201D\u2030\u2032\u2033\u3001\u3002\u3005\u3009\u300B\u300D\u300F"
        U"\u3011\u3015\u3017\u3019\u301F\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E"
        U"\u309B\u309C\u309D\u309E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5"
        U"\u30F6\u30FB\u30FC\u30FD\u30FE\uFF01\uFF05\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF63";
    return set.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}
bool noLineEnd(uint32_t cp) {
    static constexpr std::u32string_view set =
        U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D\uFF08\uFF3B\uFF5B\uFF62";
    return set.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}

bool isHangul(uint32_t cp) {
    return (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F);
}

bool canBreakBetween(uint32_t a, uint32_t b) {
    if (!isCjk(a) && !isCjk(b)) return false;
    // Korean writes spaces between its words and wraps there, as the game's rich text does; a word
    // wider than the box still breaks between its syllables.
    if (isHangul(a) || isHangul(b)) return false;
    return !noLineStart(b) && !noLineEnd(a);
}

double sanitize(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

void measureChars(std::string_view para, FontId font, double size, std::vector<Ch>& out) {
    out.clear();
    std::vector<uint32_t> cps;
    for (size_t pos = 0; pos < para.size();) {
        size_t begin = pos;
        uint32_t cp = nextCodepoint(para, pos);
        out.push_back({cp, begin, pos, 0});
        cps.push_back(cp);
    }
    std::vector<GlyphInfo> glyphs(cps.size());
    glyphsFor(font, cps.data(), cps.size(), glyphs.data());
    for (size_t i = 0; i < out.size(); ++i) out[i].adv = glyphs[i].advance * size;
}

void emit(std::string_view para, const std::vector<Ch>& ch, size_t from, size_t to, double width, bool trim,
          std::vector<Line>& lines) {
    if (trim)
        while (to > from && isSpace(ch[to - 1].cp)) width -= ch[--to].adv;
    Line line;
    if (to > from) line.text = std::string(para.substr(ch[from].begin, ch[to - 1].end - ch[from].begin));
    line.width = std::max(0.0, width);
    lines.push_back(std::move(line));
}

// Greedy wrapping: a line ends at the last break opportunity before the box overflows; with none,
// between the last character that fits and the next (a line holds at least one character).
void wrap(std::string_view para, const std::vector<Ch>& ch, double box, std::vector<Line>& lines) {
    const size_t n = ch.size();
    const double limit = box + 1e-9 * std::max(1.0, box);
    size_t start = 0;
    while (start < n) {
        double w = 0;
        bool haveBreak = false;
        size_t brEnd = 0, brNext = 0;
        double brW = 0;
        size_t j = start;
        bool done = false;
        while (j < n) {
            if (isSpace(ch[j].cp)) {
                const bool leading = j == start;
                const size_t runStart = j;
                const double wBefore = w;
                while (j < n && isSpace(ch[j].cp)) w += ch[j++].adv;
                if (!leading) {
                    haveBreak = true;
                    brEnd = runStart;
                    brW = wBefore;
                    brNext = j;
                }
                continue;
            }
            if (j > start && !isSpace(ch[j - 1].cp) && canBreakBetween(ch[j - 1].cp, ch[j].cp)) {
                haveBreak = true;
                brEnd = brNext = j;
                brW = w;
            }
            if (j > start && w + ch[j].adv > limit) {
                if (haveBreak) {
                    emit(para, ch, start, brEnd, brW, true, lines);
                    start = brNext;
                } else {
                    emit(para, ch, start, j, w, true, lines);
                    start = j;
                }
                done = true;
                break;
            }
            w += ch[j++].adv;
        }
        if (!done) {
            emit(para, ch, start, n, w, true, lines);
            start = n;
        }
    }
}

}  // namespace

Layout layout(const std::string& utf8, const std::string& font, double size, double boxWidth, double boxHeight) {
    Layout out;
    size = sanitize(size);
    boxWidth = sanitize(boxWidth);
    boxHeight = sanitize(boxHeight);
    const FontId f = resolveFont(font);
    const FontMetrics m = fontMetrics(f);
    out.lineHeight = m.lineHeight * size;
    out.ascent = m.ascent * size;
    out.descent = m.descent * size;

    std::string_view all(utf8);
    std::vector<Ch> ch;
    size_t pos = 0;
    while (true) {
        size_t nl = all.find('\n', pos);
        std::string_view para = all.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        measureChars(para, f, size, ch);
        if (boxWidth > 0 && !ch.empty()) {
            wrap(para, ch, boxWidth, out.lines);
        } else {
            double w = 0;
            for (const Ch& c : ch) w += c.adv;
            emit(para, ch, 0, ch.size(), w, boxWidth > 0, out.lines);
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }

    if (boxHeight > 0 && out.lineHeight > 0) {
        size_t fit = static_cast<size_t>(std::floor(boxHeight / out.lineHeight + 1e-6));
        fit = std::max<size_t>(1, fit);
        if (out.lines.size() > fit) out.lines.resize(fit);
    }
    if (boxWidth > 0) {
        out.width = boxWidth;
    } else {
        for (const Line& l : out.lines) out.width = std::max(out.width, l.width);
    }
    out.height = boxHeight > 0 ? boxHeight : out.lineHeight * static_cast<double>(out.lines.size());
    return out;
}

double measureWidth(const std::string& utf8, const std::string& font, double size) {
    size = sanitize(size);
    if (utf8.find('\n') != std::string::npos) return layout(utf8, font, size).width;
    const FontId f = resolveFont(font);
    // Measured in chunks on the stack: this is called for every label, often every frame.
    constexpr size_t kChunk = 64;
    uint32_t cps[kChunk];
    GlyphInfo glyphs[kChunk];
    double units = 0;
    std::string_view s(utf8);
    size_t pos = 0;
    while (pos < s.size()) {
        size_t n = 0;
        while (n < kChunk && pos < s.size()) cps[n++] = nextCodepoint(s, pos);
        glyphsFor(f, cps, n, glyphs);
        for (size_t i = 0; i < n; ++i) units += glyphs[i].advance;
    }
    return units * size;
}

double lineOffset(const Layout& layout, const Line& line, Align align) {
    switch (align) {
        case Align::Center: return (layout.width - line.width) / 2;
        case Align::Right: return layout.width - line.width;
        case Align::Left: break;
    }
    return 0;
}

std::vector<PlacedGlyph> placeLine(const std::string& utf8, const std::string& font, double size) {
    size = sanitize(size);
    const FontId f = resolveFont(font);
    std::vector<uint32_t> cps = decodeUtf8(utf8);
    std::vector<GlyphInfo> glyphs(cps.size());
    glyphsFor(f, cps.data(), cps.size(), glyphs.data());
    std::vector<PlacedGlyph> out;
    out.reserve(cps.size());
    double x = 0;
    for (const GlyphInfo& g : glyphs) {
        const double adv = g.advance * size;
        out.push_back({g.face, g.glyph, x, adv, g.drop * size});
        x += adv;
    }
    return out;
}

}  // namespace platform::text
