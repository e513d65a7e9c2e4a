/*
 * Checks printf-style formatting of dynamically typed arguments against exact text. A table of
 * rows covers conversions, coercions, missing arguments and text that only looks like a format; a
 * second test covers output that is long or holds a NUL byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/value/format.h"

using namespace platform;

// Numbers too large for %d are expected to clamp to the 64-bit limits, and NaN to give 0. In the
// %5.1f row, 2.25 is an exact tie in binary, so it rounds to the even digit, 2.2, and is then
// padded to five characters.
TEST(Format, Conversions) {
    Value table = tbl();
    struct Case {
        const char* fmt;
        Args args;
        std::string want;
    } cases[] = {
        {"%02d", {5}, "05"},
        {"%02d", {123}, "123"},
        {"%5.3f", {3.14159}, "3.142"},
        {"%5.1f", {2.25}, "  2.2"},
        {"% 6d", {42}, "    42"},
        {"% d", {-42}, "-42"},
        {"%-10s|", {"ab"}, "ab        |"},
        {"%10s|", {"ab"}, "        ab|"},
        {"%.2s", {"abc"}, "ab"},
        {"%3s", {"abcdef"}, "abcdef"},
        {"%x", {255}, "ff"},
        {"%X", {3054}, "BEE"},
        {"%x", {2147483648.0}, "80000000"},
        {"%o", {8}, "10"},
        {"%.1d", {0}, "0"},
        {"%.1d", {7}, "7"},
        {"%.3d", {7}, "007"},
        {"%+d", {3}, "+3"},
        {"%i", {12}, "12"},
        {"%d", {3.9}, "3"},
        {"%d", {-3.9}, "-3"},
        {"%d", {"12"}, "12"},
        {"%d", {"twelve"}, "0"},
        {"%d", {1e300}, "9223372036854775807"},
        {"%d", {-1e300}, "-9223372036854775808"},
        {"%d", {Value(NAN)}, "0"},
        {"%u", {7}, "7"},
        {"%c%c", {72, 105}, "Hi"},
        {"%e", {12345.0}, "1.234500e+04"},
        {"%g", {0.0001}, "0.0001"},
        {"%g", {1e20}, "1e+20"},
        {"%5.1f%%", {99.44}, " 99.4%"},
        {"100%%", {}, "100%"},
        {"%d%%", {50}, "50%"},
        {"%s", {3}, "3"},
        {"%s", {0.5}, "0.5"},
        {"%s", {1e20}, "1e+20"},
        {"%s and %s", {"a"}, "a and nil"},  // missing arguments
        {"%d/%f", {}, "0/0.000000"},
        {"%s", {true}, "true"},
        {"%s", {table}, "table"},
        {"%q", {"say \"hi\"\n"}, "\"say \\\"hi\\\"\\n\""},
        // Arguments are printed, never read as formats.
        {"%s", {"%s"}, "%s"},
        {"%s", {"{}"}, "{}"},
        {"<%s>", {"%d %%"}, "<%d %%>"},
        {"%5s", {"%x"}, "   %x"},
        // Text without conversions, braces included, prints as written.
        {"{} {0}", {1}, "{} {0}"},
        {"abc%", {}, "abc%"},
        {"%y", {1}, "%y"},
        {"", {1}, ""},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the format string
    // labels the failing row.
    for (const auto& c : cases) EXPECT_EQ(format(c.fmt, c.args), c.want) << c.fmt;
}

TEST(Format, WideAndNulOutput) {
    EXPECT_EQ(format("%300d", {1}).size(), 300u);
    // 600 columns of left-justified text plus the literal bar make 601.
    EXPECT_EQ(format("%-600s|", {"x"}).size(), 601u);
    // The length is given explicitly because a string built from the literal "\0" would stop at
    // the NUL and be empty.
    EXPECT_EQ(format("%c", {0}), std::string(1, '\0'));
    EXPECT_EQ(formatv("%s=%03d", "hp", 7), "hp=007");
}
