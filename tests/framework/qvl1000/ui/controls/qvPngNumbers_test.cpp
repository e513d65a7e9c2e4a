/*
 * Checks a picture font and the number display that draws with it, then creates both through their
 * registered module paths. The font turns a list of characters into a set and a file name per
 * glyph; the display asks it for one picture per digit and keeps them in nlist under the group ng.
 * When a number changes, replaced pictures move from ng to ui and fade out there while new ones
 * fade in. Tests therefore hold on to old picture pointers before a change and advance the
 * headless clock to see the fades through.
 */
#include "framework/qvl1000/ui/controls/qvPngNumbers.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "framework/qvl1000/ui/controls/qvPngFont.h"
#include "framework/qvl1000/ui/controls/touch_fixture.h"

namespace {

using platform::arr;
using platform::tbl;
using platform::Value;
using qvl1000::qvPngFont;
using qvl1000::qvPngNumbers;

class PngFontTest : public touchfx::TouchWorld {};

TEST_F(PngFontTest, BuildsItsCharacterSetFromRangesAndSingleEntries) {
    Log::debugLevel = Log::LEVEL_WARN;
    // Covers each form an entry can take: ranges, single characters, the number 7 read as "7", a
    // lone "-" that is no range, and "xyz" kept as one entry, so "x" by itself is not in the set.
    auto font = qvPngFont::create(tbl({{"chars", arr({"a-c", "0-2", "!", 7, "A-C", "0-a", "-", "xyz"})}}));
    struct Case {
        const char* ch;
        bool in;
    } cases[] = {{"a", true}, {"b", true}, {"c", true}, {"d", false}, {"0", true}, {"1", true}, {"2", true},
                 {"3", false}, {"!", true}, {"7", true}, {"A", true}, {"C", true}, {"D", false}, {"-", true},
                 {"xyz", true}, {"x", false}, {":", false}};
    // ":" comes right after "9" in ASCII, so its absence shows that "0-a" was not expanded by
    // character code.
    for (const Case& c : cases) EXPECT_EQ(font->has(c.ch), c.in) << c.ch;
    EXPECT_TRUE(log->has("0-a"));  // a range of two kinds is left out with a warning
    EXPECT_EQ(font->getImg("d"), nullptr);
}

TEST_F(PngFontTest, ReadsEachGlyphFromItsOwnFile) {
    auto font = qvPngFont::create(
        tbl({{"folder", "art/font"}, {"prefix", "n_"}, {"postfix", "_big"}, {"scale", 0.5}, {"chars", arr({"0-9"})}}));
    // The name is folder, "/", prefix, character, postfix and ".png", in that order.
    EXPECT_EQ(font->fileFor("7"), "art/font/n_7_big.png");
    auto img = font->getImg("7");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->file(), "art/font/n_7_big.png");
    EXPECT_DOUBLE_EQ(img->xScale(), 0.5);
    EXPECT_DOUBLE_EQ(img->yScale(), 0.5);
    EXPECT_DOUBLE_EQ(font->charw, 60);
    EXPECT_DOUBLE_EQ(font->charh, 60);
    // Without a folder the name stands alone (no leading "/").
    EXPECT_EQ(qvPngFont::create(tbl({{"chars", arr({"1"})}}))->fileFor("1"), "1.png");
}

class PngNumbersTest : public touchfx::TouchWorld {
protected:
    std::shared_ptr<qvPngNumbers> make() {
        // Cells 50 wide make the layout easy to work out: the numbers are right-aligned, so three
        // digits put ng at x -150 and two put it at -100.
        font = qvPngFont::create(tbl({{"chars", arr({"0-9", "-"})}, {"charw", 50.0}}));
        return qvPngNumbers::create(tbl({{"font", Value(font)}, {"x", 500.0}, {"y", 100.0}}));
    }
    static std::string shown(const qvPngNumbers& n) {
        std::string s;
        for (const auto& [i, slot] : n.nlist) s += slot.ch;
        return s;
    }
    // Pictures that are leaving: in ui itself rather than in ng.
    static std::vector<platform::DisplayObjectPtr> leaving(const qvPngNumbers& n) {
        std::vector<platform::DisplayObjectPtr> out;
        for (const auto& c : n.group()->children())
            if (c != n.ng) out.push_back(c);
        return out;
    }
    // 250 ms is enough for a fade started just before to end and for the leaving picture to be
    // removed.
    void finishFades() { headless->advance(250); }
    std::shared_ptr<qvPngFont> font;
};

