// The egg actor's runtime events, basket flag, waiting spinner and health particles.
#include <algorithm>
#include <array>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/util/time/faceclock.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/fx/particles.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace comps {

using platform::Value;

// Connects the actor to runtime events and runs the short effects that hang on timers.
// registerEvents() subscribes member handlers by name and unregisterEvents() drops them by the ids
// kept in listeners_. The handlers here first ask destroyedIn(), so an event that comes after
// destruction is logged and ignored. The spinner and the health particles do their work in delayed
// callbacks, which look up their objects again when they run. showSpinner() and hideSpinner()
// share spintimer, and both cancel the running fade and timer before they start their own.
void zaririactor::registerEvents() {
    // The listeners hold the actor weakly: a strong pointer would let the runtime keep it alive,
    // and a raw one could dangle. A listener whose actor is gone returns an empty Value.
    std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
    auto on = [&](const char* name, void (zaririactor::*fn)(const Value&)) {
        listeners_.push_back(platform::runtime().addEventListener(name, [weak, fn](const Value& e) {
            if (auto self = weak.lock()) (self.get()->*fn)(e);
            return Value();
        }));
    };
    // These events concern the egg's own data, so an actor without a model skips them; the two
    // below apply to it all the same.
    if (model()) {
        on("eggStatus", &zaririactor::eggStatus);
        on("evtAchAttributeChange", &zaririactor::evtAchAttributeChange);
        on("evtInventoryOpened", &zaririactor::evtInventoryOpened);
        on("evtInventoryClosed", &zaririactor::evtInventoryClosed);
        on("evtEggPrefActivated", &zaririactor::evtEggPrefActivated);
        on("evtEggPrefExpired", &zaririactor::evtEggPrefExpired);
        on("evtEggRequestFulfilled", &zaririactor::evtEggRequestFulfilled);
        on("evtEggTantrumActivated", &zaririactor::evtEggTantrumActivated);
        on("evtEggTantrumExpired", &zaririactor::evtEggTantrumExpired);
        on("evtEggFinishedGrowing", &zaririactor::evtEggFinishedGrowing);
    }
    on("evtViewOpened", &zaririactor::evtViewOpened);
    on("evtActivityReset", &zaririactor::evtActivityReset);
}

void zaririactor::unregisterEvents() {
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    // Emptying the list makes a second call harmless and lets registerEvents() start afresh.
    listeners_.clear();
}

bool zaririactor::destroyedIn(const char* handler) const {
    if (!destroyed()) return false;
    Log::error("zaririactor:{}() - Object already destroyed", handler);
    return true;
}

// ---- Handlers ----

void zaririactor::eggStatus(const Value& event) {
    if (destroyedIn("eggStatus") || statusMuted) return;
    auto egg = model();
    // The event names one egg but reaches the listeners of other actors too, so an actor reacts
    // only to its own model.
    if (!egg || event["egg"].as<data::models::modelEgg>() != egg) return;
    if (egg->isLocked()) {
        setMood("sleep");
        _wasasleep = true;
        _ztimer = faceclock::gameTime();
        // busy also keeps later status events from calling updateFace() over the sleeping face.
        busy = true;
    } else if (!busy) {
        updateFace();
    }
}

void zaririactor::evtAchAttributeChange(const Value& event) {
    if (destroyedIn("evtAchAttributeChange")) return;
    auto egg = model();
    if (!egg || event["egg"].as<data::models::modelEgg>() != egg) return;
    if (body) egg->applyAttributeColors(body);
}

void zaririactor::evtActivityReset(const Value&) {
    if (destroyedIn("evtActivityReset")) return;
    if (!idleBehavior) return;
    idleBehavior = false;
    // The flag is already down, so a second reset returns early. The queues are emptied before
    // mood and pose are set, or a queued idle step could still follow them.
    if (engine) engine->clear();
    if (pengine) pengine->clear();
    setMood("default");
    setPose(0);
    Log::debug("Cleared idle behavior!");
}

void zaririactor::evtInventoryOpened(const Value& event) {
    if (destroyedIn("evtInventoryOpened")) return;
    Log::info("zaririactor: told of the shelf opening ({})", event["tab"].toString());
    // The wardrobe shelf sends no panel: the eyes keep what they tracked.
    if (event["panel"].as<platform::DisplayObject>()) trackTarget(event["panel"]);
}

void zaririactor::evtInventoryClosed(const Value&) {
    if (destroyedIn("evtInventoryClosed")) return;
    trackTarget(Value());
}

// ---- Spinner ----

