/*
 * Builds data-described classes by merging members and bases into one flat table, which newObject
 * then sets as the object's lookup record; init and the operations called through invoke are found
 * that way. Native classes share only the options check and the run-once destroy.
 */
#include "framework/qvl1000/qvClassBase.h"

#include <unordered_set>

#include "framework/Lumarind/lmLog.h"

namespace qvl1000 {

using platform::Args;
using platform::Table;
using platform::TablePtr;
using platform::Value;

namespace {

void copyMissing(Table& result, const Table& from) {
    from.forEach([&](const Value& k, const Value& v) {
        if (!result.has(k)) result.set(k, v);
    });
}

// One argument: its members, its lookup record's entries, then the lookup target, down the chain.
// Merging a table a second time cannot add anything (the first definition already won), so tables
// already merged are skipped; that also ends chains that loop back on themselves.
void mergeChain(Table& result, const TablePtr& t, std::unordered_set<const Table*>& merged) {
    if (!t || !merged.insert(t.get()).second) return;
    copyMissing(result, *t);
    const TablePtr& record = t->lookupRecord();
    if (!record) return;
    copyMissing(result, *record);
    // A record that names no target comes back as itself; the call then adds nothing new from it
    // but goes on to its own lookup record.
    Value target = Class::lookupTarget(record);
    if (target.isTable()) mergeChain(result, target.table(), merged);
}

}  // namespace

Value Class::lookupTarget(const TablePtr& record) {
    if (!record) return {};
    Value named = record->get(kLookupTargetEntry);
    if (!named.isNil()) return named;
    return Value(record);
}

TablePtr Class::flatten(std::initializer_list<Value> args) { return flatten(std::vector<Value>(args)); }

TablePtr Class::flatten(const std::vector<Value>& args) {
    auto result = Table::make();
    std::unordered_set<const Table*> merged;
    for (const Value& a : args) {
        // Lets derive work without a base: flatten({members, nil}) is just the members.
        if (a.isNil()) break;
        if (!a.isTable()) {
            Log::error("Class.flatten: argument is a {}, not a member table", a.typeName());
            break;
        }
        // Earlier arguments win: {a=1} followed by {a=2, b=3} gives {a=1, b=3}.
        mergeChain(*result, a.table(), merged);
    }
    // The merge may have copied this entry from a lookup record; kept, it would send objects'
    // lookups past the class to another table.
    result->set(kLookupTargetEntry, Value());
    return result;
}

TablePtr Class::derive(const Value& members, const Value& base) {
    TablePtr cls = flatten({members, base});
    // Replaces any `super` merged in from the base, which would name the base's own parent.
    if (base.isTable()) cls->set("super", base);
    return cls;
}

Value Class::newObject(const TablePtr& cls, const Value& options) {
    auto obj = Table::make();
    obj->setLookupRecord(cls);
    Value self(obj);
    Value init = obj->lookup(Value("init"));
    if (init.isFunction()) init.call({self, qvClassBase::asRecord(options)});
    return self;
}

Value Class::invoke(const Value& obj, std::string_view name, const Args& args) {
    if (!obj.isTable()) return {};
    Value f = obj.table()->lookup(Value(name));
    if (!f.isFunction()) return {};
    Args full;
    full.reserve(args.size() + 1);
    full.push_back(obj);
    full.insert(full.end(), args.begin(), args.end());
    return f.call(full);
}

Value qvClassBase::asRecord(const Value& options) {
    return options.isTable() ? options : Value(Table::make());
}

void qvClassBase::destroy() {
    if (destroyed_) return;
    // Set before teardown, so a destroy() call made during teardown returns at once.
    destroyed_ = true;
    teardown();
}

}  // namespace qvl1000
