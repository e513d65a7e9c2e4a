#include "game/tutorial/tBackyard.h"

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/views/nhood/vBackyard.h"
#include "platform/core/runtime.h"

namespace tutorial {

using platform::tbl;
using platform::Value;

std::shared_ptr<tBackyard> tBackyard::create(const std::shared_ptr<game::views::vBackyard>& host) {
    auto t = std::make_shared<tBackyard>();
    t->name = "tBackyard";
    t->init(host);
    t->build();
    return t;
}

void tBackyard::build() {
    std::weak_ptr<tBackyard> weak = std::static_pointer_cast<tBackyard>(shared_from_this());
    // Each step acts only when entered.
    addStep("goodbye", [weak](bool entering) {
        auto t = weak.lock();
        if (!t || !entering) return;
        t->takeOver("goodbye");
        platform::runtime().dispatchEvent(tbl({{"name", "evtUpdatesAvailable"}, {"flag", false}}));
    });
    addStep("farewellegg", [weak](bool entering) {
        auto t = weak.lock();
        if (!t || !entering) return;
        t->takeOver("farewellegg");
        auto u = data::models::sessionUser();
        if (!u) return;
        u->sess("tutGame", "done");
        u->sess("tutBackyard", "done");
        u->save(true);
    });
    addStep("thend", [weak](bool entering) {
        auto t = weak.lock();
        auto app = game::context();
        if (!t || !entering || !app) return;
        t->takeOver("thend");
        // The history holds the views' full module names: a short name finds nothing there.
        using game::Context;
        const std::string hood = game::Context::viewModule("views.vNhood");
        if (app->getViewIndexByName(hood) == -1) {
            int at = app->getViewIndexByName(game::Context::viewModule("views.vTitle"));
            if (at == -1) at = app->getViewIndexByName(game::Context::viewModule("views.vSplash"));
            if (at != -1) app->insertViewAtIndex(hood, at + 1, tbl({{"fromView", "vTitle"}}));
        }
        // The nursery comes right after the neighbourhood in the history, so that going back from
        // it leads there even when the backyard was entered after it (a restart opens the
        // backyard from the title).
        app->showLoad([hood] {
            auto a = game::context();
            if (!a) return;
            if (const int at = a->getViewIndexByName(hood); at != -1)
                a->history.erase(a->history.begin() + at, a->history.end());
            a->gotoView("views.vNursery");
        });
    });
}

}  // namespace tutorial
