/*
 * Loads the unlock map on the first unlocks() call and serves it from one static value until
 * reset() clears it.
 */
#include "game/data/progressionUnlocks.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace data::progressionUnlocks {

namespace {
platform::Value& slot() {
    static platform::Value v;
    return v;
}
}  // namespace

const platform::Value& unlocks() {
    platform::Value& v = slot();
    if (v.isTable()) return v;
    std::string err;
    platform::Value m = platform::modules().require(kModule, &err);
    if (m["data"].isTable()) v = m["data"];
    else {
        Log::error("progressionUnlocks: no data in \"{}\": {}", kModule, err);
        // Storing an empty table makes the isTable() check succeed next time, so the failure is
        // logged once.
        v = platform::tbl();
    }
    return v;
}

void reset() { slot() = platform::Value(); }

}  // namespace data::progressionUnlocks
