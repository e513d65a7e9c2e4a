/*
 * Takes updaters into the member list and ties the emitters among them to the engine's layer,
 * which is set at init and locked afresh at each add.
 */
#include "framework/qvl1000/ui/particles/qvParticleEngine.h"

#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"

namespace qvl1000 {

using platform::Value;

void qvParticleEngine::init(const Value& options) {
    max = kDefaultMax;
    qvUpdaterEngine::init(options);
    if (auto l = options.get("layer").object()) layer = l;
}

bool qvParticleEngine::add(const std::shared_ptr<qvUpdater>& obj) {
    if (!obj) return false;
    members.push_back(obj);
    obj->_engine = std::static_pointer_cast<qvUpdaterEngine>(shared_from_this());
    if (auto* e = dynamic_cast<qvParticleEmitterBase*>(obj.get())) {
        // With no layer, or one already gone, the emitter's own _layer stays as it was. Members of
        // other kinds are held too, and emitters() skips them.
        if (auto l = layer.lock()) e->_layer = l;
    }
    return true;
}

std::vector<std::shared_ptr<qvParticleEmitterBase>> qvParticleEngine::emitters() const {
    std::vector<std::shared_ptr<qvParticleEmitterBase>> out;
    out.reserve(members.size());
    for (const auto& m : members)
        if (auto e = std::dynamic_pointer_cast<qvParticleEmitterBase>(m)) out.push_back(e);
    return out;
}

}  // namespace qvl1000
