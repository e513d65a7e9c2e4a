/*
 * Registers developer gallery rows that put the store and its parts on screen with sample data.
 * Some rows change the session or the app (floor layout, coins, charms, a finished tutorial) and
 * others draw on the active popup layer over the gallery. The changing rows run independently, so
 * one such as the sample floors has to be run before the row that is meant to show its effect.
 */
#include "game/views/storeGallery.h"

#include <memory>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/comps/coinDisplay.h"
#include "game/comps/dbmanager.h"
#include "game/comps/infoPanel.h"
#include "game/comps/invitem.h"
#include "game/comps/rewardicon.h"
#include "game/comps/storeitminfo.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/storedata.h"
#include "game/popups/base.h"
#include "game/views/vDevGallery.h"
#include "game/views/vMrZaruStore.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

namespace game::views::storeGallery {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }

// An item of a table joined with the player's inventory entry.
comps::ItemPtr itemOf(const std::string& id, const std::string& table) {
    // The app's own item database is preferred; the shared instance stands in when there is no app
    // or it has none.
    auto a = APP();
    auto db = a && a->items ? a->items : comps::dbmanager::instance();
    // Loaded on first use and left loaded, so a later call for the same table goes straight to the
    // lookup. An unknown id gives a null item, which callers check.
    if (!db->isLoaded(table)) db->load(std::vector<std::string>{table});
    auto item = db->getById(id, table);
    if (item)
        if (auto u = data::models::sessionUser()) item->setData(u->getItem(id, true));
    return item;
}

// A layer over the gallery that a tap on its backdrop closes.
platform::GroupPtr overlay() {
    auto& as = AS();
    auto g = display::newGroup(popups::activeLayer());
    g->name = "storeGalleryOverlay";
    auto back = display::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    back->setFillColor(0.16, 0.2, 0.24, 0.96);
    // The listener belongs to a child of this group. A strong pointer in it would make the group
    // keep itself alive, so it holds a weak one and locks it on touch.
    std::weak_ptr<platform::Group> weak = g;
    back->addEventListener("touch", [weak](const Value& e) -> Value {
        // Acts on the end of the touch, so the press that begins it does not already remove the
        // layer.
        if (e["phase"].toString() == "ended")
            if (auto g = weak.lock()) g->removeSelf();
        return true;
    });
    return g;
}

// Draws twelve sample rewards on one overlay, varying box, challenge mark and greying. The last
// two ids, no_such_item and zariri.egg.unknown, are there to show what an icon does with an item
// it cannot find.
void rewardIcons() {
    auto g = overlay();
    struct R {
        const char* item;
        double quantity;
        bool box, challenge, grey;
    } rows[] = {{"coins", 250, true, false, false},     {"charms", 5, true, true, false},
                {"ticket", 2, true, false, false},      {"lifepotion", 1, true, false, false},
                {"zariri.egg.dragon", 1, true, false, false}, {"basket.3", 1, true, false, false},
                {"fdtangelo", 12, true, false, false},  {"htpartyhat", 1, false, false, false},
                {"stsparklesticker", 3, false, false, false}, {"fdgrapes", 25, true, false, true},
                {"no_such_item", 4, true, false, false}, {"zariri.egg.unknown", 1, true, false, false}};
    int i = 0;
    for (const auto& r : rows) {
        auto icon = comps::rewardicon::create(tbl({{"parent", obj(g)},
                                                   {"item", r.item},
                                                   {"quantity", r.quantity},
                                                   {"background", r.box},
                                                   {"challenge", r.challenge},
                                                   {"desaturate", r.grey}}));
        // Six to a row, 145 apart across and 220 down. The icon with i = 7 is in column 1 of row
        // 1, at x = 120 + 145 = 265 and y = 200 + 220 = 420.
        icon->ui->setPosition(120 + (i % 6) * 145, 200 + (i / 6) * 220);
        auto label = display::newText(g, r.item, icon->ui->x(), icon->ui->y() + 95, "native.systemFont", 16);
        label->setFillColor(1, 1, 1);
        ++i;
    }
}

}  // namespace

