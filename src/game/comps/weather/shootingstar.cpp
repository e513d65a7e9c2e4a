/*
 * Moves heads across the sky and drags a trail emitter behind each. build either delays one big
 * star or arms the spawn timer of a shower, and both ways lead to addrock, which pairs a head with
 * its emitter in rocks. step then does all the work: it launches storm rocks, advances the heads,
 * copies their position and velocity to the emitters and drops finished pairs. isDone is set there
 * too, from the launch count and the empty list.
 */
#include "game/comps/weather/shootingstar.h"

#include <cmath>

#include "game/comps/weather/skyDecorsShared.h"
#include "game/util/random.h"
#include "game/util/vectorx.h"

namespace comps {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

constexpr double kPi = 3.14159265358979323846;

Value trailOptions(bool small) {
    // Small and big trails differ just in dot radius (3 or 13) and in the particle cap (25 or 50).
    const double r = small ? 3 : 13;
    return tbl({{"maxparticles", small ? 25 : 50},
                {"geoinfo", tbl({{"type", "circle"}, {"radius", r}, {"name", "theone"}, {"basescale", 1}, {"width", 50}, {"height", 50}})},
                {"inheritPosition", true},
                {"posVariance", 0},
                {"inheritVelocity", true},
                {"velSpeedVariance", 0},
                {"velAngleVariance", 2},
                {"gravityAngle", 270},
                {"gravitySpeed", 0},
                {"emitrate", 5},
                {"screenkillbounds", tbl({{"bottom", "default"}})},
                {"mass", 1},
                {"massVariance", 0},
                {"dampen", 0.98},
                {"dampenVariance", 0},
                {"size", 1},
                {"sizeVariance", 0},
                {"sizeLifeEnd", 11},
                {"lifetime", 4},
                {"lifetimeVariance", 1},
                {"alpha", 1},
                {"alphaLifeEnd", 1},
                {"color", arr({1, 1, 1})},
                {"colorVariance", arr({0, 0, 0})},
                {"colorLifeEnd", arr({1, 1, 1})},
                {"colorLifeEndVariance", arr({0, 0, 0})},
                {"rotationLifeEnd", 0},
                {"fadeoutLifeEnd", 1},
                {"fadeoutLifeEndVariance", 0.1}});
}

}  // namespace

void shootingstar::build(const Value& options) {
    // The heads are given the addresses of these two, so they are members and not locals. Their
    // radii match those of the trail dots.
    bigGeo.type = smallGeo.type = "circle";
    bigGeo.radius = 13;
    smallGeo.radius = 3;
    bigGeo.name = smallGeo.name = std::string("theone");
    isStorm = options["storm"].truthy();
    if (isStorm) {
        stormsize = static_cast<int>(options["stormsize"].toNumber(10));
        initializeSpawnTimer();
    } else {
        afterMs(*this, 100, [this] { addrock(false); });
    }
}

void shootingstar::initializeSpawnTimer() { spawnTimer = *util::vectorx::getRandomValueF(2, 1); }

void shootingstar::addrock(bool small) {
    Rock rock;
    rock.leader = std::make_unique<weatherParticle>();
    SpawnArgs a;
    a.parent = ui;
    a.geoinfo = small ? &smallGeo : &bigGeo;
    a.pos = small ? WVec{-50, *util::vectorx::getRandomValueF(45, 55)} : WVec{-50, -10};
    const double ang = 350 * kPi / 180;
    // Screen y grows downwards, so the minus makes 350 degrees a gentle descent: about 59 units
    // right and 10 down per second. From x -50 a big star passes 1000 after some 18 s, well within
    // its life of 60; a small rock ends with its 15 s, near x 836.
    a.vel = {60 * std::cos(ang), -60 * std::sin(ang)};
    a.size = a.endSize = small ? 1 : 10;
    a.lifetime = small ? 15 : 60;
    rock.leader->activate(a);
    rock.emitter = weatherEmitter::create(trailOptions(small), ui);
    rock.emitter->resume();
    // Placed on the head at once, so the emitter does not start from its own default position.
    rock.emitter->setPosition(rock.leader->pos.x, rock.leader->pos.y);
    rock.emitter->setVelocity(rock.leader->vel.x, rock.leader->vel.y);
    rocks.push_back(std::move(rock));
}

void shootingstar::spawnStormRock() {
    if (stormsize <= 0) return;
    addrock(true);
    // stormsize counts the rocks still to launch. totalSpawned counts those launched, and step
    // needs it to tell a shower that is over from one that has not begun.
    --stormsize;
    ++totalSpawned;
}

void shootingstar::update() { step(frameSeconds()); }

void shootingstar::step(double dt) {
    if (destroyed) return;
    if (isStorm) {
        spawnTimer -= dt;
        // One rock a step at most, however long dt is. After the last rock the timer runs on, but
        // spawnStormRock returns at once.
        if (spawnTimer <= 0) {
            spawnStormRock();
            initializeSpawnTimer();
        }
    }
    // Backwards, so that erasing rock i does not shift the ones still to be visited.
    for (size_t i = rocks.size(); i-- > 0;) {
        Rock& r = rocks[i];
        if (r.leader) {
            const bool alive = r.leader->update(dt);
            if (!alive || r.leader->pos.x > 1000) {
                r.leader->destroy();
                r.leader = nullptr;
            } else if (r.emitter) {
                // The emitter follows before its own update below, so new dots start from where
                // the head is now.
                r.emitter->setPosition(r.leader->pos.x, r.leader->pos.y);
                r.emitter->setVelocity(r.leader->vel.x, r.leader->vel.y);
            }
        }
        if (r.emitter) {
            r.emitter->update(dt);
            // A trail without a head is destroyed in the same step, so the pair is erased just
            // below.
            if (!r.leader) {
                r.emitter->destroy();
                r.emitter = nullptr;
            }
        }
        if (!r.leader && !r.emitter) {
            rocks.erase(rocks.begin() + static_cast<long>(i));
            // The next star comes 8 to 20 s after the last has gone. The launch is deferred by a
            // timer, so rocks does not change inside this loop.
            if (ambient && !isStorm && rocks.empty()) afterMs(*this, util::random(8000, 20000), [this] { addrock(false); });
        }
    }
    // Storm rocks last 15 s and start at most about 3 s apart, so the list does not run empty
    // between launches.
    if (totalSpawned > 1 && rocks.empty()) isDone = true;
}

void shootingstar::destroy() {
    if (destroyed) return;
    for (auto& r : rocks) {
        if (r.leader) r.leader->destroy();
        if (r.emitter) r.emitter->destroy();
    }
    rocks.clear();
    SkyDecor::destroy();
}

std::shared_ptr<SkyDecor> makeShootingStar(bool ambient) {
    auto s = std::make_shared<shootingstar>();
    // Set before build, and read in step when a star ends.
    s->ambient = ambient;
    return s;
}

}  // namespace comps
