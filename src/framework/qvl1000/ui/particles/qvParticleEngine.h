#pragma once
// qvParticleEngine: the emitters of one 2D layer, stepped at the start of each of the layer's
// updates (from the last to the first; an emitter dead after its step is dropped). Emitters it
// takes in put their particles into its layer. It takes every emitter: `max` limits particles
// elsewhere, never emitters.

#include <memory>
#include <vector>

#include "framework/qvl1000/engines/qvUpdaterEngine.h"

namespace qvl1000 {

class qvParticleEmitterBase;

class qvParticleEngine : public qvUpdaterEngine {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.particles.qvParticleEngine";
    static constexpr double kDefaultMax = 200;

    static std::shared_ptr<qvParticleEngine> create(const platform::Value& options = {}) {
        return make<qvParticleEngine>(options);
    }
    const char* typeName() const override { return "qvParticleEngine"; }

    // The layer that receives the particles: a 2D layer, or a plain display group (which shows
    // them but never steps them). Held weakly: the layer owns its engine.
    std::weak_ptr<platform::Object> layer;

    // Options: layer (a 2D layer or a display group), max (200).
    void init(const platform::Value& options) override;
    // Appends the member and sets its _engine, and an emitter's _layer when the engine has a
    // layer. Always true: nothing is refused.
    bool add(const std::shared_ptr<qvUpdater>& obj) override;
    // The emitters held, in order.
    std::vector<std::shared_ptr<qvParticleEmitterBase>> emitters() const;
};

}  // namespace qvl1000
