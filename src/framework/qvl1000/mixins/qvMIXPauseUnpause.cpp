/*
 * Keeps one paused flag in two forms under the same rules: a native class, and a member table
 * whose functions act on objects described by data. Both start paused and share startsRunning to
 * decide whether init clears the flag, which it does without calling a hook.
 */
#include "framework/qvl1000/mixins/qvMIXPauseUnpause.h"

#include "framework/qvl1000/mixins/mixinFlag.h"

namespace qvl1000 {

using platform::Args;
using platform::Table;
using platform::TablePtr;
using platform::Value;

namespace {
// Only an explicit false starts the object running; absent or anything else leaves it paused.
bool startsRunning(const Value& options) {
    if (!options.isTable()) return false;
    const Value p = options.get("paused");
    return p.isBool() && !p.toBool();
}
}  // namespace

void qvMIXPauseUnpause::init(const Value& options) {
    qvClassBase::init(options);
    if (startsRunning(options)) paused = false;
}

qvMIXPauseUnpause* qvMIXPauseUnpause::pause() {
    if (paused) return nullptr;
    // The flag changes before the hook runs, so a hook that calls pause() again gets nullptr
    // instead of recursing.
    paused = true;
    onPaused();
    return this;
}

qvMIXPauseUnpause* qvMIXPauseUnpause::unpause() {
    if (!paused) return nullptr;
    paused = false;
    onUnpaused();
    return this;
}

TablePtr qvMIXPauseUnpause::memberTable() {
    // Built on the first call and then shared, so a change to the returned table reaches every
    // holder.
    static const TablePtr cls = [] {
        auto t = Table::make();
        t->set("paused", true);
        t->set("init", platform::fn([](const Args& a) {
            // Writes to the object a[0], not the class table, so other objects keep the default of
            // true.
            if (a.size() >= 2 && a[0].isTable() && startsRunning(a[1])) a[0].set("paused", false);
            return Value();
        }));
        t->set("pause", platform::fn([](const Args& a) { return mixins::setFlag(a, "paused", true, "onPaused"); }));
        t->set("unpause", platform::fn([](const Args& a) { return mixins::setFlag(a, "paused", false, "onUnpaused"); }));
        return Class::flatten({Value(t)});
    }();
    return cls;
}

}  // namespace qvl1000
