#pragma once
// The sickness particle and effect modules, found by the names the sickness table gives
// (data::sicknessData: `particles[].source`, `staticVisuals[].source`). The egg actor's sickness
// look (comps/sickLooks) asks the registry; a name nobody registered draws nothing (logged once).
//
// Particle modules ("sickEggTerror", "sickEggCutePoison", "sickEggCold"): getPart(time, context)
// gives a particle in the context's group that drifts, turns and fades over its life; update(now)
// steps it, handleRemoval() is true once it has finished (its picture released then), removeSelf()
// ends it at once. Effect modules: "sickEggSoftBoiledHeat" (a heat shimmer looping on the body's top)
// and "sickEggCuteBarf" (the barf beside the mouth, growing in), each a picture in the group.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/object.h"

namespace fx::sick {

// What a module draws into and around: the actor's body group, the body's size, the mouth's place
// in that group, and the particle's number in its batch (from 1).
struct Context {
    platform::GroupPtr eggUI;
    double bodyW = 0, bodyH = 0;
    double mouthX = 0, mouthY = 0;
    int idx = 1;
};

class SickPart {
public:
    platform::DisplayObjectPtr obj;
    double born = 0, life = 1500, vx = 0, vy = 0, spin = 0;
    bool done = false;
    // now: the platform's ms; frameSeconds: the frame's share of a second.
    void update(double now, double frameSeconds);
    // True once finished; its picture is released then.
    bool handleRemoval();
    void removeSelf();
};

using PartModule = std::function<std::shared_ptr<SickPart>(double time, const Context& c)>;
using EffectModule = std::function<platform::DisplayObjectPtr(const Context& c)>;

// Registers (or replaces) a module under its name; the shipped ones are there from the start.
void registerPart(const std::string& name, PartModule module);
void registerEffect(const std::string& name, EffectModule module);
// The module of a name; null for a name nobody registered (logged once per name).
const PartModule* findPart(const std::string& name);
const EffectModule* findEffect(const std::string& name);
std::vector<std::string> partNames();

}  // namespace fx::sick
