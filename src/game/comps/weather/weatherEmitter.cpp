/*
 * Turns an options table into a running particle source that recycles a fixed set of particles.
 * init resolves the options once into ranges, materials, a spawn mode and a kill rectangle, and
 * leaves the emitter paused. After resume, an update either burns through warm-up steps or runs
 * one step: spawn, move, spin, age, draw, then clear out part of the dead. Particles pass between
 * the dormant and active lists as raw pointers while pool_ owns them, so both lists must be
 * emptied along with the pool.
 */
#include "game/comps/weather/weatherEmitter.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/fx/partclasses.h"
#include "game/util/random.h"
#include "game/util/vectorx.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace vx = util::vectorx;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Angles run counter-clockwise from the right while screen y grows downwards, hence the minus
// sign: the default gravity of 270 degrees and 9.81 gives (0, 9.81), a pull down the screen.
WVec angleVec(double degrees, double m) {
    const double a = degrees * kPi / 180;
    return {m * std::cos(a), -m * std::sin(a)};
}

// Inverse of angleVec, brought into the range from 0 to 360: (3, 4) points down and right and
// gives about 306.9, which angleVec turns back into the same direction.
double angleOf(const WVec& v) {
    double a = -std::atan2(v.y, v.x) * 180 / kPi;
    return a < 0 ? a + 360 : a;
}

// An empty result, rather than 0, marks a missing or non-numeric option, so callers can tell unset
// from zero.
std::optional<double> num(const Value& v) {
    if (v.isNumber()) return v.toNumber();
    return std::nullopt;
}

// x ± v from the platform's generator, or nothing without a base.
std::optional<double> vary(const std::optional<double>& base, double var) {
    if (!base) return std::nullopt;
    return vx::getRandomValueF(*base, var);
}

double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

const qvl1000::qvAppSize::Area& screenArea() { return AS().screen; }

}  // namespace

double weatherEmitter::fixupValue(const Value& v) {
    if (v.isNumber()) return v.toNumber();
    const auto& as = AS();
    const std::string s = v.toString("");
    if (s == "screen-width") return as.width;
    if (s == "screen-height") return as.height;
    if (s == "screen-center-x") return as.width / 2;
    if (s == "screen-center-y") return as.height / 2;
    // A nil would end here too, so init tests shape fields for nil first and gives those 0 without
    // a warning.
    Log::warn("fixupValue() - unknown value {}", s);
    return 0;
}

// With no numeric base the range stays unset, vary yields nothing and the caller picks its own
// fallback. Inherited velocity is the exception: it uses the variance even without a base.
weatherEmitter::Range weatherEmitter::r(const char* key, const char* varKey) const {
    Range out;
    out.base = num(opts_[key]);
    if (varKey) out.var = opts_[varKey].toNumber(0);
    return out;
}

std::unique_ptr<weatherEmitter> weatherEmitter::create(const Value& options, const platform::GroupPtr& parent) {
    std::unique_ptr<weatherEmitter> e(new weatherEmitter());
    e->init(options, parent);
    return e;
}

weatherEmitter::~weatherEmitter() { destroy(); }

