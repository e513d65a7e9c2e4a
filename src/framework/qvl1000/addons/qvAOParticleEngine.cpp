/*
 * Builds a particle engine from the options and stores it as a named field of the application. The
 * layer is looked up by name first, because the engine receives it at creation along with its
 * maximum.
 */
#include "framework/qvl1000/addons/qvAOParticleEngine.h"

#include <string>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/ui/particles/qvParticleEngine.h"
#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace qvl1000::qvAOParticleEngine {

using platform::Value;

namespace {
// The application's field of that name: its typed display groups, else a stored field.
Value layerField(const std::shared_ptr<qvClassBase>& app, const std::string& name) {
    // These two names are typed members of the application classes, not stored fields. If the cast
    // fails or the group is null, the lookup falls through to the stored fields.
    if (name == "ui") {
        if (auto* s = dynamic_cast<qvSpriteCommon*>(app.get()); s && s->ui) return Value(s->ui);
    } else if (name == "uui") {
        if (auto* a = dynamic_cast<qvl1100::qvApplicationBase*>(app.get()); a && a->uui) return Value(a->uui);
    }
    return appField(app, name);
}
}  // namespace

void apply(const std::shared_ptr<qvClassBase>& app, const Value& options) {
    std::string name = kDefaultName, layername = kDefaultLayer;
    double partmax = kDefaultMax;
    opt::string(options, "name", name);
    opt::string(options, "layername", layername);
    opt::number(options, "partmax", partmax);
    Value layer = app ? layerField(app, layername) : Value();
    // A missing layer is only warned about: the engine is still created, with a nil layer, and
    // stored.
    if (layer.isNil()) Log::warn("qvAOParticleEngine: the application has no field \"{}\" for a layer", layername);
    auto engine = qvParticleEngine::create(platform::tbl({{"layer", layer}, {"max", partmax}}));
    setAppField(app, name, Value(engine));
}

}  // namespace qvl1000::qvAOParticleEngine
