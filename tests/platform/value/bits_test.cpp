/*
 * Checks 32-bit operations whose operands and results travel as doubles. One test follows bit 31
 * through the operations, where a signed 32-bit result would turn negative; the other runs a table
 * of shifts, masks and out-of-range inputs. Expected values are exact, since a double holds every
 * 32-bit integer without rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "platform/value/bits.h"

using namespace platform;

TEST(Bits, Bit31IsAnOrdinaryBit) {
    const double b31 = 2147483648.0;
    EXPECT_EQ(Bits::bit(31), b31);
    EXPECT_EQ(Bits::bor(b31, 1), 2147483649.0);
    EXPECT_EQ(Bits::band(2147483649.0, b31), b31);
    EXPECT_TRUE(Bits::btest(b31 + 4, b31));
    // 2147483647 has bits 0 to 30 set and bit 31 clear, so the two operands share no bit.
    EXPECT_FALSE(Bits::btest(b31 - 1, b31));
    EXPECT_EQ(Bits::bxor(b31, b31), 0);
    EXPECT_GT(Bits::bor(b31, 0), 0);  // never negative
}

TEST(Bits, Operations) {
    // The calls in got run while the array is being built, before the first comparison. A failure
    // therefore reports only the row's index, counted from 0.
    struct Case {
        double got, want;
    } cases[] = {
        {Bits::bnot(0), 4294967295.0},
        {Bits::bnot(2147483648.0), 2147483647.0},
        {Bits::bnot(4294967295.0), 0},
        {Bits::band(12, 10), 8},
        {Bits::bor(12, 10), 14},
        {Bits::bxor(12, 10), 6},
        {Bits::lshift(1, 31), 2147483648.0},
        {Bits::lshift(3, 31), 2147483648.0},  // the high bit falls off
        {Bits::lshift(1, 32), 0},
        {Bits::lshift(1, -1), 0},
        {Bits::lshift(0xff, 4), 0xff0},
        {Bits::rshift(2147483648.0, 31), 1},
        {Bits::rshift(0xff0, 4), 0xff},
        {Bits::rshift(1, 40), 0},
        {Bits::arshift(2147483648.0, 31), 4294967295.0},  // bit 31 copied in
        {Bits::arshift(2147483648.0, 99), 4294967295.0},
        {Bits::arshift(1073741824.0, 1), 536870912.0},
        {Bits::bit(0), 1},
        {Bits::bit(32), 0},
        {Bits::bit(-1), 0},
        // Negative inputs are taken modulo 2^32.
        {Bits::band(-1, 0xff), 255},
        {Bits::bor(-1, 0), 4294967295.0},
        {Bits::bor(-2147483648.0, 0), 2147483648.0},
        {Bits::bxor(-1, 1), 4294967294.0},
        {Bits::rshift(-1, 28), 15},
        {Bits::arshift(-8, 1), 4294967292.0},
        // Beyond 32 bits, fractions and non-numbers.
        {Bits::bor(4294967296.0 + 5, 0), 5},
        {Bits::band(3.9, 1), 1},
        {Bits::band(-3.9, 0xf), 13},  // -3 -> 0xfffffffd
        {Bits::bor(NAN, 2), 2},
        {Bits::bor(INFINITY, 0), 0},
        {Bits::bor(1e20, 0), 1661992960.0},  // 10^20 mod 2^32
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
    // Compared as an unsigned integer, not a double: -1 wraps to 2^32 - 1.
    EXPECT_EQ(Bits::u32(-1), 4294967295u);
}
