#pragma once
// Numbers read from stored, tuned or computed values. Anything that is not a finite number (nil,
// text, true, NaN, an infinity) reads as the fallback, so a bad value never reaches a position, a
// scale, a timer or an amount.

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/value/value.h"

namespace util {

inline bool finite(const platform::Value& v) { return v.isNumber() && std::isfinite(v.toNumber()); }

inline double num(const platform::Value& v, double fallback = 0) { return finite(v) ? v.toNumber() : fallback; }

// Outside values: a whole number within [lo, hi], else none. With `texts`, a text of digits (an
// optional leading minus) counts too, as the online world sends some numbers.
inline std::optional<double> wholeNumber(const platform::Value& v, double lo, double hi, bool texts = false) {
    double d = 0;
    if (v.isNumber()) {
        d = v.toNumber();
    } else if (texts && v.isString()) {
        const std::string& s = v.str();
        const size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
        if (s.size() <= first || s.size() > 16) return std::nullopt;
        for (size_t i = first; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
        d = std::strtod(s.c_str(), nullptr);
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return std::nullopt;
    return d;
}

}  // namespace util
