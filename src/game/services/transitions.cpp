/*
 * Starts the tweens for button feedback, purchase pops, bounces, wiggles and pulses on the
 * engine's shared transitions. A press scales from whatever scale the object has now, while cancel
 * and release return to the rest scale kept in its user data. Most effects tween the object
 * directly, some with a curve that sets the whole motion; the purchase pop tweens a driver object
 * that writes scale and position together. A null object starts nothing.
 */
#include "game/services/transitions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/data/models/modelOwner.h"
#include "platform/core/easing.h"
#include "platform/core/engine.h"

namespace util::transitions {

using platform::DisplayObjectPtr;
using platform::TransitionHandle;
using platform::TransitionOptions;
using platform::Value;

namespace {

using data::models::tuning;

platform::TweenablePtr tw(const DisplayObjectPtr& o) { return std::static_pointer_cast<platform::Tweenable>(o); }

bool hasFill(const DisplayObjectPtr& o) { return !o->isGroup() && o->fill().kind != platform::Paint::Kind::None; }

// Paints the fill an opaque grey, where 1 is white. Groups and objects without a fill are left
// alone, so pressing a group darkens none of its children.
void tint(const DisplayObjectPtr& o, double grey) {
    if (hasFill(o)) o->setFillColor(grey, grey, grey, 1);
}

// Holds the object weakly so that a waiting tween does not keep it alive; if it is gone by the
// end, done is not called.
std::function<void(const platform::TweenablePtr&)> completion(const DisplayObjectPtr& o, Completion done) {
    if (!done) return nullptr;
    std::weak_ptr<platform::DisplayObject> weak = o;
    return [weak, done](const platform::TweenablePtr&) {
        if (auto obj = weak.lock()) done(obj);
    };
}

TransitionHandle scaleTo(const DisplayObjectPtr& o, double sx, double sy, double time, platform::EasingFn curve,
                         Completion done) {
    TransitionOptions opts;
    opts.time = time;
    // A null curve leaves the easing that TransitionOptions starts with.
    if (curve) opts.easingFn = std::move(curve);
    opts.onComplete = completion(o, std::move(done));
    return platform::engine().transitions.to(tw(o), {{"xScale", sx}, {"yScale", sy}}, std::move(opts));
}

// Fraction of the tween elapsed, held to 0..1. A duration of zero or less counts as finished,
// which also avoids dividing by zero.
double progress(double t, double d) { return d <= 0 ? 1 : std::clamp(t / d, 0.0, 1.0); }

// Drives the item pop: one tween of its own property p, 0 to 1, that writes the object's scales
// (and position) from the saved values.
class PopDriver : public platform::Object, public platform::Tweenable {
public:
    std::weak_ptr<platform::DisplayObject> object;
    double sx = 1, sy = 1, x = 0, y = 0, w = 0, h = 0, cw = 0, ch = 0, factor = 1, time = 0;
    bool centred = false;
    double p = 0;

