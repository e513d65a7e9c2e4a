#pragma once
// The lightning bolt of the sky event "lightning": a forked bolt from (200, -10) to (427, 640)
// grown by repeated midpoint displacement (generations 1 to 4 split, 5 drawn), one split a frame
// from the game's generator, so every bolt is new; drawn at once when done, with "evt_lightning".

#include <list>
#include <map>

#include "game/comps/weather/skyDecor.h"
#include "game/comps/weather/weatherParticle.h"

namespace comps {

class lightning : public SkyDecor {
public:
    struct Segment {
        WVec a, b;
    };
    const char* module() const override { return "lightning"; }
    void build(const platform::Value& options) override;
    void update() override;
    bool hasCompletion() const override { return true; }
    bool isComplete() const override { return isDone; }
    void destroy() override;

    void startnewsegment();
    // One split; true once the bolt is complete.
    bool startBolt2();
    void generateboltdisplay();
    size_t CountSegments(int gen = 1) const;

    std::map<int, std::list<Segment>> generation;
    std::list<Segment>::iterator next;
    int curGeneration = 1, maxGenerations = 5, updates = 0, forks = 0;
    double curDisp = 50;
    bool boltDisplayed = false, isDone = false;
    platform::GroupPtr lineGroup;
};

std::shared_ptr<SkyDecor> makeLightning();

}  // namespace comps
