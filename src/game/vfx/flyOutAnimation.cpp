#include "game/vfx/flyOutAnimation.h"

#include "platform/core/engine.h"
#include "game/util/random.h"

namespace vfx::flyOutAnimation {

namespace {

constexpr double kContentW = 960, kContentH = 640;

void later(double ms, const std::weak_ptr<platform::DisplayObject>& weak,
           std::function<void(const platform::DisplayObjectPtr&)> fn) {
    platform::engine().timers.performWithDelay(ms, [weak, fn](const platform::Value&) {
        auto o = weak.lock();
        if (o && !o->isRemoved()) fn(o);
    });
}

void tween(const platform::DisplayObjectPtr& o, platform::TweenProps props, double time, const char* easing) {
    platform::TransitionOptions t;
    t.time = time;
    t.easing = easing;
    platform::engine().transitions.to(o, std::move(props), t);
}

}  // namespace

void Play(const Options& opt) {
    if (!opt.displayObject) return;
    std::weak_ptr<platform::DisplayObject> weak = opt.displayObject;
    const double r = opt.rewardTime;
    const double dx = opt.xDelta ? *opt.xDelta : (util::random() * 2 - 1) * kContentW / 3;
    const double y = opt.yTarget ? *opt.yTarget : kContentH / 2;
    const double s = opt.scaleTarget;
    const bool remove = opt.removeSelf;
    later(opt.startDelay, weak, [=](const platform::DisplayObjectPtr& o) {
        tween(o, {{"xScale", s}, {"yScale", s}}, r, "linear");
        tween(o, {{"x", o->x() + dx}}, 2 * r, "linear");
        tween(o, {{"y", y}}, 2 * r, "outBounce");
        std::weak_ptr<platform::DisplayObject> w = o;
        later(3 * r, w, [=](const platform::DisplayObjectPtr& o2) {
            double ow = o2->contentWidth(), oh = o2->contentHeight();
            tween(o2, {{"xScale", 0.001}, {"yScale", 0.001}, {"x", -(kContentW + ow) / 2}, {"y", -(kContentH - oh) / 2}},
                  2 * r, "linear");
            if (remove) later(3 * r, std::weak_ptr<platform::DisplayObject>(o2), [](const platform::DisplayObjectPtr& o3) {
                o3->removeSelf();
            });
        });
    });
}

}  // namespace vfx::flyOutAnimation
