/*
 * Runs a cloud of short-lived sparkles inside a box, driven by a frame listener. Each step
 * advances the cloud's own clock, spawns what the rate has earned, then ages, scales and turns the
 * living sparkles or removes them. The listener holds the cloud weakly, so its owner must keep it,
 * and listening_ records whether the listener still has to be removed.
 */
#include "game/vfx/sparkleEffect.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/image.h"

namespace vfx {

using platform::Value;

namespace {
double varied(double v, double variance) { return v + variance * (util::random() * 2 - 1); }
// The out-cubic ease folded at one half: up to the middle of the range and back.
double folded(double t) {
    // At t = 0.5 the ease is 1 - 0.125 = 0.875, folded to 0.125. The peak of 0.5 comes early, near
    // t = 0.21, and both ends give 0.
    const double u = 1 - std::clamp(t, 0.0, 1.0);
    double e = 1 - u * u * u;
    if (e > 0.5) e = 1 - e;
    return e;
}
}  // namespace

std::shared_ptr<sparkleEffect> sparkleEffect::create(const Value& o) {
    auto s = std::make_shared<sparkleEffect>();
    s->group = platform::display::newGroup(o["parent"].as<platform::Group>());
    s->group->name = "sparkleEffect";
    // Each number passes its current member value as the fallback, so the defaults live in the
    // class alone.
    s->rate = o["rate"].toNumber(s->rate);
    s->rotatevel = o["rotatevel"].toNumber(s->rotatevel);
    s->minlife = o["minlife"].toNumber(s->minlife);
    s->maxlife = o["maxlife"].toNumber(s->maxlife);
    s->minscale = o["minscale"].toNumber(s->minscale);
    s->scalevariance = o["scalevariance"].toNumber(s->scalevariance);
    s->maxscale = o["maxscale"].toNumber(s->maxscale);
    s->maxscalevariance = o["maxscalevariance"].toNumber(s->maxscalevariance);
    if (o["filename"].isString()) s->filename = o["filename"].str();
    Value t = o["tint"];
    // The list counts from 1, and a component that is not a number becomes 1, leaving that channel
    // untinted.
    if (t.isTable()) s->tint = std::array<double, 3>{t[1].toNumber(1), t[2].toNumber(1), t[3].toNumber(1)};
    if (auto target = o["target"].as<platform::DisplayObject>()) {
        const platform::Bounds b = target->contentBounds();
        s->x1 = b.xMin, s->x2 = b.xMax, s->y1 = b.yMin, s->y2 = b.yMax;
    } else {
        s->x1 = o["x1"].toNumber(0), s->x2 = o["x2"].toNumber(0), s->y1 = o["y1"].toNumber(0), s->y2 = o["y2"].toNumber(0);
    }
    // A strong reference here would let the listener keep the cloud alive, and the destructor
    // would not run.
    std::weak_ptr<sparkleEffect> weak = s;
    s->frame_ = platform::engine().frames.addListener([weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->step(qvl1000::qvParticleBase::frameSeconds());
        return {};
    });
    s->listening_ = true;
    return s;
}

std::shared_ptr<sparkleEffect> sparkleEffect::create(const platform::GroupPtr& parent, const platform::DisplayObjectPtr& target,
                                                     double rate, double rotatevel, double maxscale) {
    auto s = create(platform::tbl({{"parent", parent ? Value(std::static_pointer_cast<platform::Object>(parent)) : Value()},
                                   {"rate", rate},
                                   {"rotatevel", rotatevel},
                                   {"maxscale", maxscale},
                                   {"tint", platform::arr({1, 1, 1})}}));
    // The options carry no target, so the box is empty until this call; with a null target it
    // stays at the origin.
    if (target) s->updateTarget(target);
    return s;
}

// This stops the frame work but does not remove the group from the display; destroy does that.
sparkleEffect::~sparkleEffect() {
    if (listening_) platform::engine().frames.removeListener(frame_);
}

void sparkleEffect::updateTarget(const platform::DisplayObjectPtr& target) {
    if (!target) return;
    const double hw = target->contentWidth() / 2, hh = target->contentHeight() / 2;
    // Uses the target's own position, not its content bounds, so the box matches only if the
    // target's parent and this group share a frame.
    x1 = target->x() - hw, x2 = target->x() + hw, y1 = target->y() - hh, y2 = target->y() + hh;
}

void sparkleEffect::toFront() {
    if (group) group->toFront();
}

// The listener and the balance are left as they are, so new sparkles follow on later frames.
void sparkleEffect::cancel() {
    for (auto& s : live)
        if (s.image) s.image->removeSelf();
    live.clear();
}

// Safe to repeat: the list is empty, the flag false and the group null the second time.
void sparkleEffect::destroy() {
    cancel();
    if (listening_) platform::engine().frames.removeListener(frame_);
    listening_ = false;
    if (group) group->removeSelf();
    group.reset();
}

void sparkleEffect::spawn() {
    if (!group || group->isRemoved()) return;
    auto img = platform::display::newImage(group, filename);
    // A sparkle enters the list only with a picture, which lets step use the image without a null
    // test.
    if (!img) return;
    img->setPosition(x1 + util::random() * (x2 - x1), y1 + util::random() * (y2 - y1));
    img->setRotation(0);
    img->setAlpha(1);
    if (tint) img->setFillColor((*tint)[0], (*tint)[1], (*tint)[2]);
    Sparkle s;
    s.image = img;
    s.from = varied(minscale, scalevariance);
    s.to = varied(maxscale, maxscalevariance);
    s.life = util::random(minlife, maxlife);
    // Born on the cloud's clock, so its age grows only as step is called.
    s.born = now_;
    img->setScale(s.from, s.from);
    live.push_back(std::move(s));
}

void sparkleEffect::step(double d) {
    // The group may be removed from outside, for instance with its parent; the cloud then takes
    // itself off the frame loop.
    if (!group || group->isRemoved()) {
        if (listening_) platform::engine().frames.removeListener(frame_);
        listening_ = false;
        return;
    }
    // Seconds become milliseconds, the unit of the lives. The clock moves before spawning, so a
    // sparkle spawned in this step has age 0.
    now_ += d * 1000;
    // At rate 12 and d = 0.05 each frame adds 0.6: the first spawns nothing, the second reaches
    // 1.2, spawns one and carries 0.2.
    balance += d * rate;
    // Within a rounding of one counts: ten frames of 0.1 make a sparkle on the tenth.
    while (balance >= 1 - 1e-9) {
        spawn();
        balance -= 1;
    }
    std::erase_if(live, [&](Sparkle& s) {
        // A life of zero or less counts as spent, which also avoids dividing by it.
        const double t = s.life > 0 ? (now_ - s.born) / s.life : 1;
        if (t >= 1 - 1e-9) {
            s.image->removeSelf();
            return true;
        }
        // As the fold stops at 0.5, a sparkle from 0.101 to 1 peaks at 0.5505, not at 1.
        const double k = s.from + folded(t) * (s.to - s.from);
        s.image->setScale(k, k);
        s.image->setRotation(s.image->rotation() + rotatevel * d);
        return false;
    });
}

}  // namespace vfx
