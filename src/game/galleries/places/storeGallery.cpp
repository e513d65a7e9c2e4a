/*
 * Registers rows for the store screens, item icons and wardrobe shelf, using real items where it
 * can and made-up definitions where a special state is wanted. Most component rows get an item
 * through itemOf, which joins it with the player's inventory, and draw it in the group from host
 * or on a layer from overlay. Rows that show a whole store view go through gotoView instead.
 * Listeners hold what they close only weakly, and objects that need explicit teardown are
 * destroyed when their overlay is finalized.
 */
#include "game/galleries/places/storeGallery.h"

#include <memory>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/shelf/editSelectBox.h"
#include "game/comps/shelf/wardrobeInventory.h"
#include "game/data/db/DBTypes.h"
#include "game/views/stores/vCharmPackContents.h"
#include "game/comps/hud/infoPanel.h"
#include "game/comps/shelf/invitem.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/comps/stores/storeitminfo.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/store/storedata.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/galleries/vDevGallery.h"
#include "game/views/stores/vMrZaruStore.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/value/json.h"

namespace game::views::storeGallery {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

// Option tables take a Value built from the base object type, so the group pointer is cast up
// first.
Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }

// The gallery's own group: what a row shows goes with the gallery (the popup layer must stay free
// for the popups and dialogs the rows open).
platform::GroupPtr host() {
    // Without a context or a current view the popup layer serves as the parent instead.
    auto a = game::context();
    return a && a->getCurrentView() ? a->getCurrentView()->group() : popups::activeLayer();
}

// An item of a table joined with the player's inventory entry.
comps::ItemPtr itemOf(const std::string& id, const std::string& table) {
    // The result is null when the table has no such id, and callers must check for that. Without a
    // session user the item comes back without inventory data.
    auto a = game::context();
    auto db = a && a->items ? a->items : comps::dbmanager::instance();
    // Loads the table on first use only, so a row works even when no screen has needed that table
    // before.
    if (!db->isLoaded(table)) db->load(std::vector<std::string>{table});
    auto item = db->getById(id, table);
    if (item)
        if (auto u = data::models::sessionUser()) item->setData(u->getItem(id, true));
    return item;
}

// A layer over the gallery that a tap on its backdrop closes (or, with a close label, only that).
platform::GroupPtr overlay(bool closeLabel = false) {
    auto& as = AS();
    auto g = display::newGroup(host());
    g->name = "storeGalleryOverlay";
    // Centred on the content area but sized to the whole screen, so the backdrop also covers the
    // margins outside the content.
    auto back = display::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    back->setFillColor(0.16, 0.2, 0.24, 0.96);
    // The listener belongs to a child of this group, so a strong pointer in it would form a cycle
    // and keep the group alive after removal.
    std::weak_ptr<platform::Group> weak = g;
    auto closeOnTap = [weak](const Value& e) -> Value {
        // Acts on the end of the touch only; the other phases are just reported as handled.
        if (e["phase"].toString() == "ended")
            if (auto g = weak.lock()) g->removeSelf();
        return true;
    };
    if (!closeLabel) {
        back->addEventListener("touch", closeOnTap);
        return g;
    }
    // With a close label the backdrop still swallows touches, so a tap that misses a component
    // neither closes the layer nor reaches the gallery rows beneath.
    back->addEventListener("touch", [](const Value&) -> Value { return true; });
    auto label = display::newText(g, "Close", as.screen.right - 70, as.screen.top + 30, "native.systemFontBold", 28);
    label->setFillColor(1, 1, 1);
    label->name = "closeLabel";
    label->addEventListener("touch", closeOnTap);
    return g;
}

// Draws twelve reward icons in two lines of six, covering the box, the challenge mark and the grey
// form. The charms entry, for example, has the box and the challenge mark but is not grey.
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
        // Column is i % 6 and line is i / 6: the eighth entry, i = 7, lands at x = 265 and y =
        // 420.
        icon->ui->setPosition(120 + (i % 6) * 145, 200 + (i / 6) * 220);
        auto label = display::newText(g, r.item, icon->ui->x(), icon->ui->y() + 95, "native.systemFont", 16);
        label->setFillColor(1, 1, 1);
        ++i;
    }
}

