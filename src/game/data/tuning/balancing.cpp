/*
 * Loads the tuning table, puts it where both script globals and models find it, and reads numbers
 * back from the global.
 */
#include "game/data/tuning/balancing.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "game/data/models/modelUser.h"
#include "game/util/datatable.h"
#include "game/util/numbers.h"

namespace data::balancing {

using platform::Value;

Value load() {
    util::DataTableResult r = util::loadDataTable(kModuleName, kMirrorName);
    if (r.data.isNil()) {
        Log::error("B: the tuning table cannot be read ({}); every setting takes its default", r.error);
        // An empty record, not nil, so later lookups still have a table to search.
        return Value(platform::Table::make());
    }
    if (!r.overrideFile.empty()) Log::info("B: tuning override {} applied", r.overrideFile);
    return r.data;
}

void publish(const Value& table) {
    qvl1000::setGlobal("B", table);
    models::modelUser::B = table;
    // Comes after B is replaced, so defaults made anew see the new table.
    models::modelUser::resetClassDefault();
}

Value B() { return qvl1000::global("B"); }

double number(const char* key, double fallback) { return util::num(B()[key], fallback); }

}  // namespace data::balancing
