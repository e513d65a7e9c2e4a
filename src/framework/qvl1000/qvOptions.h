#pragma once
// Reading options records: each helper takes a field only when it is there with the right kind,
// so an absent or mistyped option leaves the default alone.

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qvl1000::opt {

inline bool number(const platform::Value& options, const char* key, double& out) {
    platform::Value v = options.get(key);
    if (!v.isNumber()) return false;
    out = v.toNumber();
    return true;
}

inline bool boolean(const platform::Value& options, const char* key, bool& out) {
    platform::Value v = options.get(key);
    if (!v.isBool()) return false;
    out = v.toBool();
    return true;
}

inline bool string(const platform::Value& options, const char* key, std::string& out) {
    platform::Value v = options.get(key);
    if (!v.isString()) return false;
    out = v.str();
    return true;
}

// true only for the boolean true (the options' "when true" flags).
inline bool isTrue(const platform::Value& options, const char* key) {
    platform::Value v = options.get(key);
    return v.isBool() && v.toBool();
}

}  // namespace qvl1000::opt
