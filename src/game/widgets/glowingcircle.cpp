/*
 * Runs three sprites of one sheet inside one group. `create` starts a repeating tween on the ring,
 * whose start and repeat callbacks launch the pulse's shorter tween, and a frame listener that
 * corrects the group's scale. The group's user data owns the ring while the engine's callbacks
 * hold it weakly, and removing the group leads to `cleanup`.
 */
#include "game/widgets/glowingcircle.h"

#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "game/util/displayHelpers.h"
#include "platform/core/engine.h"

namespace widgets {

using platform::tbl;
using platform::Value;

// Gives 1 at p 0 and p 1 and 0.5 at p 0.5; the equal ends let one breath run into the next without
// a jump.
double glowingcircle::breath(double p) { return 0.5 * (1 - std::sin(p * M_PI)) + 0.5; }

std::shared_ptr<glowingcircle> glowingcircle::create(const GlowingCircleOptions& o) {
    auto ring = std::make_shared<glowingcircle>();
    ring->animTime = o.animTime.value_or(data::models::tuning("GLOWING_CIRCLE_ANIM_TIME_MS", 1200));
    ring->pulseScale = o.pulseScale;
    ring->group = platform::display::newGroup(o.parent);
    ring->group->setPosition(AS().w50, AS().h50);
    auto sheet = art::newSheet(kSheet);
    Value seqs = tbl({});
    seqs.set(1, tbl({{"name", "circle"}, {"start", 1}, {"count", 1}}));
    seqs.set(2, tbl({{"name", "ellipse"}, {"start", 2}, {"count", 1}}));
    ring->path = platform::display::newSprite(ring->group, sheet, seqs);
    ring->pulse = platform::display::newSprite(ring->group, sheet, seqs);
    ring->_hidden = platform::display::newSprite(ring->group, sheet, seqs);
    if (!ring->path || !ring->pulse || !ring->_hidden) return ring;
    ring->_hidden->setVisible(false);
    ring->_hidden->setScale(ring->pulseScale, ring->pulseScale);
    ring->pulse->setAlpha(0);
    ring->measure();

    std::weak_ptr<glowingcircle> weak = ring;
    platform::TransitionOptions opts;
    opts.time = ring->animTime;
    opts.iterations = 0;
    // The result is the opacity itself: the start and change arguments are ignored, and a zero
    // duration counts as finished.
    opts.easingFn = [](double t, double d, double, double) { return breath(d > 0 ? t / d : 1); };
    auto pulseNow = [weak](const platform::TweenablePtr&) {
        if (auto self = weak.lock()) self->startPulse();
    };
    opts.onStart = pulseNow;
    opts.onRepeat = pulseNow;
    platform::engine().transitions.to(ring->path, {{"alpha", 1}}, opts);

    ring->frameListener_ = platform::engine().frames.addListener([weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->enterFrame();
        return {};
    });
    // The group holds the ring until it is removed.
    ring->group->userData().set("glowingcircle", Value(std::static_pointer_cast<platform::Object>(ring)));
    util::displayHelpers::overrideRemoveSelf(*ring->group, [weak](platform::DisplayObject&) {
        if (auto self = weak.lock()) self->cleanup();
    });
    return ring;
}

// Resets what the last pulse left behind, then runs for half a breath: 600 ms of 1200, so the copy
// is gone when the ring is faintest.
void glowingcircle::startPulse() {
    pulse->setScale(1, 1);
    pulse->setAlpha(1);
    platform::TransitionOptions opts;
    opts.time = animTime / 2;
    opts.easing = "outSine";
    platform::engine().transitions.to(pulse, {{"xScale", pulseScale}, {"yScale", pulseScale}, {"alpha", 0}}, opts);
}

// With pulseScale 2 both ratios are 2; a ring of no size gives ratio 1 instead of a division by
// zero.
void glowingcircle::measure() {
    double w = path->contentWidth(), h = path->contentHeight();
    _sxm = w > 0 ? _hidden->contentWidth() / w : 1;
    _sym = h > 0 ? _hidden->contentHeight() / h : 1;
}

void glowingcircle::setSequence(const std::string& name) {
    for (auto& s : {path, pulse, _hidden})
        if (s) s->setSequence(name);
    if (path && _hidden) measure();
}

// Storing the corrected scale applies the ratio once per change: a caller's 0.5 with ratio 2
// becomes 1, and the next frame sees no difference.
void glowingcircle::enterFrame() {
    if (!group || group->xScale() == xScalePrev) return;
    group->setScale(group->xScale() * _sxm, group->yScale() * _sym);
    xScalePrev = group->xScale();
    yScalePrev = group->yScale();
}

// The user data is cleared last, since that may drop the last lasting hold on the ring; the
// removal callback's lock keeps it alive until the end.
void glowingcircle::cleanup() {
    auto& tr = platform::engine().transitions;
    if (path) tr.cancel(std::static_pointer_cast<platform::Tweenable>(path));
    if (pulse) tr.cancel(std::static_pointer_cast<platform::Tweenable>(pulse));
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    frameListener_ = 0;
    if (group) group->userData().set("glowingcircle", Value());
}

}  // namespace widgets
