/*
 * Adds the rows of one gallery page, each of which first puts the player's data into the state its
 * popup or scene needs and then opens it. The code entry rows only log what the popup hands back.
 * The renaming rows share rename(), which gets its egg from sampleEgg(). The handlers look up user
 * and application when they run, not when the rows are added, and those that need them do nothing
 * if one is missing.
 */
#include "game/galleries/places/adoptionGallery.h"

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/popups/codeEntry.h"
#include "game/popups/eggRenaming.h"
#include "game/galleries/vDevGallery.h"

namespace game::views::adoptionGallery {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kPage = "Adoption";

// Makes a callback that logs its first argument, or an empty text when called with none. It keeps
// the bare pointer, so what must outlive the callback; the callers pass string literals.
Value logText(const char* what) {
    return platform::fn([what](const platform::Args& a) -> Value {
        Log::info("gallery: {} {}", what, a.empty() ? std::string() : a[0].toString(""));
        return {};
    });
}

// An egg of the house to rename (made once, in the first free basket).
std::shared_ptr<data::models::modelEgg> sampleEgg() {
    // The search goes by the name alone, so any egg called Pip is reused, whoever made it. Only
    // when none is found is one created.
    auto app = game::context();
    auto house = data::models::sessionHouse();
    if (!app || !app->manager || !house) return nullptr;
    for (const auto& [id, e] : app->manager->eggs)
        if (e && e->data["name"].toString("") == "Pip") return e;
    std::shared_ptr<data::models::modelEgg> made;
    app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}, {"eggtype", "normal"}}),
                            [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                // The result lands in a local by reference, so the callback has to
                                // run before createEgg returns. The cast gives null for a model
                                // that is not an egg, and rename() then stops.
                                made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                            });
    return made;
}

// Replaces the player's charms with the given number, so 0 leaves none whatever was there before.
// This happens before the popup is made, so the popup meets the new balance from the start.
void rename(double charms) {
    auto user = data::models::sessionUser();
    auto egg = sampleEgg();
    if (!user || !egg) return;
    user->data.set("charms", charms);
    // The static pointer keeps the popup alive after this function returns; the next call replaces
    // it.
    static std::shared_ptr<popups::EggRenaming> open;
    open = popups::EggRenaming::create(tbl({{"egg", Value(egg)}, {"actor", Value(std::static_pointer_cast<platform::Object>(egg->getActor()))}}));
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "zaririid", [] {
        // Each code entry row has its own static pointer, which holds the popup once the handler
        // is done and is overwritten at the next use of the same row.
        static std::shared_ptr<popups::codeEntry::CodePopup> p;
        p = popups::codeEntry::zaririid(tbl({{"okRelease", logText("player id")}}));
    });
    // A whole id of the widest letters, its first one in sight.
    vDevGallery::addRow(kPage, "zaririid, 16 letters", [] {
        static std::shared_ptr<popups::codeEntry::CodePopup> p;
        p = popups::codeEntry::zaririid(tbl({{"okRelease", logText("player id")}}));
        // The text is put in after the popup is built, and only if both popup and field exist.
        if (p && p->field) p->field->setText("mwmwmwmwmwmwmwmw");
    });
    vDevGallery::addRow(kPage, "friendCode", [] {
        static std::shared_ptr<popups::codeEntry::CodePopup> p;
        p = popups::codeEntry::friendCode(tbl({{"okRelease", logText("friend code")}}));
    });
    vDevGallery::addRow(kPage, "multiplayerCode", [] {
        static std::shared_ptr<popups::codeEntry::CodePopup> p;
        p = popups::codeEntry::multiplayerCode(tbl({{"okRelease", logText("egg code")}}));
    });
    vDevGallery::addRow(kPage, "rename (10 charms)", [] { rename(10); });
    vDevGallery::addRow(kPage, "rename (no charms)", [] { rename(0); });
    // A player past the tutorials with baskets 1 and 2 and 50 charms, entering the nursery to buy
    // the next basket (as the store's way back does).
    vDevGallery::addRow(kPage, "buy basket 3", [] {
        auto user = data::models::sessionUser();
        auto app = game::context();
        if (!user || !app) return;
        // The tutorial marks and baskets are set and saved before the load begins, so the nursery
        // opens on the finished state.
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user->sess(f, Value("done"));
        user->unlockBasket(1);
        user->unlockBasket(2);
        user->data.set("charms", 50);
        user->save(true);
        app->showLoad([] {
            // The context is fetched afresh, since this callback may run after the handler has
            // returned.
            if (auto a = game::context()) a->gotoView("views.vNursery", tbl({{"buyBasket", true}}));
        });
    });
    vDevGallery::addRow(kPage, "invite friends", [] {
        auto user = data::models::sessionUser();
        auto app = game::context();
        if (!user || !app) return;
        // The friends list is replaced, not extended, by ann and bob. Finding ann in it means the
        // samples are already there, and without a nestara table the list is left alone.
        Value nestara = user->data["nestara"];
        if (nestara.isTable() && !user->isUserInFriendsList("ann"))
            nestara.set("friends", platform::arr({tbl({{"UN", "ann"}}), tbl({{"UN", "bob"}})}));
        user->unlockBasket(1);
        user->unlockBasket(2);
        // The target names basket 2, which the lines above have unlocked, and marks it as not a
        // phantom.
        app->gotoView("views.vMultiplayerInvite",
                      tbl({{"noCollapse", true}, {"target", tbl({{"basket", tbl({{"phantom", false}, {"index", 2}})}})}}));
    });
}

}  // namespace game::views::adoptionGallery
