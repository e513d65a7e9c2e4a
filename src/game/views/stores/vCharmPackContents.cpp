/*
 * Shows one pack on a panel with its preview, description and buy button, beside a view-only
 * inventory listing what the pack contains. init takes the product from the options, builds the
 * display, loads the item tables and then fills the inventory; teardown unloads the tables that
 * init loaded. A press on the buy button goes through onTransactionComplete, which either leads to
 * the store for more currency or schedules the congratulations popup and the purchase event.
 */
#include "game/views/stores/vCharmPackContents.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/data/items/dbmanager.h"
#include "game/data/store/storeBuy.h"
#include "game/comps/shelf/wardrobeInventory.h"
#include "game/data/tuning/TweakUI.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/store/storeTables.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/views/stores/vMrZaruStore.h"
#include "game/views/stores/vStoreFront.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace T = data::TweakUI;

namespace {
// The tables that unlock lists are looked up in; init makes sure they are loaded before it asks
// for the contents.
const char* const kTables[] = {"food", "books", "sleep", "toys", "hygene", "medicine", "clothes"};
Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }
constexpr const char* kBuyButton = "art/menus/packcontents/btn_buy_pack.png";
constexpr double kDescBoxY = 330;  // the description box's centre on the panel (180 high)
// A value that is not a string and an empty string both give the fallback.
std::string keyOr(const Value& v, const char* fallback) { return v.isString() && !v.str().empty() ? v.str() : fallback; }
}  // namespace

// The registry is checked first, so calling this again adds nothing.
void vCharmPackContents::registerView() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vCharmPackContents>(kModulePath);
}

// Searches the store table by id and gives null when nothing matches. If the table was not loaded
// on entry it is loaded for the search and unloaded again, so the caller finds the database as it
// was.
comps::ItemPtr vCharmPackContents::findPackInfo(const std::string& id) {
    auto db = comps::dbmanager::instance();
    const bool here = !db->isLoaded("store");
    if (here) db->load(std::vector<std::string>{"store"});
    comps::ItemPtr out;
    for (const auto& p : db->getByNames(platform::arr({"store"})))
        if (p->id == id) {
            out = p;
            break;
        }
    if (here) db->unload("store");
    return out;
}

// Turns the product's contents into items in one of two ways. An unlock table wins and eggs are
// then ignored; otherwise items are made up for the listed eggs. With neither, the list is empty.
std::vector<comps::ItemPtr> vCharmPackContents::contentItems() const {
    std::vector<comps::ItemPtr> out;
    if (!productInfo) return out;
    const Value contents = productInfo->def["contents"];
    auto db = comps::dbmanager::instance();
    if (contents["unlock"].isTable()) {
        // The values are lists of ids and their keys are not used. An entry that is not a list, or
        // an id the database does not know, is passed over.
        contents["unlock"].table()->forEach([&](const Value&, const Value& ids) {
            if (!ids.isTable()) return;
            // Value lists count from 1, so the last index is the length itself.
            for (size_t i = 1; i <= ids.length(); ++i)
                if (auto it = db->getById(ids[static_cast<int>(i)].toString(""))) out.push_back(it);
        });
        return out;
    }
    const Value eggs = contents["eggs"];
    const Value titles = data::storeTables::get("PACK_EGG_TITLES");
    for (size_t i = 1; eggs.isTable() && i <= eggs.length(); ++i) {
        const std::string id = eggs[static_cast<int>(i)].toString("");
        auto info = findPackInfo(id);
        // An egg the store table does not know has no preview to draw: it is left out.
        if (!info || !info->def["preview"].isString()) continue;
        std::string img = info->def["preview"].str();
        // Reduces the preview path to the form used for img: "art/eggs/blue.png" becomes
        // "eggs/blue.png" here and "eggs/blue" after the next step. A path without "art/" is kept
        // whole.
        if (auto at = img.find("art/"); at != std::string::npos) img = img.substr(at + 4);
        // Cuts the last four characters whatever they are, so it counts on a three-letter
        // extension with its dot.
        if (img.size() > 4) img = img.substr(0, img.size() - 4);
        Value def = tbl({{"id", id}, {"img", img}, {"cost", 1}, {"mood", 1}, {"person", tbl({{"normal", 1}})},
                         {"desc", "ZaririPackEggDesc"}});
        if (titles[id].isString()) def.set("title", titles[id]);
        out.push_back(comps::ItemBase::create(tbl({{"def", def}})));
    }
    return out;
}

