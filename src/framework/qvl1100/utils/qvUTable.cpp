/*
 * Copies, merges, compares and shuffles records by walking them recursively. deepcopy, copytable
 * and compare_table each start a walk with fresh bookkeeping that holds only the records on the
 * current path, which is enough to end a cycle. copy instead remembers each source record it has
 * entered for the whole call, so sharing survives. merge_tables is built on copy, and shuffle
 * draws from the generator in the shared services.
 */
#include "framework/qvl1100/utils/qvUTable.h"

#include <cmath>
#include <set>
#include <utility>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "framework/qvl1000/qvClassBase.h"
#include "framework/qvl1000/qvServices.h"

namespace qvl1100::qvUTable {

using platform::Table;
using platform::TablePtr;
using platform::Value;

namespace {

// Records being copied on the current path, to close a cycle instead of recursing forever.
using InProgress = std::unordered_map<const Table*, TablePtr>;

// The flag belongs to one top-level call, so a record with many cycles logs one error per walk.
void reportCycle(const char* what, bool& reported) {
    if (reported) return;
    reported = true;
    Log::error("{}: the record holds itself; the cycle is kept in the copy", what);
}

Value deepcopyImpl(const Value& v, InProgress& path, bool& reported) {
    if (!v.isTable()) return v;
    const TablePtr& src = v.table();
    if (auto it = path.find(src.get()); it != path.end()) {
        reportCycle("deepcopy", reported);
        return Value(it->second);
    }
    auto out = Table::make();
    // Entered before the fields are walked: for r.self = r the inner call finds this entry and the
    // copy's self becomes the copy.
    path.emplace(src.get(), out);
    src->forEach([&](const Value& k, const Value& val) { out->set(k, deepcopyImpl(val, path, reported)); });
    out->setLookupRecord(src->lookupRecord());
    // Leaving the path lets a sibling field that holds the same record get its own copy: {a = s, b
    // = s} yields two copies of s.
    path.erase(src.get());
    return Value(out);
}

Value copytableImpl(const Value& v, InProgress& path, bool& reported) {
    if (!v.isTable()) return v;
    const TablePtr& src = v.table();
    if (auto it = path.find(src.get()); it != path.end()) {
        reportCycle("copytable", reported);
        return Value(it->second);
    }
    auto out = Table::make();
    path.emplace(src.get(), out);
    src->forEach([&](const Value& k, const Value& val) {
        // The key's copy runs as a walk of its own, so it shares neither path nor error flag with
        // this one.
        out->set(deepcopy(k), copytableImpl(val, path, reported));
    });
    // deepcopy shares lookup records, so only the first level of the lookup chain is duplicated;
    // the copied lookup record still points at the original's own lookup record.
    if (const TablePtr& rec = src->lookupRecord()) out->setLookupRecord(deepcopy(Value(rec)).table());
    path.erase(src.get());
    return Value(out);
}

struct PairLess {
    bool operator()(const std::pair<const Table*, const Table*>& a,
                    const std::pair<const Table*, const Table*>& b) const {
        return a < b;
    }
};
using Comparing = std::set<std::pair<const Table*, const Table*>, PairLess>;

// Walks a's fields against b, then b's keys against a. The second pass is what tells {x = 1} from
// {x = 1, y = 2}. A field that b only inherits satisfies the first pass.
bool compareImpl(const Value& a, const Value& b, Comparing& comparing) {
    if (a == b) return true;
    if (a.kind() != b.kind() || !a.isTable()) return false;
    const Table& ta = *a.table();
    const Table& tb = *b.table();
    // Two structures that hold themselves: a pair already under comparison counts as equal here,
    // the rest of the walk decides.
    if (!comparing.emplace(&ta, &tb).second) return true;
    bool equal = true;
    ta.forEach([&](const Value& k, const Value& va) {
        Value vb = tb.lookup(k);
        if (vb.isNil() || !compareImpl(va, vb, comparing)) {
            equal = false;
            return false;
        }
        return true;
    });
    if (equal) {
        tb.forEach([&](const Value& k, const Value&) {
            if (!ta.has(k)) {
                equal = false;
                return false;
            }
            return true;
        });
    }
    // Only pairs on the current path are assumed equal; the same pair met again by another route
    // is compared afresh.
    comparing.erase({&ta, &tb});
    return equal;
}

}  // namespace

Value deepcopy(const Value& v) {
    InProgress path;
    bool reported = false;
    return deepcopyImpl(v, path, reported);
}

Value copytable(const Value& v) {
    InProgress path;
    bool reported = false;
    return copytableImpl(v, path, reported);
}

// With source {a = {x = 1}}: a dest of {a = {y = 2}} ends as {a = {y = 2, x = 1}} whatever
// overwrite is; a dest of {a = 5} keeps 5 with overwrite off and gets a new {x = 1} with it on.
TablePtr copy(const TablePtr& source, TablePtr dest, bool overwrite, Visited* visited) {
    if (!dest) dest = Table::make();
    if (!source) return dest;
    Visited local;
    if (!visited) visited = &local;
    (*visited)[source.get()] = dest;
    const TablePtr& own = source->lookupRecord();
    source->forEach([&](const Value& k, const Value& v) {
        if (v.isTable()) {
            const TablePtr& vt = v.table();
            // A field that holds the source's own lookup record is left out; the link itself is
            // set at the end.
            if (own && vt == own) return;
            if (auto it = visited->find(vt.get()); it != visited->end()) {
                dest->set(k, Value(it->second));
                return;
            }
            Value cur = dest->get(k);
            if (cur.isTable()) {
                copy(vt, cur.table(), overwrite, visited);
            } else if (overwrite || cur.isNil()) {
                // The source's record is never stored in dest; a fresh one is filled, so later
                // changes to the copy do not reach the source.
                auto fresh = Table::make();
                dest->set(k, Value(fresh));
                copy(vt, fresh, overwrite, visited);
            }
            return;
        }
        if (overwrite || dest->get(k).isNil()) dest->set(k, v);
    });
    dest->setLookupRecord(source->lookupRecord());
    return dest;
}

TablePtr merge_tables(const std::vector<Value>& records) {
    auto result = Table::make();
    for (const Value& r : records) {
        if (r.isNil()) break;
        if (!r.isTable()) {
            Log::error("merge_tables: expected a table, got {}", r.typeName());
            return nullptr;
        }
        // A new map for each record: with a shared one, a nested record that appears in two
        // arguments would be linked to its first copy instead of merged again at its new place.
        // The result ends with the lookup record of the last record merged, or none.
        Visited visited;
        copy(r.table(), result, true, &visited);
    }
    return result;
}

TablePtr join_tables(const std::vector<Value>& records) { return qvl1000::Class::flatten(records); }

bool compare_table(const Value& a, const Value& b) {
    Comparing comparing;
    return compareImpl(a, b, comparing);
}

size_t size(const Value& record) { return record.isTable() ? record.table()->size() : 0; }

void shuffle(const Value& list) {
    qvl1000::Services& s = qvl1000::services();
    double seed = std::floor(platform::engine().clock.wallSeconds()) + (s.cpuMilliseconds ? s.cpuMilliseconds() : 0);
    qvl1000::RandomGenerator& g = *s.rng;
    // Reseeding affects every other user of this generator, and an equal seed repeats the same
    // draws.
    g.randomseed(seed);
    if (!list.isTable()) {
        Log::error("table.shuffle() expected a table, got {}", list.typeName());
        return;
    }
    Table& t = *list.table();
    // Walks from the end, swapping entry i with one drawn from 1 to i, itself included. For three
    // entries that is 3 choices, then 2, giving each of the 6 orders one way to arise.
    for (int64_t i = static_cast<int64_t>(t.length()); i >= 2; --i) {
        double drawn = g.random(static_cast<double>(i));
        int64_t j = static_cast<int64_t>(drawn);
        if (j < 1 || j > i) continue;  // a generator outside its promise
        Value vi = t.get(i);
        t.set(i, t.get(j));
        t.set(j, vi);
    }
}

}  // namespace qvl1100::qvUTable
