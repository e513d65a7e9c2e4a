#pragma once
// The weather layer's particle emitter (and a shooting star's trail): a fixed pool of weather
// particles spawned on a shape or at an inherited position, by rate, by distance or in bursts,
// each with its own random ranges, stepped every frame in three flat passes (motion, spin,
// life), with dead or far-away particles removed over a window of 30 steps.
//
// Options are the weather data's emitter tables (see docs/weather.md for every key). Ranges
// (x ± v) and whole numbers come from the platform's own generator, never the game's seeded one;
// only a material's first frame is drawn from the game's generator.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/comps/weather/weatherParticle.h"
#include "platform/display/group.h"
#include "platform/value/value.h"

namespace comps {

class weatherEmitter {
public:
    // The options' own group draws the particles when given, else the emitter makes one.
    static std::unique_ptr<weatherEmitter> create(const platform::Value& options, const platform::GroupPtr& parent = nullptr);
    ~weatherEmitter();

    void resume() { paused = false; }
    void pause() { paused = true; }
    void setPosition(double x, double y);
    void setVelocity(double x, double y) { velocity = {x, y}; }
    void update(double dt);
    bool updateEmitter(double dt);
    void spawn();
    void resetparticles();
    void destroy();

    // The kill rectangle as resolved at construction.
    struct Rect {
        double left = 0, right = 0, top = 0, bottom = 0;
    };
    enum class Mode { none, rate, distance, burst };

    platform::GroupPtr ui;
    std::vector<weatherParticle*> active, dormant;
    WVec position, velocity, gravity;
    double numToSpawn = 0, burstTimer = 0, burstNextTime = 0, emitdistancesqr = 0;
    std::optional<WVec> lastSpawnPosition;
    weatherParticle* lastSpawnParticle = nullptr;
    long frameCount = 0;
    Mode mode = Mode::none;
    Rect kill;
    bool paused = true, inWarmUp = false, destroyed = false;
    double warmUpDT = 0, warmUpLoops = 0, warmupMaxPerFrame = 0;

    // Resolves a shape field: a number, "screen-width", "screen-height", "screen-center-x",
    // "screen-center-y"; any other text 0 with a warning.
    static double fixupValue(const platform::Value& v);

private:
    weatherEmitter() = default;
    void init(const platform::Value& options, const platform::GroupPtr& parent);
    WVec spawnPosition();
    WVec spawnVelocity();
    void buildArgs(SpawnArgs& a);
    void checkSpawnUpdate(double dt);
    void setupNextBurstTime();
    void removeDeadParticles();
    void removeParticle(size_t index);

    struct Range {
        std::optional<double> base;
        double var = 0;
    };
    Range r(const char* key, const char* varKey) const;
    platform::Value opts_;
    std::vector<std::unique_ptr<weatherParticle>> pool_;
    bool ownGroup_ = false, inheritPosition_ = false, inheritVelocity_ = false, edgeonly_ = false;
    bool positionSet_ = false;
    std::optional<double> posVariance_;
    std::string shapeType_;
    double sx_[4] = {0, 0, 0, 0}, radius_ = 0;  // line x1 y1 x2 y2, or rect/circle/point x y w h
    Range mass_, dampen_, size_, endSize_, lifetime_, rotation_, endRotation_, rotVel_, alpha_, endAlpha_,
        fadeout_, tan_, radial_, tuffDelay_, velAngle_, velSpeed_, linAngle_, linMag_, burstTime_, burstAmount_;
    double tuffAcc_ = 0, tuffAccVar_ = 0, emitrate_ = 0;
    double color_[3] = {1, 1, 1}, colorVar_[3] = {0, 0, 0}, endColorBase_[3] = {1, 1, 1}, endColorVar_[3] = {0, 0, 0};
    bool hasEndColor_ = false;
    std::vector<MaterialInfo> materials_;
    std::optional<GeoInfo> geo_;
};

}  // namespace comps
