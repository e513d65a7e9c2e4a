/*
 * Draws the hatch scene's animated titles and its reward banner with a coin and a running figure.
 * Both are built hidden from an options table and revealed by show, using engine transitions whose
 * handles are kept so that a later call can cancel them. Timed callbacks hold weak pointers and
 * check destroyed_, so a running transition neither keeps an object alive nor touches one that was
 * torn down. The banner's count is different: animateTotal only sets the goal, and step must be
 * called with the clock to move the figure.
 */
#include "game/hatch/hatchtitles.h"

#include <cmath>

#include "game/popups/toolkit.h"
#include "game/tutorial/scriptplayer.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/paint.h"

namespace hatch {

using platform::Value;

namespace {

// Reads a list indexed from 1. A missing red, green or blue entry comes from the fallback, but a
// missing alpha is 1 whatever the fallback holds; a value that isn't a table gives the whole
// fallback.
platform::Color colour(const Value& v, platform::Color fallback) {
    if (!v.isTable()) return fallback;
    return {v[1].toNumber(fallback.r), v[2].toNumber(fallback.g), v[3].toNumber(fallback.b), v[4].toNumber(1)};
}

// A tweenable progress that a transition drives and a callback applies.
class Progress : public platform::Tweenable {
public:
    double value = 0;
    std::function<void(double)> apply;
    bool tweenGet(std::string_view prop, double& out) const override {
        if (prop != "value") return false;
        out = value;
        return true;
    }
    bool tweenSet(std::string_view prop, double v) override {
        if (prop != "value") return false;
        value = v;
        // Runs on each write by the transition, which is how one number can drive a wipe, a colour
        // or a scale.
        if (apply) apply(v);
        return true;
    }
};

// Runs apply with a value going from 0 to 1 over time milliseconds, then calls done if there is
// one. The completion callback also holds the Progress object, and the returned handle lets the
// owner cancel.
platform::TransitionHandle tween(std::function<void(double)> apply, double time, std::function<void()> done) {
    auto p = std::make_shared<Progress>();
    p->apply = std::move(apply);
    platform::TransitionOptions o;
    o.time = time;
    o.onComplete = [p, done](const platform::TweenablePtr&) {
        if (done) done();
    };
    return platform::engine().transitions.to(p, {{"value", 1}}, std::move(o));
}

}  // namespace

std::shared_ptr<HatchTitle> HatchTitle::create(const Value& options) {
    auto t = std::make_shared<HatchTitle>();
    t->group = platform::display::newGroup(options["parent"].as<platform::Group>());
    t->group->setPosition(options["x"].toNumber(), options["y"].toNumber());
    platform::TextOptions to;
    to.text = options["text"].toString("");
    to.font = options["font"].toString(popups::kit::fontBangoPro());
    to.fontSize = options["size"].toNumber(40);
    to.align = "center";
    t->text = platform::display::newText(t->group, to);
    t->color = options["color"];
    t->transitionColor = options["transitionColor"];
    t->transitionTime = options["transitionTime"].toNumber(1200);
    t->unrevealTime = options["unrevealTime"].toNumber(600);
    t->group->setVisible(false);
    return t;
}

// Runs in two stages: the wipe in the transition colour, then a blend to the final colour. The
// event is raised when the wipe ends, not the blend; with the default times that is at 1200 ms,
// while the colour settles at about 1800 ms.
void HatchTitle::show(const std::string& doneEvent, const std::weak_ptr<tutorial::scriptplayer>& player) {
    if (destroyed_) return;
    auto& tr = platform::engine().transitions;
    // Stops transitions left from an earlier show or fadeOut; an old fade would otherwise go on
    // pulling the alpha down from the 1 set below.
    for (auto* h : {&wipe_, &colour_, &fade_})
        if (*h) tr.cancel(*h);
    group->setVisible(true);
    group->setAlpha(1);
    const auto from = colour(transitionColor, {1, 1, 1, 1}), to = colour(color, {1, 1, 1, 1});
    text->setFillColor(from);
    auto effect = platform::makeRevealWipe(1, 0, 0, 0.1);
    text->setFillEffect(effect);
    std::weak_ptr<HatchTitle> weak = weak_from_this();
    wipe_ = tween([effect](double p) { platform::setRevealWipeProgress(*effect, p); }, transitionTime,
                  [weak, doneEvent, player, from, to] {
                      auto t = weak.lock();
                      if (!t || t->destroyed_) return;
                      // An empty pointer takes the finished wipe off the text.
                      t->text->setFillEffect(platform::FillEffectPtr());
                      t->colour_ = tween(
                          [weak, from, to](double f) {
                              // Mixes each channel linearly: from 1 to 0.2 at f = 0.5 gives 0.6.
                              // Alpha is fixed at 1 here, whatever the colour options say.
                              if (auto s = weak.lock(); s && !s->destroyed_)
                                  s->text->setFillColor(from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f,
                                                        from.b + (to.b - from.b) * f, 1);
                          },
                          t->unrevealTime, nullptr);
                      // Nothing is raised for an empty name, a player that has gone, or a title
                      // destroyed during the wipe.
                      if (auto p = player.lock(); p && !doneEvent.empty()) p->raiseEvent(doneEvent);
                  });
}

// Fades from the present alpha and leaves the group in place and marked visible; show sets the
// alpha back to 1 for another use.
void HatchTitle::fadeOut(double time) {
    if (destroyed_) return;
    auto& tr = platform::engine().transitions;
    if (fade_) tr.cancel(fade_);
    platform::TransitionOptions o;
    o.time = time;
    fade_ = tr.to(group, {{"alpha", 0}}, std::move(o));
}

void HatchTitle::destroy() {
    if (destroyed_) return;
    // Set before the cancelling, so callbacks and later calls that test the flag do nothing, and a
    // second destroy returns at once.
    destroyed_ = true;
    auto& tr = platform::engine().transitions;
    for (auto* h : {&wipe_, &colour_, &fade_})
        if (*h) tr.cancel(*h);
    if (group) {
        tr.cancel(group);
        group->removeSelf();
    }
}

// ---- Banner ----

std::shared_ptr<HatchBanner> HatchBanner::create(const Value& options) {
    auto b = std::make_shared<HatchBanner>();
    b->group = platform::display::newGroup(options["parent"].as<platform::Group>());
    b->group->setPosition(options["x"].toNumber(), options["y"].toNumber());
    b->coin = platform::display::newImage(b->group, "art/global_assets/icon/icon_coin_straight.png");
    platform::TextOptions to;
    to.text = "0";
    to.font = popups::kit::fontBangoPro();
    to.fontSize = 50;
    to.align = "left";
    b->totalText = platform::display::newText(b->group, to);
    // The figure is placed by its left edge; the sums in writeTotal depend on this anchor.
    b->totalText->setAnchor(0, 0.5);
    b->color = options["color"];
    b->hitColor = options["hitColor"];
    b->transitionTime = options["transitionTime"].toNumber(1200);
    b->totalText->setFillColor(colour(b->color, {1, 1, 1, 1}));
    b->writeTotal();
    // Alpha 0 is the starting point for the plain fade in show; the wipe sets it to 1 itself.
    b->group->setAlpha(0);
    b->group->setVisible(false);
    return b;
}

void HatchBanner::writeTotal() {
    if (!totalText) return;
    // The text is set before it is measured, because the layout depends on the new width. With a
    // coin 40 wide and a figure 60 wide, left is -55, the coin's centre is at -35 and the figure
    // runs from -5 to 55.
    totalText->setText(std::to_string(static_cast<long long>(std::llround(shown))));
    // The coin and the figure stand side by side, centred together.
    double cw = coin ? coin->contentWidth() : 0, tw = totalText->contentWidth(), gap = 10;
    double left = -(cw + gap + tw) / 2;
    if (coin) coin->setPosition(left + cw / 2, 0);
    totalText->setPosition(left + cw + gap, 0);
}

void HatchBanner::show(bool wipe, double time) {
    if (destroyed_) return;
    auto& tr = platform::engine().transitions;
    // fade_ holds the wipe or the alpha fade, whichever ran last, so show and fadeOut each stop
    // the other's transition.
    if (fade_) tr.cancel(fade_);
    group->setVisible(true);
    platform::TransitionOptions o;
    o.time = time;
    if (wipe) {
        group->setAlpha(1);
        // Coin and figure share one effect object, so a single progress value uncovers both in
        // step.
        auto effect = platform::makeRevealWipe(1, 0, 0, 0.1);
        for (auto* obj : {static_cast<platform::DisplayObject*>(coin.get()), static_cast<platform::DisplayObject*>(totalText.get())})
            if (obj) obj->setFillEffect(effect);
        std::weak_ptr<HatchBanner> weak = weak_from_this();
        fade_ = tween([effect](double p) { platform::setRevealWipeProgress(*effect, p); }, time, [weak] {
            auto b = weak.lock();
            if (!b || b->destroyed_) return;
            if (b->coin) b->coin->setFillEffect(platform::FillEffectPtr());
            b->totalText->setFillEffect(platform::FillEffectPtr());
        });
        return;
    }
    fade_ = tr.to(group, {{"alpha", 1}}, std::move(o));
}

void HatchBanner::fadeOut(double time) {
    if (destroyed_) return;
    auto& tr = platform::engine().transitions;
    if (fade_) tr.cancel(fade_);
    platform::TransitionOptions o;
    o.time = time;
    fade_ = tr.to(group, {{"alpha", 0}}, std::move(o));
}

void HatchBanner::setTotal(double value) {
    if (destroyed_) return;
    // Making the three values equal ends a running count, as step returns when shown equals total.
    total = shown = countFrom_ = value;
    countStart_ = -1;
    writeTotal();
}

void HatchBanner::animateTotal(double more, bool hit, double time) {
    if (destroyed_) return;
    // Starts from the figure on screen, so a reward arriving in mid-count causes no jump: with 40
    // shown on the way to 100, adding 50 counts from 40 to 150.
    countFrom_ = shown;
    total += more;
    countStart_ = -1;  // starts at the next step
    countTime_ = time;
    if (time <= 0) {
        shown = countFrom_ = total;
        writeTotal();
    }
    if (!hit || !totalText) return;
    auto& tr = platform::engine().transitions;
    if (pulse_) tr.cancel(pulse_);
    const auto rest = colour(color, {1, 1, 1, 1}), flash = colour(hitColor, {0, 1, 0, 1});
    std::weak_ptr<HatchBanner> weak = weak_from_this();
    totalText->setFillColor(flash);
    pulse_ = tween(
        [weak, rest, flash](double f) {
            auto b = weak.lock();
            if (!b || b->destroyed_) return;
            // Half a sine wave: scale 1 at the start, 1.3 halfway and back to 1 at the end, while
            // the colour goes from flash to rest.
            double s = 1 + 0.3 * std::sin(f * M_PI);
            b->totalText->setScale(s, s);
            b->totalText->setFillColor(flash.r + (rest.r - flash.r) * f, flash.g + (rest.g - flash.g) * f,
                                       flash.b + (rest.b - flash.b) * f, 1);
        },
        400, nullptr);
}

void HatchBanner::step(double nowMs) {
    if (destroyed_ || shown == total) return;
    // The first step after animateTotal fixes the start time, so the clock must not be negative: a
    // value below 0 means not started.
    if (countStart_ < 0) countStart_ = nowMs;
    double f = countTime_ > 0 ? std::min(1.0, (nowMs - countStart_) / countTime_) : 1;
    // Started at 5000 with a time of 800, a clock of 5200 gives f = 0.25, so a count from 0 to 100
    // shows 25. At the end total is assigned exactly, so the test for equality above stops the
    // count.
    shown = f >= 1 ? total : countFrom_ + (total - countFrom_) * f;
    if (f >= 1) countFrom_ = total;
    writeTotal();
}

// Gives the coin's origin in content coordinates, or the group's if there is no coin. writeTotal
// moves the coin as the figure widens, so ask again rather than keep an old result.
platform::Point HatchBanner::getTargetPosition() const {
    if (coin) return coin->localToContent(0, 0);
    return group ? group->localToContent(0, 0) : platform::Point{};
}

void HatchBanner::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    auto& tr = platform::engine().transitions;
    for (auto* h : {&fade_, &pulse_})
        if (*h) tr.cancel(*h);
    if (group) {
        // Also cancels transitions aimed at the group itself before it leaves the display tree.
        tr.cancel(group);
        group->removeSelf();
    }
}

}  // namespace hatch
