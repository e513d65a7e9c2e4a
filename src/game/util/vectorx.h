#pragma once
// Vectors of three and four reals (x, y, z[, w]) on plain lists, a row vector times a row-major
// 4 x 4 matrix, a 2D rotation, a perpendicular and random spreads from the platform's generator.
// In-place operations change their first argument; the *Return ones make a new vector. Nothing
// checks lengths (a 3-vector has at least three reals, a 4-vector four).

#include <optional>
#include <string>
#include <vector>

namespace util::vectorx {

using Vec = std::vector<double>;

inline Vec alloc3(double x, double y, double z) { return {x, y, z}; }
inline Vec alloc4(double x, double y, double z, double w) { return {x, y, z, w}; }
inline Vec alloc3z() { return {0, 0, 0}; }
inline Vec alloc4z() { return {0, 0, 0, 0}; }
void setVec3(Vec& v, double x, double y, double z);
void setVec4(Vec& v, double x, double y, double z, double w);
inline Vec cloneVec3(const Vec& v) { return {v[0], v[1], v[2]}; }
inline Vec cloneVec4(const Vec& v) { return {v[0], v[1], v[2], v[3]}; }
void copyVec3(const Vec& src, Vec& dst);
void copyVec4(const Vec& src, Vec& dst);

void addVec3(Vec& a, const Vec& b);
void subVec3(Vec& a, const Vec& b);
void mulVec3(Vec& a, const Vec& b);
void divVec3(Vec& a, const Vec& b);
void mulVec3Scalar(Vec& a, double s);
void divVec3Scalar(Vec& a, double s);  // times the reciprocal
void negVec3(Vec& a);
Vec addVec3Return(const Vec& a, const Vec& b);
Vec subVec3Return(const Vec& a, const Vec& b);
Vec mulVec3Return(const Vec& a, const Vec& b);
Vec divVec3Return(const Vec& a, const Vec& b);
Vec mulVec3ScalarReturn(const Vec& a, double s);
Vec divVec3ScalarReturn(const Vec& a, double s);
Vec negVec3Return(const Vec& a);

void addVec4(Vec& a, const Vec& b);
void subVec4(Vec& a, const Vec& b);
void mulVec4(Vec& a, const Vec& b);
void divVec4(Vec& a, const Vec& b);
void mulVec4Scalar(Vec& a, double s);
void divVec4Scalar(Vec& a, double s);
void negVec4(Vec& a);
Vec addVec4Return(const Vec& a, const Vec& b);
Vec subVec4Return(const Vec& a, const Vec& b);
Vec mulVec4Return(const Vec& a, const Vec& b);
Vec divVec4Return(const Vec& a, const Vec& b);
Vec mulVec4ScalarReturn(const Vec& a, double s);
Vec divVec4ScalarReturn(const Vec& a, double s);
Vec negVec4Return(const Vec& a);

bool equalVec3(const Vec& a, const Vec& b);
bool equalVec4(const Vec& a, const Vec& b);
std::string tostringVec3(const Vec& v);  // "[%f %f %f]"
std::string tostringVec4(const Vec& v);
void zeroVec3(Vec& v);
void zeroVec4(Vec& v);

double magnitude(const Vec& v);
// In place; returns the length it had (a zero vector gives NaN components and 0).
double normalizeVec3(Vec& v);
// The unit vector and the length.
std::pair<Vec, double> normalizeVec3Return(const Vec& v);
double dotVec3(const Vec& a, const Vec& b);
Vec crossVec3(const Vec& a, const Vec& b);
double distance(const Vec& a, const Vec& b);
double distancesqr(const Vec& a, const Vec& b);
// r[j] = x m[j] + y m[4 + j] + z m[8 + j] + w m[12 + j] (row vector times row-major matrix).
Vec mulVec4Matrix(const Vec& v, const Vec& m);
void Vec3ToVec4(Vec& v, double w = 0);
void Vec4ToVec3(Vec& v);

// Swaps x and y, then negates the component at axis (1 or 2, 1 by default).
void perpendicular2d(Vec& v, int axis = 1);
Vec perpendicular2dReturn(const Vec& v, int axis = 1);
// (x cos t - y sin t, x sin t + y cos t, 0), t in degrees.
Vec rotateVector(double x, double y, double degrees);
// From the platform's generator: [-1, 1); a whole number in base +- spread; a real in base +- spread.
double random_1_to_1();
std::optional<double> getRandomValue(std::optional<double> base, double spread = 0);
std::optional<double> getRandomValueF(std::optional<double> base, double spread = 0);

}  // namespace util::vectorx
