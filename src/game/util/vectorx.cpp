/*
 * Implements arithmetic on lists of doubles that serve as vectors of three or four components. A
 * macro writes the component-wise operations for both sizes, and lengths, distances and
 * normalizing are built from those and the dot product. The copying forms clone first and then run
 * the in-place form, so a change to an in-place operation reaches both.
 */
#include "game/util/vectorx.h"

#include <cmath>
#include <cstdio>

#include "game/util/random.h"

namespace util::vectorx {

void setVec3(Vec& v, double x, double y, double z) { v[0] = x, v[1] = y, v[2] = z; }
void setVec4(Vec& v, double x, double y, double z, double w) { v[0] = x, v[1] = y, v[2] = z, v[3] = w; }
// The destination must already have its elements, since indexing does not grow a list.
void copyVec3(const Vec& s, Vec& d) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; }
void copyVec4(const Vec& s, Vec& d) { d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3]; }

// N is pasted into the names and also bounds the loops. Results of the Return forms have exactly N
// elements, because cloneVecN takes no more, while the in-place forms leave extra elements
// untouched. Equality is exact, without a tolerance, so a NaN component makes a vector unequal
// even to itself.
#define HW_VEC_OPS(N)                                                                                  \
    void addVec##N(Vec& a, const Vec& b) { for (int i = 0; i < N; ++i) a[i] += b[i]; }                 \
    void subVec##N(Vec& a, const Vec& b) { for (int i = 0; i < N; ++i) a[i] -= b[i]; }                 \
    void mulVec##N(Vec& a, const Vec& b) { for (int i = 0; i < N; ++i) a[i] *= b[i]; }                 \
    void divVec##N(Vec& a, const Vec& b) { for (int i = 0; i < N; ++i) a[i] /= b[i]; }                 \
    void mulVec##N##Scalar(Vec& a, double s) { for (int i = 0; i < N; ++i) a[i] *= s; }                \
    void divVec##N##Scalar(Vec& a, double s) { mulVec##N##Scalar(a, 1 / s); }                           \
    void negVec##N(Vec& a) { for (int i = 0; i < N; ++i) a[i] = -a[i]; }                               \
    Vec addVec##N##Return(const Vec& a, const Vec& b) { Vec r = cloneVec##N(a); addVec##N(r, b); return r; } \
    Vec subVec##N##Return(const Vec& a, const Vec& b) { Vec r = cloneVec##N(a); subVec##N(r, b); return r; } \
    Vec mulVec##N##Return(const Vec& a, const Vec& b) { Vec r = cloneVec##N(a); mulVec##N(r, b); return r; } \
    Vec divVec##N##Return(const Vec& a, const Vec& b) { Vec r = cloneVec##N(a); divVec##N(r, b); return r; } \
    Vec mulVec##N##ScalarReturn(const Vec& a, double s) { Vec r = cloneVec##N(a); mulVec##N##Scalar(r, s); return r; } \
    Vec divVec##N##ScalarReturn(const Vec& a, double s) { Vec r = cloneVec##N(a); divVec##N##Scalar(r, s); return r; } \
    Vec negVec##N##Return(const Vec& a) { Vec r = cloneVec##N(a); negVec##N(r); return r; }           \
    bool equalVec##N(const Vec& a, const Vec& b) {                                                     \
        for (int i = 0; i < N; ++i)                                                                    \
            if (a[i] != b[i]) return false;                                                            \
        return true;                                                                                   \
    }                                                                                                  \
    void zeroVec##N(Vec& v) { for (int i = 0; i < N; ++i) v[i] = 0; }

HW_VEC_OPS(3)
HW_VEC_OPS(4)
#undef HW_VEC_OPS

std::string tostringVec3(const Vec& v) {
    // snprintf keeps the text within the buffer, terminator included.
    char b[128];
    std::snprintf(b, sizeof b, "[%f %f %f]", v[0], v[1], v[2]);
    return b;
}

std::string tostringVec4(const Vec& v) {
    char b[160];
    std::snprintf(b, sizeof b, "[%f %f %f %f]", v[0], v[1], v[2], v[3]);
    return b;
}

double dotVec3(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double magnitude(const Vec& v) { return std::sqrt(dotVec3(v, v)); }

// The length must be taken before the components change: (3, 4, 0) returns 5 and becomes (0.6,
// 0.8, 0).
double normalizeVec3(Vec& v) {
    double len = magnitude(v);
    mulVec3Scalar(v, 1 / len);
    return len;
}

std::pair<Vec, double> normalizeVec3Return(const Vec& v) {
    Vec r = cloneVec3(v);
    double len = normalizeVec3(r);
    return {r, len};
}

// The order of arguments sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapped it
// gives (0, 0, -1).
Vec crossVec3(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Without the square root this is enough for comparing distances, and cheaper.
double distancesqr(const Vec& a, const Vec& b) {
    Vec d = subVec3Return(b, a);
    return dotVec3(d, d);
}
double distance(const Vec& a, const Vec& b) { return std::sqrt(distancesqr(a, b)); }

// The fourth component scales elements 12 to 15, so with w = 1 they act as a translation and with
// w = 0 they drop out. Given an identity matrix but for m[12] = 10, (1, 2, 3, 1) becomes (11, 2,
// 3, 1).
Vec mulVec4Matrix(const Vec& v, const Vec& m) {
    Vec r(4);
    for (int j = 0; j < 4; ++j) r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + v[3] * m[12 + j];
    return r;
}

// An existing fourth component is overwritten by w.
void Vec3ToVec4(Vec& v, double w) {
    if (v.size() < 4) v.resize(4);
    v[3] = w;
}

void Vec4ToVec3(Vec& v) {
    if (v.size() > 3) v.erase(v.begin() + 3);
}

// Both choices turn the vector by a quarter, in opposite directions: (3, 4) becomes (-4, 3) for
// axis 1 and (4, -3) for axis 2.
void perpendicular2d(Vec& v, int axis) {
    std::swap(v[0], v[1]);
    int i = axis == 2 ? 1 : 0;
    v[i] = -v[i];
}

Vec perpendicular2dReturn(const Vec& v, int axis) {
    Vec r = cloneVec3(v);
    perpendicular2d(r, axis);
    return r;
}

// The cosine and sine need radians. Turning (1, 0) by 90 degrees gives (0, 1, 0) up to rounding.
Vec rotateVector(double x, double y, double degrees) {
    double t = degrees * 3.141592653589793 / 180;
    return {x * std::cos(t) - y * std::sin(t), x * std::sin(t) + y * std::cos(t), 0};
}

double random_1_to_1() { return util::original_random() * 2 - 1; }

// No base gives no value, and the generator is not called. Base 10 with spread 3 draws between 7
// and 13.
std::optional<double> getRandomValue(std::optional<double> base, double spread) {
    if (!base) return std::nullopt;
    return util::original_random(*base - spread, *base + spread);
}

// The spread is scaled by a real draw here: base 10, spread 3 and a draw of 0.5 give 11.5.
std::optional<double> getRandomValueF(std::optional<double> base, double spread) {
    if (!base) return std::nullopt;
    return *base + spread * random_1_to_1();
}

}  // namespace util::vectorx
