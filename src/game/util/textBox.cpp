/*
 * Lays out text with inline mark-up as a group of separate text objects. createFormattedText
 * copies and cleans the options; FormattedText::layout then splits the text into pieces, measures
 * each while giving it a line, and positions them only when all line widths are known. Bold,
 * outline and alternate colour carry over from piece to piece, so pieces must be handled in text
 * order. A frame listener compares text and size with args and rebuilds the whole layout on a
 * change. createTextWithShadow is a separate, simpler path that reads no mark-up.
 */
#include "game/util/textBox.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/Lumarind/lmUtil.h"
#include "game/util/displayHelpers.h"
#include "game/util/l10n.h"
#include "game/util/numbers.h"
#include "platform/text/linebreak.h"
#include "platform/text/utf8.h"

namespace util::textBox {

using platform::DisplayObject;
using platform::GroupPtr;
using platform::Table;
using platform::Value;

namespace {

// Empty until perCharacterMode first works out the answer, or until setPerCharacterMode supplies
// one.
std::optional<bool>& modeSlot() {
    static std::optional<bool> m;
    return m;
}

bool isMark(char c) { return c == '*' || c == '{' || c == '}' || c == '<' || c == '>' || c == '\n'; }
bool isSpace(char c) { return c == ' '; }
bool isSep(char c) { return isSpace(c) || isMark(c); }

std::string textOf(const Value& v) {
    if (v.isNumber()) return Lumarind::lmUtil::numberText(v.toNumber());
    return v.isString() ? v.str() : "";
}

using util::num;

// Colours with a red, green or blue of 2 or more are on the 0 to 255 scale.
void normalise(const Value& c) {
    // Changes the table in place, so it must be given a copy; createFormattedText passes entries
    // of its own deep copy.
    if (!c.isTable()) return;
    bool big = false;
    for (int i = 1; i <= 3; ++i) big = big || num(c[i], 0) >= 2;
    if (!big) return;
    // Alpha is divided too, so it has to be on the same scale as the rest: {255, 51, 0, 255}
    // becomes {1, 0.2, 0, 1}.
    for (size_t i = 1; i <= c.length(); ++i) c.set(static_cast<int>(i), num(c[static_cast<int>(i)], 0) / 255);
}

void paint(DisplayObject& o, const Value& c) {
    // Without a colour table the object keeps the colour it has; a table without a fourth entry
    // paints opaque.
    if (!c.isTable()) return;
    o.setFillColor(num(c[1], 0), num(c[2], 0), num(c[3], 0), num(c[4], 1));
}

Value deepCopy(const Value& v) {
    if (!v.isTable()) return v;
    Value out(Table::make());
    v.table()->forEach([&](const Value& k, const Value& x) { out.set(k, deepCopy(x)); });
    return out;
}

size_t utf8Len(unsigned char lead) {
    // The length comes from the lead byte alone. 194 is the lowest valid lead of a two-byte
    // character; anything below it, stray continuation bytes included, counts as one byte.
    if (lead >= 240) return 4;
    if (lead >= 224) return 3;
    if (lead >= 194) return 2;
    return 1;
}

uint32_t codepointAt(const std::string& s, size_t pos) { return platform::text::nextCodepoint(s, pos); }


// Per-character pieces: runs of ASCII letters and digits stay whole, every CJK character stands
// alone, an opening mark joins the character after it, and the characters that never start a line
// (closing marks, small kana, the prolonged sound mark) join the one before; a katakana word of up
// to katakanaWord characters is one piece.
std::vector<std::string> splitPerCharacter(const std::string& s, size_t katakanaWord) {
    std::vector<std::string> pieces;
    std::string held;
    size_t pos = 0, katakana = 0;  // katakana characters held in a row
    while (pos < s.size()) {
        // a finds the next ASCII character that is no separator, b the next multibyte lead byte,
        // and the nearer one starts the next character or run. What lies before it, such as
        // separators at the very start of the text, is dropped.
        size_t a = pos;
        while (a < s.size() && !(static_cast<unsigned char>(s[a]) < 128 && !isSep(s[a]))) ++a;
        size_t b = pos;
        while (b < s.size() && !(static_cast<unsigned char>(s[b]) >= 194 && static_cast<unsigned char>(s[b]) <= 244)) ++b;
        size_t start, end;
        if (a < s.size() && a <= b) {
            start = a;
            end = a;
            while (end < s.size() && static_cast<unsigned char>(s[end]) < 128 && !isSep(s[end])) ++end;
        } else if (b < s.size()) {
            start = b;
            end = b + 1;
            size_t n = utf8Len(static_cast<unsigned char>(s[b]));
            while (end < s.size() && end < b + n && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
        } else {
            Log::error("Issue processing unicode text!");
            // Taking one byte keeps pos moving, so the loop ends even on text without a usable
            // character.
            start = pos;
            end = pos + 1;
        }
        // From here on, charEnd == end means that no space or mark follows the character directly.
        // An opening mark or a katakana character can hold on to its successor only in that case.
        const size_t charEnd = end;
        while (end < s.size() && isSep(s[end])) ++end;
        const std::string taken = s.substr(start, end - start);
        pos = end;
        held += taken;
        const bool hasMark = std::any_of(held.begin(), held.end(), [](char c) { return isMark(c); });
        const bool opener = charEnd == end && charEnd - start == utf8Len(static_cast<unsigned char>(s[start])) &&
                            platform::text::noLineEnd(codepointAt(s, start));
        const uint32_t next = pos < s.size() ? codepointAt(s, pos) : 0;
        katakana = charEnd == end && platform::text::isKatakana(codepointAt(s, start)) ? katakana + 1 : 0;
        // With katakanaWord 8, a word of ten katakana characters is held up to the eighth and then
        // cut, giving pieces of 8 and 2, unless the ninth may not start a line.
        const bool word = katakana > 0 && katakana < katakanaWord && platform::text::isKatakana(next);
        // A mark-up character or newline always ends the piece, because layout applies a piece's
        // marks to the pieces after it. Text running on past the mark would get the old style.
        const bool keep = !hasMark && (opener || word || (next != 0 && platform::text::noLineStart(next)));
        if (!keep) {
            pieces.push_back(held);
            held.clear();
            katakana = 0;
        }
    }
    if (!held.empty()) pieces.push_back(held);
    return pieces;
}

// One Chinese or Japanese character with its marks (and the spaces after it).
bool isSingleCharacter(const std::string& piece) {
    int units = 0;
    bool han = false;
    for (size_t pos = 0; pos < piece.size();) {
        // nextCodepoint moves pos forward, which is why the loop has no step of its own.
        const uint32_t cp = platform::text::nextCodepoint(piece, pos);
        if (cp == ' ' || platform::text::noLineStart(cp) || platform::text::noLineEnd(cp)) continue;
        ++units;
        // han describes the last character counted, which is enough because the result needs
        // exactly one.
        han = platform::text::isCjk(cp);
    }
    return units == 1 && han;
}

std::vector<std::string> splitWords(const std::string& s, bool ignoreFormatting) {
    std::vector<std::string> pieces;
    // With ignoreFormatting the marks are ordinary text and only spaces divide pieces.
    auto sep = [&](char c) { return ignoreFormatting ? isSpace(c) : isSep(c); };
    size_t i = 0;
    while (i < s.size() && sep(s[i])) ++i;
    while (i < s.size()) {
        size_t j = i;
        while (j < s.size() && !sep(s[j])) ++j;
        while (j < s.size() && sep(s[j])) ++j;
        // Each piece carries the separators after it: "big *red* egg" gives "big *", "red* " and
        // "egg". An opening mark therefore sits at the end of the piece before the text it styles.
        pieces.push_back(s.substr(i, j - i));
        i = j;
    }
    return pieces;
}

// No line may start between two pieces that meet without a space: a mark-up character splits a
// word into pieces ("<mood>," is "mood" and ", "), and a line starting ", energy" reads wrong. Word
// mode breaks only at spaces; the per-character mode keeps the Chinese and Japanese rules at the
// seam (no closing mark at a line's start, no opening one at its end) and Latin words whole.
bool joined(const std::string& before, const std::string& after, bool perCharacter) {
    if (before.empty() || after.empty() || before.back() == ' ' || after.front() == ' ') return false;
    size_t pos = 0;
    const uint32_t next = platform::text::nextCodepoint(after, pos);
    // The last byte may be the tail of a multibyte character, so step back over continuation bytes
    // to its lead byte before decoding.
    size_t lastAt = before.size() - 1;
    while (lastAt > 0 && (static_cast<unsigned char>(before[lastAt]) & 0xC0) == 0x80) --lastAt;
    const uint32_t last = platform::text::nextCodepoint(before, lastAt);
    if (!perCharacter || platform::text::noLineStart(next) || platform::text::noLineEnd(last)) return true;
    return last < 128 && next < 128;
}

// Takes out one occurrence per call, so that callers can switch a state or count a break for each
// one found.
bool removeFirst(std::string& s, char c) {
    size_t p = s.find(c);
    if (p == std::string::npos) return false;
    s.erase(p, 1);
    return true;
}

// A mark-up character c stands escaped as U+E000 + c (three bytes: EE, 80 | c >> 6, 80 | c & 3F).
constexpr unsigned char kEscLead = 0xEE;

}  // namespace

std::string escapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '*' || c == '{' || c == '}' || c == '<' || c == '>') {
            // '*' is 2A and becomes EE 80 AA; '{' is 7B and becomes EE 81 BB. No byte of the
            // result equals a mark, so the splitters and the mark removal in layout pass over it.
            // A newline is not escaped and still breaks the line.
            const auto u = static_cast<unsigned char>(c);
            out += static_cast<char>(kEscLead);
            out += static_cast<char>(0x80 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescapeMarkup(const std::string& text) {
    if (text.find(static_cast<char>(kEscLead)) == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        // The length test keeps a sequence cut off at the end of the text from being read past its
        // end; its bytes are copied unchanged.
        if (b0 == kEscLead && i + 2 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
            const int c = ((b1 & 0x3F) << 6) | (b2 & 0x3F);
            if ((b1 & 0xFE) == 0x80 && (b2 & 0xC0) == 0x80 &&
                (c == '*' || c == '{' || c == '}' || c == '<' || c == '>')) {
                out += static_cast<char>(c);
                // Together with the loop's own step this moves past all three bytes.
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Passing no value clears the choice, and the next perCharacterMode call takes it from the
// language again.
void setPerCharacterMode(std::optional<bool> on) { modeSlot() = on; }

bool perCharacterMode() {
    auto& m = modeSlot();
    // The answer is kept after the first call, so a later change of language has no effect until
    // the slot is cleared.
    if (!m) {
        const std::string& lang = util::l10n::language();
        m = lang == "ja" || lang == "zh_Hans" || lang == "zh_Hant";
    }
    return *m;
}

FormattedText::~FormattedText() {
    // The id is 0 once the group's removal has already dropped the listener, so it is not removed
    // a second time.
    if (frameListener_) platform::runtime().removeEventListener(frameListener_);
}

int FormattedText::pieceCount() const {
    auto g = group();
    // The first child is the invisible sizing rectangle, not a piece.
    return g ? std::max(0, g->numChildren() - 1) : 0;
}

void FormattedText::enterFrame() {
    // A new text or size assigned to the fields shows at the next frame. forceRefresh copies both
    // into args, so the comparison holds again and the layout is not rebuilt every frame.
    if (args["fontSize"] != Value(size) || args["text"] != Value(text)) forceRefresh();
}

void FormattedText::forceRefresh() {
    args.set("fontSize", size);
    args.set("text", text);
    layout();
}

void FormattedText::setFillColor(double r, double g, double b, double a) {
    if (auto grp = group()) {
        // Starts at 2 to leave the sizing rectangle transparent.
        for (int i = 2; i <= grp->numChildren(); ++i) {
            auto piece = std::dynamic_pointer_cast<platform::Group>(grp->child(i));
            // layout creates the main text after any shadow and outline copies, so it is the last
            // child and those keep their colours.
            if (piece && piece->numChildren() > 0) piece->child(piece->numChildren())->setFillColor(r, g, b, a);
        }
    }
    // Stored so that the next layout uses the new colour. The parts are taken as given, on the 0
    // to 1 scale, since normalise runs only in createFormattedText.
    args.set("fontColor", platform::arr({r, g, b, a}));
}

void FormattedText::layout() {
    GroupPtr g = group();
    if (!g) return;
    while (g->numChildren() > 0) g->child(1)->removeSelf();

    const Value& o = args;
    const std::string s = textOf(o["text"]);
    const bool ignore = o["ignoreFormatting"].truthy();
    const double fontSize = num(o["fontSize"], 16);
    const Value fonts = o["fonts"];
    const std::string regular = fonts["regular"].isString() ? fonts["regular"].str()
                                : o["font"].isString()      ? o["font"].str()
                                                            : "native.systemFont";
    const std::string bold = fonts["bold"].isString() ? fonts["bold"].str() : regular;
    const Value fontColor = o["fontColor"], altColor = o["altFontColor"], shadowColor = o["shadowColor"];
    const Value strokeColor = o["strokeColor"].isTable() ? o["strokeColor"] : platform::arr({0, 0, 0});
    const double sw = num(o["strokeWidth"], 2), shx = num(o["shadowX"], 1), shy = num(o["shadowY"], 1);
    const bool hasW = o["width"].isNumber(), hasH = o["height"].isNumber();
    const double W0 = num(o["width"], 0), H0 = num(o["height"], 0);
    const std::string align = o["align"].isString() ? o["align"].str() : "left";

    // Transparent, and sized to the requested box. It has to be the first child, because
    // pieceCount and setFillColor skip child 1.
    auto sizing = platform::display::newRect(g, 0, 0, W0, H0);
    sizing->setFillColor(1, 1, 1, 0);

    // Leading mark-up sets the starting state and belongs to no piece.
    bool isBold = false, outline = false, alt = false;
    size_t first = 0;
    if (!ignore) {
        while (first < s.size() && (s[first] == '*' || s[first] == '{' || s[first] == '}' || s[first] == '<' || s[first] == '>')) {
            // These marks switch a state on and do not toggle it, so "**" at the start still
            // leaves bold on. Closing marks here are simply dropped.
            if (s[first] == '*') isBold = true;
            if (s[first] == '{') outline = true;
            if (s[first] == '<') alt = true;
            ++first;
        }
    }
    const std::string body = s.substr(first);
    // A katakana word stays whole when it fits the width with a mark after it, up to eight characters
    // (a character is about one font size wide).
    const double perLine = hasW && fontSize > 0 ? std::floor(W0 / fontSize) - 1 : 8;
    const size_t katakanaWord = static_cast<size_t>(std::clamp(perLine, 1.0, 8.0));
    std::vector<std::string> pieces = perCharacterMode() ? splitPerCharacter(body, katakanaWord) : splitWords(body, ignore);

    struct Placed {
        GroupPtr group;
        platform::TextObjectPtr main;
        int line;
        double w, h;
        int breaks;
        bool wrapped;  // moved to a new line at the width
        bool joined;   // no line may start at it (see joined())
    };
    std::vector<Placed> placed;
    std::vector<double> lineWidths{0};
    double penX = 0, penY = 0, lineHeight = 0, blockH = 0;
    int line = 1;
    const bool perCharacter = perCharacterMode();
    size_t run = 0;  // the first piece of the pieces the current one is joined to
    for (std::string piece : pieces) {
        // Font, colour and outline are read before the piece's own marks are taken out, because
        // those marks stand after its text. In "{big} egg" the piece "big} " is still drawn
        // outlined, and the outline ends for "egg".
        const std::string font = isBold ? bold : regular;
        const Value color = alt && altColor.isTable() ? altColor : fontColor;
        const bool outlined = outline;
        if (!ignore) {
            while (removeFirst(piece, outline ? '}' : '{')) outline = !outline;
            while (removeFirst(piece, alt ? '>' : '<')) alt = !alt;
            while (removeFirst(piece, '*')) isBold = !isBold;
        }
        int breaks = 0;
        while (removeFirst(piece, '\n')) ++breaks;

        GroupPtr pg = platform::display::newGroup(g);
        platform::TextOptions to;
        // Unescaping has to wait until the marks are removed, or a literal '*' in the text would
        // be taken for mark-up.
        to.text = unescapeMarkup(piece);
        to.font = font;
        to.fontSize = fontSize;
        auto copy = [&](double x, double y, const Value& c, bool isOutline) {
            auto t = platform::display::newText(pg, to);
            t->setAnchorX(0);
            t->setAnchorY(0);
            t->setPosition(x, y);
            Value col = c.isTable() ? c : platform::arr({0, 0, 0});
            paint(*t, col);
            if (isOutline) t->userData().set("isOutline", true);
            return t;
        };
        // Shadow, outline and main text are created in this order so that each lies over the one
        // before. With an outline the shadow moves out by the stroke width as well, or the outline
        // would cover it.
        if (shadowColor.isTable()) copy(shx + (outlined ? sw : 0), shy + (outlined ? sw : 0), shadowColor, true);
        if (outlined) {
            // Eight copies shifted by the stroke width to every side and corner together form the
            // outline.
            const double off[8][2] = {{-sw, -sw}, {0, -sw}, {sw, -sw}, {sw, 0}, {sw, sw}, {0, sw}, {-sw, sw}, {-sw, 0}};
            for (const auto& d : off) copy(d[0], d[1], strokeColor, true);
        }
        auto main = platform::display::newText(pg, to);
        main->setAnchorX(0);
        main->setAnchorY(0);
        if (color.isTable()) paint(*main, color);
        const double w = main->width(), h = main->height();
        const bool glued = !placed.empty() && placed.back().breaks == 0 && joined(placed.back().main->text(), to.text, perCharacter);
        // A piece that is not joined to its predecessor starts a new run, and a line may break
        // before it.
        if (!glued) run = placed.size();

        // Provisional placement: lines and the block's height.
        penX += w;
        bool wrapped = hasW && penX > W0;
        if (wrapped) {
            // Past the width: to the next line; a piece wider than the width stands alone there.
            // The pieces it is joined to go down with it, when the line keeps others and the
            // whole run fits a line.
            double runW = 0;
            for (size_t k = run; k < placed.size(); ++k) runW += placed[k].w;
            // Carrying needs another piece to stay behind on the line, or that line would be left
            // empty. For width 100 with pieces of 40 and 40 and a joined one of 30, the sum 110 is
            // too wide; the run of 40 + 30 = 70 moves down and the old line shrinks from 80 to 40.
            const bool carry = glued && run > 0 && placed[run - 1].line == line && placed[run - 1].breaks == 0 && runW + w <= W0;
            penX = carry ? runW + w : w;
            penY = blockH;
            ++line;
            lineWidths.resize(static_cast<size_t>(line), 0);
            if (carry) {
                // The run's first piece now starts the line, so the wrapped flag belongs to it and
                // not to the current piece.
                wrapped = false;
                placed[run].wrapped = true;
                lineWidths[static_cast<size_t>(line) - 2] -= runW;
                for (size_t k = run; k < placed.size(); ++k) {
                    placed[k].line = line;
                    placed[k].group->userData().set("line", line);
                    blockH = std::max(blockH, penY + placed[k].h);
                }
            }
        }
        lineHeight = std::max(lineHeight, h);
        blockH = std::max(blockH, penY + h);
        lineWidths.back() = penX;
        pg->userData().set("line", line);
        placed.push_back({pg, main, line, w, h, breaks, wrapped, glued});
        if (breaks > 0) {
            penX = 0;
            penY += breaks * lineHeight;
            line += breaks;
            lineWidths.resize(static_cast<size_t>(line), 0);
        }
    }

    if (placed.empty()) return;
    // A paragraph whose last line would hold one Chinese or Japanese character (with its marks)
    // takes the last piece of the line before down with it when both fit.
    if (perCharacterMode() && hasW) {
        // Starts at the third piece because the checks look two pieces back.
        for (size_t i = 2; i < placed.size(); ++i) {
            Placed &last = placed[i], &prev = placed[i - 1];
            // A piece that wrapped and also ends its paragraph is alone on its line, which is the
            // case to mend.
            const bool endsParagraph = i + 1 == placed.size() || last.breaks > 0;
            // prev must not be joined to the piece before it, since it would then start a line
            // where none may start. It must also stand directly above and fit on one line with the
            // last piece.
            if (!endsParagraph || !last.wrapped || prev.joined || prev.breaks > 0 || prev.line + 1 != last.line ||
                placed[i - 2].line != prev.line || prev.w + last.w > W0 || !isSingleCharacter(last.main->text()))
                continue;
            // The line before keeps two pieces, so no lone character moves up a line.
            if (i < 3 || placed[i - 3].line != prev.line) continue;
            // Both widths have to follow the move, as centred and right-aligned lines are placed
            // from them below.
            lineWidths[static_cast<size_t>(prev.line) - 1] -= prev.w;
            lineWidths[static_cast<size_t>(last.line) - 1] += prev.w;
            prev.line = last.line;
            prev.group->userData().set("line", prev.line);
        }
    }
    // Every line gets the height of the tallest piece, so lines stay evenly spaced when fonts are
    // mixed.
    const double lh = std::max_element(placed.begin(), placed.end(), [](auto& a, auto& b) { return a.h < b.h; })->h;
    const int lines = static_cast<int>(lineWidths.size());
    const double W = hasW ? W0 : *std::max_element(lineWidths.begin(), lineWidths.end());
    const double H = hasH ? H0 : lines * lh;
    std::vector<double> penAt(lineWidths.size() + 1, 0);
    for (size_t L = 1; L <= lineWidths.size(); ++L) {
        double lw = lineWidths[L - 1];
        // The box is centred on the group's origin. For W = 300 and a line of 100 the pen starts
        // at -50 when centred, at 50 for right and at -150 for left.
        penAt[L] = align == "center" ? -lw / 2 : align == "right" ? W / 2 - lw : -W / 2;
    }
    for (Placed& p : placed) {
        // Pieces of a line share its bottom edge: with H = 60 and lh = 30 the first line ends at
        // 0, so a piece 24 high is placed at y = -24.
        const double bottom = -H / 2 + p.line * lh;
        double& px = penAt[static_cast<size_t>(p.line)];
        p.group->setPosition(px, bottom - p.h);
        px += p.w;
    }
    // Re-centre the pieces when they stand off the box.
    platform::Bounds b = platform::Bounds::box(-W0 / 2, -H0 / 2, W0 / 2, H0 / 2);
    for (Placed& p : placed) {
        b.xMin = std::min(b.xMin, p.group->x());
        b.yMin = std::min(b.yMin, p.group->y());
        b.xMax = std::max(b.xMax, p.group->x() + p.w);
        b.yMax = std::max(b.yMax, p.group->y() + p.h);
    }
    // Text taller than its box spills over the bottom, and this spreads the excess to both sides.
    // A box 20 high with two lines of 30 spans -10 to 50, so cy is 20 and the pieces end up from
    // -30 to 30.
    const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    if (std::fabs(cx) > 1e-9 || std::fabs(cy) > 1e-9)
        for (Placed& p : placed) p.group->translate(-cx, -cy);
}

std::shared_ptr<FormattedText> createFormattedText(const Value& options) {
    // The deep copy lets the function normalise colours and drop entries without touching the
    // caller's table.
    Value opts = deepCopy(options.isTable() ? options : Value(Table::make()));
    if (opts["text"].isNumber()) opts.set("text", textOf(opts["text"]));
    if (!opts["text"].isString()) opts.set("text", "");
    for (const char* c : {"fontColor", "strokeColor", "altFontColor", "shadowColor"}) normalise(opts[c]);
    displayHelpers::installWrappedGroups();

    auto ft = std::make_shared<FormattedText>();
    GroupPtr g = platform::display::newGroup(nullptr);
    if (opts["x"].isNumber()) g->setX(opts["x"].toNumber());
    if (opts["y"].isNumber()) g->setY(opts["y"].toNumber());
    // Position and parent are used once, here, and taken out of the options kept for later
    // layouts.
    opts.set("x", Value());
    opts.set("y", Value());
    Value parent = opts["parent"];
    opts.set("parent", Value());
    ft->group_ = g;
    ft->args = opts;
    ft->text = opts["text"].str();
    ft->size = num(opts["fontSize"], 16);
    // Writes back the size in use, 16 when none was given, so that the first enterFrame finds no
    // difference and does not lay out again.
    ft->args.set("fontSize", ft->size);
    // The group's user data shares ownership of the object, so it lives on with the group even if
    // the caller drops the returned pointer. formattedTextOf reads this same entry.
    g->userData().set("_formattedText", Value(std::static_pointer_cast<platform::Object>(ft)));
    // The closures hold a weak pointer, because a shared one in the runtime's listener would keep
    // the object alive and its destructor from running.
    std::weak_ptr<FormattedText> weak = ft;
    ft->frameListener_ = platform::runtime().addEventListener("enterFrame", [weak](const Value&) -> Value {
        if (auto f = weak.lock()) f->enterFrame();
        return {};
    });
    displayHelpers::overrideRemoveSelf(*g, [weak](DisplayObject& self) {
        if (auto f = weak.lock(); f && f->frameListener_) {
            platform::runtime().removeEventListener(f->frameListener_);
            // Tells the destructor that the listener is already gone.
            f->frameListener_ = 0;
        }
        self.userData().set("_formattedText", Value());
    });
    ft->layout();
    if (auto p = parent.as<platform::Group>()) p->insert(g);
    return ft;
}

std::shared_ptr<FormattedText> formattedTextOf(const DisplayObject& group) {
    return const_cast<DisplayObject&>(group).userData()["_formattedText"].as<FormattedText>();
}

TextWithShadow createTextWithShadow(const Value& o) {
    GroupPtr parent = o["obj"].as<platform::Group>();
    platform::TextOptions to;
    to.text = textOf(o["text"]);
    to.font = o["font"].isString() ? o["font"].str() : "native.systemFont";
    to.fontSize = num(o["fontSize"], 16);
    // Width and height count only as a pair; with one of them missing both are ignored.
    if (o["w"].isNumber() && o["h"].isNumber()) {
        to.width = o["w"].toNumber();
        to.height = o["h"].toNumber();
    }
    const double x = num(o["x"], 0), y = num(o["y"], 0);
    Value shadowColor = o["shadowColor"].isTable() ? o["shadowColor"] : platform::arr({0, 0, 0});
    TextWithShadow r;
    // The shadow is the same text shifted by 2 in x and y. It is created first so that it lies
    // beneath the main text.
    to.x = x + 2;
    to.y = y + 2;
    r.shadow = platform::display::newText(parent, to);
    paint(*r.shadow, shadowColor);
    to.x = x;
    to.y = y;
    r.txt = platform::display::newText(parent, to);
    // Colours are not normalised on this path, so they must already be on the 0 to 1 scale.
    paint(*r.txt, o["color"]);
    if (o["dbgShowBounds"].truthy()) {
        auto b = r.txt->contentBounds();
        displayHelpers::createDisplayBoundsRect(b.xMin, b.yMin, b.xMax, b.yMax);
    }
    return r;
}

}  // namespace util::textBox
