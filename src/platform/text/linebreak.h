#pragma once
// Line-breaking rules of Chinese and Japanese (kinsoku), shared by the platform's box texts and the
// game's rich text: which characters never start a line and which never end one.

#include <cstdint>
#include <string_view>

namespace platform::text {

// Closing marks, small kana, the prolonged sound mark, iteration marks, middle dots and the
// full-width punctuation that belongs to the character before it: never at a line's start.
constexpr std::u32string_view kNoLineStart =
    U"!%),.:;?]}\u00A2\u00B0\u2019\u201D\u2026\u2025\u2030\u2032\u2033\u3001\u3002\u3005\u3009\u300B\u300D"
    U"\u300F\u3011\u3015\u3017\u3019\u301C\u301F\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087"
    U"\u308E\u3095\u3096\u309B\u309C\u309D\u309E\u30A0\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5"
    U"\u30E7\u30EE\u30F5\u30F6\u30FB\u30FC\u30FD\u30FE\u31F0\u31F1\u31F2\u31F3\u31F4\u31F5\u31F6\u31F7"
    U"\u31F8\u31F9\u31FA\u31FB\u31FC\u31FD\u31FE\u31FF\uFE50\uFE51\uFE52\uFE54\uFE55\uFE56\uFE57\uFE5A"
    U"\uFE5C\uFE5E\uFF01\uFF05\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF5E\uFF60\uFF61\uFF63"
    U"\uFF64\uFF65\uFF67\uFF68\uFF69\uFF6A\uFF6B\uFF6C\uFF6D\uFF6E\uFF6F\uFF70";
// Opening brackets and quotes: never at a line's end (they go down with the character after them).
constexpr std::u32string_view kNoLineEnd =
    U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D\uFE59\uFE5B\uFE5D\uFF08"
    U"\uFF3B\uFF5B\uFF5F\uFF62";

// Katakana letters and the prolonged sound mark: a run of them is one word (a loanword, a name),
// kept on one line like a Latin word. The middle dot "・" between such words is not one of them.
constexpr bool isKatakana(uint32_t cp) {
    return (cp >= 0x30A1 && cp <= 0x30FA) || cp == 0x30FC || (cp >= 0x31F0 && cp <= 0x31FF) ||
           (cp >= 0xFF66 && cp <= 0xFF9F);
}

constexpr bool noLineStart(uint32_t cp) { return kNoLineStart.find(static_cast<char32_t>(cp)) != std::u32string_view::npos; }
constexpr bool noLineEnd(uint32_t cp) { return kNoLineEnd.find(static_cast<char32_t>(cp)) != std::u32string_view::npos; }

}  // namespace platform::text
