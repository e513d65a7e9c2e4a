#pragma once
// Constants and small functions the game adds to its arithmetic: sign, distance, clamp, approach,
// angle normalisation, interpolation, random range and choice (through the game's generator).

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace util::mathx {

inline constexpr double euler = 2.718281828459045;
inline constexpr double phi = 1.618033988749895;
inline const double ind = std::numeric_limits<double>::quiet_NaN();
inline constexpr double int_max = 2147483647;  // also "never" and "not found"
inline constexpr double int_min = -2147483648.0;
inline constexpr double pi = 3.141592653589793;

// 0 for 0, else x / |x|; NaN stays NaN.
inline double sgn(double x) { return x == 0 ? 0 : x / std::fabs(x); }
inline double dist(double x1, double y1, double x2, double y2) { return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)); }
inline double distance(double x1, double y1, double x2, double y2) { return dist(x1, y1, x2, y2); }
// lo when v < lo; else hi when hi < v; else v (so lo wins when the bounds cross).
inline double clamp(double v, double lo, double hi) { return v < lo ? lo : (hi < v ? hi : v); }
inline double lerp(double a, double b, double t) { return a + t * (b - a); }
// v moved toward target by |step|, never past it.
double approach(double v, double target, double step);
// a brought into (-pi, pi] by whole turns.
double normalizeAngle(double a);
inline double angleDifference(double a, double b) { return normalizeAngle(a - b); }
double approachAngle(double a, double target, double step);
// a + u * (b - a), u from the game's generator.
double randRange(double a, double b);
// One of the values, at position random(1, count); none for an empty list.
std::optional<double> choose(std::initializer_list<double> values);

}  // namespace util::mathx