// A sample outfit pack of shipped clothes (no shipped pack has its clothes listed yet).
comps::ItemPtr sampleOutfit() {
    // Each entry under inv.clothes is an array of id, count and a table. This differs from the
    // pack contents row, where unlock.clothes is a plain list of ids.
    Value def = tbl({{"id", "PZ_PID_GalleryOutfit"},
                     {"src", "store"},
                     {"type", static_cast<double>(data::db::DBTypes::STORE | data::db::DBTypes::PACKS)},
                     {"charms", 12},
                     {"contents", tbl({{"inv", tbl({{"clothes", arr({arr({"htpartyhat", 1, tbl({})}), arr({"eystarshades", 1, tbl({})}),
                                                                      arr({"acbatwings", 1, tbl({})})})}})}})}});
    // Built straight from the definition, so the pack needs no entry in an item table.
    return comps::ItemBase::create(tbl({{"def", def}}));
}

// The item icon's wardrobe forms and marks side by side, each labelled.
void iconLooks() {
    auto g = overlay(true);
    struct Cell {
        const char* label;
        comps::ItemPtr item;
        Value options;
    };
    // Makes a variant of a real item with some definition fields replaced. The changes go into a
    // deep copy, so the definition that other rows and screens use keeps its values. A missing
    // item is passed on as null.
    auto changed = [&](const char* id, Value changes) {
        auto item = itemOf(id, "clothes");
        if (!item) return item;
        Value def = Value(item->def.table()->deepCopy());
        changes.table()->forEach([&](const Value& k, const Value& v) { def.set(k, v); });
        return comps::ItemBase::create(tbl({{"def", def}}));
    };
    // Read once, so both ends of the sale are measured from the same moment: it began a day ago
    // and ends in three days, which keeps it running whenever the row is opened.
    const double now = platform::engine().clock.wallSeconds();
    std::vector<Cell> cells = {
        {"hat (wardrobe)", itemOf("htpartyhat", "clothes"), tbl({{"vmode", true}})},
        {"wings (small)", itemOf("acbatwings", "clothes"), tbl({{"vmode", true}, {"smode", true}})},
        {"sticker (wardrobe)", itemOf("stsparklesticker", "clothes"), tbl({{"vmode", true}})},
        {"sticker (small)", itemOf("stsparklesticker", "clothes"), tbl({{"vmode", true}, {"smode", true}})},
        {"outfit pack", sampleOutfit(), tbl({})},
        {"sold out", changed("hrcurlywig", tbl({{"stock", 0}})), tbl({{"vmode", true}})},
        {"only 3 left", changed("eystarshades", tbl({{"stock", 3}})), tbl({{"vmode", true}})},
        {"on sale", changed("htpartyhat", tbl({{"saleStart", platform::osDate("*t", now - 86400)},
                                               {"saleEnd", platform::osDate("*t", now + 3 * 86400)},
                                               {"salePrice", 99}})),
         tbl({{"vmode", true}})},
    };
    int i = 0;
    for (auto& c : cells) {
        // Skipping before i is raised leaves no hole in the grid when an item is missing.
        if (!c.item) continue;
        // The cell's own options go in first and the shared ones are added to them, so a cell
        // cannot override the position or size keys set below.
        Value o = c.options;
        o.set("item", Value(c.item));
        o.set("parent", obj(g));
        // Four cells to a line: i = 5 gives x = 280 and y = 350.
        o.set("x", 60 + (i % 4) * 220);
        o.set("y", 90 + (i / 4) * 260);
        for (auto [k, v] : {std::pair<const char*, Value>{"CellWidth", 140}, {"CellHeight", 140}, {"IconSizeMode", 4},
                            {"IconSizeData", 0.75}, {"KeepIconAspectRatio", true}, {"KeepIconSizeIfSmaller", true}})
            o.set(k, v);
        auto icon = comps::InventoryItem::create(o);
        icon->update();
        auto label = display::newText(g, c.label, icon->ui->x() + 70, icon->ui->y() + 175, "native.systemFont", 18);
        label->setFillColor(1, 1, 1);
        ++i;
    }
}

