/*
 * Builds the images once, hidden, then drives a brawl with tweens and timers. startAnimating turns
 * the large cloud, sets the puffs going and arms the stop timer. A puff loops by itself: a short
 * timer resets it and starts a tween, and the tween's completion calls startPuff again.
 * stopAnimating fades the group while the puffs still fly, and the end of that fade stops them and
 * sends the event. Callbacks hold weak pointers and check destroyed_, so destroy may come at any
 * point.
 */
#include "game/comps/weather/BrawlCloud.h"

#include "game/addons/addonAudio.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;

namespace {
constexpr const char* kDir = "art/microgames/sibling_rivalry/";
constexpr const char* kSound = "tantrum";

// r - s/2 for r in 1..s, pushed outwards by m.
double drawTarget(double s, double m) {
    // With s 150 and m 100, v runs from -74 to 75, so the result lies in -174..-101 or 100..175: a
    // puff ends at least m from the centre on both axes.
    double v = util::random(s) - s / 2;
    return v >= 0 ? v + m : v - m;
}
}  // namespace

std::shared_ptr<BrawlCloud> BrawlCloud::create(const Value& options) {
    auto b = std::make_shared<BrawlCloud>();
    b->group = platform::display::newGroup(options["parent"].as<platform::Group>());
    b->group->name = "brawlcloud";
    b->group->setPosition(options["brawlX"].toNumber(0), options["brawlY"].toNumber(0));
    auto make = [&](std::vector<platform::ImageObjectPtr>& list, int n, const char* file, double s, double m, double base) {
        for (int i = 0; i < n; ++i) {
            auto img = platform::display::newImage(b->group, std::string(kDir) + file);
            list.push_back(img);
            // The large cloud passes s 0 and gets no puff entry, as startAnimating turns it
            // instead. puffs_ does not grow after create, so an index into it stays good for the
            // callbacks.
            if (s > 0) b->puffs_.push_back({img, s, m, base, nullptr, nullptr});
        }
    };
    make(b->large, LARGE_CLOUDS, "brawl_cloudoutter.png", 0, 0, 0);
    make(b->medium, MEDIUM_CLOUDS, "brawl_cloudmid.png", 150, 100, 400);
    make(b->small, SMALL_CLOUDS, "brawl_cloudcenter.png", 200, 150, 600);
    make(b->stars, STARS, "brawl_star.png", 250, 250, 600);
    if (auto& audio = addons::addonAudio::service()) audio->loadSound(kSound);
    b->group->setVisible(false);
    return b;
}

void BrawlCloud::startPuff(size_t i) {
    std::weak_ptr<BrawlCloud> weak = weak_from_this();
    // The handle is kept so that stopPuffs can cancel a puff that is between two flights.
    puffs_[i].restart = platform::engine().timers.performWithDelay(5, [weak, i](const Value&) {
        auto self = weak.lock();
        if (!self || self->destroyed_ || i >= self->puffs_.size()) return;
        auto& p = self->puffs_[i];
        p.restart = nullptr;
        p.image->setVisible(true);
        p.image->setAlpha(1);
        p.image->setPosition(0, 0);
        platform::TransitionOptions o;
        // A base of 400 gives 401 to 800 ms, so the puffs soon fall out of step with each other.
        o.time = p.base + util::random(p.base);
        o.onComplete = [weak, i](const platform::TweenablePtr&) {
            if (auto s = weak.lock(); s && !s->destroyed_) s->startPuff(i);
        };
        p.tween = platform::engine().transitions.to(
            p.image, {{"x", drawTarget(p.s, p.m)}, {"y", drawTarget(p.s, p.m)}, {"alpha", 0}}, std::move(o));
    });
}

// A running puff is either waiting on its timer or flying on its tween, so both handles have to be
// dealt with to break the loop.
void BrawlCloud::stopPuffs() {
    for (auto& p : puffs_) {
        if (p.tween) platform::engine().transitions.cancel(p.tween);
        if (p.restart) platform::engine().timers.cancel(p.restart);
        p.tween = nullptr;
        p.restart = nullptr;
    }
}

void BrawlCloud::startAnimating(const Value& eggId) {
    if (destroyed_) return;
    auto& big = large.front();
    big->setRotation(0);
    big->setAlpha(0);
    platform::TransitionOptions fadeIn;
    fadeIn.time = 500;
    platform::engine().transitions.to(big, {{"alpha", 1}}, std::move(fadeIn));
    platform::TransitionOptions spin;
    spin.time = kBrawlMs;
    // 99 turns of five seconds outlast the brawl, so the cloud still turns during the fade; the
    // end of the fade cancels the rest.
    spin.iterations = 99;
    turn_ = platform::engine().transitions.to(big, {{"rotation", 359}}, std::move(spin));
    for (size_t i = 0; i < puffs_.size(); ++i) startPuff(i);
    group->setVisible(true);
    group->setAlpha(1);
    animating = true;
    eggid = eggId;
    std::weak_ptr<BrawlCloud> weak = weak_from_this();
    // A stop still pending from an earlier start would cut this brawl short.
    if (stopTimer_) platform::engine().timers.cancel(stopTimer_);
    stopTimer_ = platform::engine().timers.performWithDelay(kBrawlMs, [weak](const Value&) {
        if (auto s = weak.lock()) s->stopAnimating();
    });
    if (auto& audio = addons::addonAudio::service()) audio->play(kSound);
}

void BrawlCloud::stopAnimating() {
    if (destroyed_) return;
    // An early stop takes the place of the pending one: one fade, one event.
    if (stopTimer_) platform::engine().timers.cancel(stopTimer_);
    stopTimer_ = nullptr;
    // Cleared before the fade starts, so that a further touch during the fade does not stop the
    // brawl again.
    animating = false;
    std::weak_ptr<BrawlCloud> weak = weak_from_this();
    platform::TransitionOptions o;
    o.onComplete = [weak](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s || s->destroyed_) return;
        if (s->turn_) platform::engine().transitions.cancel(s->turn_);
        s->turn_ = nullptr;
        s->stopPuffs();
        s->group->setVisible(false);
        // The id is taken and cleared before the event goes out, so a listener that starts the
        // next brawl at once keeps its new id.
        Value id = s->eggid;
        s->eggid = Value();
        platform::runtime().dispatchEvent(platform::tbl({{"name", kOverEvent}, {"eggid", id}}));
    };
    fade_ = platform::engine().transitions.to(group, {{"alpha", 0}}, std::move(o));
}

void BrawlCloud::touch(const Value& event) {
    if (animating && event["phase"].str() == "ended") stopAnimating();
}

void BrawlCloud::destroy() {
    if (destroyed_) return;
    // Set before the cancelling and the removal, so that a callback reached from here on returns
    // early.
    destroyed_ = true;
    if (stopTimer_) platform::engine().timers.cancel(stopTimer_);
    if (turn_) platform::engine().transitions.cancel(turn_);
    if (fade_) platform::engine().transitions.cancel(fade_);
    stopPuffs();
    if (group) group->removeSelf();
    group = nullptr;
}

}  // namespace comps
