// Numbers read from values: anything but a finite number reads as the fallback, and a caller that
// used to let NaN through (the rich text's font size) now draws at its default size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/util/numbers.h"
#include "game/util/textBox.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"

using platform::Value;

TEST(Numbers, AnythingButAFiniteNumberReadsAsTheFallback) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Value v;
        double want;  // with the fallback 7
    };
    // Only the type and finiteness of the value count: the text "12" is not parsed and true is not
    // taken as 1.
    const Case cases[] = {
        {"a number", Value(3.5), 3.5},
        {"zero", Value(0.0), 0},
        {"a negative number", Value(-2.0), -2},
        {"nil", Value(), 7},
        {"number-like text", Value("12"), 7},
        {"true", Value(true), 7},
        {"a table", platform::tbl({{"a", 1}}), 7},
        {"NaN", Value(std::nan("")), 7},
        {"infinity", Value(inf), 7},
        {"minus infinity", Value(-inf), 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::num(c.v, 7), c.want) << c.what;
        // The fallback doubles as the mark of an unusable value, so no case may have 7 as its own
        // number, or this check would expect the wrong answer.
        EXPECT_EQ(util::finite(c.v), c.want != 7) << c.what;
    }
    EXPECT_EQ(util::num(Value(std::nan(""))), 0) << "the fallback is 0 unless given";
}

TEST(Numbers, RichTextWithANaNFontSizeDrawsAtTheDefaultSize) {
    // The display tree is shared by the whole process, so it's emptied before and after to keep
    // the text objects of one test out of another.
    platform::display::reset();
    for (double given : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        auto ft = util::textBox::createFormattedText(platform::tbl({{"text", "hello"}, {"fontSize", given}}));
        ASSERT_TRUE(ft && ft->group());
        ASSERT_GE(ft->group()->numChildren(), 2);
        // Children count from 1. The text is looked up as the last child of the group's second
        // child, and the asserts stop the test before a failed cast is used.
        auto piece = std::dynamic_pointer_cast<platform::Group>(ft->group()->child(2));
        ASSERT_TRUE(piece);
        auto text = std::dynamic_pointer_cast<platform::TextObject>(piece->child(piece->numChildren()));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->size(), 16) << given;
        // One NaN width would spread into the bounds of the whole group and upset any layout based
        // on them.
        EXPECT_TRUE(std::isfinite(ft->group()->contentBounds().xMax)) << given;
    }
    platform::display::reset();
}
