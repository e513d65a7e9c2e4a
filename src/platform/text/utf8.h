#pragma once
// UTF-8 decoding shared by text layout and the renderer. Every invalid byte (stray continuation,
// overlong form, surrogate, beyond U+10FFFF, cut-off sequence) decodes to U+FFFD and decoding
// resumes at the next byte, so any byte string gives a well-defined sequence of characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

constexpr uint32_t kReplacementChar = 0xFFFD;

// Decodes the character that starts at s[pos] and moves pos past it. pos must be < s.size().
uint32_t nextCodepoint(std::string_view s, size_t& pos);

std::vector<uint32_t> decodeUtf8(std::string_view s);

// Well-formed UTF-8 of cp (U+FFFD for a surrogate or a value beyond U+10FFFF).
void appendUtf8(std::string& out, uint32_t cp);

// Chinese, Japanese and Korean characters: radicals, CJK punctuation, kana, ideographs, Hangul,
// compatibility and full-width forms. They wrap between any two characters and are drawn centred
// on the line rather than on a Latin baseline.
bool isCjk(uint32_t cp);

}  // namespace platform::text
