#pragma once
// What the flag mixins share for classes described by data: set a flag and call its hook.

#include "framework/qvl1000/qvClassBase.h"

namespace qvl1000::mixins {

// Sets the object's flag to `to` and calls the hook, unless the flag already reads `to` (an
// absent or non-boolean flag reads as not true). Answers the object, or nothing when unchanged.
inline platform::Value setFlag(const platform::Args& args, const char* flag, bool to, const char* hook) {
    if (args.empty() || !args[0].isTable()) return {};
    const platform::Value& self = args[0];
    platform::Value cur = self.table()->lookup(platform::Value(flag));
    const bool isTrue = cur.isBool() && cur.toBool();
    if (to == isTrue) return {};
    self.set(flag, to);
    Class::invoke(self, hook);
    return self;
}

}  // namespace qvl1000::mixins