void zaririactor::showSpinner(const Value& options) {
    if (!spinnerObj) return;
    const bool forever = options["showForever"].truthy();
    trackTimer("showSpinner", 1, [this, forever] {
        // The callback runs later than the call, so the spinner may have gone since the check
        // outside.
        if (!spinnerObj) return;
        auto sp = spinnerObj->ui;
        auto& tr = platform::engine().transitions;
        tr.cancel(sp);
        if (spintimer) platform::engine().timers.cancel(spintimer);
        spintimer = {};
        // Alpha is read before play() and written back after it, so the fade starts from the
        // opacity on screen whatever play() does to it. The time shrinks to match: at alpha 0.25
        // the fade in takes 75% of SPINNER_FADEIN_TIME.
        const double alpha = sp->alpha();
        spinnerObj->play();
        sp->setAlpha(alpha);
        platform::TransitionOptions in;
        in.time = (1 - alpha) * SPINNER_FADEIN_TIME;
        tr.to(sp, {{"alpha", 1}}, in);
        // No timer is armed on this path, so the spinner stays until hideSpinner() is called.
        if (forever) {
            sp->setY(-bodybgui->contentHeight());
            return;
        }
        std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
        spintimer = platform::engine().timers.performWithDelay(SPINNER_DURATION, [weak](const Value&) {
            auto self = weak.lock();
            if (!self || self->destroyed() || !self->spinnerObj) return;
            self->spintimer = {};
            platform::TransitionOptions out;
            out.time = SPINNER_FADEOUT_TIME;
            platform::engine().transitions.to(self->spinnerObj->ui, {{"alpha", 0}}, out);
        });
    });
}

void zaririactor::hideSpinner() {
    if (!spinnerObj) return;
    trackTimer("hideSpinner", 1, [this] {
        if (!spinnerObj) return;
        auto sp = spinnerObj->ui;
        platform::engine().transitions.cancel(sp);
        if (spintimer) platform::engine().timers.cancel(spintimer);
        spintimer = {};
        sp->setVisible(true);
        platform::TransitionOptions out;
        // A half faded spinner needs half the time: alpha 0.5 gives 0.5 * SPINNER_FADEOUT_TIME, so
        // the fading speed stays the same.
        out.time = sp->alpha() * SPINNER_FADEOUT_TIME;
        platform::engine().transitions.to(sp, {{"alpha", 0}}, out);
    });
}

// ---- Health particles ----

void zaririactor::spawnHealthParticles(const std::shared_ptr<qvl1000::qv2DLayer>& target, const Value& itemDef) {
    Value duration = itemDef["particleDuration"];
    // The finite check matters because converting NaN or infinity to int is undefined. A duration
    // below one SPAWNTIME gives n = 0 or less, and no particle is planned.
    if (!target || !duration.isNumber() || !std::isfinite(duration.toNumber())) return;
    const int n = static_cast<int>(std::floor(duration.toNumber() / fx::parthealth::SPAWNTIME));
    constexpr std::array<double, 5> kLanes = {-180, -90, 0, 90, 180};
    std::array<int, 5> due{};
    // Shares the n particles evenly over the five lanes. For n = 7, i % 5 runs 1, 2, 3, 4, 0, 1,
    // 2, so due becomes {1, 2, 2, 1, 1}.
    for (int i = 1; i <= n; ++i) ++due[static_cast<size_t>(i % 5)];
    std::weak_ptr<qvl1000::qv2DLayer> weakLayer = target;
    for (int i = 1; i <= n; ++i) {
        // Picks at random among the lanes with the most particles left, which keeps the order
        // irregular but the totals fixed. With {1, 2, 2, 1, 1} the first goes to -90 or 0. The
        // counts add up to n, so the chosen lane has at least one left.
        const int most = *std::max_element(due.begin(), due.end());
        std::vector<size_t> tied;
        for (size_t k = 0; k < due.size(); ++k)
            if (due[k] == most) tied.push_back(k);
        const size_t lane = tied[static_cast<size_t>(util::random(1, static_cast<double>(tied.size()))) - 1];
        --due[lane];
        const double offset = kLanes[lane];
        trackTimer("spawnHealthParticles", i * fx::parthealth::SPAWNTIME, [this, weakLayer, offset] {
            auto l = weakLayer.lock();
            // The layer is held weakly, so particles still due after it goes are dropped.
            if (!l || l->destroyed()) return;
            auto g = group();
            auto p = fx::parthealth::create(platform::tbl({{"x", g->x() + offset}, {"y", g->y()}}));
            p->applyImpulseV(qvl1000::qvVector3(0, fx::parthealth::VELOCITY_Y, 0));
            l->add(p);
        });
    }
}

}  // namespace comps
