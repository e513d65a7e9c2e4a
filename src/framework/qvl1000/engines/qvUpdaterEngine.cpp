/*
 * Updates a list of shared members from last to first and passes enabling, disabling and
 * destruction on to them. The list may change while a member runs, so each loop either checks its
 * position again, works on a copy, or takes the member out first.
 */
#include "framework/qvl1000/engines/qvUpdaterEngine.h"

#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

void qvUpdaterEngine::init(const platform::Value& options) {
    opt::number(options, "max", max);
    qvMIXEnableDisable::init(options);
}

bool qvUpdaterEngine::add(const std::shared_ptr<qvUpdater>& obj) {
    if (!obj) return false;
    // A max of zero or less means no limit; with max 2 the third add is refused.
    if (max > 0 && static_cast<double>(members.size()) >= max) return false;
    members.push_back(obj);
    // The engine must itself be owned by a shared_ptr for this. The link back is weak, so engine
    // and member do not keep each other alive.
    obj->_engine = std::static_pointer_cast<qvUpdaterEngine>(shared_from_this());
    return true;
}

void qvUpdaterEngine::update() {
    if (!enabled) return;
    // By position from the end: a member's update may add members or remove others.
    for (size_t i = members.size(); i-- > 0;) {
        if (i >= members.size()) continue;
        // This copy keeps the member alive if its own update takes it out of the list.
        auto m = members[i];
        m->update();
        // The position is erased only while it still holds this member; otherwise another one
        // would be dropped.
        if (m->dead && i < members.size() && members[i] == m) members.erase(members.begin() + static_cast<long>(i));
    }
}

namespace {
template <class F> void eachMixin(const std::vector<std::shared_ptr<qvUpdater>>& members, F f) {
    auto copy = members;
    // Members without the enable/disable mixin are skipped.
    for (auto& m : copy)
        if (auto* mix = dynamic_cast<qvMIXEnableDisable*>(m.get())) f(*mix);
}
}  // namespace

void qvUpdaterEngine::onEnabled() {
    eachMixin(members, [](qvMIXEnableDisable& m) { m.enable(); });
}

void qvUpdaterEngine::onDisabled() {
    eachMixin(members, [](qvMIXEnableDisable& m) { m.disable(); });
}

void qvUpdaterEngine::teardown() {
    while (!members.empty()) {
        auto m = members.back();
        // Taken out before it is destroyed, so code run by destroy no longer finds it in the list.
        members.pop_back();
        if (auto* obj = dynamic_cast<qvClassBase*>(m.get())) obj->destroy();
    }
    qvMIXEnableDisable::teardown();
}

}  // namespace qvl1000