TEST_F(PngNumbersTest, CountingUpSwapsOnlyTheChangedDigitsFromAbove) {
    auto n = make();
    // The instant form sets the starting number without fades, so whatever moves later belongs to
    // the change under test.
    ASSERT_TRUE(n->setNumber(129, true));
    auto first = n->nlist.at(0).img;
    auto oldTwo = n->nlist.at(1).img;
    ASSERT_TRUE(n->setNumber(130));
    EXPECT_EQ(shown(*n), "130");
    EXPECT_EQ(n->nlist.at(0).img, first);  // the 1 stays where it is
    EXPECT_DOUBLE_EQ(first->y(), 0);
    auto newThree = n->nlist.at(1).img;
    EXPECT_NE(newThree, oldTwo);
    EXPECT_DOUBLE_EQ(newThree->y(), -100);  // comes down from above
    EXPECT_DOUBLE_EQ(newThree->alpha(), 0);
    auto gone = leaving(*n);
    // From 129 to 130 the cells go 1 to 1, 2 to 3 and 9 to 0, so two pictures leave.
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(oldTwo->parent(), n->ui);
    // Having moved from ng to ui, the picture must have ng's offset added to its x or it would
    // jump. The rest is one cell plus half the spare width: a picture 40 wide would stand at -150
    // + 50 + 5 = -95.
    EXPECT_DOUBLE_EQ(oldTwo->x(), n->ng->x() + 50 + (50 - oldTwo->width()) / 2);  // same place on screen
    headless->advance(100);
    EXPECT_GT(newThree->alpha(), 0.3);
    EXPECT_GT(oldTwo->y(), 20);  // leaves downwards
    finishFades();
    EXPECT_DOUBLE_EQ(newThree->y(), 0);
    EXPECT_DOUBLE_EQ(newThree->alpha(), 1);
    EXPECT_TRUE(oldTwo->isRemoved());
    EXPECT_TRUE(leaving(*n).empty());
    EXPECT_DOUBLE_EQ(n->num, 130);
}

TEST_F(PngNumbersTest, CountingDownDropsADigitUpwardsAndShiftsRight) {
    auto n = make();
    n->setNumber(100, true);
    EXPECT_DOUBLE_EQ(n->ng->x(), -150);
    auto third = n->nlist.at(2).img;
    // Going down reverses the directions. Both remaining cells change to 9 and the third is
    // dropped, so all three old pictures leave.
    n->setNumber(99);
    EXPECT_EQ(shown(*n), "99");
    EXPECT_DOUBLE_EQ(n->ng->x(), -100);  // right-aligned: one cell to the right
    EXPECT_DOUBLE_EQ(n->nlist.at(0).img->y(), 100);  // new digits rise from below
    EXPECT_EQ(third->parent(), n->ui);
    finishFades();
    EXPECT_TRUE(third->isRemoved());
    // Only ng is left in the group once the fades have ended.
    EXPECT_EQ(n->group()->numChildren(), 1);
}

TEST_F(PngNumbersTest, RoundsHalvesUp) {
    struct Case {
        double value;
        // Halves go towards positive infinity, as floor(value + 0.5) does: -2.5 gives floor(-2.0)
        // = -2, where rounding away from zero would give -3, and -0.6 gives floor(-0.1) = -1.
        const char* text;
    } cases[] = {{12.5, "13"}, {-2.5, "-2"}, {0.4, "0"}, {-0.6, "-1"}, {1999.5, "2000"}};
    auto n = make();
    for (const Case& c : cases) {
        ASSERT_TRUE(n->setNumber(c.value, true)) << c.value;
        EXPECT_EQ(shown(*n), c.text) << c.value;
    }
}

