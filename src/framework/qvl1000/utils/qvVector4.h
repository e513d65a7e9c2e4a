#pragma once
// qvVector4: x, y, z, w of 64-bit reals (the cinematic camera's projections).
//
// Operators: a + b, a + s (s added to every component), a - b, a * s, a * b (componentwise),
// a * M (M sixteen numbers, below), a / s (times 1 / s), a / b, -a, a == b (all components) and
// the text form "[%f %f %f %f]".
//
// a * M: component j of the result is the sum over i of component i times M[(i - 1) * 4 + j]
// (1-based). With M stored column by column that is M times the vector as a column, so
// v * view * projection applies the view first.

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "platform/value/value.h"
#include "framework/qvl1000/utils/qvVectorCommon.h"

namespace qvl1000 {

using qvMatrix4 = std::array<double, 16>;

struct qvVector4 {
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.utils.qvVector4";
    static constexpr const char* kTypeName = "qvVector4";
    static constexpr int N = 4;

    double x = 0, y = 0, z = 0, w = 0;

    constexpr qvVector4() = default;
    constexpr qvVector4(double x, double y = 0, double z = 0, double w = 0) : x(x), y(y), z(z), w(w) {}

    double get(int entry) const {
        switch (entry) {
            case 1: return x;
            case 2: return y;
            case 3: return z;
            case 4: return w;
            default: return 0;
        }
    }
    void set(int entry, double v) {
        switch (entry) {
            case 1: x = v; break;
            case 2: y = v; break;
            case 3: z = v; break;
            case 4: w = v; break;
            default: break;
        }
    }

    qvVector4 operator+(const qvVector4& b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
    qvVector4 operator+(double s) const { return {x + s, y + s, z + s, w + s}; }
    qvVector4 operator-(const qvVector4& b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
    qvVector4 operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    qvVector4 operator*(const qvVector4& b) const { return {x * b.x, y * b.y, z * b.z, w * b.w}; }
    qvVector4 operator*(const qvMatrix4& m) const;
    qvVector4 operator/(double s) const { return *this * (1.0 / s); }
    qvVector4 operator/(const qvVector4& b) const { return {x / b.x, y / b.y, z / b.z, w / b.w}; }
    qvVector4 operator-() const { return {-x, -y, -z, -w}; }
    bool operator==(const qvVector4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    std::string toString() const;

    double dot(const qvVector4& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    // A zero vector gives NaN components.
    qvVector4 normalize() const { return *this * (1.0 / std::sqrt(dot(*this))); }
    // The cross product of the x, y, z parts, with w 0.
    qvVector4 cross(const qvVector4& b) const {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x, 0};
    }

    platform::Value toValue() const { return vecdetail::write(*this); }
    static std::optional<qvVector4> fromValue(const platform::Value& v) { return vecdetail::read<qvVector4>(v); }
    // Sixteen numbers from a list of exactly 16 numbers; none otherwise.
    static std::optional<qvMatrix4> matrixFromValue(const platform::Value& v);
    static const platform::TablePtr& memberTable();
};

}  // namespace qvl1000
