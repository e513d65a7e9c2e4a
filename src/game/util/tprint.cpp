/*
 * Renders a nested record as indented text by walking its tables depth first and appending to one
 * string. A set of visited tables is shared by the whole walk, so a table is expanded once at
 * most.
 */
#include "game/util/tprint.h"

#include <cstdio>
#include <set>

namespace util {

using platform::Value;

namespace {

std::string plainText(const Value& v) {
    if (v.isNil()) return "nil";
    if (v.isBool()) return v.toBool() ? "true" : "false";
    if (v.isString() || v.isNumber()) return v.toString();
    return v.describe(0);
}

std::string quoted(const Value& v) { return v.isString() ? "\"" + v.str() + "\"" : plainText(v); }

void walk(const Value& record, int indent, std::set<const platform::Table*>& seen, std::string& out) {
    if (!record.isTable()) return;
    record.table()->forEach([&](const Value& k, const Value& v) {
        out.append(static_cast<size_t>(indent), ' ');
        // Marking the table before descending is what ends a cycle: a child pointing back here is
        // found in the set. Marks are not taken off again, so a table shared by two siblings is
        // expanded under the first one visited.
        if (v.isTable() && !seen.count(v.table().get())) {
            seen.insert(v.table().get());
            out += quoted(k) + "\t:\n";
            walk(v, indent + 2, seen, out);
        } else {
            out += quoted(k) + "=" + (v.isTable() ? v.describe(0) : quoted(v)) + "\n";
        }
    });
}

}  // namespace

std::string tprintText(const Value& record, int indent) {
    std::set<const platform::Table*> seen;
    // The root is marked too, so an entry that refers back to it prints on one line.
    if (record.isTable()) seen.insert(record.table().get());
    std::string out;
    walk(record, indent, seen, out);
    return out;
}

std::string tprint(const Value& record, int indent) {
    std::string text = tprintText(record, indent);
    std::fputs(text.c_str(), stdout);
    return text;
}

}  // namespace util
