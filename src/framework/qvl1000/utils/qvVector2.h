#pragma once
// qvVector2: x, y of 64-bit reals (the emitter's alpha, rotation and scale ranges).
//
// Operators: a + b, a - b, a * s, a * b (componentwise), -a. No division, no text form, and no
// equality of components: two vectors are equal only when they are the same record.

#include <cmath>
#include <optional>

#include "platform/value/value.h"
#include "framework/qvl1000/utils/qvVectorCommon.h"

namespace qvl1000 {

struct qvVector2 {
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.utils.qvVector2";
    static constexpr const char* kTypeName = "qvVector2";
    static constexpr int N = 2;

    double x = 0, y = 0;

    constexpr qvVector2() = default;
    constexpr qvVector2(double x, double y = 0) : x(x), y(y) {}

    double get(int entry) const { return entry == 1 ? x : entry == 2 ? y : 0; }
    void set(int entry, double v) {
        if (entry == 1) x = v;
        else if (entry == 2) y = v;
    }

    qvVector2 operator+(const qvVector2& b) const { return {x + b.x, y + b.y}; }
    qvVector2 operator-(const qvVector2& b) const { return {x - b.x, y - b.y}; }
    qvVector2 operator*(double s) const { return {x * s, y * s}; }
    qvVector2 operator*(const qvVector2& b) const { return {x * b.x, y * b.y}; }
    qvVector2 operator-() const { return {-x, -y}; }
    bool operator==(const qvVector2&) const = delete;

    double dot(const qvVector2& b) const { return x * b.x + y * b.y; }
    // A zero vector gives NaN components.
    qvVector2 normalize() const { return *this * (1.0 / std::sqrt(dot(*this))); }

    platform::Value toValue() const { return vecdetail::write(*this); }
    static std::optional<qvVector2> fromValue(const platform::Value& v) { return vecdetail::read<qvVector2>(v); }
    static const platform::TablePtr& memberTable();
};

}  // namespace qvl1000
