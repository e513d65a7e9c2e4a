#pragma once
// Small text helpers: e-mail and user-name checks, number formatting with grouped digits, and the
// CJK punctuation the per-character wrap keeps with its neighbours.

#include <set>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace util::textHelpers {

// Opening marks (never left at a line's end) and the characters never at a line's start (closing
// marks, small kana, the prolonged sound mark): the three-byte ones of platform/text/linebreak.h.
const std::set<std::string>& PUNCTUATION_CJK_LEFT();
const std::set<std::string>& PUNCTUATION_CJK_RIGHT();

// One "@", a "." somewhere after it, and that first "." after the "@" not the last character.
bool isValidEmail(const platform::Value& text);
// The whole text is one run of ASCII letters and digits (false for "").
bool isAlphaNumericOnly(std::string_view text);
// 2147483647.891 -> "2,147,483,647.89"; -5, 2, "$", "()" -> "($5.00)".
std::string format_num(double value, int decimals = 2, const std::string& prefix = "", const std::string& neg = "-");
// Commas between the groups of three of the leading run of digits (after an optional "-").
std::string comma_value(const platform::Value& value);
// The first maxBytes bytes of text, shortened further so no UTF-8 character is cut in two.
std::string cutUtf8(std::string_view text, size_t maxBytes);
// floor(value * 10^places + 0.5) / 10^places.
double round(double value, int places = 0);
// The text with its ASCII letters in capitals (text keys are built from ids this way).
std::string upper(std::string_view text);

}  // namespace util::textHelpers
