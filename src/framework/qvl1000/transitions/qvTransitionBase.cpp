/*
 * Hands the screen from one view to another, driven by view state events. init attaches a runtime
 * listener before run can stop or start a view, so a state reported from inside stop or start is
 * still heard. voutdone and vindone may be set in either order, and whichever comes second lets
 * complete call terminate. The break variant chains the steps instead, building the new view from
 * the old one's OFF handler.
 */
#include "framework/qvl1000/transitions/qvTransitionBase.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "framework/qvl1000/ClassRegistry.h"

namespace qvl1000 {

using platform::tbl;
using platform::Value;

void qvTransitionBase::init(const Value& args) {
    qvSpriteBase::init(args);
    vout = args.get("vout").as<qvViewBase>();
    Value in = args.get("vin");
    if (in.isString()) vinPath = in.str();
    else vin = in.as<qvViewBase>();
    vinargs = args.get("vinargs");
    // The listener captures only a weak reference; a strong one would keep the transition alive
    // until the listener is removed.
    std::weak_ptr<qvTransitionBase> weak = std::static_pointer_cast<qvTransitionBase>(shared_from_this());
    stateListener_ = platform::runtime().addEventListener(qvViewBase::STATE_EVENT, [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (!self || self->destroyed()) return {};
        const platform::Object* target = e.get("target").object().get();
        if (!target) return {};
        std::string state = e.get("new").str();
        // Views are matched by object identity; an event from another view is ignored, as is one
        // for vin while it is still unbuilt.
        if (self->vin && target == self->vin.get()) self->onNewViewState(state);
        else if (self->vout && target == self->vout.get()) self->onOldViewState(state);
        return {};
    });
}

bool qvTransitionBase::buildNewView() {
    if (vin) return true;
    // The registry logs why it made nothing (one line).
    vin = classes().createAs<qvViewBase>(vinPath, vinargs);
    buildFailed = vin == nullptr;
    return !buildFailed;
}

std::shared_ptr<qvViewBase> qvTransitionBase::run() {
    if (started) return nullptr;
    started = true;
    auto keep = shared_from_this();
    if (vout) {
        auto old = vout;  // the handler drops vout when the view reports "OFF"
        old->stop();
    } else {
        voutdone = true;
    }
    if (vin || !vinPath.empty()) {
        if (!buildNewView()) {
            // If the old view has not reported OFF yet, voutdone is still false, so complete does
            // nothing now and onOldViewState finishes the job later.
            vindone = true;
            complete();
            return nullptr;
        }
        vinready = true;
        auto in = vin;
        in->start();
    }
    return vin;
}

void qvTransitionBase::update() {
    // A view passed in as an object exists before run, so vinready keeps it from being updated
    // until it is about to start.
    if (vinready && vin) vin->update();
    if (vout) vout->update();
}

void qvTransitionBase::onNewViewState(const std::string& state) {
    if (state != qvViewBase::ON) return;
    vindone = true;
    complete();
}

void qvTransitionBase::onOldViewState(const std::string& state) {
    if (state != qvViewBase::OFF) return;
    // vout is emptied before destroy, so a state event sent during destroy no longer matches it
    // and cannot run this handler twice.
    auto old = std::move(vout);
    vout.reset();
    old->destroy();
    voutdone = true;
    complete();
}

void qvTransitionBase::complete() {
    if (isComplete()) terminate();
}

void qvTransitionBase::terminate() {
    if (terminated_) return;
    terminated_ = true;
    if (stateListener_) platform::runtime().removeEventListener(stateListener_);
    stateListener_ = 0;
    std::weak_ptr<qvTransitionBase> weak = std::static_pointer_cast<qvTransitionBase>(shared_from_this());
    doneTimer_ = platform::engine().timers.performWithDelay(kDoneDelayMs, [weak](const Value&) {
        if (auto self = weak.lock()) self->report();
    });
}

void qvTransitionBase::report() {
    if (destroyed() || !ui) return;
    auto keep = shared_from_this();
    ui->dispatchEvent(tbl({{"name", DONE_EVENT}, {"transition", Value(keep)}, {"view", vin ? Value(vin) : Value()}}));
}

void qvTransitionBase::teardown() {
    if (stateListener_) platform::runtime().removeEventListener(stateListener_);
    stateListener_ = 0;
    if (doneTimer_) platform::engine().timers.cancel(doneTimer_);
    doneTimer_.reset();
    qvSpriteBase::teardown();
}

// ---- qvBreakTransition ----

std::shared_ptr<qvViewBase> qvBreakTransition::run() {
    if (started) return nullptr;
    started = true;
    // The done report can be dispatched inside this call, and a listener may then drop the last
    // reference.
    auto keep = shared_from_this();
    if (vout) {
        auto old = vout;
        old->stop();  // the new view follows once the old one is off
    } else {
        voutdone = true;
        enterNewView();
    }
    // Still null when only a path was given and the old view has not gone off during stop.
    return vin;
}

void qvBreakTransition::onOldViewState(const std::string& state) {
    if (state != qvViewBase::OFF) return;
    auto old = std::move(vout);
    vout.reset();
    old->destroy();
    voutdone = true;
    enterNewView();
}

void qvBreakTransition::enterNewView() {
    if (vin || !vinPath.empty()) {
        if (!buildNewView()) {
            vindone = true;
            complete();
            return;
        }
        vinready = true;
        auto in = vin;
        in->start();
    }
    // If start already reported ON, terminate has run and this call stops at terminated_.
    complete();
}

void qvBreakTransition::terminate() {
    if (terminated_) return;
    terminated_ = true;
    if (stateListener_) platform::runtime().removeEventListener(stateListener_);
    stateListener_ = 0;
    report();
}

}  // namespace qvl1000
