#pragma once
// The clean sparkle of a freshly washed zone: a group of four twinkling stars (the shared
// "art/global_assets/particles/vfx_shiny" sheet). The first twinkle comes after
// B.CLEAN_SPARKLE_DELAY ms, or after a random time from B.MIN_LOADING_SPARKLE_DELAY to
// B.MAX_LOADING_SPARKLE_DELAY when the egg is being loaded; a wave adds two extra twinkles once.
// Twinkles appear within 50 of the origin (the group's own coordinates) and run on the game clock.

#include <functional>
#include <memory>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/image.h"

namespace data::sparkles {

class Spark {
public:
    static constexpr double kTwinkleMs = 600, kReach = 50;
    platform::GroupPtr ui;
    double ox = 0, oy = 0;
    double next = 0;   // game time of the next twinkle
    int extra = 0;     // wave twinkles still due
    int twinkles = 0;  // how many have started
    void setOrigin(double x, double y) { ox = x, oy = y; }
    // Starts the twinkles that are due and sizes the running ones.
    void update();
    void removeSelf();

private:
    friend std::shared_ptr<Spark> getSpark(bool, bool);
    struct Star {
        platform::ImageObjectPtr img;
        double start = -1;  // game time it began; -1 idle
    };
    std::vector<Star> stars_;
    void twinkle(double now);
};

std::shared_ptr<Spark> getSpark(bool wave, bool loading);
// Releases the shared sheet; the next getSpark makes it again.
void destroy();
// Whether the twinkles are heard (the care scene's bathroom says so); silent by default.
std::function<bool()>& soundsOn();

}  // namespace data::sparkles
