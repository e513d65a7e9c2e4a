/*
 * Runs an endless cycle of timed white flashes over one hidden rectangle. init reads the options
 * and builds the rectangle, wait arms a timer with a random delay, strike shows the rectangle and
 * arms the hold timer, and the end of the fade calls wait again. The wait and the hold share
 * timer_, since just one of them is pending at a time. The callbacks hold the object weakly and
 * check destroyed() before they act.
 */
#include "game/vfx/whiteflash.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonAudio.h"
#include "game/util/random.h"
#include "platform/core/engine.h"

namespace vfx {

using platform::Value;

void whiteflash::init(const Value& options) {
    qvl1000::qvSpriteBase::init(options);
    // The current field value is the fallback, so an option left out keeps the header's default.
    delayMin = options["delayMin"].toNumber(delayMin);
    delayMax = options["delayMax"].toNumber(delayMax);
    flashDurationMin = options["flashDurationMin"].toNumber(flashDurationMin);
    flashDurationMax = options["flashDurationMax"].toNumber(flashDurationMax);
    fadeOutMin = options["fadeOutMin"].toNumber(fadeOutMin);
    fadeOutMax = options["fadeOutMax"].toNumber(fadeOutMax);
    if (options["flashAudio"].isString()) flashAudio = options["flashAudio"].str();
    if (auto& a = addons::addonAudio::service()) a->loadSound(flashAudio);
    auto g = group();
    // Without a group there is no rectangle and the cycle does not start.
    if (!g) return;
    const auto& as = AS();
    flash = platform::display::newRect(g, as.content.centerX, as.content.centerY + as.screen.top / 2, 1140, 720);
    flash->setFillColor(1, 1, 1);
    flash->setAlpha(0);
    flash->toFront();
    wait();
}

void whiteflash::wait() {
    if (destroyed()) return;
    std::weak_ptr<whiteflash> weak = std::static_pointer_cast<whiteflash>(shared_from_this());
    timer_ = platform::engine().timers.performWithDelay(util::random(delayMin, delayMax), [weak](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->strike();
    });
}

void whiteflash::strike() {
    if (!flash) return;
    ++flashes;
    flash->setAlpha(1);
    addons::playSound(flashAudio);
    std::weak_ptr<whiteflash> weak = std::static_pointer_cast<whiteflash>(shared_from_this());
    const double hold = util::random(flashDurationMin, flashDurationMax);
    // The fade time is drawn now and carried into the hold callback. With the defaults the fade
    // starts 100 ms after the strike and ends at 350 ms, so strikes come 10350 to 30350 ms apart.
    const double out = util::random(fadeOutMin, fadeOutMax);
    timer_ = platform::engine().timers.performWithDelay(hold, [weak, out](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed() || !s->flash) return;
        platform::TransitionOptions o;
        o.time = out;
        o.onComplete = [weak](const platform::TweenablePtr&) {
            if (auto t = weak.lock(); t && !t->destroyed()) t->wait();
        };
        s->fade_ = platform::engine().transitions.to(s->flash, {{"alpha", 0}}, o);
    });
}

void whiteflash::teardown() {
    platform::engine().timers.cancel(timer_);
    if (auto h = fade_.lock()) platform::engine().transitions.cancel(h);
    if (flash) flash->removeSelf();
    flash.reset();
    qvl1000::qvSpriteBase::teardown();
    Log::info("whiteflash destroyed");
}

void whiteflash::registerClass() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<whiteflash>(kModulePath);
}

}  // namespace vfx