void vCharmPackContents::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    // Without an item in pinfo this is null, and init stops before anything is drawn. inv is then
    // still null, which update and teardown allow for.
    productInfo = options["pinfo"].as<comps::ItemBase>();
    if (!productInfo) {
        platform::engine().fail("vCharmPackContents missing pinfo argument");
        return;
    }
    holdPurchases = options["holdPurchases"].truthy();
    const Value& def = productInfo->def;
    auto bg = display::newImageRect(g, "art/menus/packcontents/bg_pack.png", as.screen.width, as.screen.height);
    bg->setPosition(as.content.centerX, as.content.centerY);
    // The panel's parts are placed around its own origin, so the scale and position set further
    // down move them all together.
    panel = display::newGroup(g);
    panel->name = "panel";
    auto face = display::newImageRect(panel, "art/menus/packcontents/panel_pack.png", 480, 520);
    face->setPosition(0, 0);
    auto title = display::newText(panel, L(keyOr(def["title"], "VIEW_TITLE_ID")), 0, -220, popups::kit::fontBangoPro(), 32);
    title->name = "title";
    title->setFillColor(0.4, 0.26, 0.1);
    if (def["preview"].isString()) {
        auto pic = display::newImage(panel, def["preview"].str());
        const double s = def["previewScale"].toNumber(1);
        pic->setScale(s, s);
        pic->setPosition(0, -40);
    }
    auto box = display::newImageRect(panel, "art/menus/packcontents/descbox_pack.png", 460, 180);
    box->name = "descriptionBox";
    box->setPosition(0, kDescBoxY);
    platform::TextOptions to;
    to.text = L(keyOr(def["description"], "VIEW_DESCRIPTION_ID"));
    to.font = popups::kit::fontAndes();
    to.fontSize = 28;
    to.width = 440;
    auto desc = display::newText(panel, to);
    // Shrunk a point at a time until it fits six lines of 28.
    while (desc->height() > 168 && to.fontSize > 8) {
        // Removed before the next try, or each size would leave its text on the panel.
        desc->removeSelf();
        to.fontSize -= 1;
        desc = display::newText(panel, to);
    }
    desc->name = "description";
    desc->setFillColor(0.3, 0.2, 0.1);
    // The same centre as the description box, kDescBoxY; the two have to move together.
    desc->setPosition(0, 330);
    auto user = data::models::sessionUser();
    // The button is left out only for a user who already has the pack unlocked; with no session
    // user it is shown.
    if (!(user && user->isItemUnlocked(productInfo->id))) {
        // The button hangs below this view, so a strong pointer in its callback could keep the
        // view alive. The weak one is locked on release, and a view already destroyed ignores the
        // press.
        std::weak_ptr<vCharmPackContents> weak = std::static_pointer_cast<vCharmPackContents>(shared_from_this());
        comps::ItemPtr pack = productInfo;
        // A product without a button picture of its own ("art/missing.png") gets the screen's.
        std::string buttonFile = keyOr(def["buttonFile"], kBuyButton);
        if (buttonFile == "art/missing.png") buttonFile = kBuyButton;
        auto b = widgets::Button::create(tbl({{"defaultFile", buttonFile},
                                              {"label", L(keyOr(def["localizedPrice"], "VIEW_PRICE_ID"))},
                                              {"font", popups::kit::fontAndesExtraBold()},
                                              {"fontSize", 32},
                                              {"parent", obj(panel)},
                                              {"onRelease", platform::fn([weak, pack](const platform::Args&) -> Value {
                                                   if (auto s = weak.lock(); s && !s->destroyed()) s->onTransactionComplete(pack);
                                                   return {};
                                               })}}));
        if (b) {
            b->name = "buyButton";
            b->setPosition(0, 195);
            buyButton = b;
        }
    }
    panel->setScale(0.9, 0.9);
    // In the right half: the middle plus 0.45 of the panel's width, 50 above the middle, raised
    // where the description box would reach past the screen's bottom (on 640 it did by 8).
    const double y = std::min(as.content.centerY - 50, as.screen.bottom - 0.9 * (kDescBoxY + 90) - 2);
    // The shift is 480 * 0.9 * 0.45 = 194.4, a little less than half the scaled width of 432, so
    // the panel's left edge is 21.6 left of the middle.
    panel->setPosition(as.content.centerX + 480 * 0.9 * 0.45, y);
    auto back = widgets::Button::create(tbl({{"defaultFile", "art/menus/btn_back.png"},
                                             {"parent", obj(g)},
                                             {"onRelease", platform::fn([](const platform::Args&) -> Value {
                                                  // The change of view is handed to showLoad as a
                                                  // callback, and the context is fetched again inside
                                                  // it instead of being kept from the press.
                                                  if (auto a = game::context()) a->showLoad([] {
                                                      if (auto a = game::context()) a->gotoView("PREV");
                                                  });
                                                  return {};
                                              })}}));
    if (back) {
        const double edge = data::models::tuning("edgeBuffer", 8);
        back->name = "backButton";
        // The position is the button's centre, so half its size is added to the margin. With a
        // margin of 8, a button 80 wide is centred 48 from the left edge.
        back->setPosition(as.screen.left + edge + back->width() / 2, as.screen.bottom - edge - back->height() / 2);
    }
    inv = comps::wardrobeInventory::create(tbl({{"parent", obj(g)},
                                                {"x", as.screen.left},
                                                {"y", as.screen.top},
                                                {"mode", comps::wardrobeInventory::ModeViewOnly}}));
    // Loaded beside what is loaded already; the others' tables stay.
    auto db = comps::dbmanager::instance();
    for (const char* t : kTables)
        if (!db->isLoaded(t)) {
            db->load(std::vector<std::string>{t});
            // Only tables that were absent before and did load are noted, so teardown never
            // unloads one that was already there.
            if (db->isLoaded(t)) loadedHere.push_back(t);
        }
    // Has to follow the loading above, because contentItems drops ids that the database cannot
    // find.
    inv->setItems(contentItems(), false, false, true);
}

