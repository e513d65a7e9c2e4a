#pragma once
// Rising gold sparkles (`partrisingblob`): each particle starts at a random point of the visible
// screen with a random frame of its sheet, rises at its own speed and comes back in at the bottom
// once it has left the top. The title screen keeps ten of them behind the box.

#include <memory>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace vfx::partrisingblob {

constexpr const char* kSheet = "art/particles/risingblob";

struct Config {
    std::vector<int> validFrames = {1, 2, 3, 4, 5};
    double scale = 0.5, variance = 0.25, scaleLarge = 0.5, varianceLarge = 0.25;
    double vel = -100;  // points a second; negative rises
};

struct Options {
    int frame = 1;
    double x = 0, y = 0, vel = 0, scale = 1;
};

// A random frame of the list, a random point of the visible screen, the configured velocity and a
// scale (frames 1 and 3 take the large scale), each drawn from the game's generator.
Options getParticleOptions(const Config& config);

class Particle {
public:
    static std::shared_ptr<Particle> create(const platform::GroupPtr& parent, const Options& options);
    // Moves by the velocity over the frame time; back in at the bottom once above the top.
    void update(double seconds);
    platform::ImageObjectPtr image;
    double vel = 0;
};

}  // namespace vfx::partrisingblob