void weatherEmitter::init(const Value& options, const platform::GroupPtr& parent) {
    // The deep copy keeps the defaults set below out of the caller's table, which may serve
    // several emitters.
    opts_ = options.isTable() ? Value(options.table()->deepCopy()) : Value(platform::Table::make());
    frameCount = 0;
    if (opts_["gravityAngle"].isNil()) opts_.set("gravityAngle", 270);
    if (opts_["gravitySpeed"].isNil()) opts_.set("gravitySpeed", 9.81);
    if (opts_["mass"].isNil()) opts_.set("mass", 1);
    // Remembered for destroy, which removes the group only when it was made here.
    ownGroup_ = !parent;
    ui = parent ? parent : platform::display::newGroup();

    const int n = static_cast<int>(opts_["maxparticles"].toNumber(0));
    pool_.reserve(std::max(0, n));
    // maxparticles is a hard cap: the pool never grows after this, and spawn does nothing while no
    // particle is dormant. Each particle sits behind its own pointer, so the raw pointers in the
    // lists stay valid.
    for (int i = 0; i < n; ++i) {
        pool_.push_back(std::make_unique<weatherParticle>());
        dormant.push_back(pool_.back().get());
    }
    active.reserve(pool_.size());
    gravity = angleVec(opts_["gravityAngle"].toNumber(), opts_["gravitySpeed"].toNumber());

    if (Value shape = opts_["shape"]; shape.isTable()) {
        shapeType_ = shape["type"].toString("");
        auto field = [&shape](const char* k) { return shape[k].isNil() ? 0.0 : fixupValue(shape[k]); };
        if (shapeType_ == "line") {
            sx_[0] = field("x1"), sx_[1] = field("y1"), sx_[2] = field("x2"), sx_[3] = field("y2");
        } else if (shapeType_ == "rectangle") {
            sx_[0] = field("x"), sx_[1] = field("y"), sx_[2] = field("w"), sx_[3] = field("h");
        } else if (shapeType_ == "circle") {
            sx_[0] = field("x"), sx_[1] = field("y"), radius_ = field("radius");
        } else if (shapeType_ == "point") {
            sx_[0] = field("x"), sx_[1] = field("y");
        } else {
            // An unknown type is treated like no shape at all, and particles then start at (0, 0).
            shapeType_.clear();
        }
        edgeonly_ = shape["edgeonly"].truthy();
    }
    inheritPosition_ = opts_["inheritPosition"].truthy();
    inheritVelocity_ = opts_["inheritVelocity"].truthy();
    posVariance_ = num(opts_["posVariance"]);

    mass_ = r("mass", "massVariance");
    dampen_ = r("dampen", "dampenVariance");
    size_ = r("size", "sizeVariance");
    endSize_ = r("sizeLifeEnd", "sizeLifeEndVariance");
    lifetime_ = r("lifetime", "lifetimeVariance");
    rotation_ = r("rotation", "rotationVariance");
    endRotation_ = r("rotationLifeEnd", "rotationLifeEndVariance");
    rotVel_ = r("rotationVel", "rotationVelVariance");
    alpha_ = r("alpha", "alphaVariance");
    endAlpha_ = r("alphaLifeEnd", "alphaLifeEndVariance");
    fadeout_ = r("fadeoutLifeEnd", "fadeoutLifeEndVariance");
    tan_ = r("tanAcc", "tanAccVariance");
    radial_ = r("radialAcc", "radialAccVariance");
    tuffDelay_ = r("tuffDelay", "tuffDelayVariance");
    velAngle_ = r("velAngle", "velAngleVariance");
    velSpeed_ = r("velSpeed", "velSpeedVariance");
    linAngle_ = r("linAccAngle", "linAccAngleVariance");
    linMag_ = r("linAccMagnitude", "linAccMagnitudeVariance");
    burstTime_ = r("bursttime", "bursttimeVariance");
    burstAmount_ = r("burstamount", "burstamountVariance");
    tuffAcc_ = opts_["tuffAcc"].toNumber(0);
    tuffAccVar_ = opts_["tuffAccVariance"].toNumber(0);
    // Named channels win over positions 1 to 3, channel by channel: a table with only r = 0.5 and
    // missing = 1 gives 0.5, 1, 1.
    auto channels = [](const Value& t, double* out, double missing) {
        out[0] = t["r"].isNumber() ? t["r"].toNumber() : t[1].toNumber(missing);
        out[1] = t["g"].isNumber() ? t["g"].toNumber() : t[2].toNumber(missing);
        out[2] = t["b"].isNumber() ? t["b"].toNumber() : t[3].toNumber(missing);
    };
    if (opts_["color"].isTable()) channels(opts_["color"], color_, 1);
    if (opts_["colorVariance"].isTable()) channels(opts_["colorVariance"], colorVar_, 0);
    hasEndColor_ = opts_["colorLifeEnd"].isTable();
    if (hasEndColor_) channels(opts_["colorLifeEnd"], endColorBase_, 1);
    if (opts_["colorLifeEndVariance"].isTable()) channels(opts_["colorLifeEndVariance"], endColorVar_, 0);

    // An unknown look is dropped with a warning, so materials_ can end up shorter than the list,
    // or empty. A non-empty sources list hides the single source.
    auto addMaterial = [this](const std::string& module) {
        if (const auto* look = fx::weatherLook(module)) materials_.push_back({look, 0, nullptr});
        else Log::warn("weatherEmitter: no material {}", module);
    };
    if (Value list = opts_["sources"]; list.isTable() && list.length() > 0) {
        for (size_t i = 1; i <= list.length(); ++i) addMaterial(list[static_cast<int>(i)].toString(""));
    } else if (opts_["source"].isString()) {
        addMaterial(opts_["source"].str());
    }
    if (Value g = opts_["geoinfo"]; g.isTable()) {
        GeoInfo gi;
        gi.type = g["type"].toString("");
        gi.radius = g["radius"].toNumber(25);
        gi.width = g["width"].toNumber(50);
        gi.height = g["height"].toNumber(50);
        gi.basescale = g["basescale"].toNumber(1);
        if (g["vertices"].isTable()) {
            gi.vertices.clear();
            for (size_t i = 1; i <= g["vertices"].length(); ++i) gi.vertices.push_back(g["vertices"][static_cast<int>(i)].toNumber());
        }
        if (g["name"].isString()) gi.name = g["name"].str();
        // Spawn arguments carry pointers into geo_ and materials_, so neither may be replaced or
        // resized while an activation is using them.
        geo_ = gi;
    }

    emitrate_ = opts_["emitrate"].toNumber(0);
    // The first match wins: a positive rate beats a distance, which beats bursts. Burst mode needs
    // both a time and a positive amount, and checkSpawnUpdate relies on that when it reads the
    // amount's base unchecked.
    if (emitrate_ > 0) {
        mode = Mode::rate;
    } else if (opts_["emitdistance"].isNumber()) {
        mode = Mode::distance;
        emitdistancesqr = opts_["emitdistance"].toNumber() * opts_["emitdistance"].toNumber();
    } else if (burstTime_.base && burstAmount_.base.value_or(0) > 0) {
        mode = Mode::burst;
        setupNextBurstTime();
    }

    const auto& s = screenArea();
    const double aw = s.right - s.left, ah = s.bottom - s.top;
    Value kb = opts_["screenkillbounds"];
    // A number is taken as the bound itself, any text means the screen's own edge, and anything
    // else means one full screen further out. On a screen from 0 to 320 the default sides are -320
    // and 640.
    auto side = [&kb](const char* k, double edge, double far) {
        Value v = kb[k];
        if (v.isNumber()) return v.toNumber();
        if (v.isString()) return edge;
        return far;
    };
    kill.left = side("left", s.left, s.left - aw);
    kill.right = side("right", s.right, s.right + aw);
    kill.top = side("top", s.top, s.top - ah);
    kill.bottom = side("bottom", s.bottom, s.bottom + ah);

    // Nothing moves until resume is called, warm-up included.
    paused = true;
    if (Value w = opts_["warmuptime"]; w.isNumber()) {
        inWarmUp = true;
        const double rate = opts_["warmuptickrate"].toNumber(15);
        warmUpDT = 1 / rate;
        // A warmuptime of 2 at the default rate of 15 gives 30 steps of 1/15. Without a per-frame
        // limit they all run in a single update.
        warmUpLoops = w.toNumber() * rate;
        warmupMaxPerFrame = opts_["warmupmaxupdatesperframe"].toNumber(warmUpLoops);
    }
}

