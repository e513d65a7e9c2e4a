/*
 * Keeps named values beside application objects in one process-wide map keyed by object address.
 * Since an address can be reused, each record also holds a weak reference to its owner: reads
 * ignore a record whose owner is gone, and writes first sweep such records out.
 */
#include "framework/qvl1000/addons/qvAppFields.h"

#include <map>

#include "framework/qvl1000/qvGlobals.h"

namespace qvl1000 {

using platform::Table;
using platform::TablePtr;
using platform::Value;

namespace {

// The owner is weak so that a record does not keep its application alive.
struct Record {
    std::weak_ptr<platform::Object> owner;
    TablePtr fields;
};

std::map<const qvClassBase*, Record>& records() {
    static std::map<const qvClassBase*, Record> m;
    return m;
}

// Drops the records of applications that are gone (their addresses may come back).
void prune() {
    auto& m = records();
    for (auto it = m.begin(); it != m.end();) {
        if (it->second.owner.expired()) it = m.erase(it);
        else ++it;
    }
}

}  // namespace

Value appField(const qvClassBase* app, std::string_view name) {
    if (!app) return {};
    auto& m = records();
    auto it = m.find(app);
    if (it == m.end() || it->second.owner.expired()) return {};
    return it->second.fields->get(name);
}

void setAppField(const std::shared_ptr<qvClassBase>& app, std::string_view name, Value value) {
    if (!app) return;
    prune();
    auto& rec = records()[app.get()];
    // A record just inserted has no table yet; it is bound to its owner here, and later writes
    // reuse the same table.
    if (!rec.fields || rec.owner.expired()) {
        rec.owner = app;
        rec.fields = Table::make();
    }
    rec.fields->set(name, std::move(value));
}

std::shared_ptr<qvClassBase> publishedApp() { return global("APP").as<qvClassBase>(); }

Value appField(std::string_view name) { return appField(publishedApp().get(), name); }

}  // namespace qvl1000
