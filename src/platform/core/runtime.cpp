#include "platform/core/runtime.h"

#include "platform/core/seams.h"

#include <unordered_map>
#include <vector>

namespace platform {

struct Runtime::Impl {
    struct Entry {
        ListenerId id;
        EventFn fn;
        std::weak_ptr<EventListener> obj;
        bool isObject;
        bool removed = false;
    };
    // Each event name keeps its listeners in registration order. Entries are shared so a dispatch in
    // progress keeps a stable list while listeners are added or removed.
    std::unordered_map<std::string, std::vector<std::shared_ptr<Entry>>> byName;
    std::unordered_map<ListenerId, std::string> names;
    ListenerId nextId = 1;
    int dispatching = 0;

    void purge(std::vector<std::shared_ptr<Entry>>& list) {
        std::erase_if(list, [](const std::shared_ptr<Entry>& e) { return e->removed; });
    }
};

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {}
Runtime::~Runtime() = default;

ListenerId Runtime::addEventListener(const std::string& name, EventFn fn) {
    if (!fn) return 0;
    seams::checkListen(name);
    auto e = std::make_shared<Impl::Entry>(Impl::Entry{impl_->nextId++, std::move(fn), {}, false});
    impl_->byName[name].push_back(e);
    impl_->names[e->id] = name;
    return e->id;
}

ListenerId Runtime::addEventListener(const std::string& name, const std::shared_ptr<EventListener>& obj) {
    if (!obj) return 0;
    seams::checkListen(name);
    auto e = std::make_shared<Impl::Entry>(Impl::Entry{impl_->nextId++, {}, obj, true});
    impl_->byName[name].push_back(e);
    impl_->names[e->id] = name;
    return e->id;
}

bool Runtime::removeEventListener(ListenerId id) {
    auto n = impl_->names.find(id);
    if (n == impl_->names.end()) return false;
    auto& list = impl_->byName[n->second];
    for (auto& e : list)
        if (e->id == id) e->removed = true;
    if (!impl_->dispatching) impl_->purge(list);
    impl_->names.erase(n);
    return true;
}

bool Runtime::removeEventListener(const std::string& name, const std::shared_ptr<EventListener>& obj) {
    if (!obj) return false;  // a null would match every listener that died
    auto it = impl_->byName.find(name);
    if (it == impl_->byName.end()) return false;
    bool found = false;
    for (auto& e : it->second) {
        if (!e->removed && e->isObject && e->obj.lock() == obj) {
            e->removed = true;
            impl_->names.erase(e->id);
            found = true;
        }
    }
    if (!impl_->dispatching) impl_->purge(it->second);
    return found;
}

bool Runtime::hasEventListener(const std::string& name) const {
    auto it = impl_->byName.find(name);
    if (it == impl_->byName.end()) return false;
    for (const auto& e : it->second)
        if (!e->removed && (!e->isObject || !e->obj.expired())) return true;
    return false;
}

Value Runtime::dispatchEvent(const Value& event) {
    // Debug and test builds check the payload against its declaration and watch the listeners' reads.
    const seams::Dispatching checked(event);
    std::string name = event.get("name").toString();
    auto it = impl_->byName.find(name);
    if (it == impl_->byName.end()) return {};
    // Snapshot: listeners added during this dispatch wait for the next one.
    std::vector<std::shared_ptr<Impl::Entry>> snapshot = it->second;
    Value result;
    ++impl_->dispatching;
    for (auto& e : snapshot) {
        if (e->removed) continue;
        Value r;
        if (e->isObject) {
            auto obj = e->obj.lock();
            if (!obj) {
                e->removed = true;
                impl_->names.erase(e->id);
                continue;
            }
            r = obj->onEvent(name, event);
        } else {
            EventFn fn = e->fn;  // the listener may remove itself while running
            r = fn(event);
        }
        if (result.isNil() && r.truthy()) result = r;
    }
    --impl_->dispatching;
    if (!impl_->dispatching) {
        auto again = impl_->byName.find(name);
        if (again != impl_->byName.end()) impl_->purge(again->second);
    }
    return result;
}

void Runtime::clear() {
    // A dispatch in progress holds a snapshot: mark its entries so the rest of it calls nobody.
    for (auto& [name, list] : impl_->byName)
        for (auto& e : list) e->removed = true;
    impl_->byName.clear();
    impl_->names.clear();
}

Runtime& runtime() {
    static Runtime instance;
    return instance;
}

}  // namespace platform
