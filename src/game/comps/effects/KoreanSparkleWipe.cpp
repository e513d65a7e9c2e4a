/*
 * Wipes a display object in or out behind a moving line of sparkles. A single transition runs a
 * share from 0 to 1, and each change goes through progress, which moves the emitter along the
 * target's edge path and the fill effect by the same share. The wipe ends through tweenEnded; if
 * the target is finalized first, letTargetGo drops it, and destroy tears everything down at any
 * point. Particles may outlive the transition, so isComplete also waits for the layer to empty.
 */
#include "game/comps/effects/KoreanSparkleWipe.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/fx/particles.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

// The wipe's share of its time, driven by a linear transition; apply moves everything with it.
class Share : public platform::Tweenable {
public:
    double value = 0;
    std::function<void(double)> apply;
    // Answers only to "share"; other property names are refused, which tells the caller that
    // nothing was read.
    bool tweenGet(std::string_view prop, double& out) const override {
        if (prop != "share") return false;
        out = value;
        return true;
    }
    bool tweenSet(std::string_view prop, double v) override {
        if (prop != "share") return false;
        value = v;
        if (apply) apply(v);
        return true;
    }
};

}  // namespace

// Returns an object in every case. With an unknown direction or no target it has no layer, filter
// or transition, reports itself complete at once and drops the callback without calling it.
std::shared_ptr<KoreanSparkleWipe> KoreanSparkleWipe::create(const Value& options) {
    auto w = std::make_shared<KoreanSparkleWipe>();
    w->time = options["time"].toNumber(0);
    w->delay = options["delay"].toNumber(0);
    w->hidewhendone_ = options["hidewhendone"].truthy();
    w->showwhendone_ = options["showwhendone"].truthy();
    if (Value f = options["oncomplete"]; f.isFunction()) w->callback = [f] { f.call({}); };
    w->group = platform::display::newGroup(options["parent"].as<platform::Group>());
    w->group->name = "sparklewipe";
    auto target = options["target"].as<platform::DisplayObject>();
    w->direction = getSwipeDirection(options["type"].toString(""));
    if (!w->direction || !target) {
        Log::error(!w->direction ? "invalid sparkle swipe type" : "sparkle swipe: no target");
        w->transitionDone = true;
        w->callback = nullptr;
        return w;
    }
    const SwipeDirection& d = *w->direction;
    w->target_ = target;
    w->layer = qvl1000::qv2DLayer::create(
        tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(w->group))}, {"sort", false}, {"timek", 2.5}}));
    // 3. The target's edges, from its position and half its content size.
    const double hw = target->contentWidth() / 2, hh = target->contentHeight() / 2;
    // Worked out once from the target's place at creation, so a target that moves during the wipe
    // is not followed.
    w->path = swipeEdges(d, target->x(), target->y(), hw, hh);
    w->emittargetX = w->path.startX;
    w->emittargetY = w->path.startY;
    SparkleEmitterSetup setup;
    setup.rate = options["rate"].toNumber(15);
    setup.gmin = options["mingravity"].toNumber(-20);
    setup.gmax = options["maxgravity"].toNumber(10);
    setup.omin = options["minoffset"].toNumber(-40);
    setup.omax = options["maxoffset"].toNumber(40);
    setup.halfW = hw;
    setup.halfH = hh;
    Value pargs = tbl({{"sources", options["sources"].isNil() ? Value(fx::partblob::kImage) : options["sources"]},
                       {"rot", options["rotatespeed"].toNumber(0)},
                       {"rotRate", options["rotatedamp"].toNumber(1)},
                       {"alphaRate", options["alphaRate"].toNumber(-0.1)}});
    // The scale range is passed on only as a pair; one bound alone is ignored.
    if (options["scaleMin"].isNumber() && options["scaleMax"].isNumber()) {
        pargs.set("scaleMin", options["scaleMin"]);
        pargs.set("scaleMax", options["scaleMax"]);
    }
    setup.pargs = pargs;
    w->emitter = sparkleEmitter(*w->layer, d, setup);
    w->emitter->x = w->emittargetX;
    w->emitter->y = w->emittargetY;
    // The listener and transition callbacks hold the wipe weakly, so they do not keep it alive
    // once its owner lets go.
    std::weak_ptr<KoreanSparkleWipe> weak = w;
    w->finalizeListener_ = target->addEventListener("finalize", [weak](const Value&) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed_) s->letTargetGo(true);
        return {};
    });
    // Set before the transition begins, so the target already shows the starting state of the wipe
    // during the delay.
    w->filter_ = sparkleWipeFilter(d, options["smoothness"].toNumber(0.05), d.startprogress);
    target->setFillEffect(w->filter_);
    auto share = std::make_shared<Share>();
    share->apply = [weak](double s) {
        if (auto self = weak.lock(); self && !self->destroyed_) self->progress(s);
    };
    platform::TransitionOptions o;
    o.time = w->time;
    o.delay = w->delay;
    // Emission waits for the transition to start, which keeps the sparkles in step with the delay.
    o.onStart = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed_ && s->emitter) s->emitter->start();
    };
    o.onComplete = [weak, share](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->tweenEnded();
    };
    w->tween_ = platform::engine().transitions.to(share, {{"share", 1}}, std::move(o));
    // The layer is what gets registered for updates, not the wipe, so destroy has to remove the
    // layer.
    if (auto app = qvl1100::APP()) app->addUpdater(w->layer);
    return w;
}

