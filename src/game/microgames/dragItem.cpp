/*
 * Turns a drag event and an item definition into what the drag microgames work with: the cell, its
 * place on the screen and a ready particle description. drawParticles writes into a deep copy, so
 * the item's own record keeps its count range. shippedRecord does not depend on a drag and keeps
 * the tables it has read for the rest of the run.
 */
#include "game/microgames/dragItem.h"

#include <cmath>
#include <map>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/ItemBase.h"
#include "game/util/random.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace microgames {

using platform::Value;

comps::InventoryItemPtr draggedCell(const Value& dragEvent) { return dragEvent["item"].as<comps::InventoryItem>(); }

comps::zaririactor::DragItem hitItem(const comps::InventoryItemPtr& cell) {
    comps::zaririactor::DragItem d;
    if (!cell) return d;
    d.ui = cell->ui;
    if (cell->item) d.def = cell->item->def;
    return d;
}

// The cell's x and y are relative to its parent group, so the parent converts them; without a
// parent they are taken as they are, and without a picture the result is (0, 0).
platform::Point cellContentPosition(const comps::InventoryItemPtr& cell) {
    if (!cell || !cell->ui) return {0, 0};
    auto p = cell->ui->parent();
    return p ? p->localToContent(cell->ui->x(), cell->ui->y()) : platform::Point{cell->ui->x(), cell->ui->y()};
}

namespace {
bool wholeIn(const Value& v, double lo, double hi) {
    if (!v.isNumber()) return false;
    const double n = v.toNumber();
    return std::isfinite(n) && n == std::floor(n) && n >= lo && n <= hi;
}
}  // namespace

std::optional<Value> drawParticles(const Value& def, double x, double y) {
    Value pd = def["partdat"];
    if (!pd.isTable()) return std::nullopt;
    Value copy = Value(pd.table()->deepCopy());
    if (!pd["countmin"].isNil()) {
        // A missing countmax falls back to countmin, so countmin 3 alone draws from 3 to 3.
        double lo = pd["countmin"].toNumber(), hi = pd["countmax"].toNumber(lo);
        if (!wholeIn(pd["countmin"], 0, kMaxParticleCount) ||
            !(pd["countmax"].isNil() || wholeIn(pd["countmax"], 0, kMaxParticleCount)) || hi < lo) {
            Log::warn("Item {}: particle count range {} to {} is no range from 0 to {}; using 0 to 1",
                      def["id"].toString(), pd["countmin"].toString(), pd["countmax"].toString(), kMaxParticleCount);
            lo = 0;
            hi = 1;
        }
        copy.set("count", util::random(lo, hi));
    }
    // Also covers a fixed count; a description without a numeric count goes through.
    if (copy["count"].isNumber() && copy["count"].toNumber() <= 0) return std::nullopt;
    copy.set("x", x);
    copy.set("y", y);
    // Item tables write vectors as {x, y, z} and offsets as offsetMin / offsetMax; the emitter takes
    // lists and offMin / offMax.
    for (const char* k : {"forMin", "forMax", "gMin", "gMax", "offsetMin", "offsetMax"}) {
        Value v = copy[k];
        if (!v.isTable() || v["x"].isNil()) continue;
        copy.set(k, platform::arr({v["x"].toNumber(), v["y"].toNumber(), v["z"].toNumber()}));
    }
    // Runs after the conversion above, so offMin and offMax receive lists; values already there
    // win.
    for (auto [from, to] : {std::pair{"offsetMin", "offMin"}, std::pair{"offsetMax", "offMax"}})
        if (copy[to].isNil() && !copy[from].isNil()) copy.set(to, copy[from]);
    return copy;
}

Value shippedRecord(const std::string& table, const std::string& id) {
    static std::map<std::string, Value> tables;
    auto it = tables.find(table);
    if (it == tables.end()) {
        std::string text;
        Value t;
        if (platform::readFile(platform::pathFor("data/db/db_" + table + ".json", platform::Folder::Resources), text)) {
            Value doc;
            if (platform::jsonDecode(text, doc)) t = doc["data"];
        }
        // A failed read or decode is stored as nil too, so the file is not tried again.
        it = tables.emplace(table, t).first;
    }
    return it->second[id];
}

}  // namespace microgames
