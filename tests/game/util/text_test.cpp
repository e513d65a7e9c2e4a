// Rich text layout, truncated text boxes, wrapped groups and the text helpers.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>

#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "game/util/displayHelpers.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "game/util/textHelpers.h"
#include "platform/display/display.h"
#include "platform/text/fonts.h"
#include "platform/text/text.h"
#include "platform/core/files.h"

using platform::Value;
namespace tb = util::textBox;
namespace dh = util::displayHelpers;

namespace {

// The per-character switch is shared by all layouts, so SetUp fixes it to off and no test depends
// on a language loaded earlier. TearDown clears it, which leaves the choice to the current
// language again.
struct RichText : ::testing::Test {
    void SetUp() override {
        platform::display::reset();
        tb::setPerCharacterMode(false);
    }
    void TearDown() override {
        tb::setPerCharacterMode(std::nullopt);
        platform::display::reset();
    }
    // The main texts of the pieces, with "|b" for bold, "|o" for outlined.
    static std::vector<std::string> pieces(const tb::FormattedText& ft) {
        std::vector<std::string> out;
        auto g = ft.group();
        // Children are counted from 1 and the first is the sizing rectangle, so the pieces start
        // at 2.
        for (int i = 2; i <= g->numChildren(); ++i) {
            auto pg = std::dynamic_pointer_cast<platform::Group>(g->child(i));
            // A piece is a group whose main text is its last child, drawn over whatever comes
            // before it. An outlined piece has at least eight more children under that text, which
            // is what the count of nine below detects.
            auto main = std::dynamic_pointer_cast<platform::TextObject>(pg->child(pg->numChildren()));
            std::string s = main->text();
            if (main->font() == "Andes-ExtraBold") s += "|b";
            if (pg->numChildren() >= 9) s += "|o";
            out.push_back(s);
        }
        return out;
    }
    // Pieces are counted from 1 here, and the added 1 steps over the sizing rectangle. The layout
    // leaves each piece's line number in its userData.
    static int lineOf(const tb::FormattedText& ft, int piece) {
        return static_cast<int>(ft.group()->child(piece + 1)->userData()["line"].toNumber());
    }
    // The text, fonts and size are set last, so they win over the same keys in `extra`. The
    // default table is made anew for each call, so nothing set here carries over to the next one.
    static std::shared_ptr<tb::FormattedText> make(const std::string& text, Value extra = platform::tbl({})) {
        extra.set("text", text);
        extra.set("fonts", platform::tbl({{"regular", "Andes"}, {"bold", "Andes-ExtraBold"}}));
        extra.set("fontSize", 20);
        return tb::createFormattedText(extra);
    }
};

TEST_F(RichText, MarkUpSetsBoldOutlineAndWhatIsDrawn) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V want;
    };
    // Stars switch bold on and off, and braces the outline. In the first row the space after the
    // closing star still belongs to the bold piece, giving "Hello " and then "world". Marks that
    // enclose nothing make no piece, so "*{<>}*" lays out like the empty text.
    const Case cases[] = {
        {"*Hello* world", V{"Hello |b", "world"}},
        {"Hel*lo*", V{"Hel", "lo|b"}},  // a mark inside a word splits it: the second part bold
        {"combo {x3}", V{"combo ", "x3|o"}},
        {"a } b >", V{"a } ", "b >"}},  // closing marks while off are drawn as text
        {"", V{}},
        {"*{<>}*", V{}},
    };
    for (const Case& c : cases) {
        auto ft = make(c.text);
        EXPECT_EQ(pieces(*ft), c.want) << c.text;
        // Even without pieces the group holds its rectangle, so the count is one more than the
        // pieces.
        EXPECT_EQ(ft->group()->numChildren(), static_cast<int>(c.want.size()) + 1) << c.text;  // sizing rectangle first
    }
}