// Interpolates both ranges with the same share. At 0.25 a path from x 100 to 300 puts the emitter
// at 150, and a filter range from 1 to 0 stands at 0.75. Emitter and target are checked separately
// because either may already be gone.
void KoreanSparkleWipe::progress(double s) {
    if (!direction) return;
    emittargetX = path.startX + s * (path.endX - path.startX);
    emittargetY = path.startY + s * (path.endY - path.startY);
    if (emitter) {
        emitter->x = emittargetX;
        emitter->y = emittargetY;
    }
    if (filter_ && target_)
        setSparkleWipeProgress(*filter_, *direction, direction->startprogress + s * (direction->endprogress - direction->startprogress));
}

void KoreanSparkleWipe::stopEmitter() {
    if (emitter) emitter->stop();
    emitter.reset();
}

// Clears target_ before calling out, so a nested call returns at once. Only the target's own
// transitions are cancelled; the share keeps running with nothing to move, and its end still
// reaches tweenEnded and the callback.
void KoreanSparkleWipe::letTargetGo(bool cancelItsTweens) {
    if (!target_) return;
    auto t = target_;
    target_.reset();
    if (cancelItsTweens) platform::engine().transitions.cancel(t);
    if (finalizeListener_) t->removeEventListener(finalizeListener_);
    finalizeListener_ = 0;
    stopEmitter();
    transitionDone = true;
}

void KoreanSparkleWipe::tweenEnded() {
    tween_.reset();
    if (target_) {
        // The effect comes off before the final alpha is set, so a target that stays visible is
        // drawn whole again.
        target_->setFillEffect(platform::FillEffectPtr());
        if (finalizeListener_) target_->removeEventListener(finalizeListener_);
        finalizeListener_ = 0;
        if (hidewhendone_) target_->setAlpha(0);
        // Runs after the hide, so with both options set the target ends visible.
        if (showwhendone_) target_->setAlpha(1);
        target_.reset();
    }
    filter_.reset();
    stopEmitter();
    transitionDone = true;
    // Polled rather than called here, since particles may still be on the layer.
    if (callback) poll_ = pollUntilComplete(weak_from_this(), callback);
}

// A missing layer or group counts as empty, so only the transition flag matters then.
bool KoreanSparkleWipe::isComplete() const {
    if (!transitionDone) return false;
    return !layer || !layer->group() || layer->group()->numChildren() == 0;
}

// May be called at any stage and more than once. The flag goes up first so that late callbacks do
// nothing; the completion callback is dropped, and the hide and show options are not applied.
void KoreanSparkleWipe::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    callback = nullptr;
    if (poll_) platform::engine().timers.cancel(poll_);
    poll_.reset();
    if (tween_) platform::engine().transitions.cancel(tween_);
    tween_.reset();
    if (target_) {
        if (finalizeListener_) target_->removeEventListener(finalizeListener_);
        // Gives the target back without the wipe effect when it is interrupted halfway.
        target_->setFillEffect(platform::FillEffectPtr());
        target_.reset();
    }
    filter_.reset();
    if (layer) {
        // Taken off the application's updaters before the layer is destroyed, so it is not updated
        // afterwards.
        if (auto app = qvl1100::APP()) app->removeUpdater(layer);
        layer->completeAllEmitters();
        layer->destroy();
    }
    layer.reset();
    emitter.reset();
    if (group) group->removeSelf();
}

}  // namespace comps