void weatherEmitter::setPosition(double x, double y) {
    position = {x, y};
    // The first position becomes the reference for distance mode, so an emitter that follows
    // something spawns nothing until it is at least emitdistance away from there.
    if (inheritPosition_ && !positionSet_) lastSpawnPosition = position;
    positionSet_ = true;
}

WVec weatherEmitter::spawnPosition() {
    if (inheritPosition_) {
        WVec p = position;
        if (posVariance_) {
            p.x = *vx::getRandomValueF(p.x, *posVariance_);
            p.y = *vx::getRandomValueF(p.y, *posVariance_);
        }
        return p;
    }
    if (shapeType_.empty()) return {};
    WVec p;
    auto onLine = [](double x1, double y1, double x2, double y2) {
        const double t = util::original_random();
        return WVec{x1 + t * (x2 - x1), y1 + t * (y2 - y1)};
    };
    const double x = sx_[0], y = sx_[1], w = sx_[2], h = sx_[3];
    if (shapeType_ == "line") {
        p = onLine(sx_[0], sx_[1], sx_[2], sx_[3]);
    } else if (shapeType_ == "rectangle") {
        if (edgeonly_) {
            // The four sides are equally likely whatever their length, so on a wide, low rectangle
            // the short sides are more crowded.
            switch (static_cast<int>(util::original_random(1, 4))) {
            case 1: p = onLine(x, y, x + w, y); break;
            case 2: p = onLine(x, y, x, y + h); break;
            case 3: p = onLine(x + w, y, x + w, y + h); break;
            default: p = onLine(x, y + h, x + w, y + h); break;
            }
        } else {
            const double fx = util::original_random(), fy = util::original_random();
            p = {x + fx * w, y + fy * h};
        }
    } else if (shapeType_ == "circle") {
        // The distance from the centre is drawn directly, not by area, so a filled circle is
        // denser towards its middle.
        const double d = edgeonly_ ? radius_ : util::original_random(0, std::floor(radius_));
        const double a = util::original_random(0, 360) * kPi / 180;
        p = {x + d * std::cos(a), y + d * std::sin(a)};
    } else {
        p = {x, y};
    }
    // Only spawns on a shape are recorded here; the inherited branch and the shapeless one return
    // earlier.
    lastSpawnPosition = p;
    return p;
}

