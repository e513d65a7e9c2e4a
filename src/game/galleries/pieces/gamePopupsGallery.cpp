/*
 * Opens the item, store purchase, spell and report card popups, and the care scene, each on a
 * session prepared for it. The item rows set the purse, build a changed copy of a catalogue item
 * with sample() and pass it to showInfo(), which keeps the popup in a static holder so that the
 * next row can replace it. Coins, items and tutorial marks go into the session and are not put
 * back when a popup closes.
 */
#include "game/galleries/pieces/gamePopupsGallery.h"

#include "game/context.h"
#include "game/addons/addonEggPrefs.h"
#include "game/data/items/dbmanager.h"
#include "game/data/db/DBTypes.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/popups/ReportCardWrapper.h"
#include "game/popups/castSpell.h"
#include "game/popups/iteminfo.h"
#include "game/popups/storepurchase.h"
#include "game/galleries/vDevGallery.h"
#include "game/galleries/galleryStage.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views::gamePopupsGallery {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

using galleryStage::firstEgg;

// Holds the item popup opened last. It stays set after close(), so a pointer here does not mean
// that a popup is on the screen.
std::shared_ptr<popups::iteminfo>& openInfo() {
    static std::shared_ptr<popups::iteminfo> p;
    return p;
}

// Sets both balances outright, so a row rules a currency out by passing 0 for it.
void purse(double coins, double charms) {
    auto u = data::models::sessionUser();
    if (!u) return;
    u->data.set("coins", coins);
    u->data.set("charms", charms);
    u->save(true);
}

// A catalogue item with its definition copied and changed for the fixture.
comps::ItemPtr sample(const std::string& id, const std::string& table, const Value& changes = tbl({})) {
    auto db = comps::dbmanager::instance();
    // The row may be the first to ask for this table, so it is loaded before the lookup.
    if (!db->isLoaded(table)) db->load(std::vector<std::string>{table});
    auto base = db->getById(id, table);
    if (!base) return nullptr;
    // A deep copy keeps the changes to this sample; written to the shared definition, they would
    // alter the catalogue's item for the rest of the session.
    Value def = Value(base->def.table()->deepCopy());
    // Replaces whole top-level keys and merges nothing: a "person" table in the changes takes the
    // place of the catalogue's one in full.
    for (const auto& [k, v] : changes.table()->entries()) def.set(k, v);
    auto it = comps::ItemBase::create(tbl({{"def", def}, {"id", id}, {"src", table}}));
    // When the user has an entry for the item, the sample takes it over. A row that wants the item
    // owned must therefore call adjustItem() before sample().
    if (auto u = data::models::sessionUser())
        if (auto e = u->getItem(id, true); e.isTable()) it->setData(e);
    return it;
}

// A null item, which sample() returns for an unknown id, leaves the popup already open as it is.
void showInfo(const comps::ItemPtr& item, const Value& params, const Value& extra = tbl({})) {
    if (!item) return;
    if (openInfo()) openInfo()->destroy();
    // Serves the retract and all three buy buttons, so a press closes the popup and takes nothing
    // from the purse. It asks openInfo() at the time of the press, because the popup does not
    // exist yet when this is built.
    auto close = platform::fn([](const platform::Args&) -> Value {
        if (openInfo()) openInfo()->close();
        return {};
    });
    Value args = tbl({{"item", Value(item)}, {"params", params}, {"slideTransition", true}, {"useContainerGroup", true},
                      {"retract", tbl({{"onRelease", close}})},
                      {"buttons", tbl({{"buyCoin", tbl({{"onRelease", close}})}, {"buyCharmArmed", tbl({{"onRelease", close}})},
                                       {"buyEquip", tbl({{"onRelease", close}})}})}});
    // Applied last, so a key in extra wins over the same key above.
    for (const auto& [k, v] : extra.table()->entries()) args.set(k, v);
    openInfo() = popups::iteminfo::create(args);
}

