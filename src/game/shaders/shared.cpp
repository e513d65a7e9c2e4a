/*
 * Fetches or creates the global table the fill filters are recorded in, and builds one-number
 * effect parameters.
 */
#include "game/shaders/shared.h"

#include "framework/qvl1000/qvGlobals.h"

namespace shaders {

platform::Value registry() {
    platform::Value r = qvl1000::global("shaders");
    // Any value that is not a table is replaced, so callers can read and set fields at once.
    if (!r.isTable()) {
        r = platform::tbl({});
        qvl1000::setGlobal("shaders", r);
    }
    return r;
}

platform::render::EffectParam numberParam(const char* name, float def, float lo, float hi) {
    platform::render::EffectParam p;
    p.name = name;
    p.defaults = {def};
    p.min = {lo};
    p.max = {hi};
    p.perVertex = true;
    return p;
}

}  // namespace shaders
