/*
 * Drives one overlay through a load. startLoading and endLoading set the flags and a fade rate;
 * update() then moves the group's alpha every frame and runs the waiting callback once the fade
 * passes its limit. A fast load skips the fades and runs its callbacks at once. Two timers work
 * beside this: one holds back a delayed fade-out, the other ends a load that nothing else has
 * ended. Both run on weak pointers, so neither keeps the overlay alive.
 */
#include "game/comps/loads/eggload.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

namespace comps {

using platform::Value;

// Leaves the group hidden at alpha 0 with no fade running, so nothing shows until startLoading.
void eggload::init(const Value& options) {
    qvSpriteBase::init(options);
    devBuild = options["dev"].truthy();
    auto g = group();
    const auto& screen = AS().screen;
    // The scrim covers the letterbox margins too.
    bgScrim = platform::display::newRect(g, screen.centerX, screen.centerY, screen.width, screen.height);
    bgScrim->setFillColor(0, 0, 0, 0.6);
    bgScrim->addEventListener("touch", [](const Value&) { return Value(true); });
    bgScrim->addEventListener("tap", [](const Value&) { return Value(true); });
    // A modal layer: it holds every finger from the fade's first frame (the group still at alpha 0),
    // and a finger it took stays its own while a scene arrives under it.
    platform::display::input().setModal(bgScrim);
    egg = platform::display::newImage(g, kEggImage);
    egg->setPosition(AS().content.right - kEdge - egg->width() / 2, AS().content.bottom - kEdge - egg->height() / 2);
    platform::TextOptions t;
    t.text = options["text"].toString();
    t.font = kFont;
    t.fontSize = kFontSize;
    text = platform::display::newText(g, t);
    text->setFillColor(1, 1, 1);
    placeText();
    g->setAlpha(0);
    g->setVisible(false);
}

// The anchor is the text's right edge, so the gap to the egg stays the same and a longer line
// grows to the left.
void eggload::placeText() {
    text->setAnchor(1, 0.5);
    text->setPosition(egg->x() - egg->width() / 2 - kEdge, egg->y());
}

void eggload::setText(const std::string& s) {
    // Back to full size first, or a short line after a long one would stay shrunk.
    text->setXScale(1);
    text->setYScale(1);
    text->setText(s);
    if (text->width() > kMaxTextWidth) {
        double k = kMaxTextWidth / text->width();
        text->setXScale(k);
        text->setYScale(k);
    }
    placeText();
}

bool eggload::setScrimColor(const Value& colour) {
    Log::debug("eggload:setScrimColor() - {}", colour.typeName());
    bool ok = colour.isTable() && colour.length() == 4;
    // The table counts from 1, and the loop ends at the first entry that is not a number.
    for (int i = 1; ok && i <= 4; ++i) ok = colour[i].isNumber();
    if (!ok) {
        Log::error("setScrimColor must be passed a table {r,g,b,a}");
        return false;
    }
    // The colour stays for later loads, since startLoading does not reset it.
    bgScrim->setFillColor(colour[1].toNumber(), colour[2].toNumber(), colour[3].toNumber(), colour[4].toNumber());
    return true;
}

void eggload::fadein(Callback cb) {
    outfn = nullptr;  // a running fade-out is reversed, its callback dropped
    infn = std::move(cb);
    // The fade goes on from the present alpha: a fade-out turned round at 0.55 shows 0.63 on the
    // next frame.
    faderate = ain;
}

void eggload::fadeout(Callback cb) {
    infn = nullptr;
    outfn = std::move(cb);
    faderate = -aout;
}

// Hides the group and nothing more: isLoading and the watchdog stay as they are, so endLoading
// still has to follow.
void eggload::hideFastLoad() { group()->setVisible(false); }

void eggload::startLoading(bool fast, const std::string& s, Callback cb) {
    if (devBuild && isLoading) Log::warn("{}", kTwiceStarted);
    // A delayed fade-out left by the previous end would otherwise close this new load.
    cancelTimer();
    isLoading = true;
    startWatchdog();
    isFastLoad = fast;
    auto g = group();
    g->toFront();
    if (fast) {
        // Stops a running fade and drops both callbacks, so update() leaves the alpha alone. The
        // callback passed in runs before startLoading returns.
        faderate = 0;
        infn = outfn = nullptr;
        g->setAlpha(1);
        g->setVisible(true);
        egg->setVisible(false);
        text->setVisible(false);
        bgScrim->setVisible(false);
        bgScrim->setHitTestable(true);  // nothing drawn, yet no touch gets through
        if (cb) cb();
        return;
    }
    egg->setVisible(true);
    text->setVisible(true);
    bgScrim->setVisible(true);
    // The fade starts at alpha 0: the scrim takes every touch from its first frame.
    bgScrim->setHitTestable(true);
    setText(s);
    g->setVisible(true);
    fadein(std::move(cb));
}

void eggload::endLoading(double delayMs, Callback cb) {
    if (devBuild && !isLoading) Log::warn("{}", kTwiceEnded);
    // Cleared before the fade, so getLoading() is already false while the overlay can still be
    // seen.
    isLoading = false;
    cancelWatchdog();
    auto g = group();
    if (isFastLoad) {
        // Cleared before the callback, which may start a load of its own; the check after it then
        // leaves that load's display settings alone. delayMs plays no part on this path.
        isFastLoad = false;
        if (cb) cb();
        if (isLoading) return;  // the callback started the next load
        g->setVisible(false);
        egg->setVisible(true);
        text->setVisible(true);
        bgScrim->setVisible(true);
        bgScrim->setHitTestable(false);
        return;
    }
    isFastLoad = false;
    cancelTimer();
    if (delayMs > 0) {
        std::weak_ptr<eggload> self = std::static_pointer_cast<eggload>(shared_from_this());
        timer = platform::engine().timers.performWithDelay(delayMs, [self, cb](const Value&) {
            if (auto me = self.lock()) {
                me->timer = nullptr;
                me->fadeout(cb);
            }
        });
        return;
    }
    // An end with no load running still reports: from alpha 0 the next update reaches -0.15 and
    // runs the callback.
    fadeout(std::move(cb));
}

void eggload::update() {
    qvSpriteBase::update();
    if (!egg) return;
    egg->rotate(3);
    if (faderate == 0) return;
    auto g = group();
    double a = g->alpha() + faderate;
    // The limit has to be passed, not just met: from 0, twelve steps of 0.08 give 0.96, and the
    // thirteenth gives 1.04, which is set to 1.
    if (a > 1) {
        g->setAlpha(1);
        faderate = 0;
        // The rate and the stored callback are cleared before the call, so a callback that starts
        // another fade does not have it wiped on return.
        Callback cb = std::move(infn);
        infn = nullptr;
        if (cb) cb();
    } else if (a < 0) {
        g->setAlpha(0);
        faderate = 0;
        g->setVisible(false);
        Callback cb = std::move(outfn);
        outfn = nullptr;
        if (cb) cb();
    } else {
        g->setAlpha(a);
    }
}

void eggload::cancelTimer() {
    if (timer) platform::engine().timers.cancel(timer);
    timer = nullptr;
}

// Each start or renewal counts the full timeoutMs again. With 20000 ms and a wait that is over
// after 25 s, the check at 20 s renews and the load ends at 40 s.
void eggload::startWatchdog() {
    cancelWatchdog();
    if (timeoutMs <= 0) return;
    std::weak_ptr<eggload> self = std::static_pointer_cast<eggload>(shared_from_this());
    watchdog = platform::engine().timers.performWithDelay(timeoutMs, [self](const Value&) {
        auto me = self.lock();
        if (!me) return;
        me->watchdog = nullptr;
        if (!me->isLoading) return;
        if (me->stillWaiting && me->stillWaiting()) {
            me->startWatchdog();
            return;
        }
        Log::warn("eggload: nothing ended the load within {} ms; it ends here", me->timeoutMs);
        // The load ends before the owner hears of it, so a load started by onTimedOut is not
        // closed by this end.
        me->endLoading();
        if (me->onTimedOut) me->onTimedOut();
    });
}

void eggload::cancelWatchdog() {
    if (watchdog) platform::engine().timers.cancel(watchdog);
    watchdog = nullptr;
}

// Timers go first so that none fires into the emptied object; the null egg makes update() return
// early.
void eggload::teardown() {
    cancelTimer();
    cancelWatchdog();
    onTimedOut = nullptr;
    stillWaiting = nullptr;
    infn = outfn = nullptr;
    bgScrim = nullptr;
    egg = nullptr;
    text = nullptr;
    qvSpriteBase::teardown();
}

}  // namespace comps
