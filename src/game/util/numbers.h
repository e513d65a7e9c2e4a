#pragma once
// Numbers read from stored, tuned or computed values. Anything that is not a finite number (nil,
// text, true, NaN, an infinity) reads as the fallback, so a bad value never reaches a position, a
// scale, a timer or an amount.

#include <cmath>

#include "platform/value/value.h"

namespace util {

inline bool finite(const platform::Value& v) { return v.isNumber() && std::isfinite(v.toNumber()); }

inline double num(const platform::Value& v, double fallback = 0) { return finite(v) ? v.toNumber() : fallback; }

}  // namespace util
