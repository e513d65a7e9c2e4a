#pragma once
// 32-bit bit operations on numbers. Results are unsigned 32-bit values, so bit 31 is an ordinary bit
// (2147483648), as the item type flags need.

#include <cmath>
#include <cstdint>

namespace platform {

struct Bits {
    static uint32_t u32(double d) {
        if (!std::isfinite(d)) return 0;
        double m = std::fmod(std::trunc(d), 4294967296.0);
        if (m < 0) m += 4294967296.0;
        return static_cast<uint32_t>(m);
    }
    static double band(double a, double b) { return u32(a) & u32(b); }
    static double bor(double a, double b) { return u32(a) | u32(b); }
    static double bxor(double a, double b) { return u32(a) ^ u32(b); }
    static double bnot(double a) { return static_cast<uint32_t>(~u32(a)); }
    static double lshift(double a, int n) { return n >= 32 || n < 0 ? 0 : static_cast<uint32_t>(u32(a) << n); }
    static double rshift(double a, int n) { return n >= 32 || n < 0 ? 0 : (u32(a) >> n); }
    // Arithmetic shift: bit 31 is copied in from the left.
    static double arshift(double a, int n) {
        if (n < 0) return 0;
        if (n > 31) n = 31;
        return static_cast<uint32_t>(static_cast<int32_t>(u32(a)) >> n);
    }
    static bool btest(double a, double b) { return (u32(a) & u32(b)) != 0; }
    static double bit(int n) { return n < 0 || n > 31 ? 0 : static_cast<double>(1u << n); }
};

}  // namespace platform
