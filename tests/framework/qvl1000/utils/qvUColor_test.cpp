/*
 * Checks colours in two forms: packed into one integer with red on top, and written as hex text.
 * Reading a text gives optional channels and a scaled alpha, while a text of the wrong length or a
 * value that is no text is refused with a logged error.
 */
#include "framework/qvl1000/utils/qvUColor.h"

#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"

using namespace platform;
using namespace qvl1000;

namespace {

TEST(QvUColor, PacksAndUnpacks) {
    uint32_t c = qvUColor::RGBColor(255, 128, 1);
    EXPECT_EQ(c, 0xFF8001u);
    EXPECT_EQ(qvUColor::red(c), 255u);
    EXPECT_EQ(qvUColor::green(c), 128u);
    EXPECT_EQ(qvUColor::blue(c), 1u);
    // Bits above the red byte come through: 0x1FF8001 shifted right by 16 is 0x1FF.
    EXPECT_EQ(qvUColor::red(0x1FF8001u), 0x1FFu);  // red is not masked
}

TEST(QvUColor, ReadsHexTexts) {
    struct Case {
        const char* text;
        double alpha;
        // Optional per channel: the pair "zz" leaves red empty while green and blue are still
        // read.
        std::optional<double> r, g, b;
        // Alpha times 255, not rounded: 0.5 gives 127.5.
        double a;
    } cases[] = {
        {"#274586", 1, 39, 69, 134, 255},   {"#274586", 0.5, 39, 69, 134, 127.5}, {"0x274586", 1, 39, 69, 134, 255},
        {"274586", 1, 39, 69, 134, 255},    {"ffFF00", 1, 255, 255, 0, 255},
        {"#zz4586", 1, std::nullopt, 69, 134, 255},
        {"#12345", 1, 0x12, 0x34, 5, 255},  // a short tail reads as far as it goes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = qvUColor::c(Value(c.text), c.alpha);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->r, c.r);
        EXPECT_EQ(got->g, c.g);
        EXPECT_EQ(got->b, c.b);
        EXPECT_DOUBLE_EQ(got->a, c.a);
    }
}

TEST(QvUColor, RefusesMalformedTexts) {
    LogCapture log;
    // The texts read above have 6 to 8 characters. This one has 5 and the next 9, and both get the
    // same message.
    EXPECT_FALSE(qvUColor::tocolors(Value("#2745")));
    EXPECT_FALSE(qvUColor::tocolors(Value("#27458600")));
    EXPECT_FALSE(qvUColor::tocolors(Value(0x274586)));
    // The whole log is compared, so each refusal writes exactly one line, in call order.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "ERROR: tocolors: string is malformed: not long enough: #2745",
                             "ERROR: tocolors: string is malformed: not long enough: #27458600",
                             "ERROR: tocolors: only accepts strings at this time! (#AABBCC or 0xAABBCC)",
                         }));
}

}  // namespace