// Past the tutorial, where the care scene's request bubble takes taps.
void pastTutorial() {
    // Tutorial state is kept both in the user's marks and in a flag of the app session, so both
    // are changed.
    if (auto u = data::models::sessionUser())
        for (const char* k : {"tutGame", "tutAll", "tutHood", "tutHouse", "tutNursery", "tutIntro", "tutBackyard"}) u->sess(k, "done");
    data::models::appSession().set("intutorial", false);
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Care scene: kitchen shelf", [] {
        auto app = game::context();
        auto egg = firstEgg();
        if (!app || !egg) return;
        pastTutorial();
        purse(1200, 40);
        if (auto u = data::models::sessionUser()) u->adjustItem(tbl({{"id", "fdtangelo"}, {"src", "food"}, {"count", 3}}));
        // The view's arguments name no egg, so the one to show is put in the session before the
        // view opens.
        app->session.set("egg", Value(egg));
        app->showLoad([] {
            if (auto a = game::context()) a->gotoView("views.vGame", tbl({{"firstRoom", "kitchen"}, {"noCollapse", true}}));
        });
    });
    vDevGallery::addRow(kPage, "Item info: food for coins", [] {
        purse(1200, 0);
        if (auto u = data::models::sessionUser()) u->adjustItem(tbl({{"id", "fdtangelo"}, {"src", "food"}, {"count", 3}}));
        showInfo(sample("fdtangelo", "food", tbl({{"cost", 40}, {"uses", 3}})),
                 tbl({{"saleNow", true}, {"salesText", "-25%"}, {"salesDaysLeft", 2}, {"stockLeft", 7}}));
    });
    vDevGallery::addRow(kPage, "Item info: charms, armed", [] {
        purse(0, 40);
        showInfo(sample("fdtangelo", "food", tbl({{"charms", 8}, {"person", tbl({{"cute", 0.4}, {"dark", -0.6}})}})), tbl({}));
        if (auto u = data::models::sessionUser()) {
            if (!u->data["itemsUsed"].isTable()) u->data.set("itemsUsed", tbl({}));
            u->data["itemsUsed"].set("fdtangelo", 1);
        }
        showInfo(sample("fdtangelo", "food", tbl({{"charms", 8}, {"person", tbl({{"cute", 0.4}, {"dark", -0.6}})}})), tbl({}));
        // showInfo() passes a handler for "buyCharmArmed" and none for "buyCharm", so this first
        // press only arms the popup and the next one closes it.
        if (openInfo()) openInfo()->press("buyCharm");
    });
    vDevGallery::addRow(kPage, "Item info: too few coins", [] {
        purse(10, 0);
        showInfo(sample("fdtangelo", "food", tbl({{"cost", 400}})), tbl({}));
    });
    vDevGallery::addRow(kPage, "Item info: sold out", [] {
        purse(100, 30);
        // The store's restock period of the item runs another hour.
        if (auto store = data::models::sessionStore()) store->createRestockTimer("fdtangelo", Value(5), 3725, true);
        // The purse of 100 coins and 30 charms exceeds both the cost of 40 and the charmrestock of
        // 10, so it is the empty stock, not the balance, that shapes the popup.
        showInfo(sample("fdtangelo", "food", tbl({{"cost", 40}, {"charmrestock", 10}, {"stock", 5}})),
                 tbl({{"stockLeft", 0}, {"limitedItem", true}, {"salesDaysLeft", 1}}));
    });
    vDevGallery::addRow(kPage, "Item info: wardrobe, owned", [] {
        auto db = comps::dbmanager::instance();
        if (!db->isLoaded("clothes")) db->load(std::vector<std::string>{"clothes"});
        auto all = db->getByNames(Value("clothes"));
        // Which garment is shown does not matter, so the first one is used; an empty table ends
        // the row without a popup.
        if (all.empty()) return;
        if (auto u = data::models::sessionUser()) u->adjustItem(tbl({{"id", all.front()->id}, {"src", "clothes"}, {"count", 1}}));
        showInfo(sample(all.front()->id, "clothes"), tbl({}), tbl({{"isWardrobePopup", true}}));
    });
    vDevGallery::addRow(kPage, "Store purchase: tickets", [] {
        purse(0, 20);
        popups::storepurchase::create(tbl({{"iap", tbl({{"id", "PZ_PID_Tickets"}})}}));
    });
    vDevGallery::addRow(kPage, "Store purchase: yard", [] {
        purse(0, 100);
        // The backyard's form: the first yard's texts at this yard's price, the way back kept.
        auto u = data::models::sessionUser();
        // The count picks the product: 3 yards give "PZ_PID_House1Yard3", and no user or no count
        // gives 1. The cast to int below is needed because std::to_string on a double would append
        // "3.000000".
        const double yards = u ? u->data["backyards"].toNumber(1) : 1;
        popups::storepurchase::create(tbl({{"iap", tbl({{"id", "PZ_PID_House1Yard" + std::to_string(static_cast<int>(yards))}})},
                                           {"altTitle", "itm_PZ_PID_House1Yard1"},
                                           {"altDesc", "itmd_PZ_PID_House1Yard1"},
                                           {"returnArgs", tbl({{"buyMoreSpace", true}})}}));
    });
    vDevGallery::addRow(kPage, "Store purchase: too few coins", [] {
        purse(300, 0);
        popups::storepurchase::create(tbl({{"iap", tbl({{"id", "PZ_PID_Sprout"}})}}));
    });
    vDevGallery::addRow(kPage, "Risky request", [] {
        auto app = game::context();
        auto egg = firstEgg();
        if (!app || !egg || !app->manager || !app->manager->eggPrefs) return;
        pastTutorial();
        // Activated before the scene is opened, so the egg already carries its request when the
        // care scene is built around it.
        app->manager->eggPrefs->activatePreference(egg, tbl({{"item", "skydive"}, {"category", "riskyrequest"}, {"trigger", "gallery"}}));
        app->session.set("egg", Value(egg));
        app->showLoad([] {
            if (auto a = game::context()) a->gotoView("views.vGame", tbl({{"noCollapse", true}}));
        });
        // The player taps the request bubble there: the care scene opens the popup.
    });
    vDevGallery::addRow(kPage, "Spell", [] {
        // A visit's spell for Rosa's egg; without the online library the send ends in an error.
        data::models::appSession().set("visitUN", "Rosa");
        if (auto u = data::models::sessionUser()) u->data["nestara"].set("userName", "Me");
        // The callback reacts to an error alone; other states pass without a dialog.
        popups::castSpell::open(tbl({{"spell", "spsparklesurprise"}, {"egg", "gallery"}}), [](const Value& r) {
            if (r["state"].toString() == "error") popups::openNestaraResultDialog(r["nestaraResult"]);
        });
    });
    vDevGallery::addRow(kPage, "Report card", [] {
        auto egg = firstEgg();
        if (egg) popups::ReportCardWrapper::create(tbl({{"egg", Value(egg)}}));
    });
}

}  // namespace game::views::gamePopupsGallery
