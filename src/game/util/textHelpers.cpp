/*
 * Checks, cuts and formats text without keeping state between calls, apart from two punctuation
 * sets that are built on their first use and then handed out by reference. format_num rounds, has
 * comma_value group the whole part, and adds the decimals, prefix and sign itself.
 */
#include "game/util/textHelpers.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmUtil.h"
#include "platform/text/linebreak.h"
#include "platform/text/utf8.h"

namespace util::textHelpers {

namespace {
// The three-byte characters of a list of the platform's line-breaking rules.
std::set<std::string> threeByteMarks(std::u32string_view list) {
    std::set<std::string> out;
    for (char32_t c : list) {
        // UTF-8 uses three bytes for U+0800 to U+FFFF, so shorter and longer characters of the
        // list are left out of the set.
        if (c < 0x800 || c > 0xFFFF) continue;
        std::string u;
        platform::text::appendUtf8(u, static_cast<uint32_t>(c));
        out.insert(u);
    }
    return out;
}
}  // namespace

const std::set<std::string>& PUNCTUATION_CJK_LEFT() {
    static const std::set<std::string> s = threeByteMarks(platform::text::kNoLineEnd);
    return s;
}

const std::set<std::string>& PUNCTUATION_CJK_RIGHT() {
    static const std::set<std::string> s = threeByteMarks(platform::text::kNoLineStart);
    return s;
}

bool isValidEmail(const platform::Value& v) {
    if (!v.isString()) return false;
    const std::string& s = v.str();
    size_t at = s.find('@');
    if (at == std::string::npos || s.find('@', at + 1) != std::string::npos) return false;
    size_t dot = s.find('.', at + 1);
    return dot != std::string::npos && dot + 1 < s.size();
}

bool isAlphaNumericOnly(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c)) return false;
    return true;
}

std::string comma_value(const platform::Value& value) {
    std::string s = value.isNumber() ? Lumarind::lmUtil::numberText(value.toNumber()) : value.toString();
    size_t start = !s.empty() && s[0] == '-' ? 1 : 0, end = start;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    // Built anew rather than inserted into: GCC 12 at -O2 warns falsely (-Wrestrict) on the insert.
    std::string out = s.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        // Counts the digits still to come: "-1234567" has start 1 and end 8, so commas go in
        // before i = 2 and i = 5, giving "-1,234,567".
        if (i > start && (end - i) % 3 == 0) out += ',';
        out += s[i];
    }
    // Whatever follows the digits is kept as it is, so "1234.5678" becomes "1,234.5678".
    out.append(s, end, std::string::npos);
    return out;
}

double round(double value, int places) {
    double p = std::pow(10.0, places);
    // Halves go up, also below zero: 2.5 gives 3, but -2.5 gives -2.
    return std::floor(value * p + 0.5) / p;
}

std::string format_num(double value, int decimals, const std::string& prefix, const std::string& neg) {
    const double p = std::pow(10.0, decimals), a = std::fabs(value);
    // Rounds to the wanted decimals before taking the whole part, so a carry reaches it: 1999.996
    // with 2 decimals gives 200000 / 100, hence 2000 and a fraction of 0.
    const double whole = std::floor(std::floor(a * p + 0.5) / p);
    double fraction = std::max(0.0, std::floor((a - whole) * p + 0.5) / p);
    std::string s = comma_value(platform::Value(whole));
    if (decimals > 0) {
        char buf[64];
        // The cap (0.99 for 2 decimals) keeps the fraction from printing as "1.00", whose leading
        // 1 would be lost when only the digits after the point are taken.
        std::snprintf(buf, sizeof buf, "%.*f", decimals, std::min(fraction, 1 - 1 / p));
        std::string f = buf;
        s += '.';
        s += f.substr(f.find('.') + 1);
    }
    s = prefix + s;
    // The sign goes outside the prefix: -5 with "$" gives "-$5.00".
    if (value < 0) s = neg == "()" ? "(" + s + ")" : neg + s;
    return s;
}

std::string cutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[cut] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back to the lead byte; a two-byte character cut at 1
    // gives "".
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

std::string upper(std::string_view text) {
    std::string out(text);
    // The cast matters because toupper is undefined for the negative values a plain char can hold.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace util::textHelpers
