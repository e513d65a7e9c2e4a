/*
 * Packs and unpacks colours by shifting, and turns hexadecimal texts into separate components on a
 * 0 to 255 scale. tocolors checks type and length first, strips the prefix, then reads three pairs
 * of characters, so a bad digit empties its own channel without failing the whole call.
 */
#include "framework/qvl1000/utils/qvUColor.h"

#include <string>

#include "framework/Lumarind/lmLog.h"

namespace qvl1000::qvUColor {

// Components have to lie in 0 to 255, since a larger one runs into its neighbour's bits; (255,
// 128, 0) gives 0xFF8000.
uint32_t RGBColor(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }
uint32_t red(uint32_t color) { return color >> 16; }
uint32_t green(uint32_t color) { return (color & 0xFF00u) >> 8; }
uint32_t blue(uint32_t color) { return color & 0xFFu; }

namespace {

void removeAll(std::string& s, const std::string& what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters [from, from+2) of s as hexadecimal; a short tail reads as far as it goes.
std::optional<double> pair(const std::string& s, size_t from) {
    if (from >= s.size()) return std::nullopt;
    std::string p = s.substr(from, 2);
    int v = 0;
    for (char c : p) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        // "80" reads as 8 * 16 + 0 = 128.
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

std::optional<Colors> tocolors(const platform::Value& text, double alpha) {
    if (!text.isString()) {
        Log::error("tocolors: only accepts strings at this time! (#AABBCC or 0xAABBCC)");
        return std::nullopt;
    }
    std::string s = text.str();
    bool ok = s.size() == 6 || s.size() == 7 || (s.size() == 8 && s.compare(0, 2, "0x") == 0);
    if (!ok) {
        Log::error("tocolors: string is malformed: not long enough: {}", s);
        return std::nullopt;
    }
    // The prefix has to go first, because the offsets 0, 2 and 4 below count from the first digit.
    removeAll(s, "#");
    removeAll(s, "0x");
    Colors out;
    out.r = pair(s, 0);
    out.g = pair(s, 2);
    out.b = pair(s, 4);
    out.a = alpha * 255;
    return out;
}

}  // namespace qvl1000::qvUColor
