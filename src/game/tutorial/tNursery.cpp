/*
 * Runs the first egg's lesson in the nursery: prepare the egg, wait for a touch, then leave for
 * the care scene. The steps "intro", "waitfortouch" and "handletouch" follow one another through
 * `nextstate`, which the first step and `onEggTouch` set. "waitfortouch" is also called again
 * after its entry, and those calls count time towards the pointing finger. The finger belongs to
 * the effect group "tutorial", which is cancelled on entering the last two steps and in `destroy`.
 */
#include "game/tutorial/tNursery.h"

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/time/clock.h"
#include "game/views/nursery/vNursery.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace tutorial {

using platform::tbl;
using platform::Value;

std::shared_ptr<tNursery> tNursery::create(const std::shared_ptr<game::views::vNursery>& host) {
    auto t = std::make_shared<tNursery>();
    t->name = "tNursery";
    t->nursery_ = host;
    t->init(host);
    t->build();
    return t;
}

void tNursery::onStart(const std::string& id) {
    tBase::onStart(id);
    platform::runtime().dispatchEvent(tbl({{"name", "evtRegisterNotifications"}}));
}

void tNursery::build() {
    std::weak_ptr<tNursery> weak = std::static_pointer_cast<tNursery>(shared_from_this());
    addStep("intro", [weak](bool) {
        auto t = weak.lock();
        auto n = t ? t->nursery_.lock() : nullptr;
        if (!t || !n) return;
        t->takeOver("intro");
        // The tutorial basket comes from tuning, with 1 as fallback; "waitfortouch" reads the same
        // key so that the finger points at the same egg.
        const int idx = static_cast<int>(game::views::nursery::tuned("tutBasketIndex", 1));
        auto* b = n->basketAt(idx);
        if (b && b->actor) {
            t->savedSenabled_ = n->senabled;
            t->savedBenabled_ = n->benabled;
            n->senabled = false;
            n->benabled = false;
            if (auto egg = b->data) {
                egg->resetStats();
                egg->set("clean", game::views::nursery::tuned("tutEggInitialCleanValue", 46000), true);
                // One clock reading serves both stamps, so the adoption lies exactly one second
                // before the sickness check.
                const double now = util::clock::wallSeconds();
                egg->data.set("sickness", "none");
                egg->data.set("sicknessTime", 0);
                egg->data.set("sicknessCheckTime", now);
                egg->data.set("adopted", now - 1);
                if (auto app = game::context(); app && app->manager && app->manager->eggPrefs) {
                    app->manager->eggPrefs->expirePreference(egg, 0, false);
                    app->manager->eggPrefs->pauseRequests();
                }
            }
            b->wasAsleep = false;
            b->actor->busy = false;
            b->actor->setMood(data::models::tuningValue("tutNurseryMood").toString("happy"));
            b->actor->showSpinner(tbl({{"showForever", true}}));
            // The listener can outlive the machine, so it holds it weakly and reports the touch as
            // not handled once the machine is gone.
            if (b->actor->ui)
                b->actor->ui->addEventListener("touch", [weak](const Value& e) -> Value {
                    auto tt = weak.lock();
                    return tt ? Value(tt->onEggTouch(e)) : Value(false);
                });
            if (auto app = game::context(); app && app->coind) app->coind->hide();
        }
        // Set even when the basket or its actor is missing, so the tutorial still reaches the step
        // that hides the loading overlay.
        t->nextstate = "waitfortouch";
    });
    addStep("waitfortouch", [weak](bool entering) {
        auto t = weak.lock();
        auto n = t ? t->nursery_.lock() : nullptr;
        if (!t || !n) return;
        // The entry call resets the clock; later calls add to it. `pointed` is not reset, so
        // entering again does not bring a second finger.
        if (entering) {
            t->takeOver("waitfortouch");
            if (auto app = game::context()) app->hideLoad();
            t->timer = 0;
            if (auto fx = displayEffects()) fx->CancelGroup("tutorial");
            return;
        }
        // Frame time is in milliseconds and the hint delay in seconds: a frame of 20 ms adds 0.02,
        // so the default 5 is passed after about 250 frames.
        t->timer += platform::engine().frames.frameMs() / 1000.0;
        if (t->pointed || t->timer <= data::models::tuningValue("tutNurseryHintDelay").toNumber(5)) return;
        // Set before the actor is looked up, so a missing actor ends the hint instead of being
        // tried again on later frames.
        t->pointed = true;
        auto* b = n->basketAt(static_cast<int>(game::views::nursery::tuned("tutBasketIndex", 1)));
        if (!b || !b->actor || !b->actor->ui) return;
        if (auto fx = displayEffects())
            fx->pointto(tbl({{"target", Value(std::static_pointer_cast<platform::Object>(b->actor->ui))},
                             {"radius", 100}, {"angle", 85}, {"offsetx", 0}, {"offsety", -100},
                             {"group", "tutorial"}}));
    });
    addStep("handletouch", [weak](bool entering) {
        auto t = weak.lock();
        auto n = t ? t->nursery_.lock() : nullptr;
        if (!t || !n || !entering) return;
        t->takeOver("handletouch");
        n->senabled = true;
        n->benabled = true;
        if (auto fx = displayEffects()) fx->CancelGroup("tutorial");
        auto app = game::context();
        if (!app) return;
        // The callback captures nothing and fetches the context again, as it may run after the
        // nursery has closed. The stage is stored and saved before the view changes.
        app->showLoad([] {
            auto a = game::context();
            if (!a) return;
            if (auto u = data::models::sessionUser()) {
                u->sess("tutNursery", "doneStage1");
                u->save(true);
            }
            a->gotoView("views.vGame");
        });
    });
}

bool tNursery::onEggTouch(const Value& event) {
    if (destroyed || event["phase"].toString() != "began") return false;
    // Further presses are still answered with true, so they count as handled, but they don't ask
    // for the launch again. Phases other than "began" are left alone.
    if (state == "handletouch" || nextstate == "handletouch" || touched) return true;
    touched = true;
    nextstate = "handletouch";
    return true;
}

// The finger is cancelled here because it lives in the shared display effects, outside this
// machine.
void tNursery::destroy() {
    if (destroyed) return;
    if (auto fx = displayEffects()) fx->CancelGroup("tutorial");
    tBase::destroy();
}

}  // namespace tutorial