// The wardrobe shelf over the gallery until the wardrobe room exists: the large layout with its
// five tabs, or the edit mode's worn list with the edit box over a stand-in egg.
void wardrobe(bool edit) {
    auto a = game::context();
    if (!a) return;
    // The worn items below are looked up with getById directly, without the load check in itemOf,
    // so the table has to be loaded here.
    comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
    auto g = overlay(true);
    // The shelf hangs in the overlay, but its updater registration is with the app, which is why
    // closing the overlay needs the finalize listener below.
    auto shelf = comps::wardrobeInventory::create(tbl({{"parent", obj(g)}, {"x", 0}, {"y", 0}}));
    a->addUpdater(shelf);
    std::weak_ptr<comps::wardrobeInventory> ws = shelf;
    g->addEventListener("finalize", [ws](const Value&) -> Value {
        // The updater goes first, so no further update reaches a shelf that has been destroyed.
        // The context is fetched again because this runs long after the row has returned.
        if (auto s = ws.lock()) {
            if (auto a = game::context()) a->removeUpdater(s);
            s->destroy();
        }
        return {};
    });
    // The large layout is complete at this point; everything after it belongs to the edit mode.
    if (!edit) {
        shelf->setMenu(arr({"onsie", "hat", "hair", "acc", "sticker"}));
        shelf->selectIdx(2);
        return;
    }
    // The small layout leaves space for the egg, which is placed 160 to the right of the centre
    // and 40 below it.
    shelf->smaller();
    auto& as = AS();
    auto egg = display::newGroup(g);
    egg->name = "standInEgg";
    egg->setPosition(as.content.centerX + 160, as.content.centerY + 40);
    // The store's maneggquin stands in for the egg.
    if (auto sheet = art::newSheet("art/store/store"))
        if (auto frame = art::getFrameIndex(art::loadTable("art/store/store"), "maneggquin_large"))
            display::newImage(egg, sheet, *frame);
    // Runs in step with wornInfo: an item enters both lists or neither, because the skips in the
    // loop come before either push.
    std::vector<comps::ItemPtr> worn;
    int n = 0;
    for (const char* id : {"htpartyhat", "eystarshades", "acbatwings"}) {
        auto item = comps::dbmanager::instance()->getById(id, "clothes");
        if (!item) continue;
        // The icon is created inside the egg's group, so its position below is relative to the
        // egg.
        auto vis = item->getIcon(egg, false);
        if (!vis) continue;
        // n still counts the items placed so far, giving y = -80, -20 and 40 for the three. It is
        // raised only in the entry below, so _stidx runs 1, 2, 3 without gaps even when an id is
        // skipped.
        vis->setPosition(0, -80 + 60 * n);
        Value entry = arr({id, 0, 0, 0, 1});
        shelf->wornInfo.push_back(tbl({{"_stidx", ++n},
                                       {"_vis", Value(std::static_pointer_cast<platform::Object>(vis))},
                                       {"_pdat", tbl({{"free", true}})},
                                       {"_state", entry}}));
        worn.push_back(item);
    }
    // The worn entries must be complete before the item list is handed over, since the list
    // describes the same items.
    shelf->setItems(worn, true, true);
    auto box = comps::editSelectBox::create(tbl({{"parent", obj(g)}}));
    // The listener sits on the shelf's ui and must not keep the box alive; once the box is gone a
    // selection does nothing.
    std::weak_ptr<comps::editSelectBox> wb = box;
    shelf->ui->addEventListener("select", [wb](const Value& e) -> Value {
        if (auto b = wb.lock()) b->setTarget(e["item"].as<comps::InventoryItem>());
        return {};
    });
    // Every move stays within the items' one layer: any reorder is refused here.
    for (const char* ev : {"upitem", "downitem"})
        shelf->ui->addEventListener(ev, [](const Value& e) -> Value {
            e.set("abort", true);
            return {};
        });
    // The box gets its own finalize listener because the one above was added for both modes and
    // knows only the shelf.
    g->addEventListener("finalize", [wb](const Value&) -> Value {
        if (auto b = wb.lock()) b->destroy();
        return {};
    });
    // The egg and the box were added after the shelf and would cover it, so the shelf is raised
    // above them.
    shelf->group()->toFront();
    // In overlay(true) the label is the second object added, after the backdrop, hence child 2.
    // Adding anything before it there would make this line raise the wrong object. The label is
    // raised last so that the shelf cannot cover the only way to close the layer.
    if (auto close = g->child(2)) close->toFront();
}

}  // namespace

void useSampleFloors() {
    Value floors = platform::jsonDecode(R"({"version": 2, "floors": [
        {"db": ["food"], "floorpos": 1, "tab": "food"},
        {"db": ["clothes"], "floorpos": 2, "tab": "clothes"},
        {"db": ["hygene"], "floorpos": 3, "tab": "hygene"},
        {"db": ["merchandise"], "floorpos": 4, "tab": "merchandise"}]})");
    // Registers the table as the already loaded module, so a later lookup by that name gets the
    // sample floors. This happens even without a context; only the web shop flag needs one.
    platform::modules().setLoaded(data::storedata::kShopKeeperFloors, floors);
    if (auto a = game::context(); a && a->manager) a->manager->setLSItem("webstoreFlag", 1);
}