WVec weatherEmitter::spawnVelocity() {
    if (inheritVelocity_) {
        // One variance is enough to vary the inherited motion, and the other then counts as 0. The
        // velocity is split into angle and speed so that each can vary alone: (3, 4) has speed 5.
        if (opts_["velAngleVariance"].isNumber() || opts_["velSpeedVariance"].isNumber()) {
            const double speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
            return angleVec(*vx::getRandomValueF(angleOf(velocity), velAngle_.var),
                            *vx::getRandomValueF(speed, velSpeed_.var));
        }
        return velocity;
    }
    if (velAngle_.base && velSpeed_.base) return angleVec(*vary(velAngle_.base, velAngle_.var), *vary(velSpeed_.base, velSpeed_.var));
    return {};
}

void weatherEmitter::buildArgs(SpawnArgs& a) {
    // Drawn first because the linear force below is scaled by it. The lower limit keeps activate's
    // 1 / mass finite.
    a.mass = clampTo(vary(mass_.base, mass_.var).value_or(1), 0.000001, 1000000);
    a.pos = spawnPosition();
    a.vel = spawnVelocity();
    a.forces = {};
    if (linAngle_.base && linMag_.base) {
        const WVec f = angleVec(*vary(linAngle_.base, linAngle_.var), *vary(linMag_.base, linMag_.var));
        // The particle divides forces by its mass again, so this acceleration acts equally on
        // light and heavy particles. Gravity is passed unscaled and moves heavy ones less.
        a.forces = {f.x * a.mass, f.y * a.mass};
    }
    a.dampen = vary(dampen_.base, dampen_.var).value_or(1);
    a.constantForce = gravity;
    a.size = clampTo(vary(size_.base, size_.var).value_or(1), 0.000001, 1000000);
    a.lifetime = clampTo(vary(lifetime_.base, lifetime_.var).value_or(0), 0, 1000000);
    a.rotation = clampTo(vary(rotation_.base, rotation_.var).value_or(0), -360, 360);
    a.rotateVel = vary(rotVel_.base, rotVel_.var).value_or(0);
    a.geoinfo = geo_ ? &*geo_ : nullptr;
    a.materialinfo = nullptr;
    if (!materials_.empty()) {
        // The generator counts from 1, hence the minus one; a single material needs no draw.
        const size_t i = materials_.size() == 1 ? 0 : static_cast<size_t>(util::original_random(1, static_cast<double>(materials_.size()))) - 1;
        a.materialinfo = &materials_[std::min(i, materials_.size() - 1)];
    }
    a.tanacc = vary(tan_.base, tan_.var).value_or(0);
    a.radacc = vary(radial_.base, radial_.var).value_or(0);
    a.tuffacc = tuffAcc_;
    a.tuffvariance = tuffAccVar_;
    a.tuffdelay = vary(tuffDelay_.base, tuffDelay_.var).value_or(0);
    a.alpha = clampTo(vary(alpha_.base, alpha_.var).value_or(1), 0, 1);
    for (int i = 0; i < 3; ++i) a.color[i] = clampTo(*vx::getRandomValueF(color_[i], colorVar_[i]), 0, 1);
    for (int i = 0; i < 3; ++i)
        a.endColor[i] = hasEndColor_ ? clampTo(*vx::getRandomValueF(endColorBase_[i], endColorVar_[i]), 0, 1) : a.color[i];
    // An unset end value copies the start value just drawn, not its base. activate compares the
    // two, and equal values mean that the property isn't animated at all.
    a.endAlpha = endAlpha_.base ? clampTo(*vary(endAlpha_.base, endAlpha_.var), 0, 1) : a.alpha;
    a.endRotation = endRotation_.base ? *vary(endRotation_.base, endRotation_.var) : a.rotation;
    a.endSize = endSize_.base ? clampTo(*vary(endSize_.base, endSize_.var), 0.000001, 1000000) : a.size;
    a.endFadeoutTime = clampTo(vary(fadeout_.base, fadeout_.var).value_or(0), 0, 1000000);
    a.parent = ui;
}