TEST_F(RichText, LinesBreakAtMarksAndAtTheWidth) {
    auto ft = make("a\n\nb");
    EXPECT_EQ(lineOf(*ft, 1), 1);
    EXPECT_EQ(lineOf(*ft, 2), 3);
    // The word is measured on its own first, so the width can be set to a share of it whatever the
    // font's metrics are.
    auto probe = make("Wonderfullylongword");
    const double w = probe->group()->child(2)->width();
    // At 0.6 of its own width the word fits on no line. It is moved down whole rather than cut,
    // and "next" finds no room beside it.
    auto wide = make("Wonderfullylongword next", platform::tbl({{"width", w * 0.6}}));
    EXPECT_EQ(lineOf(*wide, 1), 2);  // alone on line 2, line 1 empty
    EXPECT_EQ(lineOf(*wide, 2), 3);
}

TEST_F(RichText, RebuildsOnTheNextFrameAndKeepsItsColour) {
    // The main colour is given in 0..255 and the alternate one in 0..1, so the two scales are told
    // apart for each colour.
    auto ft = make("one <two>", platform::tbl({{"fontColor", platform::arr({255, 0, 0})}, {"altFontColor", platform::arr({0, 0, 1})}}));
    EXPECT_EQ(ft->args["fontColor"][1], Value(1));  // 0..255 normalised
    // The colour is changed before the text, so the rebuild must take the new green and not the
    // red the text was created with.
    ft->setFillColor(0, 1, 0);
    ft->text = "three <four>";
    // A new value in `text` is laid out by the frame handler, which the test calls directly
    // instead of waiting for a frame.
    ft->enterFrame();
    EXPECT_EQ(pieces(*ft), (std::vector<std::string>{"three ", "four"}));
    // The group is fetched on each call, so the lambda looks at the pieces as they stand after the
    // rebuild.
    auto colour = [&](int piece) {
        auto pg = std::dynamic_pointer_cast<platform::Group>(ft->group()->child(piece + 1));
        return pg->child(pg->numChildren())->fill().color;
    };
    EXPECT_DOUBLE_EQ(colour(1).g, 1);
    EXPECT_DOUBLE_EQ(colour(2).b, 1);  // the alternate colour again after the rebuild
    // The extra pointer keeps the group alive while it removes itself. Afterwards group() gives
    // null, so code that holds the formatted text must be ready for that.
    auto keep = ft->group();
    keep->removeSelf();
    EXPECT_EQ(ft->group(), nullptr);
}

TEST_F(RichText, AlignmentAndColourScales) {
    struct Case {
        const char* align;
        double firstLeft;  // < 1e9: the first piece's left edge; else the last piece's right edge is 150
    };
    // The box is centred on the group's origin, so a width of 300 runs from -150 to 150. Left puts
    // the first piece at -150, right ends the last one at 150, and center starts at minus half the
    // line's width.
    for (const Case& c : {Case{"left", -150}, Case{"right", 1e9}, Case{"center", 0}}) {
        auto ft = make("ab cd", platform::tbl({{"width", 300}, {"align", c.align}}));
        auto g = ft->group();
        ASSERT_EQ(g->numChildren(), 3) << c.align;
        auto first = g->child(2), last = g->child(3);
        // x is a piece's left edge, so the line reaches from the first x to the last x plus that
        // piece's width, with the space after "ab" included.
        const double lineWidth = last->x() + last->width() - first->x();
        if (std::string(c.align) == "right") EXPECT_NEAR(last->x() + last->width(), 150, 1e-6);
        else if (std::string(c.align) == "center") EXPECT_NEAR(first->x(), -lineWidth / 2, 1e-6);
        else EXPECT_NEAR(first->x(), c.firstLeft, 1e-6);
    }
    struct Colour {
        std::vector<double> given, want;
    };
    // One component above 1 marks the whole colour as 0..255, and then every component is divided:
    // {0, 2, 0, 255} gives 2/255 and an alpha of 1. {1, 0, 0} has nothing above 1 and stays full
    // red instead of becoming 1/255.
    const Colour colours[] = {{{255, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 0, 0}}, {{0, 0, 200}, {0, 0, 200.0 / 255}},
                              {{0, 2, 0, 255}, {0, 2.0 / 255, 0, 1}}};
    for (const Colour& c : colours) {
        Value given = platform::Value(platform::Table::make());
        for (double x : c.given) given.table()->append(x);
        auto ft = make("x", platform::tbl({{"fontColor", given}, {"strokeColor", given}}));
        // The vectors count from 0 and the tables from 1, hence i + 1.
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_DOUBLE_EQ(ft->args["fontColor"][static_cast<int>(i + 1)].toNumber(), c.want[i]);
            EXPECT_DOUBLE_EQ(ft->args["strokeColor"][static_cast<int>(i + 1)].toNumber(), c.want[i]);
        }
        EXPECT_EQ(given[1], Value(c.given[0]));  // the caller's record is not changed
    }
}

