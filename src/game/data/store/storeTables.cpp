/*
 * Loads the store tables on the first get() and hands out entries by name from the cached result.
 */
#include "game/data/store/storeTables.h"

#include "framework/Lumarind/lmLog.h"
#include "game/util/datatable.h"

namespace data::storeTables {

namespace {
platform::Value& cache() {
    static platform::Value t;
    return t;
}
}  // namespace

platform::Value get(const std::string& name) {
    platform::Value& t = cache();
    if (!t.isTable()) {
        auto r = util::loadDataTable(kModule);
        if (!r.data.isTable()) {
            Log::error("storeTables: cannot read the store tables ({})", r.error);
            // An empty table marks the load as tried, so the error is logged once and later calls
            // do not read again until reset().
            t = platform::tbl({});
        } else {
            t = r.data;
        }
    }
    return t[name];
}

void reset() { cache() = platform::Value(); }

}  // namespace data::storeTables
