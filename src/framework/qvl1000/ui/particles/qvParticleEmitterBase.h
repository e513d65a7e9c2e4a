#pragma once
// qvParticleEmitterBase: makes particles at a rate in milliseconds of the application's frame
// clock (its `time`), for a duration or a count, with drawn offsets, impulses, gravity, damping
// and scale, and puts each one into its 2D layer. It has no display object: its point is in the
// layer's coordinates, plus its target's position when it follows one.
//
// The emission clock starts at the start time and moves on by `rate` per particle; particles are
// made while it lags behind the frame clock, at most maxpercycle + 1 in one update (the backlog
// follows in later updates). With rate 0 every update makes maxpercycle + 1 until the count runs
// out. An emitter whose count is used up stops at its next update; with emitDie it dies then and
// its engine drops it. Time spent disabled is not caught up. The clock is not scaled by timek;
// only the particles' own motion is.
//
// Draws go through the shared random generator, in this order per particle: the offsets (an axis
// whose two bounds differ), the gravity (likewise), the dampening, the scale, the class, the
// impulse (three).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.h"
#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/mixins/qvMIXEnableDisable.h"
#include "framework/qvl1000/utils/qvVector3.h"

namespace qvl1000 {

class qvParticleBase;

class qvParticleEmitterBase : public qvMIXEnableDisable, public qvUpdater {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.particles.qvParticleEmitterBase";
    static constexpr const char* kInvalidClass = "Invalid particle class: ";

    // Makes a particle of one class from its options.
    using ParticleClass = std::function<std::shared_ptr<qvParticleBase>(const platform::Value& options)>;
    using EmitFn = std::function<void(const std::shared_ptr<qvParticleBase>& particle, qvParticleEmitterBase& emitter)>;

    static std::shared_ptr<qvParticleEmitterBase> create(const platform::Value& options = {}) {
        return make<qvParticleEmitterBase>(options);
    }
    const char* typeName() const override { return "qvParticleEmitterBase"; }

    // The class of a native particle type.
    template <class T> static ParticleClass classOf() {
        return [](const platform::Value& o) -> std::shared_ptr<qvParticleBase> { return T::create(o); };
    }
    // The class an options entry names: a module path of the class registry, a class module
    // ({new = function}), or a function of the options. None (and the error "Invalid particle
    // class: " with the name logged) for anything else.
    static std::optional<ParticleClass> resolveClass(const platform::Value& entry);

    bool emitter = true;
    std::string name = "emitter";
    bool emitting = false;
    bool emitDie = true;
    double duration = -1;   // ms of emission after start; 0 or less: no limit
    double count = -1;      // particles per cycle; below 0: no limit
    double rate = 500;      // ms between particles; 0: maxpercycle + 1 at every update
    double maxpercycle = 50;
    qvVector3 offMin, offMax;  // range of the offset added to the point
    qvVector3 forMin, forMax;  // range of the impulse; directnotation on forMax: (angle, length, z)
    std::optional<qvVector3> gMin, gMax;  // range of the particles' gravity; none: the kind's own
    std::optional<double> dampenMin, dampenMax;
    std::pair<double, double> scale{1, 1};  // smallest, largest
    platform::Value rot;                    // handed to every particle as its rot option
    std::pair<double, double> alpha{1, 1};  // kept; emission does not use it
    double x = 0, y = 0, z = 0;
    bool useTargetVelocity = false;
    double timek = 1;
    platform::Value pargs;  // handed to every particle
    std::vector<ParticleClass> classes;
    EmitFn efn;  // after each emission
    double countend = -1, durend = 0, time = 0;
    double targetVelX = 0, targetVelY = 0, targetVelZ = 0;
    std::optional<double> lastx, lasty, lastz;
    // The engine's layer: a 2D layer (or a plain display group, which shows particles it is given
    // but never steps them).
    std::weak_ptr<platform::Object> _layer;

    qvParticleEmitterBase();

    // Options: name, efn, duration, count, rate, emitDie, useTargetVelocity, offset (both offMin
    // and offMax), offMin, offMax, forMin, forMax, gMin, gMax (false: none), alpha, rot, scale (a
    // number or a pair), timek, target, x, y, z, maxpercycle, pargs, dampenMin, dampenMax, classes
    // (one class or a list), autostart (false: not started).
    void init(const platform::Value& options) override;

    // A new cycle (nothing while emitting).
    void start();
    // Ends emission; dies when emitDie is true.
    void stop();
    void update() override { updateEmit(); }
    void updateEmit();
    // Makes one particle; null when there is no class to make it from or the class made nothing.
    std::shared_ptr<qvParticleBase> emit();
    // Midpoint plus half the width times (2u - 1).
    static double randomF(double lowest, double highest);
    void updateTargetVelocity();
    // Marks the emitter dead (once); its engine drops it at its next update.
    void die();

    // The target (a sprite or a display object); null when none or gone.
    std::shared_ptr<platform::Object> target() const { return target_.lock(); }
    void setTarget(const std::shared_ptr<platform::Object>& t) { target_ = t; }

protected:
    // The emission clock restarts now.
    void onEnabled() override;
    void teardown() override { die(); }

private:
    std::weak_ptr<platform::Object> target_;  // never kept alive by its emitter
    bool warnedNoClass_ = false;
};

}  // namespace qvl1000