TEST_F(RichText, TextWithShadowSitsOverItsShadow) {
    auto parent = platform::display::newGroup(nullptr);
    auto r = tb::createTextWithShadow(platform::tbl({{"obj", Value(parent)},
                                                     {"text", "Pip"},
                                                     {"x", 10},
                                                     {"y", 20},
                                                     {"font", "Andes"},
                                                     {"fontSize", 20},
                                                     {"color", platform::arr({1, 1, 0})}}));
    // Both objects are dereferenced below, so the test stops here if either is absent.
    ASSERT_TRUE(r.txt && r.shadow);
    EXPECT_EQ(parent->numChildren(), 2);
    EXPECT_EQ(parent->child(1), r.shadow);  // drawn first, below
    EXPECT_EQ(r.shadow->x() - r.txt->x(), 2);
    EXPECT_EQ(r.shadow->y() - r.txt->y(), 2);
    // The text is yellow, {1, 1, 0}, so the green part is 1 in the text and 0 in its shadow.
    EXPECT_DOUBLE_EQ(r.txt->fill().color.g, 1);
    EXPECT_DOUBLE_EQ(r.shadow->fill().color.g, 0);
}

TEST_F(RichText, PerCharacterModeKeepsPunctuationWithItsNeighbours) {
    tb::setPerCharacterMode(true);
    // Letters and digits of a Latin run stay together as "ABC12" while kana stand alone. The full
    // stop joins the character before it and the opening bracket the one after it, so seven
    // pieces' worth of signs makes four.
    auto ft = make("ABC12\u3053\u3093\u3002\u300C\u306B");
    EXPECT_EQ(pieces(*ft), (std::vector<std::string>{"ABC12", "\u3053", "\u3093\u3002", "\u300C\u306B"}));
    auto end = make("\u3042\u300C");  // a text that ends with an opening mark still shows it
    EXPECT_EQ(pieces(*end), (std::vector<std::string>{"\u3042", "\u300C"}));
    // Japanese wraps by character on the platform's CJK faces.
    auto wrapped = make("\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F", platform::tbl({{"width", 70}}));
    EXPECT_GT(lineOf(*wrapped, 8), 1);
    // At the end of a full line a closing mark takes the character before it to the next line, and
    // an opening mark goes there with the character after it.
    const double four = platform::text::measureWidth("\u3042\u3042\u3042\u3042", "Andes", 20) + 0.5;
    const std::pair<const char*, std::vector<std::string>> marks[] = {
        {"\u3042\u3044\u3046\u3048\u3002\u304A", {"\u3042", "\u3044", "\u3046", "\u3048\u3002", "\u304A"}},
        {"\u3042\u3044\u3046\u300C\u3048\u304A", {"\u3042", "\u3044", "\u3046", "\u300C\u3048", "\u304A"}},
    };
    for (const auto& [text, want] : marks) {
        auto ft = make(text, platform::tbl({{"width", four}}));
        ASSERT_EQ(pieces(*ft), want) << text;
        EXPECT_EQ(lineOf(*ft, 3), 1) << text;
        EXPECT_EQ(lineOf(*ft, 4), 2) << text << ": the mark and its character on the next line";
    }
}