void weatherEmitter::spawn() {
    if (dormant.empty()) return;
    // The particle freed last is reused first. It leaves the dormant list before it is activated,
    // so it is never in both lists.
    weatherParticle* p = dormant.back();
    dormant.pop_back();
    active.push_back(p);
    lastSpawnParticle = p;
    SpawnArgs a;
    buildArgs(a);
    p->activate(a);
    // Particles born during warm-up stay hidden until update has finished it.
    p->show(!inWarmUp);
}

void weatherEmitter::setupNextBurstTime() { burstNextTime = vary(burstTime_.base, burstTime_.var).value_or(0); }

void weatherEmitter::checkSpawnUpdate(double dt) {
    switch (mode) {
    case Mode::rate:
        // The fraction carries over to the next step: at a rate of 20 and steps of 0.04 the count
        // goes 0.8, then 1.6, which spawns one and keeps 0.6. The count drops even when the pool
        // is exhausted, so no backlog builds up.
        numToSpawn += dt * emitrate_;
        while (numToSpawn >= 1) {
            spawn();
            numToSpawn -= 1;
        }
        break;
    case Mode::distance: {
        // A following emitter measures how far it has moved itself. Otherwise the measure is how
        // far the newest particle has drifted from its spawn point. With no reference yet it
        // spawns at once, and it spawns at most one particle per step.
        std::optional<WVec> ref;
        if (inheritPosition_) ref = position;
        else if (lastSpawnParticle) ref = lastSpawnParticle->pos;
        if (ref && lastSpawnPosition) {
            const double dx = ref->x - lastSpawnPosition->x, dy = ref->y - lastSpawnPosition->y;
            const double d2 = dx * dx + dy * dy;
            if (d2 < emitdistancesqr) {
                Log::info("weatherEmitter: spawn skipped at {} ({}, {}) from ({}, {})", d2, ref->x, ref->y,
                          lastSpawnPosition->x, lastSpawnPosition->y);
                break;
            }
        }
        spawn();
        break;
    }
    case Mode::burst: {
        burstTimer += dt;
        if (burstTimer >= burstNextTime) {
            // Time beyond the due moment is dropped, not carried into the next wait.
            burstTimer = 0;
            setupNextBurstTime();
            const double b = *burstAmount_.base, v = burstAmount_.var;
            // An amount of 5 with variance 2 gives 3 to 7 particles; a result of zero or less
            // spawns none.
            const int count = static_cast<int>(util::original_random(b - v, b + v));
            for (int i = 0; i < count; ++i) spawn();
        }
        break;
    }
    case Mode::none: break;
    }
}

