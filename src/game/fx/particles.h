#pragma once
// The small effects of the celebrations: reward coins that fly out and land, smoke puffs, hatch
// sparkles, confetti and the ray spinner. The particles sit on the framework's particle bases and
// live in a 2D layer, which steps them and removes them once dead.
//
// partrewardcoin (a 3D particle over the ground plane), pargs: fn (called once, with the coin,
// when it settles or is destroyed first), value (1), maxy (the lowest y it may reach: the screen
// height), bounce (0.8), notouch, usespincoin, spinsetting ("fast"). It bounces back from the
// screen's left and right edges.
// partsmoke, parthatchsparkle, partconfetti: 2D particles drawn from the effect sheets
// (vfx_poof, vfx_shiny, vfx_confetti); each fades out and dies. preload/unload load their sheet.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/ui/particles/qv3DParticle.h"
#include "platform/display/display.h"

namespace fx {

class partrewardcoin : public qvl1000::qv3DParticle {
public:
    static std::shared_ptr<partrewardcoin> create(const platform::Value& options = {}) {
        return make<partrewardcoin>(options);
    }
    const char* typeName() const override { return "partrewardcoin"; }
    partrewardcoin();
    double value = 1;
    double maxy = 0;
    platform::DisplayObjectPtr image;
    void init(const platform::Value& options) override;
    // The 3D step until it is on the ground; then it rests, unmoved, until its host takes it.
    void update() override;
    // The ground test, then the side walls flip vx (x - sizew < 0 or x + sizew > content width) and
    // y never passes maxy.
    void update3D();
    // Reports fn(coin) and rests on the ground; it does not fade.
    void onSettle() override;
    // Reports now unless it has: fn(coin, true) and rests when tapped, fn(coin) otherwise.
    void done(bool tapped = false);
    bool reported() const { return reported_; }

protected:
    void teardown() override;

private:
    // The one report: a touch, the landing, the layer's clean-up (with its argument) or removal.
    void report(const platform::Value& second, const platform::Value& arg, bool withArg);
    platform::Value hostFn_;
    bool reported_ = false;
};

// One coin of a dialog's payment shower: from (x, y) at the given height, scale 0.35, gravity
// -600, bounce 0.5, no touch, landing no lower than maxy, worth `value`; a random push of (10-75,
// 20, 200). onLand runs when it lands.
std::shared_ptr<partrewardcoin> showerCoin(double x, double y, double height, double maxy, double value,
                                           std::function<void()> onLand);

// The base of the game's 2D effect particles (partclasses.h): `kind` names the look ("smoke",
// "sparkle", "confetti" or the class's module), the markers let hosts sort their layers by it.
class partfx : public qvl1000::qv2DParticle {
public:
    static std::shared_ptr<partfx> create(const platform::Value& options = {}) { return make<partfx>(options); }
    const char* typeName() const override { return "partfx"; }
    std::string kind;
    bool smoke = false, sparkle = false, confetti = false, tapblob = false;
    // Option kind: a class by its look ("smoke", "sparkle", "confetti", "candy"); the real classes
    // are made by the factories below.
    void init(const platform::Value& options) override;

protected:
    // A copy of an options table the class may change (an empty one for none).
    static platform::Value copyOptions(const platform::Value& options);
};

// A heart: options timek, x, y, img (a small heart by default) and its bounds left, right, top,
// bottom (the visible screen's edges by default); loses 0.04 of alpha a step and dies when faded
// out or beyond a bound, falls under gravity.
class partheart : public partfx {
public:
    static constexpr const char* DEFAULT_IMAGE = "art/global_assets/particles/hearts_small.png";
    static std::shared_ptr<partheart> create(const platform::Value& options = {}) { return make<partheart>(options); }
    const char* typeName() const override { return "partheart"; }
    void init(const platform::Value& options) override;
};
// The heart burst of the Valentine dialogs: 25 hearts at (x, y) into the layer (a random point of
// the screen without one).
void heartBurst(const std::shared_ptr<qvl1000::qv2DLayer>& layer, std::optional<platform::Point> at);
// The glowing blob: options x, y, vx, vy, gx, gy, mass (1), timek and pargs {sources (a path, or a
// list of which one is drawn: a path or {sheet path, frame list, frame}, a random frame of the list
// without one), colors ({r, g, b} or a list: one drawn as its tint), ignoreall (never removed at the
// screen's edges), scaleMin/scaleMax (the image's scale; 0.6..1.0 in steps of 0.1 without them),
// lifeMin/lifeMax (seconds of timek time), scaleRate (-0.02 a frame while the image's x scale is above
// 0.03) and scaleSlow (its factor, 0.95), alphaRate (-0.01 a frame), parentOffset, scaleDie,
// scaleVelocity and alphaVelocity (per second), rot and rotRate, blendMode ("add")}. Every scale
// change acts on the image; the group keeps the emitter's scale.
class partblob : public partfx {
public:
    static constexpr const char* kImage = "art/particles/koreanblobglow.png";
    static std::shared_ptr<partblob> create(const platform::Value& options = {}) { return make<partblob>(options); }
    const char* typeName() const override { return "partblob"; }
    bool blob = true, scaleDie = false;
    double scale = 1;  // the image's x scale
    double scaleVelocity = 0, alphaVelocity = 0;
    std::optional<double> life;  // seconds left
    platform::DisplayObjectPtr image;
    void init(const platform::Value& options) override;
    void update() override;
};

// The real classes (partclasses.h) behind the looks: a smoke puff (options usedirt, fadedelay,
// scale), a hatch sparkle (spark or bubble), a confetti piece (one of five tints, spinning) and a
// candy (imgs or pargs: names under art/particles/, standing on its point).
std::shared_ptr<partfx> partsmoke(const platform::Value& options);
std::shared_ptr<partfx> parthatchsparkle(const platform::Value& options);
std::shared_ptr<partfx> partconfetti(const platform::Value& options);
std::shared_ptr<partfx> partcandy(const platform::Value& options);
// Registers every particle class under "parts.<module>" for emitters that name their class (once).
void registerEffectParticles();
// The shared sheets of a look ("smoke", "sparkle", "confetti") or of a module ("partsmoke",
// "partdirt", ...): built once with a hidden holder, freed by unload.
void preload(const std::string& kind);
void unload(const std::string& kind);
bool loaded(const std::string& kind);

// The health mark: "art/particles/health.png", risen by its host's impulse, fading by 0.06 a frame
// (17 frames: its TTL at 30 frames a second), then dead.
class parthealth : public partfx {
public:
    static constexpr double TTL = 500, SPAWNTIME = 100, VELOCITY_Y = -750;
    static constexpr const char* kImage = "art/particles/health.png";
    static std::shared_ptr<parthealth> create(const platform::Value& options = {}) { return make<parthealth>(options); }
    const char* typeName() const override { return "parthealth"; }
    void init(const platform::Value& options) override;
};

// The ray spinner: two ray pictures turning in opposite directions while `spin` is on and the
// group is visible and not transparent.
class raySpinner {
public:
    explicit raySpinner(const platform::GroupPtr& parent);
    platform::GroupPtr ui;
    bool spin = false;
    void play() { spin = true; }
    // Turns the rays by the frame's share (seconds).
    void update(double seconds);

private:
    platform::ImageObjectPtr a_, b_;
};

}  // namespace fx