// The lines of each script at a width: Japanese and Chinese by character, no line starting with a
// closing mark, small kana or the prolonged sound mark, none ending with an opening mark, and no
// lone character on a paragraph's last line when the line before can give one up; Latin and Korean
// by word, exactly as before (a last word alone stays alone).
TEST_F(RichText, EachScriptBreaksItsLinesByItsOwnRules) {
    // One full-width character is the unit for the widths below: cw * 7 + 0.5 has room for seven
    // and a little to spare.
    const double cw = platform::text::measureWidth("\u65E5", "Andes", 20);
    // The Latin and Korean widths are measured from the very words meant to fit, so the expected
    // breaks hold whatever the font's metrics are.
    const auto wide = [](const char* s) { return platform::text::measureWidth(s, "Andes", 20) + 0.5; };
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        bool perCharacter;
        const char* text;
        double width;
        V lines;  // each without the spaces at its end
    };
    // In "Japanese last line" nine characters make seven pieces, as the small yo joins shi and the
    // full stop joins u. Six pieces fill the seven places, which would leave the last piece alone,
    // so "sho" moves down to it. In "a line that cannot give one up" the line before has just two
    // characters, and giving one away would only leave another alone.
    const Case cases[] = {
        {"Latin", false, "the quick brown fox jumps", wide("the quick brown "), V{"the quick brown", "fox jumps"}},
        {"Latin keeps a last word alone", false, "one two three four", wide("one two three "), V{"one two three", "four"}},
        {"Korean at its spaces", false, "\uC548\uB155\uD558\uC138\uC694 \uBC18\uAC11\uC2B5\uB2C8\uB2E4 \uB610 \uB9CC\uB098\uC694",
         wide("\uC548\uB155\uD558\uC138\uC694 \uBC18\uAC11\uC2B5\uB2C8\uB2E4 "),
         V{"\uC548\uB155\uD558\uC138\uC694 \uBC18\uAC11\uC2B5\uB2C8\uB2E4", "\uB610 \uB9CC\uB098\uC694"}},
        // \u304C\u3093\u3070\u308A\u307E\u3057\u3087\u3046\u3002 "ganbarimashou.": not "\u3046\u3002" alone.
        {"Japanese last line", true, "\u304C\u3093\u3070\u308A\u307E\u3057\u3087\u3046\u3002", cw * 7 + 0.5,
         V{"\u304C\u3093\u3070\u308A\u307E", "\u3057\u3087\u3046\u3002"}},
        {"small kana", true, "\u3061\u3087\u3063\u3068\u5F85\u3063\u3066\u306D", cw * 5 + 0.5,
         V{"\u3061\u3087\u3063\u3068", "\u5F85\u3063\u3066\u306D"}},
        {"prolonged sound mark", true, "\u30B3\u30FC\u30D2\u30FC\u3092\u3069\u3046\u305E", cw * 3 + 0.5,
         V{"\u30B3\u30FC", "\u30D2\u30FC\u3092", "\u3069\u3046\u305E"}},
        {"katakana word", true, "\u308F\u305F\u3057\u306F\u30B6\u30EB\u3002", cw * 5 + 0.5,
         V{"\u308F\u305F\u3057\u306F", "\u30B6\u30EB\u3002"}},
        {"closing mark", true, "\u3042\u3044\u3046\u3048\u3002\u304A", cw * 4 + 0.5, V{"\u3042\u3044\u3046", "\u3048\u3002\u304A"}},
        {"opening mark", true, "\u3042\u3042\u3042\u3042\u300C\u3044\u3044\u300D", cw * 5 + 0.5,
         V{"\u3042\u3042\u3042\u3042", "\u300C\u3044\u3044\u300D"}},
        // \u4F60\u597D\uFF0C\u8BF7\u4ED4\u7EC6\u770B\u3002 "hello, look closely.": not "\u770B\u3002" alone.
        {"Chinese last line", true, "\u4F60\u597D\uFF0C\u8BF7\u4ED4\u7EC6\u770B\u3002", cw * 6 + 0.5,
         V{"\u4F60\u597D\uFF0C\u8BF7\u4ED4", "\u7EC6\u770B\u3002"}},
        {"each paragraph's last line", true, "\u4F60\u597D\uFF0C\u8BF7\u4ED4\u7EC6\u770B\u3002\n\u4F60\u597D", cw * 6 + 0.5,
         V{"\u4F60\u597D\uFF0C\u8BF7\u4ED4", "\u7EC6\u770B\u3002", "\u4F60\u597D"}},
        {"a line that cannot give one up", true, "\u3042\u3044\u3046", cw * 2 + 0.5, V{"\u3042\u3044", "\u3046"}},
        {"mixed", true, "Hatchwell\u3067\u904A\u307C\u3046\uFF01", wide("Hatchwell\u3067\u904A"),
         V{"Hatchwell\u3067\u904A", "\u307C\u3046\uFF01"}},
        // A colour mark makes "mood" and ", " two pieces: the comma goes down with its word.
        {"a comma after a marked word", false, "keep <mood>, it", wide("keep mood"), V{"keep", "mood, it"}},
        {"a word split by its marks", false, "one <re>do", wide("one re"), V{"one", "redo"}},
        // \u3054\u304D\u3052\u3093 "gokigen" marked, then the middle dot: not at a line's start.
        {"a closing mark after a marked word", true, "\u3042\u3044\u3046<\u3054\u304D\u3052\u3093>\u30FB<\u5143\u6C17>",
         cw * 7 + 0.5, V{"\u3042\u3044\u3046\u3054\u304D\u3052", "\u3093\u30FB\u5143\u6C17"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is read when the text is laid out, so it is set before each row's text is made.
        tb::setPerCharacterMode(c.perCharacter);
        auto ft = make(c.text, platform::tbl({{"width", c.width}}));
        // The map keeps the lines in order while the pieces are joined in child order, so a wrong
        // order of pieces shows as wrong text.
        std::map<int, std::string> byLine;
        auto g = ft->group();
        for (int i = 2; i <= g->numChildren(); ++i) {
            auto pg = std::dynamic_pointer_cast<platform::Group>(g->child(i));
            auto main = std::dynamic_pointer_cast<platform::TextObject>(pg->child(pg->numChildren()));
            byLine[static_cast<int>(pg->userData()["line"].toNumber())] += main->text();
        }
        V got;
        // Spaces at the end are cut because a line keeps the one after its last word. For a line
        // of nothing but spaces, npos + 1 wraps to 0 and leaves an empty string.
        for (auto& [n, text] : byLine) got.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        EXPECT_EQ(got, c.lines);
        // The pieces of a line stand one after another, a piece moved down in front of the one it joined.
        for (int i = 3; i <= g->numChildren(); ++i) {
            auto a = g->child(i - 1), b = g->child(i);
            // Only neighbours on the same line are compared: the second must start exactly where
            // the first ends, with no gap and no overlap. A piece's width includes its closing
            // space.
            if (a->userData()["line"] == b->userData()["line"]) {
                EXPECT_NEAR(b->x(), a->x() + a->width(), 1e-6);
            }
        }
    }
}

// A Japanese table loaded through the localiser selects the per-character mode at the next layout,
// and its text draws from a CJK face of the platform (no missing-glyph boxes), wrapping by character.
TEST(RichTextJapanese, ALoadedJapaneseTableLaysOutByCharacterOnCjkFaces) {
    platform::display::reset();
    util::l10n::reset();
    // The table is put in place before the language is selected, and the switch is cleared after
    // both, so the mode asked for next comes from the language.
    util::l10n::setTable("ja", platform::tbl({{"GREETING", "\u304a\u306f\u3088\u3046\u3001\u305f\u307e\u3054\u3061\u3083\u3093\u3002"}}));
    util::l10n::setLanguage("ja");
    tb::setPerCharacterMode(std::nullopt);
    EXPECT_TRUE(tb::perCharacterMode());
    const std::string text = L("GREETING");
    // If the key itself came back, the text laid out would be a Latin word and the counts below
    // would say nothing about Japanese.
    ASSERT_NE(text, "GREETING");
    auto ft = tb::createFormattedText(platform::tbl({{"text", text}, {"font", "Andes"}, {"fontSize", 20}, {"width", 90}}));
    // Twelve characters, two closing marks and the small ya joined to the one before: nine pieces.
    EXPECT_EQ(ft->pieceCount(), 9);
    auto g = ft->group();
    auto last = std::dynamic_pointer_cast<platform::Group>(g->child(g->numChildren()));
    EXPECT_GT(last->userData()["line"].toNumber(), 1);
    const auto font = platform::text::resolveFont("Andes");
    // One kana from each half of the greeting and the full stop are looked up. Glyph 0 is a font's
    // missing-glyph box, so a face alone is not enough.
    for (uint32_t cp : {0x304Au, 0x305Fu, 0x3002u}) {
        auto glyph = platform::text::glyphFor(font, cp);
        EXPECT_GE(glyph.face, 0) << cp;
        EXPECT_NE(glyph.glyph, 0u) << cp;
    }
    // No fixture cleans up after this test, so it clears the switch, the language and the display
    // itself.
    tb::setPerCharacterMode(std::nullopt);
    util::l10n::reset();
    platform::display::reset();
}

// The longest texts of the shipped tables laid out at a popup's width: Japanese and both Chinese
// scripts by character, never starting a line with a closing mark nor ending one with an opening
// mark; Korean and German by word, at their spaces. No line runs past the width unless one piece
// alone is wider.
TEST(RichTextLanguages, LongTextsOfTheShippedTablesWrapAsTheirLanguageWrites) {
    // `perCharacter` is the mode the language alone should bring about, checked below after the
    // switch is cleared.
    struct Case {
        const char* code;
        bool perCharacter;
    } cases[] = {{"ja", true}, {"zh_Hans", true}, {"zh_Hant", true}, {"ko", false}, {"de", false}};
    platform::display::reset();
    // The language files are read from the project's own assets, so a changed translation is
    // tested as it stands.
    platform::setResourceDir(HW_SOURCE_ASSETS);
    // The sets hold each mark as its UTF-8 string, so they can be asked with pieces cut from a
    // text by bytes.
    const auto& left = util::textHelpers::PUNCTUATION_CJK_LEFT();
    const auto& right = util::textHelpers::PUNCTUATION_CJK_RIGHT();
    const double width = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The table of the language before is dropped first, so the texts collected below belong
        // to this language alone.
        util::l10n::reset();
        ASSERT_TRUE(util::l10n::load(c.code));
        tb::setPerCharacterMode(std::nullopt);
        EXPECT_EQ(tb::perCharacterMode(), c.perCharacter);
        // The three longest texts without line breaks of the table.
        std::vector<std::string> texts;
        // Texts with their own line breaks are left out, so that each new line found below comes
        // from the width.
        util::localizer()->db.table()->forEach([&](const Value&, const Value& v) {
            if (v.isString() && v.str().find('\n') == std::string::npos) texts.push_back(v.str());
        });
        // Length is counted in bytes, and a CJK character takes three of them. Texts of one table
        // are compared with each other, so this serves to find long ones.
        std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        // A table with fewer than three such texts would be filled up with empty strings, which
        // then fail the check for at least two lines.
        texts.resize(3);
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            auto ft = tb::createFormattedText(platform::tbl({{"text", text}, {"font", "Andes"}, {"fontSize", 20}, {"width", width}}));
            auto g = ft->group();
            // For each line its pieces are kept in order as text and width, for the checks on the
            // sum and on both ends.
            std::map<int, std::vector<std::pair<std::string, double>>> lines;
            for (int i = 2; i <= g->numChildren(); ++i) {
                auto pg = std::dynamic_pointer_cast<platform::Group>(g->child(i));
                auto main = std::dynamic_pointer_cast<platform::TextObject>(pg->child(pg->numChildren()));
                lines[static_cast<int>(pg->userData()["line"].toNumber())].emplace_back(main->text(), main->contentWidth());
                // In word mode a space may stand only at a piece's end. A space further in would
                // mean two words were joined and the line could not break between them.
                if (!c.perCharacter) {
                    const std::string t = main->text();
                    const size_t end = t.find_last_not_of(' ');
                    EXPECT_EQ(t.substr(0, end + 1).find(' '), std::string::npos) << "a word piece: " << t;
                }
            }
            ASSERT_GE(lines.size(), 2u) << "a long text wraps";
            for (const auto& [n, pieces] : lines) {
                double w = 0;
                for (const auto& p : pieces) w += p.second;
                // A line of one piece is exempt, since a piece wider than the box cannot be
                // divided and has to stand somewhere.
                if (pieces.size() > 1) {
                    const std::string& last = pieces.back().first;
                    const size_t kept = last.find_last_not_of(' ');
                    // Spaces after the last word may hang over the edge, as they draw nothing, so
                    // their width is taken off before the comparison. A last piece without any
                    // letters takes nothing off.
                    const double trailing = kept == std::string::npos ? 0 : platform::text::measureWidth(last.substr(kept + 1), "Andes", 20);
                    EXPECT_LE(w - trailing, width + 0.5) << "line " << n;
                }
                if (!c.perCharacter) continue;
                const std::string& first = pieces.front().first;
                const std::string& last = pieces.back().first;
                // The first line is left out because it begins as the text does. The marks in the
                // set are three bytes long in UTF-8, so the first three bytes are the first
                // character, and a shorter piece cannot begin with one.
                if (n > 1 && first.size() >= 3) {
                    EXPECT_FALSE(right.count(first.substr(0, 3))) << "line " << n << " starts with " << first;
                }
                // The last line may end with an opening mark if the text itself does, so only the
                // lines before it are checked.
                if (n < lines.rbegin()->first && last.size() >= 3) {
                    EXPECT_FALSE(left.count(last.substr(last.size() - 3))) << "line " << n << " ends with " << last;
                }
            }
        }
    }
    tb::setPerCharacterMode(std::nullopt);
    util::l10n::reset();
    platform::display::reset();
}

