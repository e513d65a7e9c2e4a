#include "game/galleries/places/deathGallery.h"

#include <set>
#include <string>

#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/views/care/deathRules.h"
#include "game/galleries/vDevGallery.h"

namespace game::views::deathGallery {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kPage = "Death";

void endTutorials(const std::shared_ptr<data::models::modelUser>& user) {
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutBackyard", "tutAll"}) user->sess(f, "done");
    data::models::appSession().set("intutorial", false);
}

}  // namespace

std::shared_ptr<data::models::modelEgg> makeDeadEgg(const std::string& name) {
    auto app = game::context();
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    if (!app || !app->manager || !user || !house) return nullptr;
    endTutorials(user);
    for (double b : {1.0, 2.0}) user->unlockBasket(b);
    auto open = death::openBaskets(user->getEggs(), user->data["baskets"]);
    // A house whose baskets are all held gets one more (the nursery's six at most), so the rows
    // open on any player's house (the exerciser jumps to them from every save).
    for (double b = 3; open.empty() && b <= 6; ++b) {
        user->unlockBasket(b);
        open = death::openBaskets(user->getEggs(), user->data["baskets"]);
    }
    if (open.empty()) return nullptr;
    std::shared_ptr<data::models::modelEgg> made;
    app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", open.front()}, {"name", name}, {"eggtype", "normal"}}),
                            [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                            });
    if (!made) return nullptr;
    made->data.set("status", "dead");
    made->data.set("timeOfDeath", data::models::modelEgg::now() - 3600);
    app->manager->saveAll();
    return made;
}

void fillGraveyard() {
    if (death::graveyardHasEggs()) return;
    for (const char* n : {"Bramble", "Nutmeg"})
        if (auto egg = makeDeadEgg(n)) {
            death::recordDeath(egg);
            death::decline(egg);
        }
}

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Dead egg in the nursery", [] {
        auto user = data::models::sessionUser();
        auto app = game::context();
        // A dead egg still in its basket: the graveyard's (gone to the died list) are not the nursery's.
        const Value died = app && app->manager ? app->manager->session()["died"] : Value();
        std::set<std::string> buried;
        if (died.isTable())
            died.table()->forEach([&](const Value& id, const Value& e) {
                buried.insert(id.isString() ? id.str() : e["_id"].toString(""));
                return true;
            });
        std::shared_ptr<data::models::modelEgg> dead;
        if (user)
            for (const auto& e : user->getEggs())
                if (!dead && e->isDead() && !buried.count(e->_id)) dead = e;
        if (!dead) dead = makeDeadEgg("Pudding");
        // A dead egg past the first two baskets (a full house's) stands on the ring's back half,
        // hidden: the nursery opens turned to it. The first two stand side by side in front.
        if (auto house = data::models::sessionHouse(); house && dead && dead->data["slot"].toNumber(1) > 2)
            house->lastbasket = dead->data["slot"];
        if (app) app->gotoView("views.vNursery", tbl({{"noCollapse", true}}));
    });
    vDevGallery::addRow(kPage, "Graveyard (two lost eggs)", [] {
        fillGraveyard();
        if (auto app = game::context()) app->gotoView("views.vBackyard", tbl({{"noCollapse", true}}));
    });
}

}  // namespace game::views::deathGallery
