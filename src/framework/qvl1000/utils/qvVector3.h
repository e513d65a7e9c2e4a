#pragma once
// qvVector3: x, y, z of 64-bit reals. Emitter offset, force and gravity ranges, particle aims, the
// cinematic camera.
//
// Operators: a + b, a - b, a * s, a * b (componentwise), a / s (times 1 / s), a / b, -a, a == b
// (all components), and the text form "[%f %f %f]". A number stands to the right; a vector plus
// a number is not a vector operation.
//
// `directnotation` on the second operand of `random` reads the range as (angle in degrees, length,
// height): see randomv.

#include <cmath>
#include <optional>
#include <string>

#include "platform/value/value.h"
#include "framework/qvl1000/utils/qvVectorCommon.h"

namespace qvl1000 {

struct qvVector3 {
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.utils.qvVector3";
    static constexpr const char* kTypeName = "qvVector3";
    static constexpr int N = 3;

    double x = 0, y = 0, z = 0;
    bool directnotation = false;

    constexpr qvVector3() = default;
    constexpr qvVector3(double x, double y = 0, double z = 0) : x(x), y(y), z(z) {}

    // Components by entry number, 1 to 3 (0 for any other).
    double get(int entry) const { return entry == 1 ? x : entry == 2 ? y : entry == 3 ? z : 0; }
    void set(int entry, double v) {
        if (entry == 1) x = v;
        else if (entry == 2) y = v;
        else if (entry == 3) z = v;
    }

    qvVector3 operator+(const qvVector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    qvVector3 operator-(const qvVector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    qvVector3 operator*(double s) const { return {x * s, y * s, z * s}; }
    qvVector3 operator*(const qvVector3& b) const { return {x * b.x, y * b.y, z * b.z}; }
    qvVector3 operator/(double s) const { return *this * (1.0 / s); }
    qvVector3 operator/(const qvVector3& b) const { return {x / b.x, y / b.y, z / b.z}; }
    qvVector3 operator-() const { return {-x, -y, -z}; }
    bool operator==(const qvVector3& b) const { return x == b.x && y == b.y && z == b.z; }
    std::string toString() const;

    double dot(const qvVector3& b) const { return x * b.x + y * b.y + z * b.z; }
    // Every component times 1 / |v|: a zero vector gives NaN components.
    qvVector3 normalize() const { return *this * (1.0 / std::sqrt(dot(*this))); }
    qvVector3 cross(const qvVector3& b) const {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    double distancesqr(const qvVector3& b) const { return (b - *this).dot(b - *this); }
    double distance(const qvVector3& b) const { return std::sqrt(distancesqr(b)); }

    // In place.
    qvVector3& zero() {
        x = y = z = 0;
        return *this;
    }
    qvVector3& normalizeself();
    // Own x, y become the point (px, py) turned by `degrees` about the origin; z stays.
    qvVector3& rotate2d(double px, double py, double degrees);

    // Each component drawn in turn (x, y, z) with the shared generator's two-bound draw between
    // this vector's and other's; randomv(other) instead when other has directnotation.
    qvVector3 random(const qvVector3& other) const;
    // Angle (degrees), length and height drawn in that order between the two x, y and z; the
    // result is (length cos(angle), length sin(angle), height).
    qvVector3 randomv(const qvVector3& other) const;

    // ---- Record form ----
    platform::Value toValue() const;
    // From a vector record (keeping its directnotation) or a plain list of numbers.
    static std::optional<qvVector3> fromValue(const platform::Value& v);
    // The lookup record of every qvVector3 record (vector = true, new, methods, operators).
    static const platform::TablePtr& memberTable();
};

}  // namespace qvl1000
