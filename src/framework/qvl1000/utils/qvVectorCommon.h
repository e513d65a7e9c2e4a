#pragma once
// What the three vector types share: the test for a vector value and the passage between the
// native vectors and their record form.
//
// Record form (what options, templates and the game's records hold): a list whose entries 1..N are
// the components (x, y, z, w), with the type's member table as lookup record. That table answers
// `vector` = true, holds `new`, the methods (called with the vector first) and the operators
// ("__add", "__sub", "__mul", "__div", "__unm", "__eq", "__tostring", where the type has them);
// it is its own lookup target. A plain list of numbers has no `vector` and is turned into a vector
// by reading its entries, a missing one counting 0.

#include <optional>

#include "platform/value/value.h"

namespace qvl1000 {

// True for a record whose own or looked-up field `vector` is true.
bool isVector(const platform::Value& v);

namespace vecdetail {

// A native vector of V from a vector or a plain list: entries 1..N numbers or absent (0). None
// for anything else (not a record, or an entry that is not a number).
template <class V> std::optional<V> read(const platform::Value& v) {
    if (!v.isTable()) return std::nullopt;
    const auto& t = *v.table();
    V out;
    for (int i = 1; i <= V::N; ++i) {
        platform::Value c = t.get(i);
        if (c.isNil()) continue;
        if (!c.isNumber()) return std::nullopt;
        out.set(i, c.toNumber());
    }
    return out;
}

// The record form of a native vector.
template <class V> platform::Value write(const V& v) {
    auto t = platform::Table::make();
    t->reserve(V::N, 1);
    for (int i = 1; i <= V::N; ++i) t->set(i, v.get(i));
    t->setLookupRecord(V::memberTable());
    return platform::Value(t);
}

// Writes the components of a native vector back into an existing record (the in-place methods).
template <class V> void store(const platform::Value& rec, const V& v) {
    for (int i = 1; i <= V::N; ++i) rec.set(i, v.get(i));
}

// Logs that an operation got operands it does not support (the caller then returns nil).
void unsupported(const char* type, const char* op, const platform::Args& args);

// ---- Helpers of the member tables' functions (operands as records, the vector first) ----

template <class V> std::optional<V> arg(const platform::Args& a, size_t i) {
    return i < a.size() ? V::fromValue(a[i]) : std::nullopt;
}

template <class V> platform::Value fail(const char* op, const platform::Args& a) {
    unsupported(V::kTypeName, op, a);
    return {};
}

// f(self, other) of two vectors (records or plain lists).
template <class V, class F> platform::Value binary(const char* op, const platform::Args& a, F f) {
    auto p = arg<V>(a, 0), q = arg<V>(a, 1);
    if (!p || !q) return fail<V>(op, a);
    return f(*p, *q);
}

// f(self) of one vector.
template <class V, class F> platform::Value unary(const char* op, const platform::Args& a, F f) {
    auto p = arg<V>(a, 0);
    if (!p) return fail<V>(op, a);
    return f(*p);
}

// `new` (x, y, ...): missing components are 0.
template <class V> platform::Value construct(const platform::Args& a) {
    V v;
    for (size_t i = 0; i < a.size() && i < static_cast<size_t>(V::N); ++i) {
        if (a[i].isNil()) continue;
        if (!a[i].isNumber()) return fail<V>("new", a);
        v.set(static_cast<int>(i) + 1, a[i].toNumber());
    }
    return v.toValue();
}

// A member table with `vector` = true, `new` and the operations every type has: +, - (both
// operands vectors), * (by a number or componentwise), unary -, normalize and dot.
template <class V> platform::TablePtr commonMembers() {
    using platform::Args;
    using platform::Value;
    auto t = platform::Table::make();
    t->set("vector", true);
    t->set("new", platform::fn([](const Args& a) { return construct<V>(a); }));
    t->set("__add", platform::fn([](const Args& a) {
        return binary<V>("+", a, [](const V& p, const V& q) { return (p + q).toValue(); });
    }));
    t->set("__sub", platform::fn([](const Args& a) {
        return binary<V>("-", a, [](const V& p, const V& q) { return (p - q).toValue(); });
    }));
    t->set("__mul", platform::fn([](const Args& a) -> Value {
        if (a.size() > 1 && a[1].isNumber()) {
            double s = a[1].toNumber();
            return unary<V>("*", a, [s](const V& p) { return (p * s).toValue(); });
        }
        return binary<V>("*", a, [](const V& p, const V& q) { return (p * q).toValue(); });
    }));
    t->set("__unm", platform::fn([](const Args& a) {
        return unary<V>("unary -", a, [](const V& p) { return (-p).toValue(); });
    }));
    t->set("normalize", platform::fn([](const Args& a) {
        return unary<V>("normalize", a, [](const V& p) { return p.normalize().toValue(); });
    }));
    t->set("dot", platform::fn([](const Args& a) {
        return binary<V>("dot", a, [](const V& p, const V& q) { return Value(p.dot(q)); });
    }));
    return t;
}

}  // namespace vecdetail
}  // namespace qvl1000
