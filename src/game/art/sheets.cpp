/*
 * Loads sprite-sheet tables through the platform's module loader, keeps them by path and turns
 * them into the option records that image sheets are made from. loadTable is the way in: it checks
 * the path, reshapes a stored prop list and keeps the result, and newSheet, newFrame and
 * eggIconTable build on it. The kept tables are shared, so a change made in one through any caller
 * is seen by the others until forgetTables.
 */
#include "game/art/sheets.h"

#include <unordered_map>

#include "game/util/dataoverride.h"
#include "platform/core/log.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"

namespace art {

using platform::Table;
using platform::TablePtr;
using platform::Value;

namespace {

struct State {
    std::unordered_map<std::string, Value> tables;
    bool eggIconsOverridden = false;
};
State& state() {
    static State s;
    return s;
}

// "art/iap/iapeggs" -> "art.iap.iapeggs"; empty for a path that could leave its folder.
std::string moduleName(const std::string& path) {
    std::string m = path;
    for (char& c : m)
        if (c == '/') c = '.';
    return platform::Modules::validPath(m) ? m : "";
}

// A named prop list is stored as {frames, nameToIndex}; loading gives the list itself with the map.
Value shaped(const Value& raw) {
    if (!raw.isTable() || raw.get("sheet").isTable() || !raw.get("frames").isTable() || !raw.get("nameToIndex").isTable())
        return raw;
    // A fresh list is filled, so the loaded record stays as it was. For example {frames = {a, b},
    // nameToIndex = {x = 2}} becomes {a, b, nameToIndex = {x = 2}}: getIndex gives 2 for "x", and
    // entry 2 of the same table is b.
    TablePtr list = Table::make();
    Value frames = raw.get("frames");
    for (size_t i = 1; i <= frames.length(); ++i) list->set(static_cast<int64_t>(i), frames[static_cast<int>(i)]);
    list->set("nameToIndex", raw.get("nameToIndex"));
    return Value(list);
}

std::optional<int> numberAt(const Value& map, const std::string& name) {
    Value v = map.get(Value(name));
    if (!v.isNumber()) return std::nullopt;
    return static_cast<int>(v.toInt());
}

}  // namespace

Value loadTable(const std::string& path) {
    State& s = state();
    auto it = s.tables.find(path);
    if (it != s.tables.end()) return it->second;
    std::string m = moduleName(path);
    if (m.empty()) {
        platform::logOnce("sheet path " + path, platform::LOG_WARN, "sprite-sheet table path refused: " + path);
        return {};
    }
    // The platform's own loader: a downloaded override of the same name is merged by the readers
    // that take overrides, never served in the table's place.
    std::string err;
    Value raw = platform::modules().defaultLoad(m, &err);
    // A miss is not kept, so the next call for the same path asks the loader again.
    if (!raw.isTable()) return {};
    Value t = shaped(raw);
    s.tables.emplace(path, t);
    return t;
}

void forgetTables() {
    state().tables.clear();
    // The flag falls together with the tables: a reloaded egg-icon table comes without its
    // override and has to be given it again.
    state().eggIconsOverridden = false;
}

Value getSheet(const Value& table) { return table.get("sheet"); }

std::optional<int> getFrameIndex(const Value& table, const std::string& name) {
    return numberAt(table.get("frameIndex"), name);
}

std::optional<int> getIndex(const Value& propList, const std::string& name) {
    return numberAt(propList.get("nameToIndex"), name);
}

Value sheetOptions(const Value& table) {
    if (!table.isTable()) return {};
    Value sheet = table.get("sheet");
    if (sheet.isTable() && sheet.get("frames").isTable()) return sheet;  // sized, or frames alone
    TablePtr opts = Table::make();
    if (sheet.isTable()) {
        opts->set("frames", sheet);
    } else if (table[1].isTable() && table[1][1].isTable()) {
        opts->set("frames", table[1]);  // a list of frame lists
    } else {
        // Only the numbered entries are copied, which keeps a prop list's nameToIndex out of the
        // frames: {a, b, nameToIndex} gives {frames = {a, b}}.
        TablePtr list = Table::make();
        for (size_t i = 1; i <= table.length(); ++i) list->set(static_cast<int64_t>(i), table[static_cast<int>(i)]);
        opts->set("frames", Value(list));
    }
    return Value(opts);
}

std::string imagePath(const std::string& tablePath) {
    if (tablePath == "art/minigames/eggbalance/eggbalanceterrain") return tablePath + ".jpg";
    return tablePath + ".png";
}

platform::ImageSheetPtr newSheet(const std::string& tablePath) {
    Value t = loadTable(tablePath);
    if (t.isNil()) {
        platform::logOnce("no sheet " + tablePath, platform::LOG_WARN, "no sprite-sheet table " + tablePath);
        return nullptr;
    }
    return platform::display::newImageSheet(imagePath(tablePath), sheetOptions(t));
}

Value eggIconTable() {
    Value t = loadTable("art/iap/iapeggs");
    State& s = state();
    // The flag is set only once the table is there, so a failed load leaves the override to a
    // later call. The override works on the kept table itself, which is why one pass is enough.
    if (t.isTable() && !s.eggIconsOverridden) {
        s.eggIconsOverridden = true;
        util::applyDataOverride(getSheet(t), "data.iapeggs");
        Value names = t.get("frameIndex");
        // The lookup override needs a table to write into, so an absent name map is made and
        // attached first.
        if (!names.isTable()) {
            names = Value(Table::make());
            t.set("frameIndex", names);
        }
        util::applyDataOverride(names, "data.iapeggs_lookup");
    }
    return t;
}

platform::ImageObjectPtr newFrame(const platform::GroupPtr& parent, const std::string& tablePath, const std::string& name) {
    const auto f = getFrameIndex(loadTable(tablePath), name);
    // Asked for before the name is judged, so a missing table is still logged; a missing name
    // alone gives null without a log line.
    auto sheet = newSheet(tablePath);
    if (!f || !sheet) return nullptr;
    return platform::display::newImage(parent, sheet, *f);
}

}  // namespace art
