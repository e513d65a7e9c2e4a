#include "game/util/data2json.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_set>
#include <utility>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/system.h"
#include "platform/value/json.h"
#include "framework/qvl1100/qvFileOps.h"
#include "game/util/require.h"

namespace util {

using platform::Table;
using platform::TablePtr;
using platform::Value;

namespace {

using Pairs = std::set<std::pair<const Table*, const Table*>>;

bool equalIn(const Value& a, const Value& b, Pairs& seen);

// A key as it is, else as text, else as a number; false counts as missing.
Value entry(const TablePtr& t, const Value& k) {
    Value v = t->get(k);
    if (v.isNil() && k.isNumber()) v = t->get(Value(platform::numberToString(k.toNumber())));
    if (v.isNil() && k.isString() && !k.str().empty()) {
        char* end = nullptr;
        double n = std::strtod(k.str().c_str(), &end);
        if (end && *end == '\0') v = t->get(Value(n));
    }
    if (v.isBool() && !v.toBool()) return {};
    return v;
}

bool covers(const TablePtr& a, const TablePtr& b, Pairs& seen) {
    bool same = true;
    a->forEach([&](const Value& k, const Value&) {
        Value va = entry(a, k), vb = entry(b, k);
        if (va.isNil() != vb.isNil() || (!va.isNil() && !equalIn(va, vb, seen))) same = false;
        return same;
    });
    return same;
}

bool equalIn(const Value& a, const Value& b, Pairs& seen) {
    if (a.kind() != b.kind()) return false;
    if (a.isNumber()) return std::fabs(a.toNumber() - b.toNumber()) <= 0.0001;
    if (!a.isTable()) return a == b;
    if (a.table() == b.table()) return true;
    // A pair already being compared counts as equal, so cycles end.
    if (!seen.insert({a.table().get(), b.table().get()}).second) return true;
    return covers(a.table(), b.table(), seen) && covers(b.table(), a.table(), seen);
}

bool exported(const Value& k, const Value& v) {
    if (v.isFunction() || v.isObject()) return false;
    return !(k.isString() && !k.str().empty() && k.str()[0] == '_');
}

std::string mirrorFile(const std::string& mirrorName) { return platform::Modules::dataFileName(mirrorName); }

// The table a source stands for; none when a named module cannot be loaded.
std::optional<Value> sourceTable(const Value& source, const std::string& mirrorName, std::string* why) {
    if (source.isString()) {
        Value v = require(source.str(), why);
        if (v.isNil()) return std::nullopt;
        return v.isTable() ? v : Value(Table::make());
    }
    if (source.isTable()) return source;
    Value mirror = require(mirrorName, why);
    if (!mirror.isTable() || !mirror.get("data").isTable()) return std::nullopt;
    return mirror.get("data");
}

Value importMirror(const Value& source, const std::string& mirrorName) {
    std::optional<Value> table = sourceTable(source, mirrorName, nullptr);
    if (!table) return {};
    Value mirror = require(mirrorName);
    if (!mirror.isTable()) return *table;  // the loader has said why
    Value data = mirror.get("data");
    // _applyData skips the mirror's own map and merges each of its maps once.
    if (data.isTable() && data != *table) _applyData(*table, data);
    return *table;
}

// The document a mirror file holds, read afresh (never the loaded module, which the game uses);
// nil when there is none or it is not a mirror document.
Value readMirrorDocument(const std::string& path) {
    std::string text;
    Value doc;
    if (path.empty() || !platform::readFile(path, text) || !platform::jsonDecode(text, doc) || !doc.isTable()) return {};
    return doc;
}

Value exportMirror(const Value& source, const std::string& mirrorName) {
    const std::string rel = mirrorFile(mirrorName);
    // A table that ships as its own mirror document was loaded from it: there is nothing to export,
    // and writing the document into itself would nest it in its own data.
    if (source.isString() && source.str() == mirrorName) {
        Value doc = require(mirrorName);
        return doc.isTable() && doc.get("data").isTable() ? doc.get("data") : doc;
    }
    std::string why;
    std::optional<Value> table = sourceTable(source, mirrorName, &why);
    if (!table) {
        if (source.isNil()) table = Value(Table::make());
        else {
            Log::error("data2json: {}", why);
            return {};
        }
    }
    // The export goes to the developer's folder, never over the shipped resources; the last export
    // there (else the shipped mirror) is what the table is compared with.
    const std::string out = rel.empty() ? "" : platform::pathFor(exportedMirrorFile(mirrorName), platform::Folder::Documents);
    Value mirror = readMirrorDocument(out);
    if (mirror.isNil()) mirror = readMirrorDocument(rel.empty() ? "" : platform::pathFor(rel, platform::Folder::Resources));
    if (mirror.isNil()) mirror = Value(Table::make());
    double version = mirror.get("version").toNumber(0);
    Value data = mirror.get("data");
    if (!data.isTable()) data = Value(Table::make());

    bool changed = false;
    std::unordered_set<Value, platform::ValueHash> met;
    table->table()->forEach([&](const Value& k, const Value& v) {
        met.insert(k);
        if (!exported(k, v)) return;
        Pairs seen;
        if (!equalIn(data.get(k), v, seen)) {
            data.set(k, v);
            changed = true;
        }
    });
    for (const Value& k : data.table()->keys()) {
        if (met.count(k)) continue;
        Pairs seen;
        if (!equalIn(table->get(k), data.get(k), seen)) {
            data.set(k, Value());
            changed = true;
        }
    }
    if (changed) {
        Value doc = platform::tbl({{"version", version + 1}, {"data", data}});
        int e = 0;
        if (out.empty() || !platform::makeDir(qvl1100::fileops::dirOf(out)) ||
            !qvl1100::fileops::writeAtomic(*qvl1100::qvFileOps::current(), out, platform::jsonEncode(doc, true) + "\n", &e))
            Log::error("data2json: cannot write the mirror {}: {}", mirrorName, e ? std::string(std::strerror(e)) : platform::lastFileError());
    }
    return data;
}

}  // namespace

std::string exportedMirrorFile(const std::string& mirrorName) {
    const std::string rel = mirrorFile(mirrorName);
    return rel.empty() ? "" : std::string(kExportFolder) + "/" + rel;
}

bool mirrorEqual(const Value& a, const Value& b) {
    Pairs seen;
    return equalIn(a, b, seen);
}

Value data2json(const Value& source, const std::string& mirrorName) {
    return platform::isSimulator() ? exportMirror(source, mirrorName) : importMirror(source, mirrorName);
}

}  // namespace util
