#include "game/vfx/sparkleEffect.h"

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/image.h"
#include "game/art/sheets.h"
#include "game/util/random.h"

namespace vfx {

std::shared_ptr<sparkleEffect> sparkleEffect::create(const platform::GroupPtr& parent,
                                                     const platform::DisplayObjectPtr& target, double rate,
                                                     double rotatevel, double maxscale) {
    auto s = std::make_shared<sparkleEffect>();
    s->group = platform::display::newGroup(parent);
    s->rotatevel = rotatevel;
    s->maxscale = maxscale;
    s->target_ = target;
    std::weak_ptr<sparkleEffect> weak = s;
    if (rate > 0)
        s->timer_ = platform::engine().timers.performWithDelay(
            1000.0 / rate,
            [weak](const platform::Value&) {
                if (auto self = weak.lock()) self->spawn();
            },
            0);
    return s;
}

void sparkleEffect::updateTarget(const platform::DisplayObjectPtr& target) { target_ = target; }

void sparkleEffect::toFront() {
    if (group) group->toFront();
}

void sparkleEffect::destroy() {
    if (timer_) platform::engine().timers.cancel(timer_);
    timer_.reset();
    if (group) group->removeSelf();
    group.reset();
}

void sparkleEffect::spawn() {
    auto target = target_.lock();
    if (!group || !target || group->isRemoved()) return;
    auto sheet = art::newSheet(kSheet);
    auto index = art::getFrameIndex(art::loadTable(kSheet), "star_small");
    if (!sheet || !index) return;
    auto star = platform::display::newImage(group, sheet, *index);
    if (!star) return;
    // A point of the target's box, in the group's frame (both sit in the same parent).
    platform::Bounds b = target->localBox();
    double x = target->x() + b.xMin + util::random() * b.width();
    double y = target->y() + b.yMin + util::random() * b.height();
    star->setPosition(x, y);
    star->setScale(0.01, 0.01);
    double grow = 0.1 * maxscale;  // the star picture is about ten times a sparkle's size
    platform::TransitionOptions o;
    o.time = 400;
    o.onComplete = [](const platform::TweenablePtr& t) {
        if (auto obj = std::dynamic_pointer_cast<platform::DisplayObject>(t)) obj->removeSelf();
    };
    platform::engine().transitions.to(star, {{"xScale", grow}, {"yScale", grow}, {"rotation", rotatevel * 24}}, o);
}

}  // namespace vfx
