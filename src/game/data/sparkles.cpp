/*
 * Makes and animates the sparkle group. getSpark builds four hidden stars from one shared sheet
 * and sets the time of the first twinkle; update, called again and again by the owner, starts idle
 * stars through twinkle when that time has come and shapes the running ones from their start time.
 */
#include "game/data/sparkles.h"

#include <cmath>
#include <numbers>

#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/faceclock.h"
#include "game/data/balancing.h"
#include "game/util/random.h"
#include "platform/display/display.h"

namespace data::sparkles {

namespace {

platform::ImageSheetPtr& sheet() {
    static platform::ImageSheetPtr s;
    return s;
}

double tuning(const char* key, double fallback) {
    platform::Value v = data::balancing::B()[key];
    // A missing, non-finite or negative setting gives the fallback; zero is accepted.
    return v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() >= 0 ? v.toNumber() : fallback;
}

}  // namespace

std::function<bool()>& soundsOn() {
    static std::function<bool()> f;
    return f;
}

std::shared_ptr<Spark> getSpark(bool wave, bool loading) {
    auto s = std::make_shared<Spark>();
    s->ui = platform::display::newGroup(nullptr);
    s->ui->name = "sparkle";
    if (!sheet()) sheet() = art::newSheet("art/global_assets/particles/vfx_shiny");
    for (int i = 0; i < 4; ++i) {
        Spark::Star star;
        // The four stars take frames 1, 2, 3 and 1. A star without an image stays in the list and
        // is skipped later.
        if (sheet()) star.img = platform::display::newImage(s->ui, sheet(), 1 + i % 3);
        if (star.img) {
            star.img->setVisible(false);
            star.img->setScale(0.01, 0.01);
        }
        s->stars_.push_back(star);
    }
    const double now = comps::faceclock::gameTime();
    const double delay = loading ? util::random(tuning("MIN_LOADING_SPARKLE_DELAY", 0), tuning("MAX_LOADING_SPARKLE_DELAY", 2000))
                                 : tuning("CLEAN_SPARKLE_DELAY", 300);
    s->next = now + delay;
    s->extra = wave ? 2 : 0;
    return s;
}

void Spark::twinkle(double now) {
    for (auto& star : stars_) {
        // Takes the first idle star and returns after starting it. With all of them running the
        // call does nothing.
        if (!star.img || star.start >= 0) continue;
        const double a = util::random(0, 359) * std::numbers::pi / 180, d = util::random(0, kReach);
        star.img->setPosition(ox + d * std::cos(a), oy + d * std::sin(a));
        star.img->setVisible(true);
        star.start = now;
        ++twinkles;
        static const char* const kSounds[] = {"sparkle_01", "sparkle_02", "sparkle_03"};
        if (soundsOn() && soundsOn()())
            if (auto& audio = addons::addonAudio::service()) audio->play(kSounds[static_cast<int>(util::random(1, 3)) - 1]);
        return;
    }
}

void Spark::update() {
    if (!ui || ui->isRemoved()) return;
    const double now = comps::faceclock::gameTime();
    if (now >= next) {
        twinkle(now);
        // With a wave the first due moment starts three stars, one plus the two extra, and later
        // ones start one.
        for (; extra > 0; --extra) twinkle(now);
        next = now + tuning("CLEAN_SPARKLE_DELAY", 300) + util::random(0, 400);
    }
    for (auto& star : stars_) {
        if (star.start < 0 || !star.img) continue;
        const double p = (now - star.start) / kTwinkleMs;
        if (p >= 1) {
            star.start = -1;
            star.img->setVisible(false);
            continue;
        }
        // Half a sine wave: at 300 of 600 ms the scale is 1 and the rotation 45 degrees. The floor
        // of 0.01 keeps the scale above zero at both ends.
        const double s = std::max(0.01, std::sin(p * std::numbers::pi));
        star.img->setScale(s, s);
        star.img->setRotation(p * 90);
    }
}

void Spark::removeSelf() {
    if (ui) ui->removeSelf();
    ui.reset();
    stars_.clear();
}

void destroy() { sheet().reset(); }

}  // namespace data::sparkles
