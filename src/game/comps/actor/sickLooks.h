#pragma once
// The egg actor's sickness look and the fleas and stink of a very dirty egg (zaririactor's
// `sickLooks`). The actor calls update every frame for an egg with a model and fleaStinkStep at the
// end of updateDirts; clear runs at the actor's destroy.
//
// A sick egg carries its sickness record's look (data::sicknessData): an overlay picture on the body
// (tinted per egg type for some), static effects, particles every `frequency` seconds and a
// recurring expression (a mood and a sound, held back while the egg sleeps or is busy with care).
// The look is built on the first sick frame and cleared on the first healthy one; the cute
// poisoning's barf goes with it (a cured egg keeps no barf). A change of sickness without a healthy
// frame keeps the first look.
//
// Fleas and stink: when the mean of the four zones' last clean values is at or below half the clean
// table's `vdown`, fleas jump off the body in waves (Box2D bodies) and stink puffs rise from its top
// in two waves 4250 ms apart, each living 8500 ms; otherwise all go at once. An egg type with a fixed
// clean value never gets them. Times are the platform's milliseconds (APP.time).

#include <memory>
#include <string>
#include <vector>

#include "game/fx/sickParticles.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/physics/physics.h"

namespace comps {

class zaririactor;

class SickLooks {
public:
    static constexpr const char* kFleaPicture = "art/particles/flea1.png";
    static constexpr const char* kStinkPicture = "art/particles/stink.png";
    static constexpr const char* kStinkMask = "art/particles/stink_mask.png";

    // A live sickness particle, made by its module (fx/sickParticles).
    using Particle = fx::sick::SickPart;
    struct Flea {
        platform::GroupPtr g;
        platform::ImageObjectPtr f;
        platform::physics::BodyPtr body;
        double tInit = 0, sign = 1, ox = 0, oy = 0;
        bool fading = false;
        void update(double now);
    };
    struct Stink {
        platform::GroupPtr g;
        platform::ImageObjectPtr s;
        double tInit = 0, ox = 0, oy = 0;
        void update(double now, double strength, double tilt);
    };

    // Starts the physics world once (the fleas are bodies in it).
    explicit SickLooks(zaririactor& actor);
    ~SickLooks();

    // Builds, runs and clears the sickness look (every frame; also right after a cure).
    void update();
    // Removes everything of the sickness look, the barf included.
    void clear();
    // The flea and stink step of updateDirts.
    void fleaStinkStep();
    std::shared_ptr<Flea> addFlea(double time, int number);
    std::shared_ptr<Stink> addStink(double time, double dx = 0, double dy = 0);
    // Plays the sickness's expression once (the expression timer's step; tests call it).
    void expression();

    // State, read by tests and the headless tree dump.
    std::string sickness;  // the sickness whose look is built; empty for none
    platform::DisplayObjectPtr overlay;
    std::vector<std::shared_ptr<Particle>> sickParticles;
    std::vector<platform::DisplayObjectPtr> staticSickVisuals;
    platform::DisplayObjectPtr cuteBarf;
    platform::TimerHandle sickExpressionTimer, sicknessPartTimer;
    std::vector<std::shared_ptr<Flea>> flea;  // 1 .. FLEA_NUMBER at 0 ..
    double fleaTime = 0;
    bool fleaNow = false;
    std::shared_ptr<Stink> stink1, stink1L, stink1R, stink2, stink2L, stink2R;
    double stink1Time = 0, stink2Time = 0;
    int expressions = 0, particleBatches = 0;  // played since the look was built

private:
    bool built() const { return overlay != nullptr; }
    void build(const std::string& id);
    void spawnParticles();
    void makeBarf();
    fx::sick::Context context(int idx) const;
    void removeFleasAndStink();
    std::vector<platform::TimerHandle> fleaTimers_;
    platform::MaskPtr stinkMask_;
    zaririactor& actor_;
};

}  // namespace comps
