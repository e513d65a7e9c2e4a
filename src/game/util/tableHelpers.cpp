/*
 * Prints, counts, edits, copies and completes dynamic records. Printing, copying and filling in
 * defaults all walk nested tables by recursion and treat any other value as a leaf.
 */
#include "game/util/tableHelpers.h"

#include <cctype>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"

namespace util::tableHelpers {

using platform::Table;
using platform::Value;

namespace {

std::string plainText(const Value& v) {
    if (v.isNil()) return "nil";
    if (v.isBool()) return v.toBool() ? "true" : "false";
    if (v.isString() || v.isNumber()) return v.toString();
    return v.describe(0);
}

std::string keyText(const Value& k) {
    if (k.isString()) return k.str();
    return k.toString();
}

void printInto(const Value& value, const std::string& name, const LineFn& out) {
    if (!value.isTable()) {
        out(name + " = " + plainText(value));
        return;
    }
    // A table prints no line of its own, so an empty one leaves no trace. Under the name "egg" the
    // key "mood" gives egg.mood and the key "2x" gives egg["2x"]. The recursion needs a record
    // without cycles.
    value.table()->forEach([&](const Value& k, const Value& v) {
        std::string key = keyText(k);
        // The cast matters because isalpha is undefined for negative char values, which bytes of
        // UTF-8 text can be.
        bool word = k.isString() && !key.empty() && std::isalpha(static_cast<unsigned char>(key[0]));
        printInto(v, word ? name + "." + key : name + "[\"" + key + "\"]", out);
    });
}

}  // namespace

void printTable(const Value& value, const std::string& name, const LineFn& out) {
    printInto(value, name.empty() ? "anonymous" : name, out);
}

void printTable(const Value& value, const std::string& name, bool toLog) {
    printTable(value, name, LineFn([toLog](const std::string& line) {
                   // The line is passed as an argument, not as the format, so braces or percent
                   // signs in the data print as they are.
                   if (toLog) Log::debug("{}", line);
                   else std::printf("%s\n", line.c_str());
               }));
}

size_t size(const Value& record) { return record.isTable() ? record.table()->size() : 0; }

std::optional<size_t> removeItem(const Value& list, const Value& item) {
    if (!list.isTable()) return std::nullopt;
    auto& t = *list.table();
    for (size_t i = 1; i <= t.length(); ++i) {
        if (t.get(static_cast<int64_t>(i)) == item) {
            // Returning at once keeps the loop from running on over a list whose elements have
            // just changed places.
            t.remove(i);
            return i;
        }
    }
    return std::nullopt;
}

Value deepcopy(const Value& value) {
    if (!value.isTable()) return value;
    const auto& src = value.table();
    auto copy = Table::make();
    src->forEach([&](const Value& k, const Value& v) { copy->set(k, deepcopy(v)); });
    // The link is handed over as it is, not copied, so the copy looks up its methods in the same
    // class record.
    copy->setLookupRecord(src->lookupRecord());
    return Value(copy);
}

Value copyifnil(const Value& target, const Value& defaults) {
    if (!defaults.isTable() || !target.isTable()) return target;
    defaults.table()->forEach([&](const Value& k, const Value& d) {
        Value have = target.table()->get(k);
        if (d.isTable()) {
            if (have.isNil()) {
                // The target gets a fresh table to be filled, never the one from defaults, so
                // later changes to the target cannot reach the defaults.
                have = Value(Table::make());
                target.table()->set(k, have);
            }
            // Target {a = {x = 1}} with defaults {a = {x = 5, y = 2}} becomes {a = {x = 1, y =
            // 2}}. Where the target holds a plain value and the default is a table, the call
            // returns at once and the value stays.
            copyifnil(have, d);
        } else if (have.isNil()) {
            target.table()->set(k, d);
        }
    });
    return target;
}

}  // namespace util::tableHelpers
