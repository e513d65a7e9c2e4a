/*
 * Checks that text objects are measured when created and again after a change of text, size or
 * box, and that option tables and emboss colours are read. Widths depend on the font, so they are
 * mostly compared with each other or with text::measureWidth.
 */
#include <string>

#include "fixture.h"

using namespace platform;
using namespace displaytest;

using TextObjects = DisplayTest;

TEST_F(TextObjects, MeasuredAfterCreationAndAfterChanges) {
    auto t = display::newText(nullptr, "Hello", 100, 100, "Andes", 20);
    ASSERT_TRUE(t);
    double w = t->width();
    EXPECT_GT(w, 0);
    EXPECT_GT(t->height(), 0);
    EXPECT_DOUBLE_EQ(w, text::measureWidth("Hello", "Andes", 20));
    t->setText("Hello, world");
    EXPECT_GT(t->width(), w);
    double longer = t->width();
    t->setSize(40);
    // Twice the size need not give exactly twice the width, so a fifth of the old width is allowed
    // either way.
    EXPECT_NEAR(t->width(), 2 * longer, longer * 0.2);
    EXPECT_EQ(t->fill().color, (Color{1, 1, 1, 1}));
    // Bounds follow the measured size around the anchor.
    Bounds b = t->contentBounds();
    EXPECT_NEAR(b.xMin, 100 - t->width() / 2, 1e-9);
    double s = -1;
    EXPECT_TRUE(t->tweenGet("size", s));
    EXPECT_EQ(s, 40);
}

TEST_F(TextObjects, BoxedTextWrapsWithinItsWidth) {
    TextOptions o;
    o.text = "one two three four five six seven eight nine ten";
    // A width alone makes the text wrap, and the height follows from the lines. The later box of
    // 120 x 30 fixes both, and 0 x 0 takes the box away, leaving one line.
    o.width = 120;
    o.font = "Andes";
    o.fontSize = 20;
    o.align = "center";
    auto t = display::newText(nullptr, o);
    EXPECT_EQ(t->width(), 120);
    EXPECT_GT(t->layout().lines.size(), 1u);
    EXPECT_EQ(t->alignment(), text::Align::Center);
    double h = t->height();
    t->setBox(120, 30);
    EXPECT_EQ(t->height(), 30);
    t->setBox(0, 0);
    EXPECT_EQ(t->layout().lines.size(), 1u);
    EXPECT_LT(t->height(), h);
    // Text is resized by scaling.
    double natural = t->width();
    // Sets the scale and not the box: half the natural width gives an xScale of 0.5.
    t->setWidth(natural / 2);
    EXPECT_DOUBLE_EQ(t->xScale(), 0.5);
}

TEST_F(TextObjects, OptionsFromAGameTableAndEmbossing) {
    auto o = TextOptions::fromValue(tbl({{"text", "Hi"}, {"x", 5}, {"y", 6}, {"width", 50}, {"font", "BangoPro"},
                                         {"fontSize", 30}, {"align", "right"}}));
    EXPECT_EQ(o.text, "Hi");
    EXPECT_EQ(o.width, 50);
    EXPECT_EQ(o.fontSize, 30);
    auto e = display::newEmbossedText(nullptr, o);
    EXPECT_EQ(e->type(), DisplayType::EmbossedText);
    EXPECT_EQ(e->x(), 5);
    // A colour may be a table of r, g and b or a list. Missing alpha becomes 1.
    EXPECT_TRUE(e->setEmbossColor(tbl({{"highlight", tbl({{"r", 1}, {"g", 0.5}, {"b", 0}})}, {"shadow", arr({0, 0, 0, 0.5})}})));
    EXPECT_EQ(e->highlight, (Color{1, 0.5, 0, 1}));
    EXPECT_EQ(e->shadow, (Color{0, 0, 0, 0.5}));
    // A refused colour leaves the earlier shadow in place.
    EXPECT_FALSE(e->setEmbossColor(tbl({{"shadow", "grey"}})));
    EXPECT_EQ(e->shadow, (Color{0, 0, 0, 0.5}));
}