// Puts a fixed four-floor table in the module registry under the shopkeeper floors key, so code
// that reads that key through the registry gets this table. The flag is set only when the app has
// a manager.
void useSampleFloors() {
    Value floors = platform::jsonDecode(R"({"version": 2, "floors": [
        {"db": ["food"], "floorpos": 1, "tab": "food"},
        {"db": ["clothes"], "floorpos": 2, "tab": "clothes"},
        {"db": ["hygene"], "floorpos": 3, "tab": "hygene"},
        {"db": ["merchandise"], "floorpos": 4, "tab": "merchandise"}]})");
    platform::modules().setLoaded(data::storedata::kShopKeeperFloors, floors);
    if (auto a = APP(); a && a->manager) a->manager->setLSItem("webstoreFlag", 1);
}

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Sample floors", [] { useSampleFloors(); });
    vDevGallery::addRow(kPage, "Wallet", [] {
        auto a = APP();
        if (!a || !a->coind) return;
        // The store buttons show once the tutorial is over.
        if (auto u = data::models::sessionUser()) u->sess("tutAll", "done");
        // Enabled first, then the store buttons are released and both hide flags cleared before
        // house and bank are shown.
        a->coind->enable();
        a->coind->inhibitStoreButtons(false, true);
        a->coind->setHouseHide(false).setBankHide(false);
        a->coind->showHouse(false).showBank(false);
        if (auto u = data::models::sessionUser()) u->showCoins(0);
    });
    vDevGallery::addRow(kPage, "Rich player", [] {
        if (auto u = data::models::sessionUser()) {
            // Adds to what the player already has, so each run gives another 5000 coins and 50
            // charms, and the result is saved.
            u->adjustCoins(tbl({{"coins", 5000}}));
            u->adjustCharms(tbl({{"charms", 50}}));
            u->save(true);
        }
    });
    vDevGallery::addRow(kPage, "Store", [] {
        if (auto a = APP()) a->gotoView(vMrZaruStore::kModulePath, tbl({{"category", "ccoins"}}));
    });
    vDevGallery::addRow(kPage, "Info panel", [] {
        auto item = itemOf("htpartyhat", "clothes");
        if (!item) return;
        // The callback has to reach the panel, but it is built as an argument before create
        // returns one. The shared holder is captured empty and filled by the assignment.
        auto holder = std::make_shared<std::shared_ptr<comps::infoPanel>>();
        *holder = comps::infoPanel::create(tbl({{"item", Value(item)},
                                                {"parent", obj(popups::activeLayer())},
                                                {"fn", platform::fn([holder](const platform::Args& a) -> Value {
                                                     // A call without arguments reads as an empty command
                                                     // and closes nothing.
                                                     const std::string cmd = a.size() > 0 ? a[0]["cmd"].toString("") : "";
                                                     // Other commands leave the panel open. The holder is
                                                     // empty after the first close, so a repeated close
                                                     // does nothing.
                                                     if ((cmd == "close" || cmd == "bgclose") && *holder) {
                                                         (*holder)->destroy();
                                                         // The callback owns the holder and the holder owns
                                                         // the panel; letting go here breaks that ring if the
                                                         // panel still keeps its callback.
                                                         holder->reset();
                                                     }
                                                     return {};
                                                 })}}));
    });
    vDevGallery::addRow(kPage, "Store item panel", [] {
        auto item = itemOf("fdstarfruit", "food");
        if (!item) return;
        auto icon = comps::InventoryItem::create(tbl({{"item", Value(item)}}));
        comps::storeitminfo::create(tbl({{"invitm", Value(icon)}, {"parent", obj(popups::activeLayer())}}));
        // The icon was made just to be handed to the panel, so it is destroyed here and not left
        // behind.
        icon->destroy();
    });
    vDevGallery::addRow(kPage, "Reward icons", [] { rewardIcons(); });
}

}  // namespace game::views::storeGallery
