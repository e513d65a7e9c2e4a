/*
 * Both methods fetch the table afresh on each call and return false when the adapter holds none; a
 * failed read leaves the caller's out untouched.
 */
#include "platform/core/value_tweenable.h"

namespace platform {

bool ValueTweenable::tweenGet(std::string_view prop, double& out) const {
    const TablePtr& t = table_.table();
    if (!t) return false;
    Value v = t->lookup(Value(prop));
    if (!v.isNumber()) return false;
    out = v.toNumber();
    return true;
}

bool ValueTweenable::tweenSet(std::string_view prop, double value) {
    const TablePtr& t = table_.table();
    if (!t) return false;
    t->set(Value(prop), Value(value));
    return true;
}

}  // namespace platform
