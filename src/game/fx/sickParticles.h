#pragma once
// The sickness particle and effect modules, found by the names the sickness table gives
// (data::sicknessData: `particles[].source`, `staticVisuals[].source`). The egg actor's sickness
// look (comps/sickLooks) asks the registry; a name nobody registered draws nothing (logged once).
//
// Timed pieces ("sickEggCold" snowflakes drifting down, "sickEggTerror" falling drops,
// "sickEggSoftBoiled" sweat drops, "sickEggCutePoison" butterflies and flowers circling the egg):
// getPart(time, context) gives a piece in the context's group; update(now) steps it once a frame
// (now: the application's ms; age = (now - time) / 1000 s), its fade-out starting once the age
// passes B.SICK_EGG_COLD_DELAY, B.SICK_SOFT_BOILED_DELAY or B.SICK_CUTE_FADE_DELAY (seconds; a
// value that is no positive number takes the shipped one); handleRemoval() is true once, when it
// has finished (its picture released then); removeSelf() ends it at once. Effect modules:
// "sickEggSoftBoiledHeat" (the looping shimmer over the egg's top) and "sickEggCuteBarf" (the barf
// at the mouth: its start once, then its last two frames looping).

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
    double bodyX = 0, bodyW = 0, bodyH = 0;
    double mouthX = 0, mouthY = 0;
    int idx = 1;
};

class SickPart {
public:
    virtual ~SickPart() = default;
    platform::DisplayObjectPtr obj;    // the piece (a group for the circling ones)
    platform::DisplayObjectPtr faded;  // what fades inside it (obj itself when unset)
    double born = 0;                 // ms
    double delay = 0;                // s before the fade-out
    double fadeMs = 100;
    bool done = false, reported = false;
    double age(double now) const { return (now - born) / 1000; }
    // now: the application's ms; frameSeconds: the frame's share of a second.
    virtual void update(double now, double frameSeconds);
    // True once, when finished (faded out and ready); its picture is released then.
    bool handleRemoval();
    // Whether a faded piece may finish (a flake only once past its delay).
    virtual bool ready() const { return true; }
    void removeSelf();

protected:
    // The fade-out's alpha at an age past the delay.
    double fadeAlpha(double now) const;
};

// The shipped delays (seconds) and the tuning value that replaces them when it is a positive number.
double delayOf(const char* key, double shipped);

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
