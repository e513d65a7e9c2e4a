/*
 * Keeps listeners in one list per event name and identifies each by a number, as function objects
 * cannot be compared. Dispatch works from a snapshot of those numbers, so listeners may add or
 * remove others, or themselves, while it runs.
 */
#include "framework/qvl1000/ai/qvAIEventDispatcher.h"

#include <algorithm>

namespace qvl1000 {

qvAIEventDispatcher::ListenerId qvAIEventDispatcher::addEventListener(const std::string& name, Listener listener) {
    if (!listener || destroyed()) return 0;
    // Ids start at 1 and are not reused within a dispatcher, which leaves 0 free to mean refused.
    const ListenerId id = next_++;
    listeners_[name].push_back({id, std::move(listener)});
    return id;
}

bool qvAIEventDispatcher::removeEventListener(const std::string& name, ListenerId id) {
    auto it = listeners_.find(name);
    if (it == listeners_.end()) return false;
    auto& list = it->second;
    auto at = std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
    if (at == list.end()) return false;
    list.erase(at);
    // An emptied list is dropped, because hasEventListener only tests whether the name is present.
    if (list.empty()) listeners_.erase(it);
    return true;
}

bool qvAIEventDispatcher::hasEventListener(const std::string& name) const { return listeners_.count(name) != 0; }

void qvAIEventDispatcher::dispatchEvent(const qvAIEvent& event) {
    // The ids as they stand now: a listener added meanwhile waits; each is looked up again before
    // its call, so one removed meanwhile is skipped.
    std::vector<ListenerId> ids;
    if (auto it = listeners_.find(event.name); it != listeners_.end())
        for (const Entry& e : it->second) ids.push_back(e.id);
    // With ids 1, 2, 3, if listener 1 removes 2 and adds 4, this dispatch calls 1 and 3; 4 is not
    // in the snapshot.
    for (ListenerId id : ids) {
        // Iterators are not kept across calls: a listener may grow the list or erase the whole
        // name.
        auto it = listeners_.find(event.name);
        if (it == listeners_.end()) break;
        auto at = std::find_if(it->second.begin(), it->second.end(), [id](const Entry& e) { return e.id == id; });
        if (at == it->second.end()) continue;
        Listener fn = at->fn;  // the call may remove it
        fn(event);
    }
    if (event.onComplete) event.onComplete(event);
}

void qvAIEventDispatcher::teardown() {
    listeners_.clear();
    qvClassBase::teardown();
}

}  // namespace qvl1000
