#include "game/util/textHelpers.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmUtil.h"

namespace util::textHelpers {

const std::set<std::string>& PUNCTUATION_CJK_LEFT() {
    static const std::set<std::string> s = {"\u201C", "\u301D", "\u300A", "\u3008", "\u300C", "\uFF08"};
    return s;
}

const std::set<std::string>& PUNCTUATION_CJK_RIGHT() {
    static const std::set<std::string> s = {"\uFF01", "\u201D", "\u3002", "\uFF0C", "\u3001",
                                            "\u300B", "\u3009", "\u300D", "\uFF09", "\uFF1F"};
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
    for (size_t i = end; i > start + 3;) {
        i -= 3;
        s.insert(i, ",");
    }
    return s;
}

double round(double value, int places) {
    double p = std::pow(10.0, places);
    return std::floor(value * p + 0.5) / p;
}

std::string format_num(double value, int decimals, const std::string& prefix, const std::string& neg) {
    const double p = std::pow(10.0, decimals), a = std::fabs(value);
    const double whole = std::floor(std::floor(a * p + 0.5) / p);
    double fraction = std::max(0.0, std::floor((a - whole) * p + 0.5) / p);
    std::string s = comma_value(platform::Value(whole));
    if (decimals > 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, std::min(fraction, 1 - 1 / p));
        std::string f = buf;
        s += "." + f.substr(f.find('.') + 1);
    }
    s = prefix + s;
    if (value < 0) s = neg == "()" ? "(" + s + ")" : neg + s;
    return s;
}

}  // namespace util::textHelpers
