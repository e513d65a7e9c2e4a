/*
 * Shows small sparkle sprites twinkling around a point. getSpark builds the sprites and fixes
 * their first due times; after that, repeated calls to update compare the face clock with those
 * times, start what is due through shine and hide sprites that have stopped. soundsOn and
 * playSound are hooks shared by all sparkles, empty until something is assigned through the
 * returned reference, and the vividsparkles burst plays its sounds through them too.
 */
#include "game/fx/sparkles.h"

#include <cmath>
#include <map>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "game/util/time/faceclock.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelOwner.h"
#include "game/fx/partclasses.h"
#include "game/util/random.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

namespace data::sparkles {

using platform::Value;

namespace {
double positiveTuning(const char* key, double shipped) { return models::positiveTuning(key, shipped, "sparkles"); }
}  // namespace

std::function<bool()>& soundsOn() {
    static std::function<bool()> f;
    return f;
}

std::function<void(const std::string&)>& playSound() {
    static std::function<void(const std::string&)> f;
    return f;
}

std::shared_ptr<Spark> getSpark(bool wave, bool loading) {
    auto s = std::make_shared<Spark>();
    s->ui = platform::display::newGroup(nullptr);
    s->ui->name = "sparkle";
    auto sheet = fx::sharedSheet("partsparkle")->preload();
    // Gives null when the sheet or the sprite can't be had; shine and update both accept that, so
    // the timing runs on with nothing drawn.
    auto make = [&](double scale) -> platform::SpriteObjectPtr {
        if (!sheet) return nullptr;
        auto sp = platform::display::newSprite(
            s->ui, sheet,
            platform::tbl({{"name", "shine"}, {"frames", platform::arr({1, 2, 3, 4, 4, 4, 4, 3, 2, 1})}, {"time", 500}, {"loopCount", 1}}));
        if (!sp) return nullptr;
        sp->setScale(scale, scale);
        sp->setVisible(false);
        return sp;
    };
    s->main = make(0.3);
    s->half = make(0.15);
    if (wave) s->waves = {make(0.15), make(0.15)};
    const double now = comps::faceclock::gameTime();
    const double delay = loading ? util::random(positiveTuning("MIN_LOADING_SPARKLE_DELAY", 0),
                                                positiveTuning("MAX_LOADING_SPARKLE_DELAY", 1500))
                                 : positiveTuning("CLEAN_SPARKLE_DELAY", 300);
    s->mainAt = now + delay;
    s->halfAt = s->mainAt + Spark::kHalfLag;
    s->wavesAt = s->mainAt + Spark::kWaveLag;
    s->extra = wave ? 2 : 0;
    return s;
}

// The start is counted before the null check, so twinkles rises even for a sprite that could not
// be made, while its sound is skipped.
void Spark::shine(const platform::SpriteObjectPtr& s) {
    ++twinkles;
    if (!s) return;
    s->setPosition(ox + util::random(-kReach, kReach), oy + util::random(-kReach, kReach));
    s->setRotation(util::random(-25, 25));
    s->setVisible(true);
    s->setSequence("shine");
    s->play();
    if (soundsOn() && soundsOn()() && playSound()) playSound()(sparkles::kSparkleSounds[static_cast<int>(util::random(1, 3)) - 1]);
}

void Spark::update() {
    if (!ui || ui->isRemoved()) return;
    const double now = comps::faceclock::gameTime();
    // The main check must come before the half one, which takes its next time from the mainAt set
    // here. Main due at 300 that draws 3000 moves to 3300; half, due at 800, then moves to 3800.
    if (now >= mainAt) {
        shine(main);
        mainAt = now + util::random(positiveTuning("MIN_SPARKLE_TIME", 2000), positiveTuning("MAX_SPARKLE_TIME", 5000));
    }
    if (now >= halfAt) {
        shine(half);
        halfAt = mainAt + kHalfLag;  // always half a second behind the main one
    }
    // extra works as a latch: both waves start in the same frame, and zeroing it keeps them from
    // starting again.
    if (extra > 0 && now >= wavesAt) {
        for (auto& w : waves) shine(w);
        extra = 0;
    }
    for (const auto& s : {main, half})
        if (s && !s->isPlaying()) s->setVisible(false);
    for (const auto& s : waves)
        if (s && !s->isPlaying()) s->setVisible(false);
}

void Spark::removeSelf() {
    if (ui) ui->removeSelf();
    ui.reset();
    main.reset();
    half.reset();
    waves.clear();
}

void destroy() { fx::sharedSheet("partsparkle")->unload(); }

}  // namespace data::sparkles
