/*
 * Builds two step-by-step tutorials over the nursery view, `tHouse` with four phases and
 * `tAdoption` with one. `create` makes the machine, remembers the host weakly and registers the
 * steps through `build`; it enters none of them. A step, once entered, looks up the machine and
 * the nursery again, takes over, sets the nursery's touch switches and opens its popup. Phase 1
 * goes on to phase 2 when its popup is released, while the later phases wait to be entered by a
 * caller. Progress is stored under the user's "tutHouse" key.
 */
#include "game/tutorial/tHouse.h"

#include "game/context.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/views/nursery/vNursery.h"
#include "platform/core/engine.h"

namespace tutorial {

using platform::tbl;
using platform::Value;

namespace {

void switches(game::views::vNursery& n, bool s, bool b, bool e) {
    n.senabled = s;
    n.benabled = b;
    n.emptyclick = e;
}

Value popup(const char* title, const char* body) { return tbl({{"title", L(title)}, {"body", L(body)}}); }

}  // namespace

std::shared_ptr<tHouse> tHouse::create(const std::shared_ptr<game::views::vNursery>& host) {
    auto t = std::make_shared<tHouse>();
    t->name = "tHouse";
    t->qdy = 0;
    t->nursery_ = host;
    t->init(host);
    t->build();
    return t;
}

void tHouse::build() {
    // The steps capture the machine weakly, since a strong pointer inside a step the machine
    // itself holds would keep it alive for good. `shared_from_this` needs a shared owner, so
    // `build` can't move into a constructor.
    std::weak_ptr<tHouse> weak = std::static_pointer_cast<tHouse>(shared_from_this());
    addStep("phase1", [weak](bool) {
        auto t = weak.lock();
        auto n = t ? t->nursery_.lock() : nullptr;
        if (!t || !n) return;
        t->takeOver("phase1");
        switches(*n, true, false, false);
        Value o = popup("tutHouseTitle1", "tutHouseDesc1");
        o.set("icon", "art/menus/house/nseggempty.png");
        o.set("onRelease", platform::fn([weak](const platform::Args&) -> Value {
            auto tt = weak.lock();
            if (!tt || tt->destroyed) return {};
            if (auto u = data::models::sessionUser()) u->sess("tutHouse", "adopt");
            tt->enter("phase2");
            return {};
        }));
        t->openLargePopup(o);
    });
    addStep("phase2", [weak](bool) {
        auto t = weak.lock();
        auto n = t ? t->nursery_.lock() : nullptr;
        if (!t || !n) return;
        t->takeOver("phase2");
        switches(*n, true, false, false);
        if (auto app = game::context()) app->session.set("housetut", true);
        std::weak_ptr<game::views::vNursery> wn = n;
        // The basket arrives 800 ms after the step begins, and `benabled` stays off until then.
        // Checking `owns` on basket 2 keeps a replay of this phase from adding it a second time.
        platform::engine().timers.performWithDelay(800, [wn](const Value&) {
            auto nn = wn.lock();
            if (!nn || nn->destroyed()) return;  // the nursery closed meanwhile
            auto* b = nn->basketAt(2);
            if (b && !b->owns) nn->addNewBasket(0, 2);
            nn->benabled = true;
        });
        t->openSmallPopup(popup("tutHouseTitle2", "tutHouseDesc2"));
    });
    for (int p : {3, 4}) {
        addStep("phase" + std::to_string(p), [weak, p](bool) {
            auto t = weak.lock();
            auto n = t ? t->nursery_.lock() : nullptr;
            if (!t || !n) return;
            t->takeOver("phase" + std::to_string(p));
            switches(*n, true, true, false);
            if (p == 3) {
                t->openLargePopup(popup("tutHouseTitle3", "tutHouseDesc3"));
                if (auto app = game::context()) app->session.set("housetut", true);
                return;
            }
            // Phase 3 has returned by now, so this is phase 4. The grant is the whole price, not
            // the gap: at a price of 100 with 30 coins, 100 are asked for. A missing price reads
            // as 0, and then a player with 0 coins or more is granted nothing.
            const double price = data::models::tuningValue("tutEggPrice").toNumber(0);
            auto house = data::models::sessionHouse();
            auto u = data::models::sessionUser();
            if (house && u && u->getCoins() < price) house->adjustCoins(tbl({{"coins", price}}));
            t->openSmallPopup(popup("tutHouseTitle4", "tutHouseDesc4"));
        });
    }
}

std::shared_ptr<tAdoption> tAdoption::create(const std::shared_ptr<game::views::vNursery>& host) {
    auto t = std::make_shared<tAdoption>();
    t->name = "tAdoption";
    t->qdy = 140;
    t->nursery_ = host;
    t->init(host);
    t->build();
    return t;
}

void tAdoption::build() {
    std::weak_ptr<tAdoption> weak = std::static_pointer_cast<tAdoption>(shared_from_this());
    addStep("phase1", [weak](bool) {
        auto t = weak.lock();
        auto n = t ? t->nursery_.lock() : nullptr;
        if (!t || !n) return;
        t->takeOver("phase1");
        n->senabled = true;
        n->benabled = false;
        t->openSmallPopup(popup("tutAdoptionTitle1", "tutAdoptionDesc1"));
        // Switched on after the popup call has returned, so the baskets are off while it opens.
        n->benabled = true;
    });
}

void tAdoption::onFinished(const std::string&) {
    if (auto u = data::models::sessionUser()) u->sess("tutHouse", "nocontinue");
}

}  // namespace tutorial