bool vCharmPackContents::onStart() {
    if (auto a = game::context()) {
        a->AT("viewcharmpack");
        a->hideLoad(nullptr, 100);
    }
    return false;
}

void vCharmPackContents::update() {
    qvl1000::qvViewBase::update();
    // inv is null after a failed init and after teardown.
    if (inv) inv->update();
}

// Tries to buy the pack and returns the outcome's name, or "invalid" for a null pack. Only a
// completed purchase brings the popup and the event; other outcomes besides too little currency
// just return their name.
std::string vCharmPackContents::onTransactionComplete(const comps::ItemPtr& pack) {
    if (!pack) return "invalid";
    auto o = comps::storeBuy::buyPack(*pack, holdPurchases);
    if (o.result == comps::storeBuy::Result::TooPoor) {
        // Too few: the way to the store for more, nothing taken.
        if (auto a = game::context())
            a->gotoView(vMrZaruStore::kModulePath,
                        tbl({{"category", o.charms ? vStoreFront::CATEGORY_CHARMS : vStoreFront::CATEGORY_COINS}}));
        return comps::storeBuy::resultName(o.result);
    }
    if (o.result != comps::storeBuy::Result::Bought) return comps::storeBuy::resultName(o.result);
    const bool charms = o.charms;
    // Runs 100 ms later, when this view may be gone, so the callback captures the charms flag by
    // value and nothing of the view.
    platform::engine().timers.performWithDelay(100, [charms](const Value&) {
        Value frames = art::sheetOptions(art::loadTable("data/mrpeegframes"));
        popups::openTemplate("OkSprite",
                             tbl({{"title", tbl({{"text", L("bankCongrats")}})},
                                  {"body", tbl({{"text", L("bankCongratsDesc")}})},
                                  {"sprite", tbl({{"filename", "art/iap/spritesheet_zaru.png"},
                                                  {"options", frames},
                                                  {"sequenceData", tbl({{"name", "fly"}, {"start", 1}, {"count", 8}, {"time", 1000}, {"loopCount", 0}})},
                                                  {"sequence", "fly"}})},
                                  {"buttons", tbl({{"ok", tbl({})}})}}));
        // Sent after the popup is opened, with the event name chosen by the currency the purchase
        // reported.
        platform::runtime().dispatchEvent(tbl({{"name", charms ? "evtCharmPurchaseComplete" : "evtCoinPurchaseComplete"}}));
    });
    return comps::storeBuy::resultName(o.result);
}

// The inventory goes first, while the tables behind its items are still loaded, and the base class
// last. Clearing the list and the pointer means a second call has nothing of this class's own left
// to release.
void vCharmPackContents::teardown() {
    if (inv) inv->destroy();
    inv = nullptr;
    auto db = comps::dbmanager::instance();
    for (const auto& t : loadedHere) db->unload(t);
    loadedHere.clear();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
