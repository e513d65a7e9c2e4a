#pragma once
// The hatch scene's static data: the object list the scene loads (`Scene`), the three rising
// sparkle systems of the sky (`HatchRisingSystem`) and the two ray-burst timelines. The script that
// plays on it is hatchScript (hatchscene.h).

#include <vector>

#include "game/comps/effects/EffectTimeline.h"
#include "platform/value/value.h"

namespace hatch::data {

// The ordered object descriptions: "BG", "god_rays", "unlockegg_glow" (all start hidden).
platform::Value Scene();

struct RisingSystem {
    int NUM_PARTICLES = 0;
    std::vector<int> VALIDFRAMES;
    double SCALE = 1, VARIANCE = 0, SCALE_LARGE = 1, VARIANCE_LARGE = 0;
    double VEL = 0;  // vertical speed of the layer's sparkles; negative rises
};
const std::vector<RisingSystem>& HatchRisingSystem();

// 39 tracks each (three per ray); the two are identical, played at different time scales.
std::vector<comps::timeline::Track> hatchbursttimeline();
std::vector<comps::timeline::Track> unlockbursttimeline();

// The crack masks: entry i of each list belongs to shell piece i.
struct CrackMasks {
    std::vector<std::string> masknames;
    std::vector<std::pair<double, double>> localpos, localorigin;
};
const CrackMasks& eggcrackmasks();

}  // namespace hatch::data
