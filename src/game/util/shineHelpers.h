#pragma once
// The shine and the sparkles of a shiny egg: the shine slides along the egg's diagonal, grows and
// turns with the device's tilt; sparkles light at random while the device moves, grow, shrink and
// go out. The egg actor builds them and calls the updates every frame while the egg is shiny; the
// updates only set properties of existing objects (nothing is allocated per frame).

#include <memory>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/sprite.h"
#include "platform/value/value.h"

namespace util::shine {

// The egg actor's tilt reader: the device's tilt in degrees (limited to +-maxr), the reading
// before, and the limit (B.sleepMaxRotation).
struct TiltRecord {
    double ax = 0, lastax = 0, maxr = 35;
};

struct ShineGroup {
    platform::GroupPtr group;
    double ox = 0, oy = 0;
    platform::ImageObjectPtr shine;
    double heightModifier = 0;
};

struct Sparkle {
    platform::SpriteObjectPtr sprite;
    double scaleSpeed = 0.1, maxScale = 0.5, ox = 0, oy = 0, rotationAmount = 1;
    int direction = 0;  // 1 growing, -1 shrinking, 0 idle
};

struct SparkleGroup {
    platform::GroupPtr group;
    double ox = 0, oy = 0;
    std::vector<Sparkle> sparkle;
    double heightModifier = 0;
};

inline constexpr const char* kShineImage = "art/particles/shine.png";
inline constexpr const char* kSparkleSheet = "art/particles/hatchparts.png";
inline constexpr int kSparkles = 10;

// bodyData.shiny.opacity sets the shine's opacity (1 when absent).
std::unique_ptr<ShineGroup> shineInit(const platform::Value& bodyData, double height);
std::unique_ptr<SparkleGroup> sparkleInit(const platform::Value& bodyData, double width, double height);
void shineUpdate(ShineGroup& shine, const TiltRecord& tilt);
void sparkleUpdate(SparkleGroup& sparkles, const TiltRecord& tilt);

}  // namespace util::shine
