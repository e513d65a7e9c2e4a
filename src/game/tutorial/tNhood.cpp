/*
 * Leads a player from arriving in the neighbourhood to touching the house, by switching the view's
 * touch flags step by step. `create` shuts everything on the host before the steps are built;
 * "welcome" clears old dialogs and moves on by itself to "enterhouse", which frees the house
 * alone. The steps ignore calls where `entering` is false.
 */
#include "game/tutorial/tNhood.h"

#include "game/data/models/modelSession.h"
#include "game/widgets/popups/base.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/views/nhood/vNhood.h"
#include "platform/core/engine.h"

namespace tutorial {

using platform::tbl;
using platform::Value;

std::shared_ptr<tNhood> tNhood::create(const std::shared_ptr<game::views::vNhood>& host) {
    auto t = std::make_shared<tNhood>();
    t->name = "tNHood";
    t->hood_ = host;
    t->init(host);
    if (host) {
        host->benabled = false;
        host->disablegates = true;
    }
    t->build();
    return t;
}

void tNhood::build() {
    std::weak_ptr<tNhood> weak = std::static_pointer_cast<tNhood>(shared_from_this());
    // The steps act only when entered; nothing runs per frame.
    addStep(kWelcome, [weak](bool entering) {
        auto t = weak.lock();
        auto h = t ? t->hood_.lock() : nullptr;
        if (!t || !h || !entering) return;
        t->takeOver(kWelcome);
        h->benabled = false;
        h->disablegates = true;
        t->removeQMark();
        if (t->dialog && t->dialog->close) t->dialog->close(Value());
        t->dialog = nullptr;
        // Entering the next step from a timer lets this step's function return first. The timer
        // may fire after the machine is gone or destroyed, hence both checks.
        t->timer_ = platform::engine().timers.performWithDelay(1, [weak](const Value&) {
            if (auto tt = weak.lock(); tt && !tt->destroyed) tt->enter(kEnterHouse);
        });
    });
    addStep(kEnterHouse, [weak](bool entering) {
        auto t = weak.lock();
        auto h = t ? t->hood_.lock() : nullptr;
        if (!t || !h || !entering) return;
        t->takeOver(kEnterHouse);
        h->disablegates = true;
        h->benabled = true;
    });
    addStep("getreward", [weak](bool entering) {
        auto t = weak.lock();
        auto h = t ? t->hood_.lock() : nullptr;
        if (!t || !h || !entering) return;
        t->takeOver("getreward");
        h->benabled = false;
        h->disablegates = false;
        h->disablehouse = true;
        t->openLargePopup(tbl({{"title", L("tutHoodTitle3")}, {"body", L("tutHoodDesc3")}, {"icon", "art/critters/tutorial.png"}}));
        h->benabled = true;
    });
}

// Finishing "welcome" stores the name of the step after it, so the next visit resumes at
// "enterhouse". Other ids leave the stored progress as it was.
void tNhood::onFinished(const std::string& id) {
    if (id != kWelcome) return;
    if (auto u = data::models::sessionUser()) u->sess(kProgressKey, Value(kEnterHouse));
}

void tNhood::onQMark() {
    // Replays through `onStart`, not `enter`; before a first step there is nothing to replay.
    if (!state.empty()) onStart(state);
}

}  // namespace tutorial
