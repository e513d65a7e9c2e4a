#include "framework/qvl1000/mixins/qvMIXEnableDisable.h"

namespace qvl1000 {

using platform::Args;
using platform::Table;
using platform::TablePtr;
using platform::Value;

qvMIXEnableDisable* qvMIXEnableDisable::enable() {
    if (enabled) return nullptr;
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

namespace {

// Sets the flag to `to` and calls the hook, unless the flag already reads `to` ("already true"
// for enable, "not true" for disable).
Value toggle(const Args& args, bool to, const char* hook) {
    if (args.empty() || !args[0].isTable()) return {};
    const Value& self = args[0];
    Value cur = self.table()->lookup(Value("enabled"));
    bool isTrue = cur.isBool() && cur.toBool();
    if (to == isTrue) return {};
    self.set("enabled", to);
    Class::invoke(self, hook);
    return self;
}

}  // namespace

TablePtr qvMIXEnableDisable::memberTable() {
    static const TablePtr cls = [] {
        auto t = Table::make();
        t->set("enabled", true);
        t->set("init", platform::fn([](const Args&) { return Value(); }));
        t->set("enable", platform::fn([](const Args& a) { return toggle(a, true, "onEnabled"); }));
        t->set("disable", platform::fn([](const Args& a) { return toggle(a, false, "onDisabled"); }));
        return Class::flatten({Value(t)});
    }();
    return cls;
}

}  // namespace qvl1000
