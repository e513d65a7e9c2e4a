#pragma once
// Angle constants, decimal rounding and random record ids.

#include <string>

namespace qvl1000::qvMath {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double RAD2DEG = 180.0 / PI;
inline constexpr double DEG2RAD = PI / 180.0;

// floor(x * 10^places + 0.5) / 10^places: halves go up (2.5 -> 3, -2.5 -> -2); negative places
// round to tens, hundreds...
double round(double x, double places = 0);

// The alphabet of record ids, in the order the draws index it.
inline constexpr const char* RID_ALPHABET = "abcdefghijklmnopqrstuvwxyz1234567890!ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";

// A record id of `length` characters, each one draw from 1 to 65 of the shared generator.
std::string makeRID(int length = 5);

}  // namespace qvl1000::qvMath
