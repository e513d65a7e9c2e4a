/*
 * Reads a shipped table from the resources and lays the first usable downloaded override over it.
 * loadDataTable turns the module names into file names, decodes the shipped document, and then
 * tries the override candidates in order. The merge itself is the recursive lay, which layOver
 * enters after checking that both sides are tables. Merging changes the base in place, so the
 * shipped state has to be copied before it. A bad shipped table ends the call with an error, while
 * a bad override is logged and the next candidate is tried.
 */
#include "game/util/datatable.h"

#include <unordered_set>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"
#include "game/util/require.h"

namespace util {

using platform::Table;
using platform::Value;

namespace {

const char* kindName(const Value& v) {
    if (v.isNumber()) return "number";
    if (v.isString()) return "text";
    if (v.isBool()) return "flag";
    if (v.isTable()) return "record";
    return "nothing";
}

// The kinds an override value may have. They are the ones kindName has a word for, so anything
// else would read "nothing" there.
bool plain(const Value& v) { return v.isNumber() || v.isString() || v.isBool() || v.isTable(); }

// Walks the override, not the base, so names found in the base alone stay untouched. Base {a: 1,
// b: {c: 2}} under {a: "x", b: {c: 3, d: 4}} becomes {a: 1, b: {c: 3, d: 4}}, and "a (text where
// the shipped value is a number)" is rejected.
void lay(const Value& base, const Value& over, const std::string& path, std::vector<std::string>* rejected,
         std::unordered_set<const Table*>& visited) {
    // Each override table is walked once per merge. A table that contains itself therefore ends
    // here instead of recursing without end.
    if (!visited.insert(over.table().get()).second) return;
    over.table()->forEach([&](const Value& k, const Value& v) {
        std::string name = path.empty() ? k.toString() : path + "." + k.toString();
        Value have = base.get(k);
        if (!plain(v)) {
            if (rejected) rejected->push_back(name);
            return;
        }
        if (have.isNil()) {
            base.set(k, v);
        } else if (have.isTable() && v.isTable()) {
            lay(have, v, name, rejected, visited);
        } else if (std::string(kindName(have)) == kindName(v)) {
            // Two records took the branch above, so this replaces a number, text or flag by one of
            // its own kind.
            base.set(k, v);
        } else if (rejected) {
            rejected->push_back(name + " (" + kindName(v) + " where the shipped value is a " + kindName(have) + ")");
        }
    });
}

bool readText(const std::string& rel, platform::Folder folder, std::string& out, std::string* path = nullptr) {
    std::string p = platform::pathFor(rel, folder);
    if (p.empty() || !platform::fileExists(p)) return false;
    if (path) *path = p;
    return platform::readFile(p, out);
}

}  // namespace

// Starts a fresh visited set for each merge. With either side not a table nothing is changed and
// nothing is rejected.
void layOver(const Value& base, const Value& over, const std::string& path, std::vector<std::string>* rejected) {
    if (!base.isTable() || !over.isTable()) return;
    std::unordered_set<const Table*> visited;
    lay(base, over, path, rejected, visited);
}

DataTableResult loadDataTable(const std::string& moduleName, const std::string& mirrorName) {
    DataTableResult r;
    const std::string mirror = mirrorName.empty() ? moduleName : mirrorName;
    // Modules of the game's namespace ship in the resources by their path below it.
    const std::string ns = std::string(kGameNamespace) + ".";
    // The prefix is compared with its dot, so a longer first name that merely begins alike is not
    // cut. The mirror name is not cut at all.
    const std::string local = moduleName.compare(0, ns.size(), ns) == 0 ? moduleName.substr(ns.size()) : moduleName;
    const std::string shippedRel = platform::Modules::dataFileName(local);
    const std::string mirrorRel = platform::Modules::dataFileName(mirror);
    if (shippedRel.empty() || mirrorRel.empty()) {
        r.error = "invalid table name";
        Log::error("{}: invalid table name", moduleName);
        return r;
    }

    std::string text, path;
    // A missing shipped table is reported in the result alone, without a log line.
    if (!readText(shippedRel, platform::Folder::Resources, text, &path)) {
        r.error = "no shipped table " + shippedRel;
        return r;
    }
    Value doc;
    platform::JsonError je;
    if (!platform::jsonDecode(text, doc, &je) || !doc.get("data").isTable()) {
        r.error = shippedRel + " is not of the form {version, data}";
        if (!je.message.empty()) r.error += " (at byte " + std::to_string(je.position) + ": " + je.message + ")";
        Log::error("{}: {}", moduleName, r.error);
        return r;
    }
    r.data = doc.get("data");

    // The override: enciphered first (documents, then resources), then plain in the documents.
    const std::string stem = mirrorRel.substr(0, mirrorRel.size() - 5);
    struct Candidate {
        std::string rel;
        platform::Folder folder;
        bool enciphered;
    };
    // The stem is the mirror's file name less the five characters of ".json": data/balancing.json
    // gives data/balancing.pzd.
    const Candidate candidates[] = {{stem + ".pzd", platform::Folder::Documents, true},
                                    {stem + ".pzd", platform::Folder::Resources, true},
                                    {mirrorRel, platform::Folder::Documents, false}};
    for (const Candidate& c : candidates) {
        std::string bytes, file;
        if (!readText(c.rel, c.folder, bytes, &file)) continue;
        std::optional<Value> over = c.enciphered ? readEncryptedOverride(bytes, mirror) : readJsonOverride(bytes);
        if (!over) {
            Log::error("{}: the downloaded table {} does not read; ignored", mirror, file);
            continue;
        }
        const Value data = over->get("data");
        // A data table with list entries is refused, since the settings at the top level go by
        // name.
        if (!over->get("version").isNumber() || !data.isTable() || data.length() > 0) {
            Log::error("{}: the downloaded table {} is not a record of version and data; ignored", mirror, file);
            continue;
        }
        r.overrideFile = file;
        // The copy must come before layOver, which writes into r.data; taken later it would hold
        // the merged values.
        r.shipped = Value(r.data.table()->deepCopy());
        layOver(r.data, over->get("data"), "", &r.rejected);
        for (const std::string& name : r.rejected)
            Log::error("{}: the downloaded value of {} is not usable; the shipped value stays", mirror, name);
        // Overrides do not stack: once one is laid, the remaining candidates are not opened.
        break;
    }
    return r;
}

}  // namespace util
