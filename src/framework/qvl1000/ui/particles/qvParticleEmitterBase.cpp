/*
 * Turns elapsed frame time into particles. init reads the ranges and turns the class entries into
 * maker functions, then normally calls start, which sets the count, the end time and the emission
 * clock. Each update measures the target's velocity, checks the limits and calls emit for every
 * interval the clock is behind. emit draws the values, builds an options table, makes a particle
 * from one of the classes, pushes it and places it in the layer before efn sees it.
 */
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/display/group.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/ui/qvSpriteCommon.h"
#include "platform/core/seams.h"

namespace qvl1000 {

using platform::Value;

namespace {

// Where the target stands: a sprite's model position, or a display object's (at height 0).
bool targetPosition(const platform::Object* t, double& x, double& y, double& z) {
    if (auto* s = dynamic_cast<const qvSpriteCommon*>(t)) {
        x = s->x;
        y = s->y;
        z = s->z;
        return true;
    }
    if (auto* d = dynamic_cast<const platform::DisplayObject*>(t)) {
        x = d->x();
        y = d->y();
        z = 0;
        return true;
    }
    return false;
}

// A two-bound draw when the bounds differ, else the lower bound (no draw).
double drawBetween(double lo, double hi) { return lo != hi ? rng().random(lo, hi) : lo; }

// A range option: a vector or a plain list of numbers; logged and left alone otherwise.
void takeVector(const Value& options, const char* key, qvVector3& out) {
    Value v = options.get(key);
    if (v.isNil()) return;
    if (auto vec = qvVector3::fromValue(v)) out = *vec;
    else Log::error("qvParticleEmitterBase: the option {} is not a vector: {}", key, v);
}

// As takeVector, with false for no range.
void takeOptionalVector(const Value& options, const char* key, std::optional<qvVector3>& out) {
    Value v = options.get(key);
    if (v.isNil()) return;
    if (v.isBool() && !v.toBool()) {
        out.reset();
        return;
    }
    if (auto vec = qvVector3::fromValue(v)) out = *vec;
    else Log::error("qvParticleEmitterBase: the option {} is not a vector: {}", key, v);
}

}  // namespace

qvParticleEmitterBase::qvParticleEmitterBase() : rot(platform::arr({0, 0})) {}

std::optional<qvParticleEmitterBase::ParticleClass> qvParticleEmitterBase::resolveClass(const Value& entry) {
    if (entry.isString()) {
        std::string path = entry.str();
        // An unregistered path falls through to the error below, so a bad name is reported while
        // the options are read and not at each emission.
        if (qvl1000::classes().has(path)) {
            return ParticleClass([path](const Value& o) { return qvl1000::classes().createAs<qvParticleBase>(path, o); });
        }
    } else if (entry.isFunction()) {
        return ParticleClass([entry](const Value& o) { return entry.call({o}).as<qvParticleBase>(); });
    } else if (entry.isTable() && entry.table()->lookup(Value("new")).isFunction()) {
        Value ctor = entry.table()->lookup(Value("new"));
        return ParticleClass([ctor](const Value& o) { return ctor.call({o}).as<qvParticleBase>(); });
    }
    Log::error("{}{}", kInvalidClass, entry.isString() ? entry.str() : entry.describe());
    return std::nullopt;
}

void qvParticleEmitterBase::init(const Value& options) {
    const platform::seams::Options checked("emitter", options);
    qvMIXEnableDisable::init(options);
    opt::string(options, "name", name);
    Value f = options.get("efn");
    if (f.isFunction()) {
        // The emitter comes in as an argument and only the function is captured, so efn does not
        // keep its own emitter alive. shared_from_this needs an emitter held by a shared_ptr.
        efn = [f](const std::shared_ptr<qvParticleBase>& p, qvParticleEmitterBase& e) {
            f.call({Value(p), Value(e.shared_from_this())});
        };
    }
    opt::number(options, "duration", duration);
    opt::number(options, "count", count);
    opt::number(options, "rate", rate);
    opt::boolean(options, "emitDie", emitDie);
    opt::boolean(options, "useTargetVelocity", useTargetVelocity);
    // 3, 4.
    takeVector(options, "offset", offMin);
    takeVector(options, "offset", offMax);
    // Read after offset so that a single bound can replace it: offset (5, 0, 0) with offMax (9, 0,
    // 0) draws x between 5 and 9.
    takeVector(options, "offMin", offMin);
    takeVector(options, "offMax", offMax);
    takeVector(options, "forMin", forMin);
    takeVector(options, "forMax", forMax);
    takeOptionalVector(options, "gMin", gMin);
    takeOptionalVector(options, "gMax", gMax);
    Value a = options.get("alpha");
    if (a.isTable()) alpha = {a.get(1).toNumber(1), a.get(2).toNumber(1)};
    if (!options.get("rot").isNil()) rot = options.get("rot");
    Value s = options.get("scale");
    if (s.isNumber()) scale = {s.toNumber(), s.toNumber()};
    else if (s.isTable()) scale = {s.get(1).toNumber(1), s.get(2).toNumber(1)};
    opt::number(options, "timek", timek);
    Value t = options.get("target");
    if (t.isObject()) target_ = t.object();
    else if (!t.isNil()) Log::error("qvParticleEmitterBase: the target is not an object: {}", t);
    opt::number(options, "x", x);
    opt::number(options, "y", y);
    opt::number(options, "z", z);
    opt::number(options, "maxpercycle", maxpercycle);
    if (!options.get("pargs").isNil()) pargs = options.get("pargs");
    double d = 0;
    if (opt::number(options, "dampenMin", d)) dampenMin = d;
    if (opt::number(options, "dampenMax", d)) dampenMax = d;
    Value cls = options.get("classes");
    auto addClass = [this](const Value& entry) {
        if (auto c = resolveClass(entry)) classes.push_back(std::move(*c));
    };
    // A class module is a table too; its new function tells it from a list of classes.
    bool isList = cls.isTable() && !cls.table()->lookup(Value("new")).isFunction();
    if (isList) {
        for (size_t i = 1, n = cls.length(); i <= n; ++i) addClass(cls.get(static_cast<int>(i)));
    } else if (!cls.isNil()) {
        addClass(cls);
    }
    // Only an explicit false prevents the start. It comes last because start reads count and
    // duration.
    Value autostart = options.get("autostart");
    if (!(autostart.isBool() && !autostart.toBool())) start();
}

void qvParticleEmitterBase::start() {
    if (emitting) return;
    emitting = true;
    // The countdown ends by comparing with exactly 0, so a positive count is rounded to a whole
    // number: 2.4 gives 2 and 2.5 gives 3. A negative count stays as it is and never reaches 0.
    countend = count > 0 ? std::floor(count + 0.5) : count;
    const double now = qvParticleBase::clockMs();
    // Computed even without a limit; updateEmit looks at it only when duration is above 0.
    durend = duration + now;
    time = now;
}

void qvParticleEmitterBase::stop() {
    emitting = false;
    // start does not clear dead, so an emitter meant to run several cycles needs emitDie false.
    if (emitDie) die();
}

void qvParticleEmitterBase::die() { dead = true; }

// Without this, 5000 ms spent disabled at a rate of 500 would be owed as ten particles. durend is
// not moved, so disabled time still counts against the duration.
void qvParticleEmitterBase::onEnabled() { time = qvParticleBase::clockMs(); }

double qvParticleEmitterBase::randomF(double lowest, double highest) {
    // For 0.2 to 0.6 and a draw of 0.75 the result is 0.4 + 0.2 x 0.5 = 0.5. Unlike drawBetween it
    // uses up a draw even when the bounds are equal.
    const double mid = (lowest + highest) / 2;
    const double half = (highest - lowest) / 2;
    return mid + half * (2 * rng().random() - 1);
}

void qvParticleEmitterBase::updateTargetVelocity() {
    auto t = target_.lock();
    if (!t || !useTargetVelocity) return;
    double tx = 0, ty = 0, tz = 0;
    if (!targetPosition(t.get(), tx, ty, tz)) return;
    // The first sample has no earlier position to compare with, so it gives a velocity of 0.
    targetVelX = targetVelY = targetVelZ = 0;
    if (lastx) {
        double fd = qvParticleBase::frameSeconds();
        // Keeps the division defined when the clock reports no elapsed time. Normally a move of 3
        // points in 0.02 s gives 150 points per second.
        if (fd == 0) fd = 0.001;
        targetVelX = (tx - *lastx) / fd;
        targetVelY = (ty - *lasty) / fd;
        targetVelZ = (tz - *lastz) / fd;
    }
    lastx = tx;
    lasty = ty;
    lastz = tz;
}

void qvParticleEmitterBase::updateEmit() {
    // Runs before the tests below so that the last position stays current while the emitter is
    // disabled; otherwise the first velocity after enabling would cover the whole pause.
    updateTargetVelocity();
    if (dead || !emitting || !enabled) return;
    const double now = qvParticleBase::clockMs();
    if (duration > 0 && durend < now) {
        stop();
        return;
    }
    if (countend == 0) {
        stop();
        return;
    }
    // With time 1000, rate 500 and a frame clock of 2100, particles are made for 1000, 1500 and
    // 2000, and time ends at 2500; the next one waits until the clock has passed that.
    double t = time;
    int n = 0;
    // An emission may stop, kill or disable the emitter (efn, a particle's init): stop then.
    while ((t < now || rate == 0) && n <= maxpercycle && !dead && emitting) {
        t += rate;
        if (countend == 0) break;
        // Taken off before emit, so an emission that makes nothing still uses up one of the count.
        if (countend > 0) countend -= 1;
        emit();
        ++n;
    }
    time = t;
}

std::shared_ptr<qvParticleBase> qvParticleEmitterBase::emit() {
    if (classes.empty()) {
        // Logged once per emitter, since one update can call emit many times.
        if (!warnedNoClass_) Log::error("qvParticleEmitterBase \"{}\": no particle class to emit", name);
        warnedNoClass_ = true;
        return nullptr;
    }
    // 1. The point.
    double px = x, py = y, pz = z;
    // When the target is gone the emitter's own x, y and z are used alone.
    if (auto t = target_.lock()) {
        double tx = 0, ty = 0, tz = 0;
        if (targetPosition(t.get(), tx, ty, tz)) {
            px += tx;
            py += ty;
            pz += tz;
        }
    }
    // 2. The offset.
    px += drawBetween(offMin.x, offMax.x);
    py += drawBetween(offMin.y, offMax.y);
    pz += drawBetween(offMin.z, offMax.z);
    // 3. Gravity.
    std::optional<qvVector3> g;
    // gMin alone gives a fixed gravity, as equal bounds need no draw. gMax without gMin has no
    // effect.
    if (gMin) {
        const qvVector3 hi = gMax ? *gMax : *gMin;
        g = qvVector3(drawBetween(gMin->x, hi.x), drawBetween(gMin->y, hi.y), drawBetween(gMin->z, hi.z));
    }
    // 4. Dampening.
    std::optional<double> damp;
    // Both bounds are needed; with only one, the particle keeps its own dampening.
    if (dampenMin && dampenMax) damp = randomF(*dampenMin, *dampenMax);
    // 5. The options.
    auto o = platform::Table::make();
    o->reserve(0, 12);
    o->set("timek", timek);
    o->set("x", px);
    o->set("y", py);
    o->set("z", pz);
    // Left out when there is no range, so the particle's own choice stands: a qv3DParticle then
    // falls at the application's gravity.
    if (g) {
        o->set("gx", g->x);
        o->set("gy", g->y);
        o->set("gz", g->z);
    }
    if (!pargs.isNil()) o->set("pargs", pargs);
    const double u = rng().random();
    // A draw of 0.25 with the pair 1 and 3 gives a scale of 1.5.
    o->set("scale", u * (scale.second - scale.first) + scale.first);
    if (!rot.isNil()) o->set("rot", rot);
    if (damp) o->set("dampening", *damp);
    // 6. The class.
    const size_t pick = static_cast<size_t>(rng().random(1, static_cast<double>(classes.size())));
    // The draw counts from 1, so with three classes a 3 picks index 2; a value outside the list
    // falls back to the first class.
    const auto& cls = classes[pick >= 1 && pick <= classes.size() ? pick - 1 : 0];
    std::shared_ptr<qvParticleBase> p = cls(Value(o));
    if (!p) {
        Log::error("qvParticleEmitterBase \"{}\": the particle class made nothing", name);
        return nullptr;
    }
    // 7, 8. Impulses.
    p->applyImpulseV(forMin.random(forMax));
    // Goes through applyImpulseV and is thus divided by the mass: only at mass 1 does the particle
    // take on the target's full velocity.
    if (useTargetVelocity) p->applyImpulseV(qvVector3(targetVelX, targetVelY, targetVelZ));
    // 9. Into the layer, which shows it.
    if (auto target = _layer.lock()) {
        if (auto* layer = dynamic_cast<qv2DLayer*>(target.get())) {
            layer->insert(p);
        } else if (auto group = std::dynamic_pointer_cast<platform::Group>(target)) {
            // A plain group takes display objects, not particles, so the particle's ui is inserted
            // and wasAdded is called by hand, with no layer to name.
            group->insert(p->ui);
            p->wasAdded(nullptr);
        }
    }
    if (efn) efn(p, *this);
    return p;
}

}  // namespace qvl1000