TEST(TruncatedText, CutsBetweenWholeCharacters) {
    platform::display::reset();
    struct Case {
        const char* text;
        double width;
    };
    // The rows have two-byte accented letters, three-byte kana, and a width too small for a single
    // letter. An accented e is the bytes C3 A9: a cut between them would leave A9 at the front of
    // the rest, and A9 & C0 is 80, the sign of a continuation byte that the check below refuses.
    const Case cases[] = {{"Ch\u00e9rie-Am\u00e9lie \u00c9l\u00e9onore", 80}, {"\u305F\u307E\u3054\u3061\u3083\u3093\u3060\u3088", 60},
                          {"Zo\u00eb", 1}};
    for (const Case& c : cases) {
        auto t = dh::createTruncatedTextbox(nullptr, c.text, 0, 0, c.width, 0, "Andes", 20);
        const std::string s = t->text();
        // The size is asserted first because s.size() - 3 would wrap around for a shorter text.
        ASSERT_GE(s.size(), 3u);
        EXPECT_EQ(s.substr(s.size() - 3), "...");
        const std::string kept = s.substr(0, s.size() - 3);
        // What stands before the dots must be an unchanged beginning of the given text.
        EXPECT_EQ(std::string(c.text).compare(0, kept.size(), kept), 0);
        // Whole characters: the next byte of the original is no continuation byte.
        EXPECT_NE(static_cast<unsigned char>(c.text[kept.size()]) & 0xC0, 0x80u) << c.text;
        // With nothing kept the dots stand alone and may be wider than the box, as at a width of
        // 1, so the width is only checked when some text remains.
        if (!kept.empty()) {
            EXPECT_LE(t->width(), c.width);
        }
    }
    auto narrow = dh::createTruncatedTextbox(nullptr, "Pip", 0, 0, 1, 0, "Andes", 20);
    EXPECT_EQ(narrow->text(), "...");
    // A text that fits is left without dots, and the box keeps the 500 it was given instead of
    // shrinking to the text.
    auto fits = dh::createTruncatedTextbox(nullptr, "Pip", 0, 0, 500, 40, "Andes", 20);
    EXPECT_EQ(fits->text(), "Pip");
    EXPECT_EQ(fits->boxWidth(), 500);
    platform::display::reset();
}

