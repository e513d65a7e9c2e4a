/*
 * Carries the longer arithmetic of the three-component vector and builds the table of functions
 * that its records look up. A call on a record passes through binary, unary or inPlace, which turn
 * the operands into native vectors and run the native method. binary and unary hand back what the
 * method yields, while inPlace stores the components into the first operand. Operands that do not
 * fit are logged and give nil.
 */
#include "framework/qvl1000/utils/qvVector3.h"

#include <cmath>
#include <cstdio>

#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvMath.h"

namespace qvl1000 {

using platform::Args;
using platform::Table;
using platform::TablePtr;
using platform::Value;

std::string qvVector3::toString() const {
    char buf[128];
    // A huge component prints hundreds of digits with %f; snprintf then cuts the text to the
    // buffer instead of running past it.
    std::snprintf(buf, sizeof buf, "[%f %f %f]", x, y, z);
    return buf;
}

qvVector3& qvVector3::normalizeself() {
    // The factor is taken before any component changes. For a zero vector it is infinite, and 0
    // times infinity makes the components NaN.
    double s = 1.0 / std::sqrt(dot(*this));
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

// px and py are copies, so passing this vector's own x and y works although x is overwritten
// before y is computed. The point (1, 0) turned by 90 degrees gives (0, 1), up to rounding.
qvVector3& qvVector3::rotate2d(double px, double py, double degrees) {
    double a = degrees * qvMath::DEG2RAD;
    x = px * std::cos(a) - py * std::sin(a);
    y = px * std::sin(a) + py * std::cos(a);
    return *this;
}

qvVector3 qvVector3::random(const qvVector3& other) const {
    // Only the second operand's flag decides; this vector's own flag is not looked at.
    if (other.directnotation) return randomv(other);
    auto& r = rng();
    qvVector3 out;
    out.x = r.random(x, other.x);
    out.y = r.random(y, other.y);
    out.z = r.random(z, other.z);
    return out;
}

// Separate statements fix the order of the draws, which matters because the generator is shared
// and each draw moves it on. Drawn values of 90, 2 and 5 give about (0, 2, 5).
qvVector3 qvVector3::randomv(const qvVector3& other) const {
    auto& r = rng();
    double angle = r.random(x, other.x);
    double length = r.random(y, other.y);
    double height = r.random(z, other.z);
    double a = angle * qvMath::DEG2RAD;
    return {length * std::cos(a), length * std::sin(a), height};
}

Value qvVector3::toValue() const {
    Value v = vecdetail::write(*this);
    // Written only when set, so an ordinary record holds just its components.
    if (directnotation) v.set("directnotation", true);
    return v;
}

std::optional<qvVector3> qvVector3::fromValue(const Value& v) {
    auto out = vecdetail::read<qvVector3>(v);
    // A result from read means v is a table, so its table can be used here without another test.
    if (out) out->directnotation = v.table()->lookup(Value("directnotation")).truthy();
    return out;
}

namespace {

using V = qvVector3;
using vecdetail::binary;
using vecdetail::unary;

// f(self, args) changes the native vector, whose components then go back into the record.
template <class F> Value inPlace(const char* op, const Args& a, F f) {
    auto p = vecdetail::arg<V>(a, 0);
    // p is a native copy, so a refused call leaves the record as it was.
    if (!p || !f(*p, a)) return vecdetail::fail<V>(op, a);
    vecdetail::store(a[0], *p);
    return {};
}

TablePtr buildMembers() {
    TablePtr t = vecdetail::commonMembers<V>();
    // The common table has no division, so it is added here. The number case is tested first
    // because binary accepts only vectors and lists; a number on the left, as in 2 / v, ends in
    // binary and is refused.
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
    t->set("distance", platform::fn([](const Args& a) {
        return binary<V>("distance", a, [](const V& p, const V& q) { return Value(p.distance(q)); });
    }));
    t->set("distancesqr", platform::fn([](const Args& a) {
        return binary<V>("distancesqr", a, [](const V& p, const V& q) { return Value(p.distancesqr(q)); });
    }));
    t->set("random", platform::fn([](const Args& a) {
        return binary<V>("random", a, [](const V& p, const V& q) { return p.random(q).toValue(); });
    }));
    t->set("randomv", platform::fn([](const Args& a) {
        return binary<V>("randomv", a, [](const V& p, const V& q) { return p.randomv(q).toValue(); });
    }));
    t->set("zero", platform::fn([](const Args& a) {
        return inPlace("zero", a, [](V& p, const Args&) { p.zero(); return true; });
    }));
    t->set("normalizeself", platform::fn([](const Args& a) {
        return inPlace("normalizeself", a, [](V& p, const Args&) { p.normalizeself(); return true; });
    }));
    t->set("rotate2d", platform::fn([](const Args& a) {
        return inPlace("rotate2d", a, [](V& p, const Args& a) {
            // Returning false makes inPlace log the call and skip the store.
            if (a.size() < 4 || !a[1].isNumber() || !a[2].isNumber() || !a[3].isNumber()) return false;
            p.rotate2d(a[1].toNumber(), a[2].toNumber(), a[3].toNumber());
            return true;
        });
    }));
    return t;
}

}  // namespace

const TablePtr& qvVector3::memberTable() {
    // Built on first use and shared from then on. buildMembers must not turn a vector into a
    // record while it runs, since write asks for this table and would re-enter its initialisation.
    static const TablePtr t = buildMembers();
    return t;
}

}  // namespace qvl1000
