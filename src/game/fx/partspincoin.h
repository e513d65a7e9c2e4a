#pragma once
// partspincoin: a coin on the 2D particle base that spins (a four-frame sprite at "slow", "fast",
// "turbo" or a custom cycle, a still picture, or a flat coin whose turn is faked by squeezing its
// width), bounces inside a box (the particle's screen edges by default), settles on the box's
// floor and slides to a stop, can be touched, and can fly in a straight line to a target and die
// there. It reports each step once to its host through `fn(coin, kind)`: "touch", "settle",
// "arrived", "destroy" (a coin removed before anything else reports only "destroy").
//
// Options in pargs: useFakeSpin, source, spinsetting, spinspeed (custom cycle in ms; the fake turn's
// radians per second), spinspeedMin/Max, scale (1), scaleVelocity or scaleVelocityMin/Max (scale
// per second; growth stops for good at 1), noscaleduringfollow, flystart (ms before the flight),
// flytime (ms), flyvelocity (points per second: sets the flight time at departure), flytarget {x, y},
// minx, maxx, miny, maxy, dampx (0.8), dampy (0.5), grounddampening (0.4 of the sliding speed kept
// per second), notouch, fn.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace fx {

class partspincoin : public qvl1000::qv2DParticle {
public:
    static constexpr const char* kSpinSheet = "art/minigames/space_egg/vfx_coin_spin";
    static constexpr const char* kFlatCoin = "art/global_assets/icon/icon_coin_straight.png";
    static constexpr double kSlow = 536, kFast = 134, kTurbo = 66;  // ms a turn

    static std::shared_ptr<partspincoin> create(const platform::Value& options = {}) {
        return make<partspincoin>(options);
    }
    const char* typeName() const override { return "partspincoin"; }

    std::string name = "spincoin";
    double dampx = 0.8, dampy = 0.5, grounddampening = 0.4, spinspeed = 6, scaleclamp = 1;
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    bool fakeSpin = false;
    double spinvel = 0;
    int side = 1;
    double coinwidth = 0, minScale = 1, halfw = 0, halfh = 0, scale = 1;
    std::optional<double> scaleVelocity;
    bool noscaleduringfollow = false;
    // Flight: flystart counts down in ms; timetotarget and followtime are seconds.
    std::optional<double> flystart, flytime, flyvelocity, timetotarget;
    std::optional<platform::Point> flytarget;
    double followtime = 0, startx = 0, starty = 0, startscale = 1, diffx = 0, diffy = 0;
    // The host's callback (pargs.fn, a function of (coin, kind)) and its native twin.
    platform::Value hostFn;
    std::function<void(partspincoin&, const std::string&)> report;
    // Set by a host on the coins of a flight (the share a coin carries).
    double flyCoins = 0;
    platform::DisplayObjectPtr image;

    void init(const platform::Value& options) override;
    void update() override;
    void onSettle();
    // target (0, 0 when absent), time in ms (0: arrives on the next step).
    void flytotarget(std::optional<platform::Point> target, double timeMs);
    void updatefollow(double dt);
    void cancelFly();
    bool flying() const { return timetotarget.has_value(); }

protected:
    void teardown() override;

private:
    void tell(const std::string& kind);
    platform::SpriteObjectPtr makeSpinSprite(const platform::GroupPtr& g, const platform::Value& pargs);
};

}  // namespace fx
