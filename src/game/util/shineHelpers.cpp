/*
 * Drives a tilt-controlled shine image and a set of sparkle sprites. The init functions build each
 * effect in its own display group and record resting places and speeds; the update functions then
 * move, scale and turn those objects for the current tilt. Both updates clamp the tilt alike and
 * share one rule for sliding the group. A sparkle's direction and its sprite's alpha carry its
 * state from one frame to the next.
 */
#include "game/util/shineHelpers.h"

#include <algorithm>
#include <typeinfo>

#include "framework/qvl1000/qvServices.h"
#include "game/util/random.h"

namespace util::shine {

using platform::tbl;
using platform::Value;

namespace {

// Half the tilt range: the curves below are widest at a = 0.5 and reach 0 at -6 and 7.
constexpr double kHalfRangeSquared = 42.25;

double clampedTilt(const TiltRecord& t) { return std::clamp(t.ax, -6.0, 7.0); }

void slide(platform::DisplayObject& group, double ox, double oy, double heightModifier, const TiltRecord& t, double a) {
    // The group moves by equal amounts along x and y with opposite signs: heightModifier 175, maxr
    // 35 and a = 7 give a step of 175 / 35 * 7 * 3 = 105. A maxr of 0 means no movement instead of
    // a division by zero.
    double step = t.maxr != 0 ? heightModifier / t.maxr * a * 3 : 0;
    group.setPosition(ox - step, oy + step);
}

int wholeRandom(int a, int b) { return static_cast<int>(util::random(a, b)); }

}  // namespace

std::unique_ptr<ShineGroup> shineInit(const Value& bodyData, double height) {
    auto s = std::make_unique<ShineGroup>();
    s->group = platform::display::newGroup(nullptr);
    s->group->setPosition(0, 0);
    s->heightModifier = height / 2;
    s->shine = platform::display::newImage(s->group, kShineImage);
    s->shine->setPosition(0, height / 2);
    Value opacity = bodyData.get("shiny").get("opacity");
    s->shine->setAlpha(opacity.isNumber() ? opacity.toNumber() : 1);
    s->shine->setBlendMode("add");
    return s;
}

std::unique_ptr<SparkleGroup> sparkleInit(const Value&, double w, double h) {
    auto g = std::make_unique<SparkleGroup>();
    g->group = platform::display::newGroup(nullptr);
    g->oy = h / 2;
    g->heightModifier = h / 2;
    Value frames = tbl({});
    frames.set(1, tbl({{"x", 3}, {"y", 3}, {"width", 249}, {"height", 261}}));
    auto sheet = platform::display::newImageSheet(
        kSparkleSheet, tbl({{"frames", frames}, {"sheetContentWidth", 512}, {"sheetContentHeight", 512}}));
    Value seq = tbl({{"name", "sparkle"}, {"start", 1}, {"count", 1}, {"time", 1000}, {"loopCount", 0}});
    for (int i = 1; i <= kSparkles; ++i) {
        Sparkle s;
        s.sprite = platform::display::newSprite(g->group, sheet, seq);
        // A sprite that could not be made is left out, so the list may be shorter than kSparkles
        // and sparkleUpdate can use each sprite unchecked.
        if (!s.sprite) continue;
        s.sprite->play();
        s.sprite->setScale(0.1, 0.1);
        s.sprite->setAlpha(0);
        s.sprite->setRotation(wholeRandom(1, 360));
        s.rotationAmount = wholeRandom(1, 3);
        s.scaleSpeed = wholeRandom(10, 15) * 0.01;
        s.maxScale = wholeRandom(5, 6) * 0.1;
        bool odd = i % 2 == 1;
        // Even steps from 0.2 to 0.8 of the width, taken from the centre, then 60 to alternate
        // sides and some scatter. For w = 300 the first sparkle stands at -150 + 60 + 60 = -30,
        // give or take 25.
        s.ox = -w / 2 + 0.2 * w + (0.6 * w / 9) * (i - 1) + (odd ? 60 : -60) + wholeRandom(-25, 25);
        s.oy = -25 + 5 * i + 0.25 * h + (0.5 * h / 9) * (i - 1) + (odd ? -60 : 60) + wholeRandom(-25, 25) - h / 2;
        s.sprite->setPosition(s.ox, s.oy);
        g->sparkle.push_back(std::move(s));
    }
    return g;
}

void shineUpdate(ShineGroup& s, const TiltRecord& t) {
    double a = clampedTilt(t);
    slide(*s.group, s.ox, s.oy, s.heightModifier, t, a);
    double scale = std::clamp(1.3 - (1.3 / kHalfRangeSquared) * (a - 0.5) * (a - 0.5), 0.05, 1.3);
    s.shine->setScale(scale, scale);
    s.shine->setRotation(std::clamp(5 - a, -2.0, 12.0));
}

void sparkleUpdate(SparkleGroup& g, const TiltRecord& t) {
    double a = clampedTilt(t);
    slide(*g.group, g.ox, g.oy, g.heightModifier, t, a);
    // Draws the sparkles towards the group's origin as the tilt leaves 0.5: a = 3.75 gives 1 -
    // 10.5625 / 42.25 = 0.75 of their resting distance.
    double spread = std::clamp(1 - (1 / kHalfRangeSquared) * (a - 0.5) * (a - 0.5), 0.05, 1.0);
    bool moving = std::abs(t.ax - t.lastax) > 0.1;
    bool hidden = t.ax < -6.5 || t.ax > 7.5;
    // One draw per sparkle, in their order. Through the game's generator the draw is inline, so
    // its chain of steps runs beside the sparkles' own work instead of ahead of it.
    auto& rng = qvl1000::rng();
    auto* game = typeid(rng) == typeid(util::Random) ? static_cast<util::Random*>(&rng) : nullptr;
    for (size_t i = 0; i < g.sparkle.size(); ++i) {
        Sparkle& s = g.sparkle[i];
        auto& sp = *s.sprite;
        if (moving && (game ? game->drawAtMost(1, 100, 5) : rng.random(1, 100) <= 5)) {
            sp.setAlpha(1);
            s.direction = 1;
        }
        // Only a lit sparkle advances. From scale 0 with speed 0.15 and maximum 0.5 it goes 0.15,
        // 0.3, 0.45, 0.5, then 0.35, 0.2, and at 0.05 it is set to 0 and goes dark.
        if (sp.alpha() == 1 && s.direction != 0) {
            double scale = sp.xScale() + s.direction * s.scaleSpeed;
            if (s.direction == 1 && scale >= s.maxScale) {
                scale = s.maxScale;
                s.direction = -1;
            } else if (s.direction == -1 && scale <= 0.1) {
                scale = 0;
                s.direction = 0;
                sp.setAlpha(0);
            }
            sp.setScale(scale, scale);
        }
        sp.setPosition(s.ox * spread, s.oy * spread);
        sp.rotate(s.rotationAmount);
        // This comes last so that it also overrides a sparkle lit in this same frame. With alpha 0
        // the sparkle keeps its scale until a later draw lights it again.
        if (hidden) sp.setAlpha(0);
    }
}

}  // namespace util::shine
