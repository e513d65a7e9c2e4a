/*
 * Checks text handling from raw bytes to placed glyphs: decoding UTF-8, picking a face for a
 * character, measuring, breaking into lines and positioning. The tests are plain cases without a
 * fixture and open no window or renderer, but they do need the named font files to be found.
 * measureWidth is the common yardstick: boxes are often built from it, and the line widths of
 * layout and the advances of placeLine are compared with it. A change to measuring therefore moves
 * expectation and result together, while a change to breaking shows up as different line texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/fonts.h"
#include "platform/text/text.h"
#include "platform/text/utf8.h"

using namespace platform::text;

namespace {

// Names the width test runs through, the same six the file mapping test lists; a name added here
// gets the growth and scaling checks but no check of its file.
const char* const kGameFonts[] = {"BangoPro", "Andes", "Andes-ExtraBold", "AndesExtraBold", "native.systemFont",
                                  "native.systemFontBold"};

// Undoes wrapping so the result can be compared with the source text. The separator goes before
// each line except the first, so lines "a" and "b" with " " give "a b" with nothing trailing. Pass
// " " where a break swallows one space and "" where a break removes nothing.
std::string joined(const Layout& l, const char* sep) {
    std::string s;
    for (size_t i = 0; i < l.lines.size(); ++i) s += (i ? sep : "") + l.lines[i].text;
    return s;
}

}  // namespace

TEST(Fonts, GameNamesMapToTheirStandInFiles) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"BangoPro", "ComicNeue-Bold"},           {"Andes", "Quicksand-Medium"},
        {"Andes-ExtraBold", "Quicksand-Bold"},    {"AndesExtraBold", "Quicksand-Bold"},
        {"native.systemFont", "DejaVuSans.ttf"},  {"native.systemFontBold", "DejaVuSans-Bold.ttf"},
    };
    // A substring match leaves the folder out of the check. The DejaVu entries carry ".ttf"
    // because "DejaVuSans" alone would also match the bold file.
    for (const Case& c : cases) EXPECT_NE(fontFile(c.name).find(c.file), std::string::npos) << c.name;
}

TEST(Fonts, UnknownNamesAndMissingFilesFallBackToTheSystemFont) {
    const std::string system = fontFile("native.systemFont");
    // Without this, a system font that was not found would make both sides empty and the
    // comparisons below would pass for nothing.
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(faceFile(glyphFor(12345, 'a').face), system) << "an id never handed out";
    // Covers an unknown name, an empty one and two path-like ones. Comparing widths as well as
    // files shows that measuring takes the same fallback as the file lookup.
    for (const char* name : {"NoSuchFont", "", "fonts/missing.ttf", "../../etc/passwd.ttf"}) {
        EXPECT_EQ(fontFile(name), system) << name;
        EXPECT_DOUBLE_EQ(measureWidth("Hello", name, 20), measureWidth("Hello", "native.systemFont", 20)) << name;
    }
}

// Fallback is decided per character, not per font: the same font id gives Quicksand for 'A' and
// another face for each character in the table.
TEST(Fonts, CharactersTheFaceLacksComeFromTheCjkFallback) {
    const FontId andes = resolveFont("Andes");
    const GlyphInfo latin = glyphFor(andes, 'A');
    EXPECT_NE(faceFile(latin.face).find("Quicksand"), std::string::npos);
    struct Case {
        uint32_t cp;
        const char* face;
    } cases[] = {
        {0x65E5, "DroidSansFallback"},  // 日
        {0x3042, "DroidSansFallback"},  // あ
        {0x7E41, "DroidSansFallback"},  // 繁
        {0x8FD9, "DroidSansFallback"},  // 这 (simplified)
        {0xD55C, "wqy-microhei"},       // 한: Droid's face has no Hangul
    };
    for (const Case& c : cases) {
        const GlyphInfo g = glyphFor(andes, c.cp);
        EXPECT_NE(faceFile(g.face).find(c.face), std::string::npos) << std::hex << c.cp << " " << faceFile(g.face);
        // Glyph 0 is a font's missing-character box, so a nonzero index proves that the chosen
        // face really has the character.
        EXPECT_NE(g.glyph, 0u);
        EXPECT_GT(g.advance, 0.5);
    }
}

TEST(Fonts, GlyphsRasteriseWithoutAGpu) {
    const GlyphInfo g = glyphFor(resolveFont("BangoPro"), 'W');
    GlyphBitmap bm;
    ASSERT_TRUE(rasterizeGlyph(g.face, g.glyph, 32, bm));
    EXPECT_GT(bm.width, 10);
    EXPECT_GT(bm.height, 10);
    int inked = 0;
    // The comparison adds 0 or 1, so this counts pixels of more than half coverage; a bitmap of
    // the right size but blank would fail.
    for (uint8_t a : bm.alpha) inked += a > 128;
    EXPECT_GT(inked, 20);
    // A face index that does not exist must give false rather than a bitmap.
    EXPECT_FALSE(rasterizeGlyph(-1, 0, 32, bm));
}

// The string grows by one chunk at a time, and the strict comparison means that even the space
// must add width. The last two chunks are ideographs, so the growth also holds where the text
// leaves the font's own face.
TEST(Measure, WidthGrowsWithTextAndScalesWithSize) {
    for (const char* font : kGameFonts) {
        double prev = 0;
        std::string s;
        for (const char* chunk : {"H", "e", "l", "l", "o", " ", "W", "日", "本"}) {
            s += chunk;
            const double w = measureWidth(s, font, 24);
            EXPECT_GT(w, prev) << font << " '" << s << "'";
            prev = w;
        }
        // Doubling the size must double the width almost exactly, so advances cannot be rounded to
        // whole pixels at each size.
        EXPECT_NEAR(measureWidth(s, font, 48), 2 * measureWidth(s, font, 24), 1e-9) << font;
        EXPECT_DOUBLE_EQ(layout(s, font, 24).width, measureWidth(s, font, 24)) << font;
    }
    // Empty text, a zero size and a negative size all measure exactly 0.
    EXPECT_EQ(measureWidth("", "Andes", 24), 0);
    EXPECT_EQ(measureWidth("abc", "Andes", 0), 0);
    EXPECT_EQ(measureWidth("abc", "Andes", -3), 0);
}

// Three newlines make four lines: the "\r" before the second is dropped from "two", and the third
// leaves an empty line that still counts towards the height. With no box given, the width is that
// of the widest line, here "four".
TEST(Layout, LinesBreakAtNewlinesAndUseTheFaceLineHeight) {
    const Layout l = layout("one\ntwo\r\n\nfour", "Andes", 20);
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_EQ(l.lines[0].text, "one");
    EXPECT_EQ(l.lines[1].text, "two");
    EXPECT_EQ(l.lines[2].text, "");
    EXPECT_EQ(l.lines[3].text, "four");
    // Loose bounds, 18 to 40 for size 20, because the exact height comes from the face.
    EXPECT_GT(l.lineHeight, 20 * 0.9);
    EXPECT_LT(l.lineHeight, 20 * 2.0);
    EXPECT_DOUBLE_EQ(l.height, 4 * l.lineHeight);
    EXPECT_GT(l.ascent, 0);
    EXPECT_DOUBLE_EQ(l.width, measureWidth("four", "Andes", 20));
    // The empty string is still one (empty) line tall.
    EXPECT_EQ(layout("", "Andes", 20).lines.size(), 1u);
    EXPECT_DOUBLE_EQ(layout("", "Andes", 20).height, l.lineHeight);
}

TEST(Layout, WordsWrapAtTheBoxWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog again and again";
    for (double box : {80.0, 150.0, 300.0}) {
        const Layout l = layout(text, "BangoPro", 20, box);
        EXPECT_GT(l.lines.size(), 1u) << box;
        // With a box, the layout's width is the box itself and not the widest line; alignment
        // relies on this.
        EXPECT_DOUBLE_EQ(l.width, box);
        // Rejoining with single spaces gives back the text only if each break dropped exactly one
        // space and lost no word.
        EXPECT_EQ(joined(l, " "), text) << box;
        for (size_t i = 0; i < l.lines.size(); ++i) {
            const Line& line = l.lines[i];
            EXPECT_LE(line.width, box + 1e-9) << line.text;
            EXPECT_NE(line.text.front(), ' ');
            EXPECT_NE(line.text.back(), ' ');
            EXPECT_DOUBLE_EQ(line.width, measureWidth(line.text, "BangoPro", 20));
            // Greedy: the next word would not have fitted on this line.
            if (i + 1 < l.lines.size()) {
                // When the next line is a single word, find returns npos and substr takes the
                // whole line, so the last word is handled as well.
                const std::string next = l.lines[i + 1].text.substr(0, l.lines[i + 1].text.find(' '));
                EXPECT_GT(measureWidth(line.text + " " + next, "BangoPro", 20), box) << line.text;
            }
        }
    }
    // A box wide enough keeps one line.
    EXPECT_EQ(layout(text, "BangoPro", 20, 5000).lines.size(), 1u);
}

TEST(Layout, AWordLongerThanTheBoxBreaksBetweenCharacters) {
    const std::string word(40, 'm');
    const Layout l = layout("a " + word + " b", "Andes", 20, 100);
    ASSERT_GE(l.lines.size(), 4u);
    EXPECT_EQ(l.lines.front().text, "a");
    // Only the last character is checked, since "b" may share its line with the tail of the long
    // word.
    EXPECT_EQ(l.lines.back().text.back(), 'b');
    std::string ms;
    for (const Line& line : l.lines) {
        EXPECT_LE(line.width, 100 + 1e-9);
        for (char c : line.text)
            if (c == 'm') ms += c;
    }
    // No other part of the text holds an 'm', so collecting them across lines proves that breaking
    // the word neither lost nor repeated a character.
    EXPECT_EQ(ms, word);
    // A box narrower than one character still puts one character on each line, and ends.
    const Layout tiny = layout("abc", "Andes", 20, 1);
    // The box of 1 is narrower than any of the letters, so progress depends on taking at least one
    // character per line.
    ASSERT_EQ(tiny.lines.size(), 3u);
    EXPECT_EQ(tiny.lines[1].text, "b");
}

// A file path wider than the box breaks after a folder separator, each line as full as it can be;
// a name without one still breaks between characters.
TEST(Layout, APathLongerThanTheBoxBreaksAtItsFolderSeparators) {
    const std::string path = "/home/player/Pictures/hatchwell/share-20270103-225500-pz2-referral-code.png";
    const Layout l = layout("Saved here: " + path, "Andes", 20, 260);
    ASSERT_GE(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[0].text, "Saved here:");
    std::string rejoined;
    for (size_t i = 1; i < l.lines.size(); ++i) {
        const Line& line = l.lines[i];
        EXPECT_LE(line.width, 260 + 1e-9) << line.text;
        rejoined += line.text;
        // Lines made only of the file's name have no slash and may end elsewhere, and the last
        // line has no break after it, so both are exempt.
        if (i + 1 < l.lines.size() && line.text.find('/') != std::string::npos) {
            EXPECT_EQ(line.text.back(), '/') << "broke inside a folder's name: " << line.text;
            // Greedy: the next folder would not have fitted.
            const std::string& next = l.lines[i + 1].text;
            const size_t slash = next.find('/');
            // Without a slash the next line starts with the file's name rather than a folder, and
            // the fit check does not apply.
            if (slash != std::string::npos) {
                EXPECT_GT(measureWidth(line.text + next.substr(0, slash + 1), "Andes", 20), 260) << line.text;
            }
        }
    }
    // Joined with nothing between: a break inside a path drops no character, unlike a break at a
    // space.
    EXPECT_EQ(rejoined, path);
    // The file's own name, wider than the box, breaks after a hyphen.
    const Layout name = layout("share-20270103-225500-pz2-referral-code.png", "Andes", 20, 260);
    ASSERT_GE(name.lines.size(), 2u);
    EXPECT_EQ(name.lines[0].text.back(), '-') << name.lines[0].text;
    EXPECT_NE(name.lines.back().text.find("code.png"), std::string::npos) << "the last part keeps its word";
}

TEST(Layout, CjkWrapsBetweenAnyCharactersButKeepsPunctuationAttached) {
    const std::string text = "今日はいい天気ですね。日本語の文章を折り返します。";
    const double charW = measureWidth("日", "Andes", 20);
    // Room for four and a half ideographs, so a line holds at most four and the width check is
    // never a matter of rounding.
    const double box = charW * 4.5;
    const Layout l = layout(text, "Andes", 20, box);
    ASSERT_GT(l.lines.size(), 3u);
    EXPECT_EQ(joined(l, ""), text);
    for (const Line& line : l.lines) {
        EXPECT_LE(line.width, box + 1e-9) << line.text;
        // rfind with position 0 can match only at the start of the line, so a result of 0 means
        // that the line begins with the full stop.
        EXPECT_NE(line.text.rfind("。", 0), 0u) << "line starts with a full stop: " << line.text;
    }
    // Korean and mixed text wrap too.
    const Layout ko = layout("안녕하세요반갑습니다", "Andes", 20, measureWidth("안녕하", "Andes", 20) + 0.01);
    // Ten syllables without a space in a box for three: Korean may break inside a word when the
    // word itself is too wide.
    ASSERT_GT(ko.lines.size(), 2u);
    EXPECT_EQ(ko.lines[0].text, "안녕하");
    // Korean with spaces wraps at its spaces, never inside a word that fits.
    const Layout spaced = layout("안녕하세요 반갑습니다 또 만나요", "Andes", 20, measureWidth("안녕하세요 반갑", "Andes", 20));
    // The box has room for the first two syllables of the second word, so a break inside it was
    // possible; the whole word must move down instead.
    ASSERT_EQ(spaced.lines.size(), 3u);
    EXPECT_EQ(spaced.lines[0].text, "안녕하세요");
    EXPECT_EQ(spaced.lines[1].text, "반갑습니다 또");
    EXPECT_EQ(spaced.lines[2].text, "만나요");
}

// Box texts follow the same rules as the game's rich text: no line of Chinese or Japanese starts
// with a closing mark, small kana or the prolonged sound mark, none ends with an opening mark, and
// a paragraph's last line does not hold one character alone when the line before can give one up.
// Latin and Korean wrap at their spaces as before.
TEST(Layout, EachScriptBreaksItsLinesByItsOwnRules) {
    const double cw = measureWidth("\u65E5", "Andes", 20);
    // The extra 0.01 keeps text that exactly fills the box from being pushed out by rounding.
    const auto wide = [](const char* s) { return measureWidth(s, "Andes", 20) + 0.01; };
    struct Case {
        const char* what;
        const char* text;
        double box;
        std::vector<std::string> lines;
    };
    // "Japanese last line" shows the rules combining: nine characters in a box of seven would
    // leave one kana and its full stop alone. Giving up one more character would start the line
    // with a small kana, so two move down and the split is 5 and 4. In "a line that cannot give
    // one up", three kana in a box of two stay 2 and 1, as moving one would only leave the first
    // line with a single character.
    const Case cases[] = {
        {"Latin", "the quick brown fox jumps", wide("the quick brown"), {"the quick brown", "fox jumps"}},
        {"Latin keeps a last word alone", "one two three four", wide("one two three"), {"one two three", "four"}},
        {"Korean", "\uC548\uB155\uD558\uC138\uC694 \uBC18\uAC11 \uB610", wide("\uC548\uB155\uD558\uC138\uC694 \uBC18\uAC11"),
         {"\uC548\uB155\uD558\uC138\uC694 \uBC18\uAC11", "\uB610"}},
        {"Japanese last line", "\u304C\u3093\u3070\u308A\u307E\u3057\u3087\u3046\u3002", cw * 7 + 0.01,
         {"\u304C\u3093\u3070\u308A\u307E", "\u3057\u3087\u3046\u3002"}},
        {"small kana", "\u3061\u3087\u3063\u3068\u5F85\u3063\u3066\u306D", cw * 5 + 0.01,
         {"\u3061\u3087\u3063\u3068", "\u5F85\u3063\u3066\u306D"}},
        {"prolonged sound mark", "\u30B3\u30FC\u30D2\u30FC\u3092\u3069\u3046\u305E", cw * 3 + 0.01,
         {"\u30B3\u30FC", "\u30D2\u30FC\u3092", "\u3069\u3046\u305E"}},
        {"katakana word", "\u308F\u305F\u3057\u306F\u30B6\u30EB\u3002", cw * 5 + 0.01,
         {"\u308F\u305F\u3057\u306F", "\u30B6\u30EB\u3002"}},
        {"opening mark", "\u3042\u3042\u3042\u3042\u300C\u3044\u3044\u300D", cw * 5 + 0.01,
         {"\u3042\u3042\u3042\u3042", "\u300C\u3044\u3044\u300D"}},
        {"Chinese last line", "\u4F60\u597D\uFF0C\u8BF7\u4ED4\u7EC6\u770B\u3002", cw * 6 + 0.01,
         {"\u4F60\u597D\uFF0C\u8BF7\u4ED4", "\u7EC6\u770B\u3002"}},
        {"a line that cannot give one up", "\u3042\u3044\u3046", cw * 2 + 0.01, {"\u3042\u3044", "\u3046"}},
        {"mixed", "Hatchwell\u3067\u904A\u307C\u3046\uFF01", wide("Hatchwell\u3067\u904A"),
         {"Hatchwell\u3067\u904A", "\u307C\u3046\uFF01"}},
    };
    for (const Case& c : cases) {
        const Layout l = layout(c.text, "Andes", 20, c.box);
        std::vector<std::string> got;
        for (const Line& line : l.lines) {
            got.push_back(line.text);
            EXPECT_LE(line.width, c.box + 1e-9) << c.what << ": " << line.text;
        }
        // Compares the full list, so an extra or missing line fails as well as a wrong break.
        EXPECT_EQ(got, c.lines) << c.what;
    }
}

TEST(Layout, BoxHeightKeepsTheLinesThatFit) {
    const Layout all = layout("a\nb\nc\nd", "Andes", 20);
    const Layout two = layout("a\nb\nc\nd", "Andes", 20, 200, all.lineHeight * 2.5);
    EXPECT_EQ(two.lines.size(), 2u);
    // The reported height is the box's, not the two kept lines'; the half line left over is not
    // trimmed.
    EXPECT_DOUBLE_EQ(two.height, all.lineHeight * 2.5);
    // A box shorter than one line still keeps the first line.
    EXPECT_EQ(layout("a\nb", "Andes", 20, 200, 1).lines.size(), 1u);
}

// The offset is shared out from the layout's width, the box of 100, less the line's own width:
// none of it for left, all for right, half for centre.
TEST(Layout, AlignmentOffsetsLinesInsideTheBox) {
    const Layout l = layout("hi", "Andes", 20, 100);
    EXPECT_DOUBLE_EQ(lineOffset(l, l.lines[0], Align::Left), 0);
    EXPECT_DOUBLE_EQ(lineOffset(l, l.lines[0], Align::Right), 100 - l.lines[0].width);
    EXPECT_DOUBLE_EQ(lineOffset(l, l.lines[0], Align::Center), (100 - l.lines[0].width) / 2);
}

// Each byte that cannot be part of a valid sequence becomes its own U+FFFD, and decoding resumes
// at the next byte. So E2 82 followed by 'z' gives two marks and keeps the 'z', and the four bytes
// past U+10FFFF give four.
TEST(Utf8, InvalidBytesDecodeToReplacementCharacters) {
    struct Case {
        // A std::string rather than a C string, because one case holds a NUL byte that must be
        // decoded and not end the input.
        std::string bytes;
        std::vector<uint32_t> cps;
    } cases[] = {
        {"a\xC3\xA9", {'a', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xFF", {0xFFFD}},
        {"\x80z", {0xFFFD, 'z'}},
        {"a\xC3", {'a', 0xFFFD}},                       // cut off at the end
        {"\xE2\x82z", {0xFFFD, 0xFFFD, 'z'}},           // cut off before an ASCII byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                 // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},     // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // beyond U+10FFFF
        {std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.cps) << c.bytes;
    std::string round;
    // One code point for each UTF-8 length, from one byte to four.
    for (uint32_t cp : {0x41u, 0xE9u, 0x65E5u, 0x1F600u}) appendUtf8(round, cp);
    EXPECT_EQ(decodeUtf8(round), (std::vector<uint32_t>{0x41, 0xE9, 0x65E5, 0x1F600}));
}

TEST(Layout, InvalidUtf8IsLaidOutWithReplacementMarks) {
    const std::string bad = "ok\xFF\xFE\xC3 more \xE2\x82 text\xF0";
    // Line text keeps the original bytes; replacement marks affect measuring but are not written
    // back into the lines.
    EXPECT_EQ(joined(layout(bad, "BangoPro", 20), ""), bad);
    // Wrapped, every byte but the dropped spaces is still on some line.
    const Layout wrapped = layout(bad, "BangoPro", 20, 30);
    EXPECT_GT(wrapped.lines.size(), 3u);
    std::string noSpaces;
    for (char c : bad)
        if (c != ' ') noSpaces += c;
    EXPECT_EQ(joined(wrapped, ""), noSpaces);
    EXPECT_GT(measureWidth("\xFF", "Andes", 20), 0);
    // The right side is the same text with the bad bytes taken out, double space included, so the
    // extra width can come only from the marks.
    EXPECT_GT(measureWidth(bad, "Andes", 20), measureWidth("ok more  text", "Andes", 20));
}

TEST(Layout, PlacedGlyphsFollowTheMeasuredAdvances) {
    const std::string s = "Ab日";
    const auto glyphs = placeLine(s, "Andes", 30);
    // One glyph per character, not per byte: the string is five bytes long.
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].x, 0);
    // The last glyph comes from a fallback face, so the end of the line matches the measured width
    // even across a change of face.
    EXPECT_DOUBLE_EQ(glyphs[2].x + glyphs[2].advance, measureWidth(s, "Andes", 30));
}

TEST(Layout, OnlyCjkFromAFallbackFaceMovesOffTheBaseline) {
    struct Case {
        const char* text;
        const char* font;
        bool moved;
    } cases[] = {
        {"Hello, World!", "BangoPro", false},
        {"Größe 5 € · naïve", "Andes", false},
        {"→ ★ ♥", "Andes-ExtraBold", false},  // symbols from a fallback keep their own baseline
        {"Ünïcödé", "native.systemFont", false},
        {"日本語です。", "Andes", true},
        {"「你好」", "BangoPro", true},
        {"한국어", "native.systemFontBold", true},
        {"ＡＢＣ", "Andes", true},  // full-width forms belong with the ideographs
    };
    // Each glyph is checked, not just the first, so punctuation such as the full stop and the
    // corner brackets must shift along with the ideographs.
    for (const Case& c : cases) {
        const auto glyphs = placeLine(c.text, c.font, 40);
        ASSERT_FALSE(glyphs.empty()) << c.text;
        for (const PlacedGlyph& g : glyphs) {
            if (c.moved) {
                EXPECT_NE(g.dy, 0) << c.text << " " << c.font << " " << faceFile(g.face);
            } else {
                EXPECT_EQ(g.dy, 0) << c.text << " " << c.font << " " << faceFile(g.face);
            }
        }
    }
    // One face's CJK glyphs move together, in proportion to the size, so a line stays level.
    const auto at20 = placeLine("日あ", "Andes", 20), at40 = placeLine("日あ", "Andes", 40);
    ASSERT_EQ(at20.size(), 2u);
    EXPECT_DOUBLE_EQ(at20[0].dy, at20[1].dy);
    // Twice the size gives twice the shift, within rounding, so the offset scales with the text
    // instead of being a fixed number of pixels.
    EXPECT_NEAR(at40[0].dy, 2 * at20[0].dy, 1e-9);
}
