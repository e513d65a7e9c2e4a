/*
 * Plays a reward's entrance, pause and exit as a chain of delayed steps on one display object.
 * Each step starts its tweens and schedules the next, recording both in a shared run so that the
 * object's finalize event can stop whatever is pending.
 */
#include "game/vfx/flyOutAnimation.h"

#include <vector>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/util/random.h"
#include "platform/core/engine.h"

namespace vfx::flyOutAnimation {

namespace {

// The visible screen, taken once as the module first plays.
struct Screen {
    double w, h;
};
const Screen& screen() {
    // Width and height fall back separately when not positive. The static is set on the first
    // call, so a later change of screen size is not seen.
    static const Screen s{AS().screen.width > 0 ? AS().screen.width : 960, AS().screen.height > 0 ? AS().screen.height : 640};
    return s;
}

// What one fly-out has running; the object's removal cancels all of it.
struct Run {
    std::vector<platform::TimerHandle> timers;
    // Weak links keep no tween alive; cancel passes over those already gone.
    std::vector<std::weak_ptr<platform::TransitionRecord>> tweens;
    bool over = false;
    void cancel() {
        // Set before the timers are cancelled, so a callback that still runs finds the flag and
        // does nothing.
        over = true;
        for (auto& t : timers) platform::engine().timers.cancel(t);
        for (auto& w : tweens)
            if (auto h = w.lock()) platform::engine().transitions.cancel(h);
        timers.clear();
        tweens.clear();
    }
};

// The callback holds the run strongly but the object weakly, so a waiting step does not keep the
// object alive.
void later(const std::shared_ptr<Run>& run, double ms, const std::weak_ptr<platform::DisplayObject>& weak,
           std::function<void(const platform::DisplayObjectPtr&)> fn) {
    run->timers.push_back(platform::engine().timers.performWithDelay(ms, [run, weak, fn](const platform::Value&) {
        auto o = weak.lock();
        if (!run->over && o && !o->isRemoved()) fn(o);
    }));
}

void tween(const std::shared_ptr<Run>& run, const platform::DisplayObjectPtr& o, platform::TweenProps props, double time,
           const char* easing) {
    platform::TransitionOptions t;
    t.time = time;
    t.easing = easing;
    run->tweens.push_back(platform::engine().transitions.to(o, std::move(props), t));
}

}  // namespace

void Play(const Options& opt) {
    if (!opt.displayObject) return;
    const auto& scr = screen();
    auto run = std::make_shared<Run>();
    std::weak_ptr<Run> weakRun = run;
    // The listener belongs to the object, so it refers to the run weakly; the scheduled callbacks
    // are what hold the run.
    opt.displayObject->addEventListener("finalize", [weakRun](const platform::Value&) -> platform::Value {
        if (auto r = weakRun.lock()) r->cancel();
        return {};
    });
    std::weak_ptr<platform::DisplayObject> weak = opt.displayObject;
    const double r = opt.rewardTime;
    // A draw of 0.75 on a width of 960 gives 0.165 * 960 = 158.4 to the right.
    const double dx = opt.xDelta ? *opt.xDelta : (util::random() * 0.66 - 0.33) * scr.w;
    // Measured now, before the object grows to its target scale.
    const double y = opt.yTarget ? *opt.yTarget : 0.5 * (scr.h - opt.displayObject->contentHeight());
    const double s = opt.scaleTarget;
    const bool remove = opt.removeSelf;
    later(run, opt.startDelay, weak, [=](const platform::DisplayObjectPtr& o) {
        tween(run, o, {{"xScale", s}, {"yScale", s}}, r, "linear");
        // The start is read when the delay ends, so a move made during the delay is kept.
        tween(run, o, {{"x", o->x() + dx}}, 2 * r, "linear");
        tween(run, o, {{"y", y}}, 2 * r, "outBounce");
        std::weak_ptr<platform::DisplayObject> w = o;
        // With rewardTime 200, counted from the end of the start delay, growth ends at 400 / 2 =
        // 200 ms, the moves end at 400, the exit runs from 600 to 1000 and removal comes at 1200.
        later(run, 3 * r, w, [=](const platform::DisplayObjectPtr& o2) {
            // The size is read again here because the object has since been scaled.
            const double ow = o2->contentWidth(), oh = o2->contentHeight();
            tween(run, o2, {{"xScale", 0.001}, {"yScale", 0.001}, {"x", -0.5 * (scr.w + ow)}, {"y", -0.5 * (scr.h - oh)}}, 2 * r,
                  "linear");
            if (remove)
                later(run, 3 * r, std::weak_ptr<platform::DisplayObject>(o2), [](const platform::DisplayObjectPtr& o3) { o3->removeSelf(); });
        });
    });
}

}  // namespace vfx::flyOutAnimation
