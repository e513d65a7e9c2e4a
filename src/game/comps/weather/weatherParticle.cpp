/*
 * Runs one recyclable particle: activate loads it with spawn arguments, the step methods advance
 * its motion, spin and life, and syncDisplay copies the result to its display object. Steps may
 * run with drawing off, in which case they change only numbers and raise flags that writeLife
 * later turns into display calls. The display object outlives a single life, since the next
 * activation keeps it when the look or shape has the same name.
 */
#include "game/comps/weather/weatherParticle.h"

#include <cmath>

#include "game/fx/partclasses.h"
#include "game/util/random.h"
#include "game/util/vectorx.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"

namespace comps {

namespace display = platform::display;

platform::ImageSheetPtr MaterialInfo::sheet() const {
    if (!look) return nullptr;
    // Built on first use and then kept, so particles sharing this entry share one sheet. A failed
    // load isn't remembered and is tried again at the next call.
    if (!sheet_) sheet_ = display::newImageSheet(look->file, platform::tbl({{"frames", look->record()["framedata"]}}));
    return sheet_;
}

// A recycled particle still holds the values of its last life, so any field added to the class
// needs a reset here as well.
void weatherParticle::activate(const SpawnArgs& a) {
    if (a.parent) parent = a.parent;
    pos = a.pos;
    vel = a.vel;
    forces = a.forces;
    dampen = a.dampen;
    constantForce = a.constantForce;
    size = a.size;
    lifetime = a.lifetime;
    rotation = a.rotation;
    mass = a.mass;
    rotateVel = a.rotateVel;
    life = 0;
    invLifetime = lifetime > 0 ? 1 / lifetime : 1;

    tangential = a.tanacc;
    radial = a.radacc;
    tuff = a.tuffacc;
    tuffVariance = a.tuffvariance;
    tuffDelayBase = a.tuffdelay;
    tuffVecL = {-1, -1};
    tuffVecR = {1, -1};
    tuffToggle = false;
    if (tuff != 0) {
        // Both directions are unit vectors pointing up and to one side, about 0.707 on each axis.
        // The first side is drawn at random so that particles don't sway in step.
        const double k = 1 / std::sqrt(2.0);
        tuffVecL = {-k, -k};
        tuffVecR = {k, -k};
        tuffToggle = util::original_random() < 0.5;
    }
    tuffLastForce = {};
    tuffCurDelay = 0;

    materialBaseScale = 1;
    // Geometry is loaded second, so when both are given the shape replaces the picture.
    loadMaterial(a.materialinfo);
    loadGeometry(a.geoinfo);

    scale = 1;
    alpha = a.alpha;
    for (int i = 0; i < 3; ++i) {
        color[i] = a.color[i];
        endColor[i] = a.endColor[i];
    }
    endSize = a.endSize;
    endAlpha = a.endAlpha;
    endRotation = a.endRotation;
    endFadeoutTime = a.endFadeoutTime;
    invmass = 1 / mass;
    // A start value that is set means the property is animated over the lifetime. All are cleared
    // first, or an animation from the previous life would go on.
    startSize.reset();
    startAlpha.reset();
    startRotation.reset();
    startColor.reset();
    if (endFadeoutTime > 0) {
        startFadeoutTime = endFadeoutTime;
        invFadeoutTime = 1 / endFadeoutTime;
    }
    if (endSize != size) startSize = size;
    if (endAlpha != alpha) startAlpha = alpha;
    if (endRotation != rotation) startRotation = rotation;
    if (endColor[0] != color[0] || endColor[1] != color[1] || endColor[2] != color[2])
        startColor = std::array<double, 3>{color[0], color[1], color[2]};
    // Drops the factor left over from an earlier display object.
    if (!material) invMaterialSize = 1;

    displayAlpha = alpha;
    alphaChanged = scaleChanged = colorChanged = false;
    // Written straight away, without waiting for a step, so the particle doesn't show its previous
    // life's look or place. With an image 64 wide, a size of 32 gives a scale of 0.5 before the
    // base scale.
    if (material) {
        material->setAlpha(alpha);
        material->setFillColor(color[0], color[1], color[2]);
        scale = size * invMaterialSize;
        applyScale();
        material->setPosition(pos.x, pos.y);
        material->setRotation(rotation);
    }
}

void weatherParticle::applyScale() {
    const double s = materialBaseScale * scale;
    material->setScale(s, s);
}

void weatherParticle::show(bool visible) {
    if (material) material->setVisible(visible);
}

// The fade-out runs after the lifetime: with a lifetime of 2 and a fade of 0.5 the particle counts
// as alive until about 2.5.
bool weatherParticle::isAlive() const { return life < lifetime || endFadeoutTime > 0; }

void weatherParticle::loadMaterial(const MaterialInfo* m) {
    // Leaves whatever display object the particle already has.
    if (!m || !m->look) return;
    const auto& look = *m->look;
    // Reuse saves building a new object and keeps its frame and size factor. The name alone isn't
    // enough, because it stays set after an object has been removed.
    if (material && materialName == look.name) {
        if (parent) parent->insert(material);
        materialBaseScale = look.basescale;
        return;
    }
    if (material) material->removeSelf();
    material = nullptr;
    auto sheet = m->sheet();
    // The old object is already gone here, so the particle goes on without a picture and the other
    // methods have to cope with a null material.
    if (!sheet) return;
    // From the platform's generator, as the emitter's other picks: which particles load a new
    // look is its own chance, and a draw here would shift the game's stream (the eggs' ids) by it.
    const int frame = m->frame > 0 ? m->frame : look.frames > 1 ? static_cast<int>(util::original_random(look.frames)) : 1;
    if (look.isSprite) {
        platform::Value rec = look.record();
        auto sprite = display::newSprite(parent, sheet, rec["sequencedata"]);
        if (sprite) {
            sprite->setFrame(frame);
            sprite->play();
        }
        material = sprite;
    } else {
        material = display::newImage(parent, sheet, frame);
    }
    if (!material) return;
    materialName = look.name;
    materialBaseScale = look.basescale;
    invMaterialSize = material->width() > 0 ? 1 / material->width() : 1;
    // Keeps particles from catching taps meant for what lies beneath them.
    material->setHitTestable(false);
}

void weatherParticle::loadGeometry(const GeoInfo* g) {
    if (!g) return;
    if (material && g->name && materialName == *g->name) {
        if (parent) parent->insert(material);
        materialBaseScale = g->basescale;
        return;
    }
    if (material) material->removeSelf();
    material = nullptr;
    // The width that size is measured against: a circle of radius 25 counts as 50, so a size of 10
    // scales it to 0.2. A polygon's width is known only once it is built.
    double w = g->width;
    if (g->type == "circle") {
        material = display::newCircle(parent, 0, 0, g->radius);
        w = 2 * g->radius;
    } else if (g->type == "polygon") {
        material = display::newPolygon(parent, 0, 0, g->vertices);
        w = material ? material->width() : 0;
    } else {
        material = display::newRect(parent, 0, 0, g->width, g->height);
    }
    if (!material) return;
    // A named shape is reused by the next activation; an unnamed one never is.
    materialName = g->name ? *g->name : kDefaultGeoName;
    materialBaseScale = g->basescale;
    invMaterialSize = w > 0 ? 1 / w : 1;
    material->setHitTestable(false);
}

void weatherParticle::stepMotion(double dt, bool draw) {
    double fx = forces.x, fy = forces.y;
    const double vx = vel.x, vy = vel.y;
    const double v2 = vx * vx + vy * vy;
    // A particle at rest has no direction to push along, and its zero length would be a divisor.
    if (v2 > 0 && (tangential != 0 || radial != 0)) {
        const double len = std::sqrt(v2);
        if (tangential != 0) {
            // (-vy, vx) is the velocity turned by a right angle. For velocity (3, 4), mass 1 and
            // an acceleration of 10, k is 2 and the push is (-8, 6), which has length 10.
            const double k = mass * tangential / len;
            fx += -vy * k;
            fy += vx * k;
        }
        if (radial != 0) {
            const double k = mass * radial / len;
            fx += vx * k;
            fy += vy * k;
        }
    }
    if (tuff != 0) {
        tuffCurDelay -= dt;
        // Draws a new gust and switches sides. The gust acts from the next step on and weakens as
        // the delay runs down: with a delay of 0.5 and steps of 0.1 the factors are 0.8, 0.6, 0.4
        // and 0.2.
        if (tuffCurDelay <= 0) {
            const double strength = *util::vectorx::getRandomValueF(tuff, tuffVariance);
            const WVec& dir = tuffToggle ? tuffVecR : tuffVecL;
            tuffLastForce = {dir.x * strength * mass, dir.y * strength * mass};
            tuffToggle = !tuffToggle;
            tuffCurDelay = tuffDelayBase;
        } else {
            // Reached only with time left on the delay, so the divisor is above zero.
            const double k = tuffCurDelay / tuffDelayBase;
            fx += tuffLastForce.x * k;
            fy += tuffLastForce.y * k;
        }
    }
    // dampen is a factor per step, not per second: 1 keeps the full speed.
    vel.x = (vx + fx * invmass) * dampen;
    vel.y = (vy + fy * invmass) * dampen;
    pos.x += vel.x * dt;
    pos.y += vel.y * dt;
    if (draw && material) material->setPosition(pos.x, pos.y);
    // The spawn force thus serves the first step alone, and from the second on the constant force
    // takes its place.
    forces = constantForce;
}

void weatherParticle::stepSpin(double dt, bool draw) {
    // When an end rotation is set, stepLife overwrites this value, so spin has to run before life.
    rotation += dt * rotateVel;
    if (draw && material) material->setRotation(rotation);
}

void weatherParticle::stepLife(double dt, bool draw) {
    if (lifetime <= 0) return;
    life += dt;
    // Capped because a particle can be stepped past its end while it waits for removal.
    const double t = std::min(1.0, life * invLifetime);
    const bool over = life >= lifetime;
    if (over && endFadeoutTime > 0) {
        endFadeoutTime = std::max(0.0, endFadeoutTime - dt);
        // Only the displayed alpha fades, while alpha stays as the base: from 0.8 with a fade of
        // 0.5, the first step of 0.1 shows 0.8 * 0.4 * 2 = 0.64.
        displayAlpha = alpha * endFadeoutTime * invFadeoutTime;
        alphaChanged = true;
    } else if (startAlpha) {
        alpha = *startAlpha + t * (endAlpha - *startAlpha);
        displayAlpha = alpha;
        alphaChanged = true;
    }
    if (startRotation) rotation = *startRotation + t * (endRotation - *startRotation);
    if (startSize) {
        size = *startSize + t * (endSize - *startSize);
        scale = size * invMaterialSize;
        scaleChanged = true;
    }
    if (startColor) {
        for (int i = 0; i < 3; ++i) color[i] = (*startColor)[i] + t * (endColor[i] - (*startColor)[i]);
        colorChanged = true;
    }
    if (draw) {
        if (material && startRotation) material->setRotation(rotation);
        writeLife();
    }
}

void weatherParticle::writeLife() {
    if (!material) {
        alphaChanged = scaleChanged = colorChanged = false;
        return;
    }
    if (alphaChanged) material->setAlpha(displayAlpha);
    if (scaleChanged) applyScale();
    // An object without a fill set keeps its look, since there is nothing to tint.
    if (colorChanged && material->fillSet()) material->setFillColor(color[0], color[1], color[2]);
    alphaChanged = scaleChanged = colorChanged = false;
}

void weatherParticle::syncDisplay() {
    if (!material) return;
    material->setPosition(pos.x, pos.y);
    material->setRotation(rotation);
    writeLife();
}

// Steps a single particle on its own, in the same order as the emitter's passes, and tells the
// caller whether to keep it.
bool weatherParticle::update(double dt) {
    stepMotion(dt);
    stepSpin(dt);
    stepLife(dt);
    return isAlive();
}

void weatherParticle::destroy() {
    if (destroyed) return;
    destroyed = true;
    if (material) material->removeSelf();
    material = nullptr;
}

}  // namespace comps
