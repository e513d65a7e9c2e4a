/*
 * Converts a key set to the eight-element list and back. The two directions must agree on the
 * positions, since a list built by one is read by the other. Slots 1 to 6 are required, slots 7
 * and 8 may be nil, and a wrong kind in one slot rejects the whole list.
 */
#include "framework/qvl1100/qvKeySet.h"

namespace qvl1100 {

using platform::Table;
using platform::Value;

Value qvKeySet::toValue() const {
    auto list = Table::make();
    for (double n : numbers) list->append(n);
    list->append(key);
    if (legacy) {
        auto t = Table::make();
        for (int s : legacy->shifts) t->append(s);
        t->append(legacy->filler);
        t->append(legacy->phrase);
        list->set(7, Value(t));
    }
    if (current) {
        auto t = Table::make();
        for (int n : current->numbers) t->append(n);
        t->append(current->key);
        // Set by index, not appended: without a legacy table slot 7 stays nil and this table must
        // still land at 8.
        list->set(8, Value(t));
    }
    return Value(list);
}

namespace {
// The tables hold ints, so 2.5 is refused here rather than cut to 2.
bool wholeNumber(const Value& v) { return v.isNumber() && v.isInteger(); }
}  // namespace

std::optional<qvKeySet> qvKeySet::fromValue(const Value& v) {
    if (!v.isTable()) return std::nullopt;
    qvKeySet ks;
    // The list counts from 1 and the array from 0. These five stay doubles and need not be whole.
    for (int i = 0; i < 5; ++i) {
        Value n = v[i + 1];
        if (!n.isNumber()) return std::nullopt;
        ks.numbers[static_cast<size_t>(i)] = n.toNumber();
    }
    if (!v[6].isString()) return std::nullopt;
    ks.key = v[6].str();
    if (Value l = v[7]; l.isTable()) {
        qvLegacyKeyTable t;
        for (int i = 0; i < 4; ++i) {
            if (!wholeNumber(l[i + 1])) return std::nullopt;
            t.shifts[static_cast<size_t>(i)] = static_cast<int>(l[i + 1].toInt());
        }
        if (!wholeNumber(l[5]) || !l[6].isString()) return std::nullopt;
        t.filler = static_cast<int>(l[5].toInt());
        t.phrase = l[6].str();
        ks.legacy = std::move(t);
    } else if (!l.isNil()) {
        return std::nullopt;
    }
    if (Value c = v[8]; c.isTable()) {
        qvCurrentKeyTable t;
        for (int i = 0; i < 5; ++i) {
            if (!wholeNumber(c[i + 1])) return std::nullopt;
            t.numbers[static_cast<size_t>(i)] = static_cast<int>(c[i + 1].toInt());
        }
        if (!c[6].isString()) return std::nullopt;
        t.key = c[6].str();
        ks.current = std::move(t);
    } else if (!c.isNil()) {
        return std::nullopt;
    }
    return ks;
}

}  // namespace qvl1100
