#pragma once
// One particle of the weather emitter (and the head of a shooting star): made once, empty, and
// activated again and again from a pool with fresh spawn values. It keeps its display object
// between lives and makes a new one only when the material or geometry name changes.
//
// The step has three parts (motion, spin, life), which the emitter runs over all its particles
// one part after the other; `update` runs them for a lone particle. The force of a step is added
// to the velocity whole, not scaled by the step's length: that is the weather's feel, kept.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/image.h"

namespace fx {
struct WeatherLook;
}

namespace comps {

struct WVec {
    double x = 0, y = 0;
};

// A sprite-sheet material: one of the weather looks, with an optional fixed frame (1-based).
struct MaterialInfo {
    const fx::WeatherLook* look = nullptr;
    int frame = 0;
    // The look's sheet, made on first use and shared by the particles of its owner.
    platform::ImageSheetPtr sheet() const;
    mutable platform::ImageSheetPtr sheet_;
};

// A simple shape: "circle", "polygon", anything else a rectangle.
struct GeoInfo {
    std::string type;
    double radius = 25;
    std::vector<double> vertices{0, -110, 27, -35, 105, -35};
    double width = 50, height = 50, basescale = 1;
    std::optional<std::string> name;
};

struct SpawnArgs {
    platform::GroupPtr parent;
    WVec pos, vel, forces, constantForce;
    double mass = 1, dampen = 1, size = 1, endSize = 1, lifetime = 0, endFadeoutTime = 0;
    double rotation = 0, endRotation = 0, rotateVel = 0, alpha = 1, endAlpha = 1;
    double color[3] = {1, 1, 1}, endColor[3] = {1, 1, 1};
    double tanacc = 0, radacc = 0, tuffacc = 0, tuffvariance = 0, tuffdelay = 0;
    const MaterialInfo* materialinfo = nullptr;
    const GeoInfo* geoinfo = nullptr;
};

class weatherParticle {
public:
    static constexpr const char* kDefaultGeoName = "test geo particle";

    void activate(const SpawnArgs& a);
    void show(bool visible);
    bool isAlive() const;
    // The three parts of a step. The emitter runs them without display writes (draw false) and
    // then writes each display object once (syncDisplay), which keeps every particle's object in
    // the cache for one visit a frame instead of three.
    void stepMotion(double dt, bool draw = true);
    void stepSpin(double dt, bool draw = true);
    void stepLife(double dt, bool draw = true);
    void syncDisplay();
    // A whole step for a particle no emitter drives; false once it is no longer alive.
    bool update(double dt);
    const platform::DisplayObjectPtr& getMaterial() const { return material; }
    void loadMaterial(const MaterialInfo* m);
    void loadGeometry(const GeoInfo* g);
    void destroy();

    platform::GroupPtr parent;
    WVec pos, vel, forces, constantForce;
    double dampen = 1, mass = 1, invmass = 1, size = 1, scale = 1, life = 0, lifetime = 0, invLifetime = 1;
    double rotation = 0, rotateVel = 0, tangential = 0, radial = 0;
    double tuff = 0, tuffVariance = 0, tuffDelayBase = 0, tuffCurDelay = 0;
    bool tuffToggle = false;
    WVec tuffVecL, tuffVecR, tuffLastForce;
    double alpha = 1, color[3] = {1, 1, 1};
    double endSize = 1, endAlpha = 1, endRotation = 0, endColor[3] = {1, 1, 1};
    double endFadeoutTime = 0, startFadeoutTime = 0, invFadeoutTime = 0;
    std::optional<double> startSize, startAlpha, startRotation;
    std::optional<std::array<double, 3>> startColor;
    platform::DisplayObjectPtr material;
    std::string materialName;
    double materialBaseScale = 1, invMaterialSize = 1;
    // The alpha shown (the fade-out scales the particle's alpha) and what changed this step.
    double displayAlpha = 1;
    bool alphaChanged = false, scaleChanged = false, colorChanged = false;
    bool destroyed = false;

private:
    void applyScale();
    void writeLife();
};

}  // namespace comps