    bool tweenGet(std::string_view prop, double& out) const override {
        if (prop != "p") return false;
        out = p;
        return true;
    }
    bool tweenSet(std::string_view prop, double value) override {
        if (prop != "p") return false;
        p = value;
        auto o = object.lock();
        if (!o) return true;
        double vx = channel(sx), vy = channel(sy);
        o->setScale(vx, vy);
        // Shifts by half the change in size, so an object placed by its top left corner grows
        // about its middle: with w and cw 100 and vx 1.2, x moves by (100 - 120) / 2 = -10.
        if (centred) o->setPosition(x + (cw - w * vx) / 2, y + (ch - h * vy) / 2);
        return true;
    }
    // In the first half in-out cubic up to s * factor, in the second in-out back down to s.
    double channel(double s) const {
        // With s 1, factor 1.2 and time 400, p 0.25 gives t 100 of the first 200 and a scale of
        // 1.1; p 0.5 enters the second half at the top, 1.2. Both halves meet there, so the scale
        // does not jump.
        double half = time / 2, t = p * time, top = s * factor;
        if (t < half) return platform::easing::inOutCubic(t, half, s, top - s);
        return platform::easing::inOutBack(t - half, half, top, s - top);
    }
};

}  // namespace

// Polynomial that swings past its target before settling: 0.2 gives about 1.95, 0.5 gives about
// 0.81 and 1 gives exactly 1. Input outside 0..1 is pinned to the end values.
double overshoot(double p) {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    return (((76 * p - 245) * p + 290) * p - 150) * p * p + 30 * p;
}

// An object whose resting scale is not 1 must carry these defaults in its user data, or cancel and
// release will bring it to 1.
double restXScale(const DisplayObjectPtr& o) { return o->userData()["xScaleDefault"].toNumber(1); }
double restYScale(const DisplayObjectPtr& o) { return o->userData()["yScaleDefault"].toNumber(1); }

TransitionHandle buttonPress(const DisplayObjectPtr& o, Completion done) {
    if (!o) return nullptr;
    tint(o, tuning("BUTTON_PRESS_DARKENING", kPressDarkening));
    double f = tuning("BUTTON_TRANSITION_PRESSED_SCALE", kPressedScale);
    // Multiplies the current scale, so a second press without a cancel or release between them
    // shrinks further: at 0.9 twice, to 0.81.
    return scaleTo(o, o->xScale() * f, o->yScale() * f, tuning("BUTTON_PRESS_TIME", kPressTime), nullptr, std::move(done));
}

// Divides where buttonPress multiplies, so a factor below 1 enlarges the object, and leaves the
// fill untouched.
TransitionHandle buttonPressRect(const DisplayObjectPtr& o, Completion done) {
    if (!o) return nullptr;
    double f = tuning("BUTTON_TRANSITION_PRESSED_SCALE", kPressedScale);
    // A tuned factor of zero would make the division below infinite.
    if (f == 0) f = kPressedScale;
    return scaleTo(o, o->xScale() / f, o->yScale() / f, tuning("BUTTON_PRESS_TIME", kPressTime), nullptr, std::move(done));
}

TransitionHandle buttonCancel(const DisplayObjectPtr& o, Completion done) {
    if (!o) return nullptr;
    tint(o, 1);
    return scaleTo(o, restXScale(o), restYScale(o), tuning("BUTTON_CANCEL_TIME", kCancelTime), nullptr, std::move(done));
}

TransitionHandle buttonCancelRect(const DisplayObjectPtr& o, Completion done) {
    if (!o) return nullptr;
    return scaleTo(o, restXScale(o), restYScale(o), tuning("BUTTON_CANCEL_TIME", kCancelTime), nullptr, std::move(done));
}

TransitionHandle buttonRelease(const DisplayObjectPtr& o, Completion done) {
    if (!o) return nullptr;
    tint(o, 1);
    // From a pressed 0.9 back to a rest of 1, b is 0.9 and c 0.1, so a fifth of the way through
    // the scale is about 1.095, already beyond rest.
    auto curve = [](double t, double d, double b, double c) { return b + c * overshoot(progress(t, d)); };
    return scaleTo(o, restXScale(o), restYScale(o), tuning("BUTTON_RELEASE_TIME", kReleaseTime), curve, std::move(done));
}

TransitionHandle itemPurchased(const DisplayObjectPtr& o, Completion done, const Value& options) {
    if (!o) return nullptr;
    auto drv = std::make_shared<PopDriver>();
    drv->object = o;
    // The driver computes every frame from these starting values, never from the scale it last
    // wrote, so rounding does not build up.
    drv->sx = o->xScale();
    drv->sy = o->yScale();
    drv->x = o->x();
    drv->y = o->y();
    drv->w = o->width();
    drv->h = o->height();
    drv->cw = o->contentWidth();
    drv->ch = o->contentHeight();
    drv->factor = tuning("ITEM_PURCHASED_POP_SCALE", kPopScale);
    drv->time = tuning("ITEM_PURCHASED_POP_TIME", kPopTime);
    drv->centred = options["tranScaleGroup"] == Value(true);
    TransitionOptions opts;
    opts.time = drv->time;
    std::weak_ptr<platform::DisplayObject> weak = o;
    // The lambda keeps the driver alive as long as the tween.
    opts.onComplete = [drv, weak, done](const platform::TweenablePtr&) {
        auto obj = weak.lock();
        if (!obj) return;
        // Puts back the exact starting scale and position, whatever the last frame wrote. The
        // position is restored even when centring is off, so a move made during the pop is undone.
        obj->setScale(drv->sx, drv->sy);
        obj->setPosition(drv->x, drv->y);
        if (done) done(obj);
    };
    return platform::engine().transitions.to(std::static_pointer_cast<platform::Tweenable>(drv), {{"p", 1}},
                                             std::move(opts));
}

void bounceIn(const DisplayObjectPtr& o) {
    if (!o) return;
    // Read before the object shrinks to 0.1, as all three targets are multiples of it. It also
    // sets the vertical scale, so the object ends with equal scales on both axes.
    double s = o->xScale();
    o->setScale(0.1, 0.1);
    int step = 0;
    for (double f : {1.2, 0.8, 1.0}) {
        TransitionOptions opts;
        opts.time = 100;
        // Delays of 0, 100 and 200 make each tween start as the one before it ends.
        opts.delay = 100.0 * step++;
        platform::engine().transitions.to(tw(o), {{"xScale", s * f}, {"yScale", s * f}}, std::move(opts));
    }
}

TransitionHandle wiggle(const DisplayObjectPtr& o, const Value& options) {
    if (!o) return nullptr;
    double time = options["time"].toNumber(800), iterations = options["iterations"].toNumber(3),
           dx = options["dx"].toNumber(15);
    TransitionOptions opts;
    opts.time = time;
    opts.delta = true;
    // The tween's own change in x is zero, so the curve supplies all the movement around the start
    // b. With 3 iterations and dx 15, p 1/12 gives b + 15 and p 1/4 gives b - 15; the end returns
    // b itself, even for a fractional count.
    opts.easingFn = [iterations, dx](double t, double d, double b, double) {
        double p = progress(t, d);
        if (p >= 1) return b;
        return b + std::sin(p * 2 * std::numbers::pi * iterations) * dx;
    };
    return platform::engine().transitions.to(tw(o), {{"x", 0}}, std::move(opts));
}

TransitionHandle pulse(const DisplayObjectPtr& o, const Value& options) {
    if (!o) return nullptr;
    // Writes the default into the caller's own table, which therefore holds a scale after the
    // call.
    if (options.isTable() && options["scale"].isNil()) options.set("scale", 1.25);
    double scale = options["scale"].toNumber(1.25);
    TransitionOptions opts;
    opts.time = options["time"].toNumber(400);
    opts.iterations = static_cast<int64_t>(options["iterations"].toNumber(1));
    // Ignores the start and change values and returns the scale itself: 1 at both ends and the
    // full 1.25 halfway. An object resting at another scale is therefore brought to 1.
    opts.easingFn = [scale](double t, double d, double, double) {
        double p = progress(t, d);
        if (p >= 1) return 1.0;
        return 1 + std::sin(p * std::numbers::pi) * (scale - 1);
    };
    return platform::engine().transitions.to(tw(o), {{"xScale", 1}, {"yScale", 1}}, std::move(opts));
}

TransitionHandle alphaPulse(const DisplayObjectPtr& o, const Value& options) {
    if (!o) return nullptr;
    TransitionOptions opts;
    opts.time = options["time"].toNumber(tuning("STICKER_GLOW_FADE_TIME", kStickerGlowFadeTime));
    opts.iterations = 0;
    opts.tag = options["tag"].toString();
    // Returns absolute alpha, rising from 0 to 1 at the midpoint and falling back, whatever alpha
    // the object had before. The end is pinned because the sine of pi is not exactly zero in
    // floating point.
    opts.easingFn = [](double t, double d, double, double) {
        double p = progress(t, d);
        if (p >= 1) return 0.0;
        return std::sin(p * std::numbers::pi);
    };
    return platform::engine().transitions.to(tw(o), {{"alpha", 0}}, std::move(opts));
}

platform::TransitionOptions timed(double time, double delay, const char* easing) {
    platform::TransitionOptions o;
    o.time = time;
    o.delay = delay;
    o.easing = easing;
    return o;
}

}  // namespace util::transitions
