/*
 * Turns taps on the egg's display group into faces, with a mood change when a series reaches its
 * last poke. touch remembers a press, a release on the same element starts a timer, and decide
 * judges the tap when that timer fires. update ends the running series and the current face when
 * their deadlines pass, and clears the flag that limits decide to one poke between updates.
 */
#include "game/microgames/mgPoke.h"

#include "game/context.h"
#include "game/comps/hud/superNav.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/microgames/host.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace microgames {

using platform::tbl;
using platform::Value;

void mgPoke::init(const Value& options) {
    microBase::init(options);
    name = "mgPoke";
    enabled = false;
    if (!actor || !actor->group()) return;
    eggGroup_ = actor->group();
    // The listener holds the microgame weakly, so the egg's group does not keep it alive.
    std::weak_ptr<mgPoke> weak = weakSelf<mgPoke>();
    listener_ = eggGroup_->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (s && !s->destroyed()) s->touch(e);
        return Value(false);
    });
}

std::string mgPoke::elementAt(double x, double y) const {
    // A missing or hidden eye is no target, and the tap then counts as "egg". The edges belong to
    // the box, and where both eyes' boxes overlap the left one wins.
    auto inside = [x, y](const platform::DisplayObjectPtr& o) {
        if (!o || !o->isVisible()) return false;
        auto b = o->contentBounds();
        return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
    };
    if (inside(leftEye)) return "left";
    if (inside(rightEye)) return "right";
    return "egg";
}

bool mgPoke::touch(const Value& event) {
    const std::string phase = event["phase"].toString();
    const double x = event["x"].toNumber(), y = event["y"].toNumber();
    auto h = host();
    if (phase == "began") {
        // A press while checkTimer is pending is refused, yet it still clears hasStart below.
        // decide then finds no start and drops the waiting tap, which is how a double tap makes no
        // poke.
        bool may = enabled && h && actor && egg && !checkTimer && !h->mgInMinigame();
        if (may && egg->data["eggtype"].toString() == "tutorial") may = false;
        if (may && egg->isSleeping()) may = false;
        if (may && h->mgNav() && h->mgNav()->showing) may = false;
        tracking = false;
        hasStart = false;
        tappedElement.clear();
        if (may && actor->isOver(x, y)) {
            tappedElement = elementAt(x, y);
            startx = x;
            starty = y;
            hasStart = true;
            tracking = true;
        }
    } else if (phase == "ended") {
        if (tracking && hasStart && tappedElement == elementAt(x, y)) {
            std::weak_ptr<mgPoke> weak = weakSelf<mgPoke>();
            checkTimer = platform::engine().timers.performWithDelay(tuning("navDoubleClickTime", 350), [weak, x, y](const Value&) {
                auto s = weak.lock();
                if (!s || s->destroyed()) return;
                s->checkTimer = {};
                s->decide(x, y);
            });
        }
        tracking = false;
    }
    return false;
}

void mgPoke::decide(double x, double y) {
    auto h = host();
    if (!h || !hasStart || (h->mgNav() && h->mgNav()->showing) || !actor) return;
    const double dx = x - startx, dy = y - starty;
    // The release must lie less than 32 units from the press, compared as squares (32 x 32 =
    // 1024): 20 across and 24 down gives 976 and counts, 20 and 25 gives 1025 and does not.
    if (pokedThisFrame || !actor->isOver(x, y) || dx * dx + dy * dy >= 1024) return;
    pokedThisFrame = true;
    if (!isStarted()) start();
    ++pokeCount;
    const double now = systemTime();
    if (pokeCount < MAX_POKE_COUNT) {
        moodTimeout = now + MOOD_TIMEOUT;
        actor->setMood(tappedElement == "left" ? "pokeLeft" : tappedElement == "right" ? "pokeRight" : "pokeGeneral");
        return;
    }
    moodTimeout = now + ANGRY_TIMEOUT;
    actor->setMood("pokeMax");
    actor->busy = true;
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggIrritated"}, {"egg", Value(egg)}}));
    const double loss = tuning("EGG_IRRITATED_MOOD_LOSS", 0);
    auto app = game::context();
    if (!(app && app->isVisiting()) && loss != 0 && egg) egg->adjust("mood", loss);
    // Ends the series but leaves moodTimeout set, so update can still take the angry face off.
    stop();
}

void mgPoke::start() {
    // The deadline is fixed by the first poke and later pokes do not extend it: pokes at 0, 2000
    // and 4900 ms make three, while one at 5100 ms begins a new series.
    timeout = systemTime() + POKE_TIMEOUT;
    pokeCount = 0;
}

void mgPoke::stop() {
    timeout = 0;
    pokeCount = 0;
}

void mgPoke::update() {
    microBase::update();
    pokedThisFrame = false;
    const double now = systemTime();
    if (isStarted() && now > timeout) stop();
    if (moodTimeout != 0 && now > moodTimeout) {
        moodTimeout = 0;
        if (actor) actor->setMood(egg && egg->isSleeping() ? "sleep" : "default");
    }
    // The eyes can be replaced while the scene runs.
    if (actor && actor->eyes) {
        if (actor->eyes->re.g != rightEye) rightEye = actor->eyes->re.g;
        if (actor->eyes->le.g != leftEye) leftEye = actor->eyes->le.g;
    }
}

void mgPoke::teardown() {
    // The timer and the listener go before the base class is torn down, so neither calls in
    // afterwards.
    stop();
    if (checkTimer) platform::engine().timers.cancel(checkTimer);
    checkTimer = {};
    if (eggGroup_ && listener_) eggGroup_->removeEventListener(listener_);
    listener_ = 0;
    eggGroup_.reset();
    rightEye.reset();
    leftEye.reset();
    microBase::teardown();
}

}  // namespace microgames