TEST(WrappedGroups, RemovalDestroysOwnersLastFirstThenCleansUp) {
    platform::display::reset();
    std::vector<std::string> order;
    auto g = platform::display::newGroup(nullptr);
    for (const char* n : {"first", "second"}) {
        auto child = platform::display::newGroup(g);
        // The callback runs long after this pass of the loop, so it captures its own copy of the
        // name; `order` outlives the group and can be captured by reference.
        std::string name = n;
        child->userData().set("destroy", platform::fn([&order, name](const platform::Args& a) {
            order.push_back(name);
            // The destroy callback receives its object as the first argument and takes it out of
            // the group, so the cleanup below counts no children.
            if (auto o = a.empty() ? nullptr : a[0].as<platform::DisplayObject>()) o->baseRemoveSelf();
            return Value();
        }));
    }
    dh::overrideRemoveSelf(*g, [&](platform::DisplayObject& self) {
        // The cleanup gets a plain display object, so it is cast to a group before its children
        // can be counted. The 0 shows that it runs after the children's own callbacks.
        order.push_back("cleanup with " + std::to_string(std::dynamic_pointer_cast<platform::Group>(self.shared_from_this())->numChildren()));
    });
    g->removeSelf();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first", "cleanup with 0"}));
    // The cleanup is added to the removal and does not replace it: the group itself ends up
    // removed.
    EXPECT_TRUE(g->isRemoved());
    platform::display::reset();
}

