/*
 * Multiplies four-component vectors by matrices of sixteen numbers and builds the member table
 * their records share. The table starts from the common operations and replaces + and *, so that
 * the right operand may also be a number or, for *, a matrix. These functions test the right
 * operand's kind before falling back to the componentwise form, which logs and gives nil when an
 * operand does not fit.
 */
#include "framework/qvl1000/utils/qvVector4.h"

#include <cstdio>

namespace qvl1000 {

using platform::Args;
using platform::TablePtr;
using platform::Value;

qvVector4 qvVector4::operator*(const qvMatrix4& m) const {
    qvVector4 out;
    for (int j = 1; j <= 4; ++j) {
        double sum = 0;
        // With an identity matrix whose 13th to 15th entries are 5, 6 and 7, the vector (1, 2, 3,
        // 1) becomes (6, 8, 10, 1).
        for (int i = 1; i <= 4; ++i) sum += get(i) * m[static_cast<size_t>((i - 1) * 4 + j - 1)];
        out.set(j, sum);
    }
    return out;
}

std::string qvVector4::toString() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "[%f %f %f %f]", x, y, z, w);
    return buf;
}

std::optional<qvMatrix4> qvVector4::matrixFromValue(const Value& v) {
    // Vector records are turned away so that they keep their componentwise product.
    if (!v.isTable() || isVector(v) || v.table()->length() != 16) return std::nullopt;
    qvMatrix4 m{};
    for (int i = 1; i <= 16; ++i) {
        Value e = v.table()->get(i);
        if (!e.isNumber()) return std::nullopt;
        m[static_cast<size_t>(i - 1)] = e.toNumber();
    }
    return m;
}

namespace {

using V = qvVector4;
using vecdetail::binary;
using vecdetail::unary;

TablePtr buildMembers() {
    TablePtr t = vecdetail::commonMembers<V>();
    t->set("__add", platform::fn([](const Args& a) -> Value {
        if (a.size() > 1 && a[1].isNumber()) {
            double s = a[1].toNumber();
            return unary<V>("+", a, [s](const V& p) { return (p + s).toValue(); });
        }
        return binary<V>("+", a, [](const V& p, const V& q) { return (p + q).toValue(); });
    }));
    t->set("__mul", platform::fn([](const Args& a) -> Value {
        if (a.size() > 1 && a[1].isNumber()) {
            double s = a[1].toNumber();
            return unary<V>("*", a, [s](const V& p) { return (p * s).toValue(); });
        }
        // The matrix test has to precede binary: a list of sixteen numbers also reads as a plain
        // list, and binary would multiply by its first four entries alone.
        if (a.size() > 1) {
            if (auto m = V::matrixFromValue(a[1]))
                return unary<V>("*", a, [&m](const V& p) { return (p * *m).toValue(); });
        }
        return binary<V>("*", a, [](const V& p, const V& q) { return (p * q).toValue(); });
    }));
    t->set("__div", platform::fn([](const Args& a) -> Value {
        if (a.size() > 1 && a[1].isNumber()) {
            double s = a[1].toNumber();
            return unary<V>("/", a, [s](const V& p) { return (p / s).toValue(); });
        }
        return binary<V>("/", a, [](const V& p, const V& q) { return (p / q).toValue(); });
    }));
    t->set("__eq", platform::fn([](const Args& a) {
        return binary<V>("==", a, [](const V& p, const V& q) { return Value(p == q); });
    }));
    t->set("__tostring", platform::fn([](const Args& a) {
        return unary<V>("text form", a, [](const V& p) { return Value(p.toString()); });
    }));
    t->set("cross", platform::fn([](const Args& a) {
        return binary<V>("cross", a, [](const V& p, const V& q) { return p.cross(q).toValue(); });
    }));
    return t;
}

}  // namespace

const TablePtr& qvVector4::memberTable() {
    // One table serves all records, built at the first call.
    static const TablePtr t = buildMembers();
    return t;
}

}  // namespace qvl1000