TEST_F(PngNumbersTest, InstantSwapsWithoutFades) {
    auto n = make();
    n->setNumber(5, true);
    auto old = n->nlist.at(0).img;
    n->setNumber(48, true);
    EXPECT_TRUE(old->isRemoved());
    for (const auto& [i, slot] : n->nlist) {
        EXPECT_DOUBLE_EQ(slot.img->alpha(), 1);
        EXPECT_DOUBLE_EQ(slot.img->y(), 0);
    }
    EXPECT_EQ(platform::engine().transitions.activeCount(), 0u);
    // Only exactly true is instant.
    n->setNumber(Value(49), Value(1));
    // The 1 is a number, not the boolean true, so swapping the 8 for a 9 starts fades.
    EXPECT_GT(platform::engine().transitions.activeCount(), 0u);
}

TEST_F(PngNumbersTest, RefusesWhatItCannotDrawAndKeepsTheOldNumber) {
    auto n = make();
    n->setNumber(42, true);
    EXPECT_FALSE(n->setNumber(Value("43")));
    EXPECT_TRUE(log->has("qvNumberText can only accept numbers!"));
    // The leading "1" could be drawn, yet nothing is swapped: a refused number leaves both the
    // pictures and num as they were.
    EXPECT_FALSE(n->setNumber(1e21, true));  // printed as 1e+21
    EXPECT_TRUE(log->has("qvNumberText: Can't find font img for \"e\"!"));
    EXPECT_EQ(shown(*n), "42");
    EXPECT_DOUBLE_EQ(n->num, 42);
    auto noFont = qvPngNumbers::create();
    EXPECT_FALSE(noFont->setNumber(1, true));
}

TEST_F(PngNumbersTest, ASwapDuringAFadeCancelsIt) {
    auto n = make();
    n->setNumber(1, true);
    n->setNumber(2);
    auto two = n->nlist.at(0).img;
    // Stops partway through the fade-in of the 2, so the next number has to replace a picture that
    // is still moving.
    headless->advance(100);
    n->setNumber(3);
    double alphaWhenLeft = two->alpha();
    headless->advance(30);
    // Had the fade-in kept running beside the fade-out, the alpha could have risen in these 30 ms.
    EXPECT_LE(two->alpha(), alphaWhenLeft);  // no longer fading in
    finishFades();
    EXPECT_TRUE(two->isRemoved());
}

TEST_F(PngNumbersTest, DestroyRunsOnceAndSaysSo) {
    auto n = make();
    n->setNumber(77);
    n->destroy();
    // The second call must do nothing, which the single log line proves.
    n->destroy();
    int lines = 0;
    for (const auto& l : log->lines)
        if (l == "destroying png numbers") ++lines;
    EXPECT_EQ(lines, 1);
    // The clock runs on past the fades that were under way at destroy, and a later setNumber is
    // refused.
    finishFades();
    EXPECT_FALSE(n->setNumber(5, true));
}

}  // namespace

#include "platform/core/modules.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/ui/controls/qvControls.h"
#include "framework/qvl1000/ui/controls/qvSimpleScroller.h"

namespace {

class ControlModulesTest : public touchfx::TouchWorld {};

TEST_F(ControlModulesTest, ScenesMakeTheControlsByModulePath) {
    qvl1000::registerControlClasses();
    // Registering again must be harmless, so the second call is deliberate.
    qvl1000::registerControlClasses();
    Value font = platform::modules().create(qvPngFont::kModulePath, tbl({{"chars", arr({"0-9"})}}));
    ASSERT_TRUE(font.as<qvPngFont>());
    EXPECT_TRUE(font.as<qvPngFont>()->has("5"));
    auto numbers = qvl1000::classes().createAs<qvPngNumbers>(qvPngNumbers::kModulePath, tbl({{"font", font}}));
    ASSERT_TRUE(numbers);
    EXPECT_TRUE(numbers->setNumber(12, true));
    EXPECT_TRUE(qvl1000::classes().createAs<qvl1000::qvSimpleScroller>(qvl1000::qvSimpleScroller::kModulePath));
}

}  // namespace
