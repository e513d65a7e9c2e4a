/*
 * Looks up a data file by module name and merges its data into a table in place. findDataOverride
 * picks the file, and applyDataOverride adapts the top-level keys before the merge.
 */
#include "game/util/dataoverride.h"

#include <cctype>

#include "game/util/iox.h"
#include "game/util/require.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"

namespace util {

using platform::Table;
using platform::TablePtr;
using platform::Value;

namespace {

bool wholeNumberText(const std::string& s) {
    // Nine digits at most keep std::stoi within int; "0" and "03" stay text keys.
    if (s.empty() || s.size() > 9 || s[0] == '0') return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// JSON objects give text keys; a record keyed "3" aimed at a list means position 3.
Value listKeys(const Value& v) {
    if (!v.isTable()) return v;
    TablePtr out = Table::make();
    v.table()->forEach([&](const Value& k, const Value& val) {
        if (k.isString() && wholeNumberText(k.str())) out->set(Value(std::stoi(k.str())), val);
        else out->set(k, val);
    });
    return Value(out);
}

}  // namespace

std::optional<Value> findDataOverride(const std::string& name) {
    std::string rel = platform::Modules::dataFileName(name);
    if (rel.empty()) return std::nullopt;
    // Drops the five characters of ".json": "data/balancing.json" gives "data/balancing".
    std::string stem = rel.substr(0, rel.size() - 5);
    // The overlay loader's order: an encrypted file anywhere before a plain one, documents first.
    for (const char* ext : {".pzd", ".json"}) {
        for (platform::Folder folder : {platform::Folder::Documents, platform::Folder::Resources}) {
            std::string path = platform::pathFor(stem + ext, folder);
            if (path.empty() || !iox::access(path)) continue;
            std::string bytes;
            if (!platform::readFile(path, bytes)) continue;
            // A file that cannot be decoded, has no numeric version or has no data is passed over
            // and the next place is tried; versions are not compared here.
            std::optional<Value> v = ext[1] == 'p' ? readEncryptedOverride(bytes, name) : readJsonOverride(bytes);
            if (v && v->isTable() && v->get("version").isNumber() && !v->get("data").isNil()) return v->get("data");
        }
    }
    return std::nullopt;
}

Value applyDataOverride(const Value& source, const std::string& name) {
    std::optional<Value> data = findDataOverride(name);
    // With no table to merge into, the override's data is itself the result, or nil when none was
    // found.
    if (!source.isTable()) return data ? *data : Value();
    if (!data) return source;
    if (data->isTable()) _applyData(source, listKeys(*data));
    return source;
}

}  // namespace util