void addGalleryRows() {
    vDevGallery::addRow(kPage, "Sample floors", [] { useSampleFloors(); });
    vDevGallery::addRow(kPage, "Wallet", [] {
        auto a = game::context();
        if (!a || !a->coind) return;
        // The store buttons show once the tutorial is over.
        if (auto u = data::models::sessionUser()) u->sess("tutAll", "done");
        // The order runs from enabling the wallet, through lifting the inhibition and both hide
        // settings, to showing the two buttons.
        a->coind->enable();
        a->coind->inhibitStoreButtons(false, true);
        a->coind->setHouseHide(false).setBankHide(false);
        a->coind->showHouse(false).showBank(false);
        if (auto u = data::models::sessionUser()) u->showCoins(0);
    });
    // The loading overlay with a line of text, fading out 2 s after it covers the screen.
    vDevGallery::addRow(kPage, "Loading overlay", [] {
        if (auto a = game::context())
            a->showLoad(L("CIC_REDEEM_CONNECTING"), false, [] {
                // Runs later than the row itself, so it asks for the context again and does
                // nothing if that has gone.
                if (auto b = game::context()) b->hideLoad(nullptr, 2000);
            });
    });
    vDevGallery::addRow(kPage, "Rich player", [] {
        if (auto u = data::models::sessionUser()) {
            // The amounts are added to what the player has, so two taps give 10000 coins and 100
            // charms.
            u->adjustCoins(tbl({{"coins", 5000}}));
            u->adjustCharms(tbl({{"charms", 50}}));
            u->save(true);
        }
    });
    vDevGallery::addRow(kPage, "Store", [] {
        if (auto a = game::context()) a->gotoView(vMrZaruStore::kModulePath, tbl({{"category", "ccoins"}}));
    });
    vDevGallery::addRow(kPage, "Info panel", [] {
        auto item = itemOf("htpartyhat", "clothes");
        if (!item) return;
        // Kept until it closes or the next one opens; its callback holds it weakly.
        static std::shared_ptr<comps::infoPanel> open;
        // The static still holds a panel that its own close command has already destroyed, so
        // destroy is called on it a second time here.
        if (open) open->destroy();
        open = comps::infoPanel::create(tbl({{"item", Value(item)}, {"parent", obj(host())}}));
        std::weak_ptr<comps::infoPanel> weak = open;
        open->fn = platform::fn([weak](const platform::Args& a) -> Value {
            // A call without arguments gives an empty command, which matches neither close word;
            // other commands from the panel's buttons are ignored too.
            const std::string cmd = a.size() > 0 ? a[0]["cmd"].toString("") : "";
            if (cmd == "close" || cmd == "bgclose")
                if (auto p = weak.lock()) p->destroy();
            return {};
        });
    });
    vDevGallery::addRow(kPage, "Store item panel", [] {
        auto item = itemOf("fdstarfruit", "food");
        if (!item) return;
        // The icon has no parent and serves only as input for the panel. It is destroyed right
        // after create returns, so the panel can use it only while being built.
        auto icon = comps::InventoryItem::create(tbl({{"item", Value(item)}}));
        comps::storeitminfo::create(tbl({{"invitm", Value(icon)}, {"parent", obj(host())}}));
        icon->destroy();
    });
    vDevGallery::addRow(kPage, "Reward icons", [] { rewardIcons(); });
    vDevGallery::addRow(kPage, "Secret shop", [] {
        if (auto a = game::context()) a->gotoView("views.vSecretShop");
    });
    vDevGallery::addRow(kPage, "Item icon looks", [] { iconLooks(); });
    vDevGallery::addRow(kPage, "Wardrobe", [] { wardrobe(false); });
    vDevGallery::addRow(kPage, "Wardrobe edit", [] { wardrobe(true); });
    vDevGallery::addRow(kPage, "Pack contents", [] {
        auto a = game::context();
        if (!a) return;
        auto db = comps::dbmanager::instance();
        // Carries its own text keys and price text, which sampleOutfit leaves out because only an
        // icon is drawn from that one.
        Value def = tbl({{"id", "PZ_PID_GalleryOutfit"},
                         {"src", "store"},
                         {"type", static_cast<double>(data::db::DBTypes::STORE | data::db::DBTypes::PACKS)},
                         {"charms", 12},
                         {"title", "GALLERY_PACK_TITLE"},
                         {"description", "GALLERY_PACK_DESC"},
                         {"localizedPrice", "GALLERY_PACK_PRICE"},
                         {"buttonFile", "art/missing.png"},  // as the store table's packs
                         {"contents", tbl({{"unlock", tbl({{"clothes", arr({"htpartyhat", "eystarshades", "hrcurlywig", "acbatwings"})}})}})}});
        a->gotoView(vCharmPackContents::kModulePath, tbl({{"pinfo", Value(comps::ItemBase::create(tbl({{"def", def}})))}}));
        (void)db;
    });
}

}  // namespace game::views::storeGallery
