#pragma once
// qvParticleBase: a sprite that moves itself under velocity, gravity and damping, fades and dies.
// Made hidden; a 2D layer shows it when it takes it in, steps it in its update and removes it
// once dead. The kinds built on it decide when a particle leaves the stage.
//
// One step (update), dt = the application's fdiff x timek:
//   1. rotation: when rot is set, the rotation grows by rot x dt, then rot *= rotRate;
//   2. acceleration = gravity (plus a force applied since the last step, see applyForceV);
//   3. vx, vy += a x dt (x friction on the ground);
//   4. damping: vx, vy *= dampening ^ dt (vz is not damped);
//   5. vz += az x dt;  6. position += v x dt;
//   7. alpha += alphaRate (clamped to 0..1, once per step, not scaled by time); reaching 0 with
//      alphaDie kills the particle;
//   8. the group at (x, y - z).
// Positions are content points, velocities points per second, gravity points per second squared.

#include <memory>
#include <optional>
#include <string>

#include "platform/value/value.h"
#include "framework/qvl1000/ui/qv2DLayerItem.h"
#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "framework/qvl1000/utils/qvVector3.h"

namespace qvl1000 {

class qvParticleBase : public qvSpriteBase, public qv2DLayerItem {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.particles.qvParticleBase";

    static std::shared_ptr<qvParticleBase> create(const platform::Value& options = {}) {
        return make<qvParticleBase>(options);
    }
    const char* typeName() const override { return "qvParticleBase"; }

    qvParticleBase();

    std::string idParticle = "idParticle";
    bool particle = true;
    platform::Value target;  // kept for kinds and subclasses
    double gx = 0, gy = 0, gz = 0;
    double mass = 1;
    double alphaRate = 0;
    bool alphaDie = true;
    std::optional<double> rot;  // degrees per second; none: no rotation
    double rotRate = 1;
    double scaleRate = 0, scaleSlow = 0, velRate = 0;  // for subclasses
    std::optional<double> dampening;  // velocity factor per second for x and y
    bool onground = false;
    double timek = 1;
    // Called by the layer's clean-up operations with (particle, true, arg).
    platform::Value fn;

    // Options (besides the sprite's): pargs (its id becomes idParticle), vx, vy, vz, gx, gy, gz,
    // target, alphaRate, alphaDie, rotRate, scaleRate, scaleSlow, velRate, dampening, timek.
    void init(const platform::Value& options) override;
    // One step (above).
    void update() override;

    // Adds the vector / mass to the velocity. The record form is a vector or a plain list of
    // three numbers (anything else is logged and ignored).
    virtual void applyImpulseV(const qvVector3& v);
    void applyImpulseV(const platform::Value& v);
    // Adds the vector / mass to the acceleration of the next step only: the step sets the
    // acceleration to the gravity and adds the forces applied since the previous step.
    void applyForceV(const qvVector3& v);
    void applyForceV(const platform::Value& v);
    // Marks the particle dead (once); its layer removes it at its next update.
    void die();

    // ---- The application's clock, as particles and emitters read it ----
    // The application's fdiff (seconds since the previous frame); 0 without an application.
    static double frameSeconds();
    // The application's time (ms of the current frame); the platform clock without one.
    static double clockMs();
    // The application's `gravity`, when it has one.
    static std::optional<double> appGravity();

    // While one lives, frameSeconds answers the value read when it was made: a layer reads the
    // clock once for all the particles it steps.
    class FrameScope {
    public:
        FrameScope();
        ~FrameScope();
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;

    private:
        double saved_;
        bool wasActive_;
    };

protected:
    // Steps 1 to 8 of update, for kinds that add their own tests after it.
    void step();
    // The record form of a vector argument, logged when it is not one.
    static std::optional<qvVector3> vectorArg(const platform::Value& v, const char* op);

private:
    double fx_ = 0, fy_ = 0, fz_ = 0;  // forces waiting for the next step
};

}  // namespace qvl1000