// Spawning comes first, so new particles take part in this very step. The passes run with drawing
// off and syncDisplay then writes the results once. Removal comes last because it tests the
// display bounds, which must match the new positions.
bool weatherEmitter::updateEmitter(double dt) {
    checkSpawnUpdate(dt);
    for (auto* p : active) p->stepMotion(dt, false);
    for (auto* p : active) p->stepSpin(dt, false);
    for (auto* p : active) p->stepLife(dt, false);
    for (auto* p : active) p->syncDisplay();
    removeDeadParticles();
    ++frameCount;
    return true;
}

// Checks only a slice of the active list per step to spread the cost. With 100 particles a slice
// advances by 4: step 0 covers places 1 to 5, step 1 covers 4 to 8, and late slices shrink to
// place 100. A dead particle may therefore be stepped for a while before it goes.
void weatherEmitter::removeDeadParticles() {
    const long n = static_cast<long>(active.size());
    if (n == 0) return;
    const long k = frameCount % 30;
    const long s = (n + 29) / 30;
    const long first = std::clamp(k * s, 1L, n);
    const long last = std::clamp(first + s, 1L, n);
    // Walks backwards so that erasing an entry doesn't shift the ones still to be checked.
    for (long i = last; i >= first; --i) {
        weatherParticle* p = active[static_cast<size_t>(i - 1)];
        bool remove = !p->isAlive();
        // Without a display object there are no bounds to test, so such a particle leaves by age
        // alone. Touching the kill rectangle still counts as inside.
        if (!remove && p->material) {
            const auto b = p->material->contentBounds();
            remove = !(b.xMin <= kill.right && b.xMax >= kill.left && b.yMin <= kill.bottom && b.yMax >= kill.top);
        }
        if (remove) removeParticle(static_cast<size_t>(i - 1));
    }
}

void weatherEmitter::removeParticle(size_t index) {
    weatherParticle* p = active[index];
    // Hidden rather than destroyed, so that the next activation can reuse its display object.
    p->show(false);
    active.erase(active.begin() + static_cast<long>(index));
    dormant.push_back(p);
}

void weatherEmitter::update(double dt) {
    if (paused || destroyed) return;
    // Warm-up uses its own fixed step and ignores dt. The limit per frame spreads it out: 30 steps
    // with a limit of 10 take three updates. The normal step starts with the update after the last
    // one.
    if (inWarmUp) {
        int steps = 0;
        while (warmUpLoops > 0) {
            updateEmitter(warmUpDT);
            warmUpLoops -= 1;
            ++steps;
            if (steps >= warmupMaxPerFrame) break;
        }
        if (warmUpLoops <= 0) {
            inWarmUp = false;
            for (auto it = active.rbegin(); it != active.rend(); ++it) (*it)->show(true);
        }
        return;
    }
    updateEmitter(dt);
}

// Empties the scene but leaves spawn counters, timers and the frame count as they are, so emission
// carries on from there.
void weatherEmitter::resetparticles() {
    while (!active.empty()) {
        weatherParticle* p = active.back();
        active.pop_back();
        p->show(false);
        dormant.push_back(p);
    }
}

// Can be called by hand before the destructor calls it again; the flag makes the second call do
// nothing.
void weatherEmitter::destroy() {
    if (destroyed) return;
    destroyed = true;
    paused = true;
    // The lists hold raw pointers into pool_, so they are emptied before the particles are freed.
    resetparticles();
    for (auto it = pool_.rbegin(); it != pool_.rend(); ++it) (*it)->destroy();
    pool_.clear();
    dormant.clear();
    lastSpawnParticle = nullptr;
    if (ownGroup_ && ui) ui->removeSelf();
    ui = nullptr;
}

}  // namespace comps
