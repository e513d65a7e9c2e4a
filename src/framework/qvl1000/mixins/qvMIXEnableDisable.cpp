/*
 * Switches an enabled flag and runs a hook only on a real change, in two forms: native methods
 * with virtual hooks, and a member table whose functions do the same for classes described by
 * data.
 */
#include "framework/qvl1000/mixins/qvMIXEnableDisable.h"

#include "framework/qvl1000/mixins/mixinFlag.h"

namespace qvl1000 {

using platform::Args;
using platform::Table;
using platform::TablePtr;
using platform::Value;

qvMIXEnableDisable* qvMIXEnableDisable::enable() {
    if (enabled) return nullptr;
    // The flag changes before the hook runs, so a hook that calls enable again gets nullptr
    // instead of recursing.
    enabled = true;
    onEnabled();
    return this;
}

qvMIXEnableDisable* qvMIXEnableDisable::disable() {
    if (!enabled) return nullptr;
    enabled = false;
    onDisabled();
    return this;
}

TablePtr qvMIXEnableDisable::memberTable() {
    // Built on the first call; every caller then shares this one table.
    static const TablePtr cls = [] {
        auto t = Table::make();
        t->set("enabled", true);
        t->set("init", platform::fn([](const Args&) { return Value(); }));
        t->set("enable", platform::fn([](const Args& a) { return mixins::setFlag(a, "enabled", true, "onEnabled"); }));
        t->set("disable", platform::fn([](const Args& a) { return mixins::setFlag(a, "enabled", false, "onDisabled"); }));
        return Class::flatten({Value(t)});
    }();
    return cls;
}

}  // namespace qvl1000
