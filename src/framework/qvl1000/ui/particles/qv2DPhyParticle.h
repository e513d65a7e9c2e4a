#pragma once
// qv2DPhyParticle: a 2D particle moved by the platform's physics world (Box2D) instead of its
// own step: each update takes x and y from its display group, where the world put it, and runs
// the screen test of qv2DParticle. Impulses go to the body. Nothing in the game makes one; the
// world must be running (platform::physics::world().start()) for it to move.
//
// createPhysics options: body (another display object to carry the body), type ("dynamic"),
// density (2), friction (else the particle's), bounce (else the particle's), radius (true: half
// the group's content width; a number: that radius; absent: the group's box).

#include "platform/physics/physics.h"
#include "framework/qvl1000/ui/particles/qv2DParticle.h"

namespace qvl1000 {

class qv2DPhyParticle : public qv2DParticle {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.particles.qv2DPhyParticle";

    static std::shared_ptr<qv2DPhyParticle> create(const platform::Value& options = {}) {
        return make<qv2DPhyParticle>(options);
    }
    const char* typeName() const override { return "qv2DPhyParticle"; }

    bool physical = true;
    platform::physics::BodyPtr body;  // null when the world refused it

    // The 2D particle's init, then createPhysics with the same options, unless the group is still
    // empty and no radius or carrier is given (a subclass that draws calls createPhysics then).
    void init(const platform::Value& options) override;
    // Gives the group (or the option body) a body, replacing one made before. False, logged,
    // when the world refuses it (a bad type or size).
    bool createPhysics(const platform::Value& options);
    // The linear impulse of the vector's x and y, at the group's position.
    void applyImpulseV(const qvVector3& v) override;
    using qvParticleBase::applyImpulseV;
    // x, y from the group, then the screen test.
    void update() override;

protected:
    // Takes the body out of the world.
    void teardown() override;
};

}  // namespace qvl1000
