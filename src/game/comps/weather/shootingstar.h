#pragma once
// Shooting stars: one bright star that crosses the night sky ("shootingstar"), or a meteor
// shower of small rocks launched every 1 to 3 s (option storm, stormsize rocks, default 10).
// Each star is a lone weather particle (the head, in a straight line) and a weather emitter that
// follows it and leaves growing, slowing, fading dots (the trail); a head past x 1000 or at the
// end of its life goes, and takes its trail with it. The single star never completes; a shower
// does once more than one rock was launched and none is left.

#include <memory>
#include <vector>

#include "game/comps/weather/skyDecor.h"
#include "game/comps/weather/weatherEmitter.h"
#include "game/comps/weather/weatherParticle.h"

namespace comps {

class shootingstar : public SkyDecor {
public:
    struct Rock {
        std::unique_ptr<weatherParticle> leader;
        std::unique_ptr<weatherEmitter> emitter;
    };
    const char* module() const override { return "shootingstar"; }
    void build(const platform::Value& options) override;
    void update() override;
    // A step of dt seconds (update takes the frame's).
    void step(double dt);
    bool hasCompletion() const override { return true; }
    bool isComplete() const override { return isDone; }
    void destroy() override;

    void addrock(bool small);
    void spawnStormRock();
    void initializeSpawnTimer();

    std::vector<Rock> rocks;
    bool isStorm = false, isDone = false;
    int stormsize = 10, totalSpawned = 0;
    double spawnTimer = 0;
    // The ambient form (a weather record's shooting stars) sends a new star after each one.
    bool ambient = false;
    GeoInfo bigGeo, smallGeo;
};

std::shared_ptr<SkyDecor> makeShootingStar(bool ambient);

}  // namespace comps
