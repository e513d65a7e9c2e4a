#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/text/fonts.h"
#include "platform/text/linebreak.h"
#include "platform/text/text.h"
#include "platform/text/wordbreak.h"
#include "platform/text/utf8.h"

namespace platform::text {
namespace {

struct Ch {
    uint32_t cp;
    size_t begin, end;  // byte range in the paragraph
    double adv;
};

bool isSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

bool isHangul(uint32_t cp) {
    return (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F);
}

bool canBreakBetween(uint32_t a, uint32_t b) {
    if (!isCjk(a) && !isCjk(b)) return false;
    // Korean writes spaces between its words and wraps there, as the game's rich text does; a word
    // wider than the box still breaks between its syllables.
    if (isHangul(a) || isHangul(b)) return false;
    if (isKatakana(a) && isKatakana(b)) return false;  // a katakana word wider than the box still breaks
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

struct Segment {
    size_t from, to;  // characters of the line, spaces at its end included (emit trims them)
    double width;
};

bool isHanCharacter(uint32_t cp) { return isCjk(cp) && !isHangul(cp) && !noLineStart(cp) && !noLineEnd(cp); }

// A last line holding one Chinese or Japanese character with its marks takes the last character of
// the line before when that line broke between two characters and the two still fit.
void balanceLastLine(const std::vector<Ch>& ch, std::vector<Segment>& segs, double limit) {
    if (segs.size() < 2) return;
    Segment& last = segs.back();
    Segment& prev = segs[segs.size() - 2];
    if (prev.to != last.from) return;  // the lines broke at a space
    size_t units = 0;
    bool han = false;
    for (size_t i = last.from; i < last.to; ++i) {
        if (isSpace(ch[i].cp) || noLineStart(ch[i].cp) || noLineEnd(ch[i].cp)) continue;
        ++units;
        han = isHanCharacter(ch[i].cp);
    }
    if (units != 1 || !han) return;
    for (size_t p = prev.to - 1; p > prev.from; --p) {
        if (isSpace(ch[p - 1].cp) || isSpace(ch[p].cp)) return;
        if (!canBreakBetween(ch[p - 1].cp, ch[p].cp)) continue;
        double moved = 0;
        for (size_t i = p; i < prev.to; ++i) moved += ch[i].adv;
        size_t kept = 0;  // the line before keeps two characters, so no lone one moves up a line
        for (size_t i = prev.from; i < p; ++i) kept += isSpace(ch[i].cp) || noLineStart(ch[i].cp) || noLineEnd(ch[i].cp) ? 0 : 1;
        if (last.width + moved > limit || kept < 2) return;
        prev.width -= moved;
        last.width += moved;
        prev.to = last.from = p;
        return;
    }
}

// Greedy wrapping: a line ends at the last break opportunity before the box overflows; with none,
// between the last character that fits and the next (a line holds at least one character).
void wrap(std::string_view para, const std::vector<Ch>& ch, double box, std::vector<Line>& lines) {
    const size_t n = ch.size();
    const double limit = box + 1e-9 * std::max(1.0, box);
    std::vector<Segment> segs;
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
                    segs.push_back({start, brEnd, brW});
                    start = brNext;
                } else {
                    // No break opportunity (a long word): a path breaks after its last folder
                    // separator that fits, a name without one after its last hyphen; else cut
                    // where the next line does not start with a closing mark or small kana, if
                    // the line has such a place.
                    size_t cut = j;
                    double cutW = w;
                    bool atSeparator = false;
                    for (uint32_t sep : {uint32_t('/'), uint32_t('-')}) {
                        double lineW = w;
                        for (size_t k = j; k > start + 1 && !atSeparator; --k) {
                            if (ch[k - 1].cp == sep || (sep == '/' && ch[k - 1].cp == '\\')) {
                                cut = k;
                                cutW = lineW;
                                atSeparator = true;
                            }
                            lineW -= ch[k - 1].adv;
                        }
                        if (atSeparator) break;
                    }
                    if (!atSeparator) {
                        cutW = w;
                        for (size_t k = j; k > start + 1 && (noLineStart(ch[k].cp) || noLineEnd(ch[k - 1].cp)); --k) {
                            cutW -= ch[k - 1].adv;
                            if (!noLineStart(ch[k - 1].cp) && !noLineEnd(ch[k - 2].cp)) {
                                cut = k - 1;
                                break;
                            }
                        }
                    }
                    if (cut != j) w = cutW;
                    segs.push_back({start, cut, w});
                    start = cut;
                }
                done = true;
                break;
            }
            w += ch[j++].adv;
        }
        if (!done) {
            segs.push_back({start, n, w});
            start = n;
        }
    }
    balanceLastLine(ch, segs, limit);
    for (const Segment& sg : segs) emit(para, ch, sg.from, sg.to, sg.width, true, lines);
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

namespace {
// A letter or digit of an alphabet that breaks only at spaces and hyphens.
bool wordLetter(uint32_t cp) {
    if (cp < 0x80) return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
    return cp >= 0xC0 && cp < 0x0530 && cp != 0xD7 && cp != 0xF7;
}
}  // namespace

bool breaksInsideAWord(const std::string& utf8, const Layout& layout) {
    size_t at = 0;
    for (size_t i = 0; i + 1 < layout.lines.size(); ++i) {
        const std::string& line = layout.lines[i].text;
        const size_t found = utf8.find(line, at);
        if (found == std::string::npos || line.empty()) continue;
        at = found + line.size();
        if (at >= utf8.size() || utf8[at] == ' ' || utf8[at] == '\n') continue;
        const auto before = decodeUtf8(line);
        size_t p = at;
        const uint32_t after = nextCodepoint(utf8, p);
        const uint32_t last = before.back();
        if ((wordLetter(last) && wordLetter(after)) || (isKatakana(last) && isKatakana(after))) return true;
    }
    return false;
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
