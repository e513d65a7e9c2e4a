/*
 * Keeps one record of the focus holder and mirrors it to the platform's touch focus. setFocus and
 * clearFocus both dispatch their event in the middle of the change, so a listener may call back
 * in; each checks after the dispatch whether its own change still stands before touching the
 * platform. The getters go through liveTarget, so a target that is gone or removed hides the rest
 * of the record too.
 */
#include "framework/utils/InputFocusManager.h"

#include <memory>

#include "platform/core/runtime.h"
#include "platform/display/touch.h"

namespace utils::InputFocusManager {

using platform::DisplayObject;
using platform::DisplayObjectPtr;
using platform::Value;

namespace {

// An owner held without keeping it alive: objects and records weakly, anything else (a function,
// a name) as it is.
struct WeakValue {
    std::weak_ptr<platform::Object> object;
    std::weak_ptr<platform::Table> table;
    Value plain;

    // Empties all three slots first, so at most one is filled and get cannot return an earlier
    // owner.
    void hold(const Value& v) {
        object.reset();
        table.reset();
        plain = Value();
        if (v.isObject()) object = v.object();
        else if (v.isTable()) table = v.table();
        else plain = v;
    }
    // When a weakly held owner has gone, both locks fail and plain, left nil by hold, is returned.
    Value get() const {
        if (auto o = object.lock()) return Value(o);
        if (auto t = table.lock()) return Value(t);
        return plain;
    }
};

struct Record {
    std::weak_ptr<DisplayObject> target;
    std::optional<int64_t> id;
    std::string name;
    WeakValue owner;
    bool multitouch = false;
    uint64_t changes = 0;  // every take and release counts one
};

Record& record() {
    static Record r;
    return r;
}

DisplayObjectPtr liveTarget() {
    auto t = record().target.lock();
    if (t && t->isRemoved()) return nullptr;
    return t;
}

Value event(const char* name, const DisplayObjectPtr& target, const std::optional<int64_t>& id,
            const std::string& label, const Value& owner) {
    Value e = platform::tbl({{"name", name}});
    if (target) e.set("target", Value(target));
    if (id) e.set("targetid", static_cast<double>(*id));
    if (!label.empty()) e.set("targetname", label);
    e.set("targetowner", owner);
    return e;
}

}  // namespace

void setFocus(const DisplayObjectPtr& target, std::optional<int64_t> touchId, const Value& owner,
              std::string_view label) {
    if (!target) {
        clearFocus(owner, label);
        return;
    }
    // The record is filled before the event goes out, so listeners that ask the getters see the
    // new holder. The count is raised so that a clearFocus whose event led here knows it was
    // overtaken.
    Record& r = record();
    ++r.changes;
    r.target = target;
    r.id = touchId;
    r.name = std::string(label);
    r.owner.hold(owner);
    platform::runtime().dispatchEvent(event(EVT_GAINED, target, touchId, r.name, owner));
    // A listener may have moved the focus elsewhere already; the platform follows the record.
    if (liveTarget() != target) return;
    if (touchId) platform::display::input().setFocus(target, *touchId);
    else platform::display::input().setFocus(target);
}

void clearFocus(const Value&, std::string_view) {
    Record& r = record();
    // Built while the record is intact. It uses lock and not liveTarget, so a target removed from
    // the display but still alive is named in the event.
    Value e = event(EVT_LOST, r.target.lock(), r.id, r.name, r.owner.get());
    // The listeners can still read who held the focus. One that takes the focus meanwhile keeps it.
    const uint64_t mine = ++r.changes;
    platform::runtime().dispatchEvent(e);
    // If the count was 4, mine is 5; a listener that calls setFocus makes it 6, and returning here
    // leaves the new holder and the platform's focus alone.
    if (r.changes != mine) return;
    r.target.reset();
    r.id.reset();
    r.name.clear();
    r.owner.hold(Value());
    platform::display::input().setFocus(nullptr);
}

void enableMultitouch(bool on) {
    platform::display::input().setMultitouch(on);
    record().multitouch = on;
}

bool isMultitouchEnabled() { return record().multitouch; }

DisplayObjectPtr getFocus() { return liveTarget(); }

bool canGetFocus() { return liveTarget() == nullptr; }

Value getFocusOwner() { return liveTarget() ? record().owner.get() : Value(); }

std::string getFocusName() { return liveTarget() ? record().name : std::string(); }

std::optional<int64_t> getFocusId() { return liveTarget() ? record().id : std::nullopt; }

// Touches only the record; the platform's focus and multitouch setting stay as they were.
void reset() { record() = Record{}; }

}  // namespace utils::InputFocusManager
