/*
 * Moves a particle by one explicit step per update and gives particles and emitters a common
 * reading of the application's clock. init copies the options into the motion fields, impulses
 * change the velocity at once, and forces are stored until step() uses and clears them. step()
 * takes its time from frameSeconds, which answers from a shared cache while a FrameScope lives and
 * otherwise looks the application up on each call.
 */
#include "framework/qvl1000/ui/particles/qvParticleBase.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvApplicationBase.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace qvl1000 {

using platform::Value;

// ---- The application's clock ----

namespace {
struct FrameCache {
    bool active = false;
    double fdiff = 0;
};
// Read by every particle's step: a plain variable, no guard.
FrameCache gFrameCache;
inline FrameCache& frameCache() { return gFrameCache; }

double readFrameSeconds() {
    auto obj = global("APP").object();
    if (!obj) return 0;
    // APP may hold either kind of application. Any other object reads as 0, which makes dt 0: the
    // particle stands still, though alphaRate still counts per step.
    if (auto* a = dynamic_cast<qvl1100::qvApplicationBase*>(obj.get())) return a->fdiff;
    if (auto* a = dynamic_cast<qvApplicationBase*>(obj.get())) return a->fdiff;
    return 0;
}
}  // namespace

double qvParticleBase::frameSeconds() {
    const auto& c = frameCache();
    return c.active ? c.fdiff : readFrameSeconds();
}

double qvParticleBase::clockMs() {
    // No null test is needed: a dynamic_cast of a null pointer gives null, and the platform clock
    // answers.
    auto obj = global("APP").object();
    if (auto* a = dynamic_cast<qvl1100::qvApplicationBase*>(obj.get())) return a->time;
    if (auto* a = dynamic_cast<qvApplicationBase*>(obj.get())) return a->time;
    return platform::engine().clock.platformMs();
}

std::optional<double> qvParticleBase::appGravity() {
    Value g = appField("gravity");
    if (!g.isNumber()) return std::nullopt;
    return g.toNumber();
}

qvParticleBase::FrameScope::FrameScope() {
    auto& c = frameCache();
    // Saving both fields lets scopes nest: the inner one hands the outer one's reading back.
    // Scopes must therefore end in the reverse order of their making, as local variables do.
    saved_ = c.fdiff;
    wasActive_ = c.active;
    c.fdiff = readFrameSeconds();
    c.active = true;
}

qvParticleBase::FrameScope::~FrameScope() {
    auto& c = frameCache();
    c.fdiff = saved_;
    c.active = wasActive_;
}

// ---- The particle ----

qvParticleBase::qvParticleBase() {
    friction = 0.3;
    bounce = 0.7;
}

void qvParticleBase::init(const Value& options) {
    qvSpriteBase::init(options);
    Value pargs = options.get("pargs");
    if (pargs.isTable()) {
        Value id = pargs.get("id");
        if (!id.isNil()) idParticle = id.toString(idParticle);
    }
    double px = 0, py = 0;
    opt::number(options, "x", px);
    opt::number(options, "y", py);
    ui->setPosition(px, py - z);
    opt::number(options, "vx", vx);
    opt::number(options, "vy", vy);
    opt::number(options, "vz", vz);
    opt::number(options, "gx", gx);
    opt::number(options, "gy", gy);
    opt::number(options, "gz", gz);
    if (options.get("target").truthy()) target = options.get("target");
    opt::number(options, "alphaRate", alphaRate);
    opt::boolean(options, "alphaDie", alphaDie);
    opt::number(options, "rotRate", rotRate);
    opt::number(options, "scaleRate", scaleRate);
    opt::number(options, "scaleSlow", scaleSlow);
    opt::number(options, "velRate", velRate);
    double d = 0;
    if (opt::number(options, "dampening", d)) dampening = d;
    opt::number(options, "timek", timek);
    ui->setVisible(false);
}

void qvParticleBase::step() {
    const double dt = frameSeconds() * timek;
    if (rot) {
        ui->setRotation(ui->rotation() + *rot * dt);
        *rot *= rotRate;
    }
    ax = gx + fx_;
    ay = gy + fy_;
    az = gz + fz_;
    fx_ = fy_ = fz_ = 0;
    if (onground) {
        vx += ax * dt * friction;
        vy += ay * dt * friction;
    } else {
        vx += ax * dt;
        vy += ay * dt;
    }
    if (dampening) {
        // The power makes damping independent of the frame rate: with dampening 0.5 a frame of 0.5
        // s keeps about 0.707 of the speed, and two of them keep 0.5.
        const double k = std::pow(*dampening, dt);
        vx *= k;
        vy *= k;
    }
    vz += az * dt;
    // The position uses the velocity just updated: from rest, with az -100 and dt 0.1, vz becomes
    // -10 and z drops by 1 in the same step.
    x += vx * dt;
    y += vy * dt;
    z += vz * dt;
    if (alphaRate != 0) {
        // Counted in steps, not seconds: at -0.05 a full alpha is gone after 20 steps. die() only
        // sets a flag, so the step still goes on to place the group.
        double a = std::clamp(ui->alpha() + alphaRate, 0.0, 1.0);
        if (a < 1e-9) a = 0;  // ten steps of -0.1 end at 0, not a rounding error above it
        ui->setAlpha(a);
        if (a == 0 && alphaDie) die();
    }
    ui->setPosition(x, y - z);
}

void qvParticleBase::update() { step(); }

std::optional<qvVector3> qvParticleBase::vectorArg(const Value& v, const char* op) {
    auto vec = qvVector3::fromValue(v);
    if (!vec) Log::error("qvParticleBase:{}: not a vector: {}", op, v);
    return vec;
}

void qvParticleBase::applyImpulseV(const qvVector3& v) {
    // An impulse is not scaled by dt: 10 on a mass of 2 adds 5 to the velocity at once. mass must
    // not be 0.
    vx += v.x / mass;
    vy += v.y / mass;
    vz += v.z / mass;
}

void qvParticleBase::applyImpulseV(const Value& v) {
    // The call on the converted vector is virtual, so a kind that overrides the vector form, such
    // as qv2DPhyParticle, also receives record arguments.
    if (auto vec = vectorArg(v, "applyImpulseV")) applyImpulseV(*vec);
}

void qvParticleBase::applyForceV(const qvVector3& v) {
    fx_ += v.x / mass;
    fy_ += v.y / mass;
    fz_ += v.z / mass;
}

void qvParticleBase::applyForceV(const Value& v) {
    if (auto vec = vectorArg(v, "applyForceV")) applyForceV(*vec);
}

void qvParticleBase::die() { dead = true; }

}  // namespace qvl1000
