/*
 * Runs the loading overlay as a small state machine. startLoading and endLoading set the loading
 * state and ask for a fade; update then moves the alpha frame by frame and calls the stored
 * callback when the fade is complete. Without update calls a fade never ends and its callback
 * never comes. A fast start skips the fade and sets the alpha directly.
 */
#include "game/comps/eggload.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"

namespace comps {

using platform::Value;

void eggload::init(const Value& options) {
    qvl1000::qvSpriteBase::init(options);
    auto g = group();
    double w = AS().width, h = AS().height;
    scrim = platform::display::newRect(g, w / 2, h / 2, w, h);
    scrim->setFillColor(0, 0, 0, 0.6);
    // Nothing under the overlay reacts while it is up.
    scrim->addEventListener("touch", [](const Value&) -> Value { return true; });
    scrim->addEventListener("tap", [](const Value&) -> Value { return true; });
    image = platform::display::newImage(g, kImage);
    if (image) {
        image->setPosition(w - 10 - image->contentWidth() / 2, h - 10 - image->contentHeight() / 2);
    }
    platform::TextOptions t;
    t.font = "BangoPro";
    t.fontSize = 40;
    text = platform::display::newText(g, t);
    text->setFillColor(1, 1, 1, 1);
    layoutText();
    g->setVisible(false);
    g->setAlpha(0);
}

void eggload::layoutText() {
    if (!text) return;
    // Back to full size before measuring, or the shrink for an earlier text would count in the new
    // width. A text 750 wide then gets scale 0.8 and measures 600.
    text->setScale(1, 1);
    double width = text->contentWidth();
    if (width > kMaxTextWidth) text->setScale(kMaxTextWidth / width, kMaxTextWidth / width);
    double left = image ? image->x() - image->contentWidth() / 2 - 10 : AS().width - 10;
    // Anchored at its right edge, the text grows leftwards, away from the image.
    text->setAnchor(1, 0.5);
    text->setPosition(left, image ? image->y() : AS().height - 30);
}

void eggload::setText(const std::string& s) {
    if (!text) return;
    text->setText(s);
    layoutText();
}

void eggload::update() {
    auto g = group();
    if (!g || destroyed()) return;
    if (image) image->rotate(kTurn);
    if (fading_ == 1) {
        // From alpha 0 a fade in takes 13 frames: twelve steps reach 0.96 and the next is capped
        // at 1.
        g->setAlpha(std::min(1.0, g->alpha() + kFadeIn));
        if (g->alpha() >= 1) {
            fading_ = 0;
            // The member is emptied before the call, so the callback may start another fade and
            // store its own callback without losing it.
            if (auto done = std::exchange(fadeDone_, nullptr)) done();
        }
    } else if (fading_ == -1) {
        g->setAlpha(std::max(0.0, g->alpha() - kFadeOut));
        if (g->alpha() <= 0) {
            fading_ = 0;
            g->setVisible(false);
            if (auto done = std::exchange(fadeDone_, nullptr)) done();
        }
    }
}

void eggload::fadein(Callback done) {
    auto g = group();
    if (!g) return;
    g->setVisible(true);
    g->toFront();
    // The alpha is left as it is, so a fade in that interrupts a fade out carries on from the
    // current value. The callback of the interrupted fade is dropped without being called.
    fading_ = 1;
    fadeDone_ = std::move(done);
}

void eggload::fadeout(Callback done) {
    fading_ = -1;
    fadeDone_ = std::move(done);
}

void eggload::startLoading(bool fast, const std::string& s, Callback done) {
    if (loading_ && development) Log::warn("eggload: startLoading while already loading");
    loading_ = true;
    auto g = group();
    if (!g) return;
    if (fast) {
        fast_ = true;
        // Stops a fade under way, so update leaves the alpha set below alone.
        fading_ = 0;
        fadeDone_ = nullptr;
        g->setVisible(true);
        g->toFront();
        g->setAlpha(1);
        // Only the touch-catching scrim, drawn clear.
        scrim->setVisible(false);
        scrim->setHitTestable(true);
        if (image) image->setVisible(false);
        text->setVisible(false);
        if (done) done();
        return;
    }
    setText(s);
    fadein(std::move(done));
}

void eggload::endLoading(double delayMs, Callback done) {
    if (!loading_ && development) Log::warn("eggload: endLoading while not loading");
    // Cleared at once, so getLoading answers false while the overlay is still waiting or fading
    // out.
    loading_ = false;
    auto g = group();
    if (!g) return;
    if (fast_) {
        fast_ = false;
        if (done) done();
        g->setVisible(false);
        g->setAlpha(0);
        scrim->setVisible(true);
        scrim->setHitTestable(false);
        if (image) image->setVisible(true);
        text->setVisible(true);
        return;
    }
    // A later call replaces the pending delay, and the earlier call's callback is then never run.
    if (delay_) platform::engine().timers.cancel(delay_);
    delay_.reset();
    if (delayMs > 0) {
        // The timer holds the overlay weakly, so a pending delay does not keep it alive.
        std::weak_ptr<eggload> weak = std::static_pointer_cast<eggload>(shared_from_this());
        delay_ = platform::engine().timers.performWithDelay(delayMs, [weak, done](const Value&) {
            if (auto self = weak.lock(); self && !self->destroyed()) {
                self->delay_.reset();
                self->fadeout(done);
            }
        });
        return;
    }
    fadeout(std::move(done));
}

void eggload::teardown() {
    // The timer and the stored callback go first, so neither can call back once the base class has
    // torn the sprite down.
    if (delay_) platform::engine().timers.cancel(delay_);
    delay_.reset();
    fadeDone_ = nullptr;
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps
