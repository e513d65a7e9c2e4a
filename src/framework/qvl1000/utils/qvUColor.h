#pragma once
// Packed colours and hexadecimal colour texts.

#include <cstdint>
#include <optional>

#include "platform/value/value.h"

namespace qvl1000::qvUColor {

// (r << 16) | (g << 8) | b.
uint32_t RGBColor(uint32_t r, uint32_t g, uint32_t b);
uint32_t red(uint32_t color);  // color >> 16, unmasked
uint32_t green(uint32_t color);
uint32_t blue(uint32_t color);

struct Colors {
    // 0 to 255; none where the pair of characters is not hexadecimal.
    std::optional<double> r, g, b;
    double a = 255;  // alpha times 255
};

// "#AABBCC", "AABBCC" or "0xAABBCC" (6 or 7 characters, or 8 beginning "0x"). Anything else is
// refused with an error logged, and gives none.
std::optional<Colors> tocolors(const platform::Value& text, double alpha = 1);
inline std::optional<Colors> c(const platform::Value& text, double alpha = 1) { return tocolors(text, alpha); }

}  // namespace qvl1000::qvUColor
