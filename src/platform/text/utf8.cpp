/*
 * Converts text between UTF-8 bytes and code points, and tells CJK characters from others.
 * Validation sits in nextCodepoint, which reads one character and advances a position the caller
 * owns; decodeUtf8 calls it until the bytes run out, while appendUtf8 encodes the other way. No
 * state survives between calls.
 */
#include "platform/text/utf8.h"

namespace platform::text {

uint32_t nextCodepoint(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra = 0;
    uint32_t cp = 0;
    uint32_t min = 0;
    // The lead byte gives the number of continuation bytes and its own payload bits; min is the
    // smallest value that needs that length.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, cp = b0 & 0x1Fu, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, cp = b0 & 0x0Fu, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, cp = b0 & 0x07u, min = 0x10000;
    } else {
        ++pos;  // continuation byte without a lead, 0xC0/0xC1 or 0xF5..0xFF
        return kReplacementChar;
    }
    for (int i = 1; i <= extra; ++i) {
        // The bounds test must come first, since byte() does not check its index. A text ending in
        // E2 82 gives two U+FFFD, one for each byte.
        if (pos + i >= s.size() || (byte(pos + i) & 0xC0u) != 0x80u) {
            ++pos;  // cut-off sequence: the lead alone is the bad byte
            return kReplacementChar;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (byte(pos + i) & 0x3Fu);
    }
    // Well-shaped sequences can still be invalid: E0 80 80 yields 0, below min 0x800, and ED A0 80
    // yields the surrogate 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacementChar;
    }
    pos += extra + 1;
    return cp;
}

std::vector<uint32_t> decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    // A character takes at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) out.push_back(nextCodepoint(s, pos));
    return out;
}

void appendUtf8(std::string& out, uint32_t cp) {
    // Replaced before the length is chosen, so a bad value comes out as the three bytes EF BF BD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isCjk(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) ||    // radicals, CJK punctuation, kana, unified ideographs
           (cp >= 0xAC00 && cp <= 0xD7AF) ||    // Hangul syllables
           (cp >= 0x1100 && cp <= 0x11FF) ||    // Hangul jamo
           (cp >= 0xF900 && cp <= 0xFAFF) ||    // compatibility ideographs
           (cp >= 0xFE30 && cp <= 0xFE4F) ||    // compatibility forms
           (cp >= 0xFF00 && cp <= 0xFFEF) ||    // full-width forms
           (cp >= 0x20000 && cp <= 0x3FFFF);    // supplementary ideographs
}

}  // namespace platform::text
