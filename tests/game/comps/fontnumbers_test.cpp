// The bitmap number fonts: glyph frames, placement, the refused characters and the reusing builder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/widgets/fontNumbers.h"
#include "game/data/data_fixture.h"
#include "platform/display/display.h"

using namespace platform;
using comps::fontGreenNumbers;
using comps::fontYellowNumbers;

namespace {

// The two fonts are reached through functions and outlive a single test, so their cached sheets
// are cleared on both sides of each one.
struct NumberFontTest : testdata::DataFixture {
    void SetUp() override {
        DataFixture::SetUp();
        display::reset();
        fontGreenNumbers().clear();
        fontYellowNumbers().clear();
    }
    // The fonts let go of their sheets before the display that the sheets belong to is reset.
    void TearDown() override {
        fontGreenNumbers().clear();
        fontYellowNumbers().clear();
        display::reset();
        DataFixture::TearDown();
    }
    // Children count from 1. A child that is not an image gives null.
    static ImageObjectPtr glyph(const GroupPtr& g, int i) { return std::dynamic_pointer_cast<ImageObject>(g->child(i)); }
};

}  // namespace

TEST_F(NumberFontTest, GreenNumbers) {
    auto g = fontGreenNumbers().getNumber(Value("+25"));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->numChildren(), 3);
    EXPECT_EQ(glyph(g, 1)->frameIndex(), 14) << "the plus first";
    // A digit d is frame d + 1, so 2 is frame 3 and 5 is frame 6.
    EXPECT_EQ(glyph(g, 2)->frameIndex(), 3);
    EXPECT_EQ(glyph(g, 3)->frameIndex(), 6);
    EXPECT_EQ(g->contentBounds().xMin, 0) << "left end at 0";
    EXPECT_EQ(glyph(g, 2)->x(), glyph(g, 1)->width() + 1) << "one point apart";

    auto comma = fontGreenNumbers().getNumber(Value("-1,5.0"));
    ASSERT_TRUE(comma);
    EXPECT_EQ(glyph(comma, 1)->frameIndex(), 12);
    // The glyphs are -, 1, comma, 5, point, 0, which puts the comma at 3 and the point at 5.
    EXPECT_EQ(glyph(comma, 3)->y() - glyph(comma, 2)->y(), 10) << "the comma sits lower";
    EXPECT_EQ(glyph(comma, 5)->y(), 10) << "and so does the point";

    // Numbers as plain text: no thousands marks, whole numbers without a fraction.
    auto big = fontGreenNumbers().getNumber(Value(12500));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->numChildren(), 5);
}

TEST_F(NumberFontTest, YellowNumbersCentred) {
    auto g = fontYellowNumbers().getNumber(Value("1,000"));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->numChildren(), 5);
    std::vector<int> frames;
    for (int i = 1; i <= 5; ++i) frames.push_back(glyph(g, i)->frameIndex());
    // The yellow digits follow the same d + 1 rule: 1 is frame 2 and 0 is frame 1, with the comma
    // at 11.
    EXPECT_EQ(frames, (std::vector<int>{2, 11, 1, 1, 1}));
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(glyph(g, i)->x(), glyph(g, i - 1)->x() + glyph(g, i - 1)->width() - 2) << "overlap by 2 at " << i;
    // The shipped rectangles: "1" 29 wide, "," 19, "0" 36.
    EXPECT_EQ(glyph(g, 1)->width(), 29);
    EXPECT_EQ(glyph(g, 2)->width(), 19);
    EXPECT_EQ(glyph(g, 1)->height(), 64);
    // Placed from -2, then moved left by half the row's width: centred but for that 2-point lead.
    auto b = g->contentBounds();
    // Widths 29 + 19 + 3 * 36 less four overlaps of 2 make a row of 148. Half of it to the left of
    // -2 gives -76, the right end is 72, and the two add up to -4.
    EXPECT_NEAR(b.xMin, -2 - b.width() / 2, 1e-9);
    EXPECT_NEAR(b.xMin + b.xMax, -4, 1e-9);
}

