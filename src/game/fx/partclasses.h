#pragma once
// The game's particle classes on the framework's particle bases, the shared sheets they cut their
// pictures from, the weather looks and the table of fade rates.
//
// Every class is found by emitters under "parts.<name>" (registerParticleClasses). Rates that are
// not velocities act once per frame (alphaRate, scaleRate, friction factors), so a heart fades in
// 25 frames at any frame rate; velocities, gravities and spins are per second.
//
// A class that cuts its picture from a packed image keeps one sheet per module (sharedSheet):
// preload builds it with one hidden holder object that keeps the picture resident while particles
// come and go; unload removes the holder and forgets the sheet.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/particles/qv2DParticle.h"
#include "framework/qvl1100/utils/qvSpring.h"
#include "game/fx/particles.h"
#include "platform/display/display.h"
#include "platform/core/transition.h"
#include "platform/display/sprite.h"

namespace fx {

// ---- Shared sheets ----

class SharedSheet {
public:
    using Builder = std::function<platform::ImageSheetPtr()>;
    // holders: hidden objects made from the sheet (one per frame for the smoke sheets).
    SharedSheet(Builder build, int holders = 1);
    // Builds the sheet and its holders when missing; the sheet.
    platform::ImageSheetPtr preload();
    // Removes the holders and forgets the sheet; nothing when nothing is loaded.
    void unload();
    bool loaded() const { return sheet_ != nullptr; }
    int builds() const { return builds_; }
    const std::vector<platform::DisplayObjectPtr>& holders() const { return holders_; }

private:
    Builder build_;
    int holderCount_;
    platform::ImageSheetPtr sheet_;
    std::vector<platform::DisplayObjectPtr> holders_;
    int builds_ = 0;
};

// The sheet of a module: "partsmoke", "partdirt", "partconfetti", "partballoon", "partbirthday",
// "partpresent", "parthatchsparkle", "parttrail", "partsparkle", "parttapblobs", "partsshipspark",
// "partbindleburst"; null for another name.
SharedSheet* sharedSheet(const std::string& module);

// ---- Fade rates ----

// How a class fades: alpha per frame, and the frames that takes (the class's life once fading).
struct FadeRate {
    const char* module;
    double alphaRate;
    int frames;
};
// heart 25, fashion sparkle 25, bindle burst 25, trail 10, health 17, singularity 100,
// star transition 100, smoke 50 (after its fade delay).
const std::vector<FadeRate>& fadeRates();
double fadeRateOf(const std::string& module);

// ---- The 2D classes ----
// Each is a partfx with `kind` its module name and the markers smoke, sparkle, confetti.

class partballoon : public partfx {
public:
    static std::shared_ptr<partballoon> create(const platform::Value& o = {}) { return make<partballoon>(o); }
    const char* typeName() const override { return "partballoon"; }
    std::shared_ptr<qvl1100::qvSpring> tilt;
    void init(const platform::Value& options) override;
    void update() override;
    // A touch that begins pops it; every phase is claimed.
    bool touch(const platform::Value& event);
    // The base's die, then fn(balloon): touched and floated away alike.
    void pop();
};

class partbindleburst : public partfx {
public:
    static std::shared_ptr<partbindleburst> create(const platform::Value& o = {}) { return make<partbindleburst>(o); }
    const char* typeName() const override { return "partbindleburst"; }
    static constexpr const char* kEnergy = "art/menus/meter/icon_energy_green.png";
    // The seven pictures it shows (the energy icon and the six personality stamps), loaded once as
    // hidden images that keep them resident; unload removes them.
    static void preload();
    static void unload();
    static size_t loadedImages();
    void init(const platform::Value& options) override;
    void update() override;
};

class partbirthday : public partfx {
public:
    static std::shared_ptr<partbirthday> create(const platform::Value& o = {}) { return make<partbirthday>(o); }
    const char* typeName() const override { return "partbirthday"; }
    void init(const platform::Value& options) override;
};

class partpresent : public partfx {
public:
    static std::shared_ptr<partpresent> create(const platform::Value& o = {}) { return make<partpresent>(o); }
    const char* typeName() const override { return "partpresent"; }
    void init(const platform::Value& options) override;
};

// Soap bubbles at a scrubbing item: tinted greyer on a dirtier egg, pop at random (more often as
// they age), the pop sound on the frame after the picture goes, then death.
class partbubbles : public partfx {
public:
    static std::shared_ptr<partbubbles> create(const platform::Value& o = {}) { return make<partbubbles>(o); }
    const char* typeName() const override { return "partbubbles"; }
    double born = 0;                      // game clock, ms
    std::optional<double> poppedAt;       // game clock when the picture went
    platform::DisplayObjectPtr image;
    void init(const platform::Value& options) override;
    void update() override;
    // The chance per frame at an age in ms.
    static double popChance(double ageMs);
    // The tint of a cleanliness c in 0..1.
    static std::array<double, 3> tintOf(double c);
};

class partconfettipiece : public partfx {
public:
    static std::shared_ptr<partconfettipiece> create(const platform::Value& o = {}) { return make<partconfettipiece>(o); }
    const char* typeName() const override { return "partconfetti"; }
    static const std::array<std::array<double, 3>, 5>& colours();
    std::array<double, 3> colour{1, 1, 1};
    void init(const platform::Value& options) override;
};

class parteggpiece : public partfx {
public:
    static std::shared_ptr<parteggpiece> create(const platform::Value& o = {}) { return make<parteggpiece>(o); }
    const char* typeName() const override { return "parteggpiece"; }
    double bodySpin = 0;  // degrees per second of the first object in the group
    void init(const platform::Value& options) override;
    void update() override;
};

// A frame of a host's sheet (pargs imgsheet, frame) fading in 25 frames.
class partfashionsparkle : public partfx {
public:
    static std::shared_ptr<partfashionsparkle> create(const platform::Value& o = {}) { return make<partfashionsparkle>(o); }
    const char* typeName() const override { return "partfashionsparkle"; }
    void init(const platform::Value& options) override;
};

// Sparks and bubbles around the grow dialog's egg.
class parthatchsparklepiece : public partfx {
public:
    static std::shared_ptr<parthatchsparklepiece> create(const platform::Value& o = {}) {
        return make<parthatchsparklepiece>(o);
    }
    const char* typeName() const override { return "parthatchsparkle"; }
    static constexpr double wobbleTime = 240;
    bool bubble = false;
    double life = 100000;
    platform::DisplayObjectPtr image;
    void init(const platform::Value& options) override;
    void update() override;

protected:
    void teardown() override;

private:
    void wobble(bool wide);
    std::vector<platform::TransitionHandle> tweens_;
};

class partshinystars : public partfx {
public:
    static std::shared_ptr<partshinystars> create(const platform::Value& o = {}) { return make<partshinystars>(o); }
    const char* typeName() const override { return "partshinystars"; }
    double starSpin = 0;  // degrees a frame of the star picture
    platform::DisplayObjectPtr image;
    void init(const platform::Value& options) override;
    void update() override;
};

// A frame of a host's sheet (pargs imagesheet {filename, options}, frames) or the default picture.
class partsingularity : public partfx {
public:
    static std::shared_ptr<partsingularity> create(const platform::Value& o = {}) { return make<partsingularity>(o); }
    const char* typeName() const override { return "partsingularity"; }
    static constexpr const char* kDefault = "art/minigames/space_egg/vfx_particle_singularity.png";
    void init(const platform::Value& options) override;
};

// Smoke and dirt puffs (usedirt), and the ship's sparks (the same rules, their own picture).
class partsmokepuff : public partfx {
public:
    static std::shared_ptr<partsmokepuff> create(const platform::Value& o = {}) { return make<partsmokepuff>(o); }
    const char* typeName() const override { return "partsmoke"; }
    double fadeTime = 0;  // game clock, ms
    double grown = 0;     // scale added so far
    platform::DisplayObjectPtr image;
    void init(const platform::Value& options) override;
    void update() override;
};

class partsshipspark : public partsmokepuff {
public:
    static std::shared_ptr<partsshipspark> create(const platform::Value& o = {}) { return make<partsshipspark>(o); }
    const char* typeName() const override { return "partsshipspark"; }
    static constexpr const char* kImage = "art/particles/shipspark.png";
    void init(const platform::Value& options) override;
};

// One forth-and-back shine of the sparkle sheet, dead on the frame after it ends.
class partsparkle : public partfx {
public:
    static std::shared_ptr<partsparkle> create(const platform::Value& o = {}) { return make<partsparkle>(o); }
    const char* typeName() const override { return "partsparkle"; }
    platform::SpriteObjectPtr sprite;
    void init(const platform::Value& options) override;
    void update() override;
};

// Food crumbs that point along their way.
class partspit : public partfx {
public:
    static std::shared_ptr<partspit> create(const platform::Value& o = {}) { return make<partspit>(o); }
    const char* typeName() const override { return "partspit"; }
    platform::DisplayObjectPtr image;
    std::optional<std::pair<double, double>> last;
    void init(const platform::Value& options) override;
    void update() override;
};

class partstartransition : public partfx {
public:
    static std::shared_ptr<partstartransition> create(const platform::Value& o = {}) { return make<partstartransition>(o); }
    const char* typeName() const override { return "partstartransition"; }
    static constexpr const char* kDefault = "art/minigames/space_egg/vfx_particle_transition.png";
    double groupScale = 1, spinPerFrame = 0;
    void init(const platform::Value& options) override;
    void update() override;
};

class parttapblobs : public partfx {
public:
    static std::shared_ptr<parttapblobs> create(const platform::Value& o = {}) { return make<parttapblobs>(o); }
    const char* typeName() const override { return "parttapblobs"; }
    static constexpr double kFadeStart = 400;
    double born = 0;
    void init(const platform::Value& options) override;
    void update() override;
};

class parttrail : public partfx {
public:
    static std::shared_ptr<parttrail> create(const platform::Value& o = {}) { return make<parttrail>(o); }
    const char* typeName() const override { return "parttrail"; }
    void init(const platform::Value& options) override;
    void update() override;
};

// A gold sparkle rising at a constant speed (no gravity) that, once its bottom has passed the top
// limit, comes back below the bottom at a new x, for ever. pargs: frame (of the gold-sparkle sheet,
// made for each blob), scale (the image's), parentOffset, rot, rotRate, blendMode ("add"), wrap
// (false: a burst that leaves the screen and dies, keeping its impulse).
class partrisingblob : public partfx {
public:
    static constexpr const char* kSheet = "art/menus/multiplayer/goldegg_sparkles";
    static std::shared_ptr<partrisingblob> create(const platform::Value& o = {}) { return make<partrisingblob>(o); }
    const char* typeName() const override { return "partrisingblob"; }
    bool risingblob = true, wrap = true;
    platform::DisplayObjectPtr image;
    void init(const platform::Value& options) override;
    // The base step, with the screen test replaced by the wrap.
    void update() override;
    // Options for a blob from a configuration {NUM_PARTICLES, VALIDFRAMES, VEL, SCALE, VARIANCE,
    // SCALE_LARGE, VARIANCE_LARGE}: {x, y, vy, pargs {frame, scale, blendMode "normal"}}, anywhere
    // on the visible screen; frames 1 and 3 take the large scale pair.
    static platform::Value getParticleOptions(const platform::Value& config);
};

// ---- Weather looks ----

struct WeatherLook {
    std::string module, name, file;
    double basescale = 1;
    bool isSprite = false;
    std::vector<std::array<double, 8>> framedata;  // x, y, w, h, sourceX, sourceY, sourceW, sourceH (0s: untrimmed)
    std::string sequence;
    int frames = 0;
    // The record form {name, file, basescale, isSprite, framedata, sequencedata, frames}.
    platform::Value record() const;
};
// The seven looks of the weather emitter.
const std::vector<WeatherLook>& weatherLooks();
const WeatherLook* weatherLook(const std::string& module);

// The frame table of the dead egg's ghost ("art/menus/death/ghosty.png", eight frames).
platform::Value ghostyTable();
// The four untrimmed frames of "art/particles/sparkleA1.png".
platform::Value sparkleA1Table();

// Registers every class under "parts.<module>" (once).
void registerParticleClasses();
// Makes a particle of a module ("partsmoke", "partheart", ...); null for another name.
std::shared_ptr<qvl1000::qvParticleBase> makeParticle(const std::string& module, const platform::Value& options);
// The modules makeParticle knows, in order.
const std::vector<std::string>& particleModules();

}  // namespace fx