TEST(DisplayHelpers, ScaleToSize) {
    platform::display::reset();
    auto r = platform::display::newRect(nullptr, 0, 0, 200, 100);
    // The smaller of the two ratios is used for both axes: 100/200 is 0.5 and 100/100 is 1, so the
    // shape is kept at 0.5.
    EXPECT_EQ(dh::scaleToSize(*r, 100, 100, true, false), std::make_pair(0.5, 0.5));
    auto small = platform::display::newRect(nullptr, 0, 0, 50, 50);
    small->setScale(3, 3);
    // The old scale of 3 does not count: measured at its own 50 by 50 the square would allow a
    // factor of 2, and the result is held at 1, which is also set on the object.
    EXPECT_EQ(dh::scaleToSize(*small, 100, 100, true, true), std::make_pair(1.0, 1.0));
    EXPECT_EQ(small->xScale(), 1);
    small->setScale(2, 2);
    // A target side of 0 gives no usable ratio. The result is 1 and the object keeps the scale of
    // 2 it had.
    EXPECT_EQ(dh::scaleToSize(*small, 0, 100, true, false), std::make_pair(1.0, 1.0));
    EXPECT_EQ(small->xScale(), 2);
    EXPECT_EQ(dh::scaleToSize(*r, 100, 50, false, false), std::make_pair(0.5, 0.5));
    auto scrim = dh::createScrim(nullptr, nullptr, false);
    // Not visible but still hit-testable: a hidden scrim goes on receiving touches.
    EXPECT_FALSE(scrim->isVisible());
    EXPECT_TRUE(scrim->isHitTestable());
    platform::display::reset();
}

