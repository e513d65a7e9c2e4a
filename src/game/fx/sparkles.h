#pragma once
// The egg's sparkles on a sparkly-clean zone: a group of four sprites on the sparkle particle's
// sheet (fx::sharedSheet("partsparkle")), each with the sequence "shine" (frames 1, 2, 3, 4, 4, 4, 4,
// 3, 2, 1 once in 500 ms): the main sparkle at scale 0.3, the half sparkle and two wave sparkles at
// 0.15. The main one first shines B.CLEAN_SPARKLE_DELAY ms after creation (a random
// B.MIN_LOADING_SPARKLE_DELAY..B.MAX_LOADING_SPARKLE_DELAY while the egg loads), then every
// B.MIN_SPARKLE_TIME..B.MAX_SPARKLE_TIME; the half one always 500 ms after it; the waves (only with
// `wave`) once, 1000 ms after the first. Each shine: a random whole offset -50..50 from the origin on
// each axis, a random whole rotation -25..25, and "sparkle_01".."_03" while the care scene shows its
// bathroom. A sprite that is not playing is hidden. A tuning value that is no positive number takes
// the shipped one (logged). Times are the actor's face clock (the game clock).

#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/sprite.h"

namespace data::sparkles {

class Spark {
public:
    static constexpr double kReach = 50, kHalfLag = 500, kWaveLag = 1000;
    platform::GroupPtr ui;
    double ox = 0, oy = 0;
    double mainAt = 0, halfAt = 0, wavesAt = 0;  // when each shines next
    int extra = 0;     // wave sparkles still due (2 with a wave, else 0)
    int twinkles = 0;  // how many shines have started
    platform::SpriteObjectPtr main, half;
    std::vector<platform::SpriteObjectPtr> waves;
    void setOrigin(double x, double y) { ox = x, oy = y; }
    void update();
    void removeSelf();

private:
    void shine(const platform::SpriteObjectPtr& s);
};

std::shared_ptr<Spark> getSpark(bool wave, bool loading);
// Unloads the sparkle particle's sheet; the next getSpark loads it again.
void destroy();
// Whether the shines are heard (the game installs: while the care scene shows its bathroom;
// never until then), and how a shine's sound is played (the game installs its audio service).
std::function<bool()>& soundsOn();
std::function<void(const std::string& sound)>& playSound();
inline constexpr const char* kSparkleSounds[] = {"sparkle_01", "sparkle_02", "sparkle_03"};

}  // namespace data::sparkles