TEST_F(NumberFontTest, YellowVariantsHaveTheirOwnTexture) {
    // Both orders are tried because a cache shared by the variants would hand the second one the
    // first one's texture.
    for (bool dimFirst : {true, false}) {
        fontYellowNumbers().clear();
        auto first = fontYellowNumbers().getNumber(Value(7), dimFirst);
        auto second = fontYellowNumbers().getNumber(Value(7), !dimFirst);
        ASSERT_TRUE(first && second);
        auto a = glyph(first, 1)->sheet();
        auto c = glyph(second, 1)->sheet();
        EXPECT_NE(a, c);
        EXPECT_EQ(fontYellowNumbers().cache(true)->file, "art/global_assets/fonts/currency_yellow_dim.png");
        EXPECT_EQ(fontYellowNumbers().cache(false)->file, "art/global_assets/fonts/currency_yellow.png");
        EXPECT_EQ(fontYellowNumbers().cache(dimFirst), a) << "made once, kept";
    }
}

TEST_F(NumberFontTest, RefusedCharacters) {
    struct Case {
        comps::NumberFont* font;
        const char* text;
    };
    // The fonts differ in what they accept: the plus works in green but is refused in yellow.
    for (const Case& c : std::vector<Case>{{&fontGreenNumbers(), "12a"}, {&fontYellowNumbers(), "+5"},
                                           {&fontYellowNumbers(), "x"}, {&fontGreenNumbers(), "1 0"}}) {
        lines.clear();
        auto parent = display::newGroup();
        EXPECT_FALSE(c.font->getNumber(Value(c.text), false, parent)) << c.text;
        EXPECT_TRUE(logged(comps::NumberFont::kBadCharacter)) << c.text;
        // In 12a two good glyphs precede the bad one, so a refusal must also undo what was already
        // placed.
        EXPECT_EQ(parent->numChildren(), 0) << "nothing left behind: " << c.text;
    }
    EXPECT_FALSE(fontGreenNumbers().get("a"));
    // The builder refuses the whole text as well: the valid 9 before the q is not kept in use.
    auto b = comps::updateNumberBuilder(nullptr, Value("9q"));
    EXPECT_TRUE(b->used.empty());
}

// The builder keeps its glyphs: used holds those on show in reading order, free holds hidden ones
// by character, and made counts the images ever created.
TEST_F(NumberFontTest, BuilderReusesItsGlyphs) {
    auto b = comps::updateNumberBuilder(nullptr, Value(100));
    ASSERT_EQ(b->used.size(), 3u);
    EXPECT_EQ(b->made, 3u);
    b = comps::updateNumberBuilder(b, Value(10));
    ASSERT_EQ(b->used.size(), 2u);
    EXPECT_EQ(b->made, 3u) << "no new image";
    EXPECT_EQ(b->free['0'].size(), 1u) << "the other 0 waits hidden";
    EXPECT_FALSE(b->free['0'][0]->isVisible());
    int shown = 0;
    // The group still has the unused glyph as a child, so visibility is counted, not children.
    for (int i = 1; i <= b->group->numChildren(); ++i) shown += b->group->child(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(b->used[0].second->x(), 0);

    // Filled ahead: counting through amounts makes nothing new.
    auto filled = comps::updateNumberBuilder(nullptr, {}, 3);
    // Three copies of each of 14 characters are 42 images. That covers an amount in which no
    // character occurs more than three times, as in 999 or the zeros of 1000.
    EXPECT_EQ(filled->made, 3u * 14);
    for (int v : {999, 1000, -25, 120})
        filled = comps::updateNumberBuilder(filled, Value(v));
    EXPECT_EQ(filled->made, 3u * 14);
    // The last amount was 120, so three glyphs are in use.
    EXPECT_EQ(filled->used.size(), 3u);
    comps::updateNumberBuilder(filled);
    EXPECT_TRUE(filled->used.empty()) << "no value: all hidden";
}