TEST(TextHelpers, NumbersAndChecks) {
    using util::textHelpers::format_num;
    // The whole part is the largest 32-bit signed integer, grouped in threes, and .891 rounds to
    // two places.
    EXPECT_EQ(format_num(2147483647.891), "2,147,483,647.89");
    EXPECT_EQ(format_num(-12345.5), "-12,345.50");
    // With "()" a negative amount is put in brackets and loses its minus sign; the currency sign
    // stands inside them.
    EXPECT_EQ(format_num(-5, 2, "$", "()"), "($5.00)");
    // Rounding carries into the whole part: 2.999 becomes 3.00 and not 2.100 or 2.99.
    EXPECT_EQ(format_num(2.999), "3.00");
    // A half goes up to 1, whereas printf's "%.0f" commonly rounds such a tie to the even 0.
    EXPECT_EQ(format_num(0.5, 0), "1");
    // comma_value only groups the whole part. The four decimals stay as they are, with neither
    // rounding nor commas.
    EXPECT_EQ(util::textHelpers::comma_value(12345.5678), "12,345.5678");
    EXPECT_EQ(util::textHelpers::comma_value(-12345), "-12,345");
    // The check is about form only: one @ and, after it, a dot with something behind it. "@.c"
    // passes because nothing is required before the @ or between it and the dot.
    for (const char* ok : {"a@b.c", "@.c", "x@y.co.uk"}) EXPECT_TRUE(util::textHelpers::isValidEmail(Value(ok))) << ok;
    for (Value bad : {Value("a@b."), Value("a@@b.c"), Value("ab.c"), Value()})
        EXPECT_FALSE(util::textHelpers::isValidEmail(bad)) << bad.toString();
    EXPECT_TRUE(util::textHelpers::isAlphaNumericOnly("Pip42"));
    EXPECT_FALSE(util::textHelpers::isAlphaNumericOnly("Pip 42"));
    // An empty text has no wrong character in it but is refused all the same.
    EXPECT_FALSE(util::textHelpers::isAlphaNumericOnly(""));
}

}  // namespace
