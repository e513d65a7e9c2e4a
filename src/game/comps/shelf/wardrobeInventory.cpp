/*
 * Fills a side panel with a scrolling list of wardrobe items, one tab per kind of item, and
 * reports what the player does with them as events on its own group. Selecting a tab gathers its
 * items, addItems turns them into icons, layout sets them in rows, and toggleItems shows those
 * near the view. Touches reach onItemTouch, which opens the item's info, starts a drag out of the
 * panel or, in the small layout, selects a worn item; a long press there starts a reorder, driven
 * by update. The chosen tab and open item are kept in the app session. init must run before
 * anything else, and teardown while a shared_ptr still owns the object.
 */
#include "game/comps/shelf/wardrobeInventory.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/hud/infoPanel.h"
#include "game/data/tuning/TweakUI.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/services/namedPopups.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/time/timestamp.h"
#include "platform/core/engine.h"

namespace comps {

using data::db::DBTypes;
using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace T = data::TweakUI;
namespace focus = utils::InputFocusManager;

namespace {
Value session() { return data::models::appSession(); }
void clearNav() { platform::runtime().dispatchEvent(tbl({{"name", "clearNav"}})); }
Value self(const std::shared_ptr<platform::Object>& o) { return Value(o); }
using data::models::tuning;
// A worn item placed freely: its placement record says so (given with the icon, or carried by its
// visual on the egg).
bool freelyPlaced(const Value& params) {
    // The icon's own record is asked first; the visual is only a fallback, and a missing or
    // destroyed one counts as not free.
    if (params["_pdat"]["free"].truthy()) return true;
    auto vis = params["_vis"].as<platform::DisplayObject>();
    return vis && vis->userData()["pdat"]["free"].truthy();
}
}  // namespace

// The ids are used as item type names as well as tab names: selectIdx passes the tab's id to
// getInv or getByNames. An id added here therefore has to be one those lookups know.
Value wardrobeInventory::tabDefinitions() {
    static const Value defs = tbl({
        {"sticker", tbl({{"image", "art/menus/wardrobe/tab_stickers.png"}})},
        {"hat", tbl({{"image", "art/menus/wardrobe/tab_hat.png"}})},
        {"hair", tbl({{"image", "art/menus/wardrobe/tab_hair.png"}})},
        {"onsie", tbl({{"image", "art/menus/wardrobe/tab_clothing.png"}})},
        {"acc", tbl({{"image", "art/menus/wardrobe/tab_accessories.png"}})},
    });
    return defs;
}

// Listeners and timers capture this weak pointer, so none of them keeps the inventory alive, and
// each has to lock it before use. It relies on shared_from_this, so it can't be called from a
// constructor.
std::weak_ptr<wardrobeInventory> wardrobeInventory::weakSelf() {
    return std::static_pointer_cast<wardrobeInventory>(shared_from_this());
}

// Gives the later of the wall clock and the user's last save. With the clock at 1000 and a save
// stamped 5000 it returns 5000, so a limited offer that ended at 4000 stays closed. Without a
// session user it is the plain clock.
double wardrobeInventory::now() const {
    double t = platform::engine().clock.wallSeconds();
    // Never earlier than the user's last save: a clock set back does not reopen a window.
    if (auto u = data::models::sessionUser(); u && u->data.isTable()) t = std::max(t, u->data["updated"].toNumber(0));
    return t;
}

// The base init comes first because the pieces below are parented to group(). The closing larger()
// builds the first scroller, and needs both panels and touchbg to exist by then.
void wardrobeInventory::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "wardrobeInventory";
    // Any value other than ModeViewOnly, a missing one included, means the normal mode.
    mode = options["mode"].toNumber(ModeNormal) == ModeViewOnly ? ModeViewOnly : ModeNormal;
    dwidthLarge = T::get()["WInvRowWidth"].isNumber() ? T::num("WInvRowWidth") : tuning("invWidth", 500);
    dwidthSmall = T::num("WInvRowWidthSmall", 280);
    dwidth = dwidthLarge;
    // The distance is stored squared so that onItemTouch can compare it with dx*dx + dy*dy without
    // a root: the default of 12 is kept as 144.
    const double d = tuning("invSelectMaxDist", 12);
    tapholddist = d * d;
    touchHoldTime = tuning("tapToReorderTime", 500);
    cellOptions = tbl({});
    const std::pair<const char*, const char*> keys[] = {
        {"WInvCellWidth", "CellWidth"},           {"WInvCellHeight", "CellHeight"},
        {"WInvIconSizeMode", "IconSizeMode"},     {"WInvIconSizeData", "IconSizeData"},
        {"InvBackgroundScale", "BackgroundScale"}, {"InvScaleBackgroundToCellSize", "ScaleBackgroundToItemSpaceSize"},
        {"KeepBackgroundAspectRatio", "KeepBackgroundAspectRatio"}, {"WInvIconPreserveAspectRatio", "KeepIconAspectRatio"},
        {"WInvIconPreserveSmallerSize", "KeepIconSizeIfSmaller"}};
    // An option given by the caller under the tweak's own name wins over the tweak table. The
    // value is stored under the cell's name for it, and addItems copies the whole set into each
    // icon's options.
    for (const auto& [from, to] : keys) cellOptions.set(to, options[from].isNil() ? T::get()[from] : options[from]);

    auto& as = AS();
    auto rect = display::newRect(g, 0, 0, 1, 1);
    rect->setVisible(false);
    // An invisible rectangle has to be made hit testable by hand. It swallows touches that miss
    // the icons, so they don't reach what lies behind the panel, and isOver uses its bounds as the
    // drop area.
    rect->setHitTestable(true);
    rect->name = "touchbg";
    rect->addEventListener("touch", [](const Value&) -> Value { return true; });
    touchbg = rect;
    tabsBack = display::newGroup(g);
    tabsBack->name = "tabsBack";
    const double panelH = as.height - 2 * as.screen.top;
    // In view-only mode the two pictures trade places, while the widths stay tied to the large and
    // small layouts.
    panelLarge = display::newImageRect(g, mode == ModeViewOnly ? kPanelSmall : kPanelLarge, dwidthLarge, panelH);
    panelSmall = display::newImageRect(g, mode == ModeViewOnly ? kPanelLarge : kPanelSmall, dwidthSmall, panelH);
    for (auto& p : {panelLarge, panelSmall}) {
        p->setAnchor(0, 0);
        p->setPosition(0, 0);
    }
    if (auto a = game::context(); a && a->audio)
        for (const char* s : {"tab", "invalid_action", "swoosh2", "uibeep", "purchase_confirmation_charms",
                              "purchase_confirmation_coins"})
            a->audio->loadSound(s);
    auto weak = weakSelf();
    supernavListener_ = platform::runtime().addEventListener("evtSupernavOpened", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) s->closeInfo();
        return {};
    });
    larger();
}

// Replaces the scroller with one fitted to the current dwidth and issmall, so both must be set
// first. The icons are parented to the scroller's sui, so the list should be empty before the old
// one is destroyed; setLayout sees to that with selectIdx(0).
void wardrobeInventory::makeScroller() {
    auto& as = AS();
    auto g = group();
    if (scroll) scroll->destroy();
    scroll = iconscroller::create(tbl({{"parent", Value(g)},
                                       {"x", 0},
                                       {"y", 30},
                                       {"width", dwidth - 40},
                                       {"height", as.height - 60},
                                       {"toppad", issmall ? T::num("WInvScrollTopPadding", 20) : T::num("InvScrollTopPadding", 3)},
                                       {"bottompad", issmall ? T::num("WInvScrollTopPadding", 20) : T::num("WInvScrollBottomPadding", 10)}}));
    // Above the panels, beneath the free group and the selected tab.
    g->insert(g->indexOf(panelSmall.get()) + 1, scroll->group());
    shelves = display::newGroup(scroll->sui);
    shelves->name = "shelves";
    auto weak = weakSelf();
    scroll->group()->addEventListener("moving", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) s->moving();
        return {};
    });
    // The scroller passes its touch events here. A touch counts as scrolling only while no item is
    // pressed, and the flag drops again on ended or cancelled.
    scroll->sharewith = [weak](const Value& e) {
        if (auto s = weak.lock()) {
            const std::string ph = e["phase"].toString("");
            s->isScrolling = !s->titem && ph != "ended" && ph != "cancelled";
        }
    };
    // The free group and the front tab group outlive the scroller: they are made on the first call
    // and afterwards only raised again, the tabs last so that they end on top.
    if (!freeGroup) {
        freeGroup = display::newGroup(g);
        freeGroup->name = "free";
        tabsFront = display::newGroup(g);
        tabsFront->name = "tabsFront";
    }
    freeGroup->toFront();
    tabsFront->toFront();
}

void wardrobeInventory::larger() { setLayout(false); }

void wardrobeInventory::smaller() { setLayout(true); }

// Switches between the wide tabbed layout and the narrow one. The tabs and icons don't survive the
// switch, so the owner has to fill the inventory again afterwards.
void wardrobeInventory::setLayout(bool small) {
    closeInfo();
    panelLarge->setVisible(!small);
    panelSmall->setVisible(small);
    dwidth = small ? dwidthSmall : dwidthLarge;
    // This runs while issmall still holds the old layout, because setMenu saves the scroll
    // position and saveScrollPos skips the small layout. Setting issmall earlier would lose the
    // position when going from large to small. On the first call there is no scroller and nothing
    // to clear.
    if (scroll) {
        setMenu();
        selectIdx(0);
    }
    issmall = small;
    auto& as = AS();
    touchbg->setPosition(dwidth / 2, (as.height - 20 - as.screen.top) / 2 + 10);
    touchbg->setWidth(dwidth - 10);
    touchbg->setHeight(as.height - 20 - as.screen.top);
    makeScroller();
    clearTouchedItem();
}

// A tab is shown as chosen by moving its group from tabsBack, which lies beneath the panels, to
// tabsFront, which lies above them. Only the look changes here; selectedidx is the caller's to
// set.
void wardrobeInventory::selectTab(Tab& t, bool selected) {
    if (!t.icon) return;
    if (selected) {
        t.icon->setX(T::num("WInvTabSelectedOffsetX", 22));
        t.icon->setFillColor(1, 1, 1, 1);
        tabsFront->insert(t.group);
    } else {
        t.icon->setX(T::num("WInvTabUnSelectedOffsetX", 22));
        t.icon->setFillColor(T::color("WInvTabUnSelectedTint"));
        tabsBack->insert(t.group);
    }
}

// Rebuilds the tabs from a list of ids, then selects the one remembered in the session, if there
// is one. A value that isn't a table leaves the inventory without tabs.
void wardrobeInventory::setMenu(const Value& names) {
    // Must come before selectedidx is cleared, since that index says which tab's position is being
    // saved.
    saveScrollPos();
    for (auto& t : tabs)
        if (t.group) t.group->removeSelf();
    tabs.clear();
    selectedidx = 0;
    if (!names.isTable()) return;
    auto weak = weakSelf();
    for (size_t i = 1; i <= names.length(); ++i) {
        const std::string nm = names[static_cast<int>(i)].toString("");
        Value def = tabDefinitions()[nm];
        // An unknown id stops the build: tabs made so far stay, later ones are not made and no
        // remembered tab is selected.
        if (!def.isTable()) {
            platform::engine().fail("Inventory: cannot find tabdef for \"" + nm + "\"");
            return;
        }
        Tab t;
        t.tid = nm;
        t.idx = static_cast<int>(i);
        t.group = display::newGroup(tabsBack);
        t.group->name = "tab:" + nm;
        // The tab hangs on the panel's right edge and the tabs run downwards. With the default
        // numbers the first stands at y 80, the second at 190 and the third at 300.
        t.group->setPosition(dwidth, T::num("WInvInitialTabY", 80) + (t.idx - 1) * T::num("WInvTabSpacing", 110));
        t.icon = display::newImage(t.group, def["image"].str());
        // The listener keeps the index by value because the Tab is copied into the vector below,
        // and the vector may move its elements as it grows.
        const int idx = t.idx;
        t.icon->addEventListener("touch", [weak, idx](const Value& e) -> Value {
            auto s = weak.lock();
            if (!s || e["phase"].toString() != "began") return true;
            // A second tap on the chosen tab is ignored; loading it again would rebuild the list
            // and close an open info.
            if (session()["inventoryIdx"].toNumber(0) == idx) Log::debug("Skipping load of the tab that has already been tapped");
            else s->selectIdx(idx);
            return true;
        });
        tabs.push_back(t);
        selectTab(tabs.back(), false);
        // Positions are only added here, never dropped, so those saved for earlier tabs are still
        // there when the menu is built again.
        if (tabscrollpos.size() < tabs.size()) tabscrollpos.push_back(0);
    }
    const int remembered = static_cast<int>(session()["inventoryIdx"].toNumber(0));
    if (remembered != 0) selectIdx(remembered);
}

// Stores the scroll offset of the selected tab, or 0 with reset. Tabs are counted from 1 and the
// vector from 0. Nothing is stored in the small layout, whose list is not a tab's.
void wardrobeInventory::saveScrollPos(bool reset) {
    if (selectedidx == 0 || issmall || !scroll) return;
    if (static_cast<size_t>(selectedidx) > tabscrollpos.size()) return;
    tabscrollpos[static_cast<size_t>(selectedidx - 1)] = reset ? 0 : scroll->offset();
}

std::optional<int> wardrobeInventory::getIdx() const {
    if (selectedidx == 0) return std::nullopt;
    return selectedidx;
}

// When several bits are set, the order of this table decides: STICKER together with HAT gives the
// sticker tab. If the menu lacks the tab of the first matching bit the answer is null, and later
// bits are not tried. The pointer refers into tabs and is invalid once setMenu rebuilds them.
const wardrobeInventory::Tab* wardrobeInventory::getTabWithType(uint32_t bits) const {
    const std::pair<uint32_t, const char*> order[] = {
        {DBTypes::STICKER, "sticker"}, {DBTypes::HAT, "hat"}, {DBTypes::HAIR, "hair"}, {DBTypes::ONSIE, "onsie"}, {DBTypes::ACC, "acc"}};
    for (const auto& [bit, tid] : order) {
        if (!(bits & bit)) continue;
        for (const auto& t : tabs)
            if (t.tid == tid) return &t;
        return nullptr;
    }
    return nullptr;
}

// Selects tab n, counted from 1, or with 0 deselects and empties the list. A number out of range
// changes no selection, although the clearNav event has gone out by then. The old tab's closing
// event is sent before the new list is built, and the opening event after it is in place.
void wardrobeInventory::selectIdx(int n) {
    clearNav();
    if (n != 0 && (n < 1 || n > static_cast<int>(tabs.size()))) return;
    session().set("inventoryIdx", n);
    if (selectedidx != 0 && selectedidx <= static_cast<int>(tabs.size())) {
        Tab& old = tabs[static_cast<size_t>(selectedidx - 1)];
        selectTab(old, false);
        // Leaving for another tab resets the old one to the top; selecting the same tab again
        // keeps its offset, which is put back below once the items are in.
        saveScrollPos(n != selectedidx);
        platform::runtime().dispatchEvent(tbl({{"name", "evtInventoryClosed"}, {"tab", old.tid}}));
    }
    if (n == 0) {
        selectedidx = 0;
        remAll();
        return;
    }
    Tab& t = tabs[static_cast<size_t>(n - 1)];
    selectTab(t, true);
    selectedidx = n;
    if (infoidx != n) closeInfo();
    std::vector<ItemPtr> items;
    // With a session user the list comes from the inventory; without one, the items named by the
    // tab's id are taken from the item database.
    if (auto user = data::models::sessionUser()) items = user->getInv(arr({t.tid}), false, data::models::sessionStore());
    else items = dbmanager::instance()->getByNames(arr({t.tid}));
    setItems(items);
    if (!issmall && static_cast<size_t>(n) <= tabscrollpos.size()) {
        scroll->setOffset(tabscrollpos[static_cast<size_t>(n - 1)]);
        scroll->update();
        // The offset has just jumped, so the icons shown by layout belong to the old position and
        // the visible run has to be found again.
        toggleItems();
    }
    // The session remembers the item whose info was open. If it is in this list its info opens
    // again; only the first icon with that id counts.
    if (Value open = session()["inventoryInfo"]; open.isString())
        for (const auto& ic : list)
            if (ic->item && ic->item->id == open.str()) {
                openInfo(ic);
                break;
            }
    popups::kit::playSound("tab");
    platform::runtime().dispatchEvent(tbl({{"name", "evtInventoryOpened"}, {"tab", t.tid}}));
}

// Replaces the list's contents. skipsort and removeable are set before addItems because its icons
// and its closing layout read them. The scroll offset is left alone, which lets selectIdx restore
// a saved one.
void wardrobeInventory::setItems(const std::vector<ItemPtr>& items, bool keepOrder, bool removeableItems, bool showAll) {
    skipsort = keepOrder;
    remAll(true);
    removeable = removeableItems;
    addItems(items, showAll);
}

// Looks through the lists in the product's contents.unlock for the item's id. forEach has no early
// exit, so the found flag makes the remaining lists cost nothing.
bool wardrobeInventory::findItemInPack(const ItemBase& product, const std::string& itemId) {
    const Value lists = product.def["contents"]["unlock"];
    if (!lists.isTable()) return false;
    bool found = false;
    lists.table()->forEach([&](const Value&, const Value& l) {
        if (!found && l.isTable())
            for (size_t i = 1; i <= l.length(); ++i)
                if (l[static_cast<int>(i)].toString("") == itemId) found = true;
    });
    return found;
}

// Finds the store product that is the item itself or a pack containing it; the first match wins,
// and null means that none sells it.
ItemPtr wardrobeInventory::findUnlockableProduct(const std::string& itemId) {
    auto a = game::context();
    auto db = a && a->items ? a->items : dbmanager::instance();
    // The store data is unloaded at the end only if this call loaded it, so another user of the
    // data doesn't lose it.
    const bool loadedHere = !db->isLoaded("store");
    if (loadedHere) db->load(std::vector<std::string>{"store"});
    ItemPtr out;
    for (const auto& p : db->getByNames(arr({"store"})))
        if (p->id == itemId || findItemInPack(*p, itemId)) {
            out = p;
            break;
        }
    if (loadedHere) db->unload("store");
    return out;
}

// Makes an icon for each item that may be shown and lays the list out again. Icons are added to
// those already there; setItems is the call that clears first. showAll skips the checks on
// unlocking, dates and price.
void wardrobeInventory::addItems(const std::vector<ItemPtr>& items, bool showAll) {
    if (destroyed()) return;
    const double t = now();
    auto user = data::models::sessionUser();
    auto weak = weakSelf();
    int position = 0;
    for (const auto& item : items) {
        // Counted before any item is skipped, so the number stays in step with the caller's list
        // and with wornInfo. If the second of three items is left out, the third still gets idx 3
        // and the record wornInfo[2].
        ++position;
        if (!item) continue;
        const Value& def = item->def;
        bool limited = false, sale = false;
        // Stays nil for an item that needs no unlocking, and then unlockedItem is not passed at
        // all; nil and false mean different things to this code.
        Value unlocked;
        if (showAll) {
            unlocked = true;
        } else if (def["unlockable"].truthy() || def["ispackitem"].truthy()) {
            const bool un = user && user->isItemUnlocked(item->id);
            unlocked = un;
            if (!un) {
                // A locked item with both dates is listed only between them, both ends included.
                // One without the two dates is listed at any time, still marked as locked.
                if (def["startDateOS"].isNumber() && def["endDateOS"].isNumber()) {
                    if (!(def["startDateOS"].toNumber() <= t && t <= def["endDateOS"].toNumber())) continue;
                    limited = true;
                }
                if (auto product = findUnlockableProduct(item->id)) {
                    Value s = product->def["sale"];
                    // A running sale takes the place of the limited mark, so an icon never carries
                    // both. The sale's start counts as inside and its end as outside: from 100 to
                    // 200, time 100 is on sale and 200 is not.
                    if (s.isTable() && util::makeTimeStamp(s["startDate"]) <= t && t < util::makeTimeStamp(s["endDate"])) {
                        limited = false;
                        sale = true;
                    }
                }
            }
        }
        // A priceless item needs a data table of its own to be listed, unless the list is one of
        // removable items.
        if (!showAll && def["priceless"].truthy() && !item->data.isTable() && !removeable) continue;
        // The icon starts hidden; toggleItems, called at the end of layout, shows it if it lies
        // near the view.
        Value o = tbl({{"item", Value(item)},
                       {"parent", Value(std::static_pointer_cast<platform::Object>(scroll->sui))},
                       {"limitedItem", limited},
                       {"saleNow", sale},
                       {"vmode", true},
                       {"smode", issmall},
                       {"rmode", showAll},
                       {"hidden", true}});
        if (!unlocked.isNil()) o.set("unlockedItem", unlocked);
        cellOptions.table()->forEach([&](const Value& k, const Value& v) { o.set(k, v); });
        auto icon = InventoryItem::create(o);
        std::weak_ptr<InventoryItem> wi = icon;
        // The egg's own face parts are never taken off.
        if (removeable && !item->isType(DBTypes::EYES | DBTypes::MOUTH)) {
            icon->showRemove();
            icon->group()->addEventListener("remove", [weak](const Value& e) -> Value {
                if (auto s = weak.lock()) {
                    // The remove button's event is passed on from the inventory's group, so the
                    // owner listens in one place. The press is forgotten afterwards, since the
                    // owner may have taken the item away in its handler.
                    s->group()->dispatchEvent(tbl({{"name", "remove"}, {"item", e["target"]}}));
                    s->clearTouchedItem();
                }
                return {};
            });
        }
        icon->group()->addEventListener("touch", [weak, wi](const Value& e) -> Value {
            auto s = weak.lock();
            auto ic = wi.lock();
            if (!s || !ic) return {};
            return s->onItemTouch(ic, e) ? Value(true) : Value();
        });
        icon->params.set("idx", position);
        // The worn item's record, such as its place in the stack, is copied into the icon's
        // params, where freelyPlaced and the reorder code look for it.
        if (static_cast<size_t>(position) <= wornInfo.size() && wornInfo[static_cast<size_t>(position - 1)].isTable())
            wornInfo[static_cast<size_t>(position - 1)].table()->forEach([&](const Value& k, const Value& v) { icon->params.set(k, v); });
        list.push_back(icon);
    }
    layout();
}

// Destroys the icons and drops the references to them, the pressed and the selected one included.
// firstShown_ may then point past the end, which toggleItems allows for by clamping it.
void wardrobeInventory::remAll(bool noscrollreset) {
    closeInfo();
    for (auto& ic : list) ic->destroy();
    list.clear();
    shown_.clear();
    iselect = nullptr;
    titem = nullptr;
    if (scroll && !noscrollreset) scroll->reset();
}

// Takes one icon out; one that isn't in the list is ignored. It leaves shown_ first, so that
// toggleItems doesn't hide a destroyed icon. The gap stays until the next layout.
void wardrobeInventory::remItem(const InventoryItemPtr& icon) {
    auto it = std::find(list.begin(), list.end(), icon);
    if (it == list.end()) return;
    shown_.erase(std::remove(shown_.begin(), shown_.end(), *it), shown_.end());
    (*it)->destroy();
    list.erase(it);
}

// Owned items come first, then those with stock, where any count other than 0 qualifies, a
// negative one too. Next come items with a numeric invpos, lowest first, then those without one.
// The id settles ties, so the order doesn't depend on how the items arrived.
void wardrobeInventory::sortItemList() {
    std::stable_sort(list.begin(), list.end(), [](const InventoryItemPtr& a, const InventoryItemPtr& b) {
        const bool oa = a->item->owns(), ob = b->item->owns();
        if (oa != ob) return oa;
        const bool sa = a->item->getStock() != 0, sb = b->item->getStock() != 0;
        if (sa != sb) return sa;
        const Value pa = a->item->def["invpos"], pb = b->item->def["invpos"];
        if (pa.isNumber() != pb.isNumber()) return pa.isNumber();
        if (pa.isNumber() && pa.toNumber() != pb.toNumber()) return pa.toNumber() < pb.toNumber();
        return a->item->id < b->item->id;
    });
}

double wardrobeInventory::cellSpace() const {
    if (issmall) return T::num("WInvHorCellAltPadding", 64);
    return T::get()["WInvHorCellPadding"].isNumber() ? T::num("WInvHorCellPadding") : tuning("invItemHPad", 6);
}
double wardrobeInventory::rowSpace() const {
    return T::get()["WInvVertCellPadding"].isNumber() ? T::num("WInvVertCellPadding") : tuning("invItemVPad", 30);
}
double wardrobeInventory::firstX() const { return issmall ? T::num("WInvInitialCellXSmall", 60) : T::num("WInvInitialCellX", 27); }
double wardrobeInventory::firstY() const { return issmall ? T::num("WInvInitialCellYSmall", 0) : T::num("WInvInitialCellY", 30); }

// Places the icons in rows, rebuilds the planks and tells the scroller the height. The order is
// the sorted one, unless skipsort is set; then the list stays as given, or with keepWornOrder
// follows _stidx, which the owner's handling of upitem and downitem may have changed.
void wardrobeInventory::layout(bool keepWornOrder) {
    if (!skipsort) sortItemList();
    else if (keepWornOrder)
        std::stable_sort(list.begin(), list.end(), [](const InventoryItemPtr& a, const InventoryItemPtr& b) {
            return a->params["_stidx"].toNumber(0) < b->params["_stidx"].toNumber(0);
        });
    double x = firstX(), y = firstY();
    double h = list.empty() ? 0 : list.front()->layoutHeight();
    std::vector<std::pair<double, double>> rows{{y, h}};
    const double cs = cellSpace(), rs = rowSpace();
    for (auto& ic : list) {
        // An icon that would reach the edge starts a new row, except at the row's start: one wider
        // than the panel gets a row to itself rather than wrapping for nothing. With dwidth 500, a
        // first x of 27, a gap of 6 and cells 140 wide, icons stand at 27, 173 and 319; the fourth
        // would reach 605 and wraps.
        if (dwidth <= x + ic->layoutWidth() && x != firstX()) {
            x = firstX();
            y = y + h + rs;
            rows.emplace_back(y, ic->layoutHeight());
        }
        const bool held = reordering && ic == titem;
        // The held icon keeps the x set by startReorder, so a layout during the reorder doesn't
        // pull it back into the column.
        const double px = ic->params["_reorderx"].isNumber() ? ic->params["_reorderx"].toNumber() : x;
        ic->setPosition(px, y);
        if (!held) {
            // During a reorder the neighbours glide to their places. The _gliding mark keeps a
            // further layout from starting a second transition on an icon that still has one
            // running.
            if (reordering) {
                platform::TransitionOptions o;
                o.time = 100;
                if (!ic->params["_gliding"].truthy()) {
                    ic->params.set("_gliding", true);
                    std::weak_ptr<InventoryItem> wi = ic;
                    o.onComplete = [wi](const platform::TweenablePtr&) {
                        if (auto i = wi.lock()) i->params.set("_gliding", Value());
                    };
                    platform::engine().transitions.to(ic->ui, {{"x", px}, {"y", y}}, o);
                }
            } else {
                ic->update();
            }
        }
        x = x + ic->layoutWidth() + cs;
        h = ic->layoutHeight();
    }
    if (!issmall) layoutShelves(rows);
    // Amounts to the bottom of the last row plus the top margin once more. With firstY 30 and a
    // last row at 160 that is 100 high, the height is 160 + 100 - 30 + 60 = 290.
    if (scroll) scroll->knownHeight = rows.back().first + rows.back().second - firstY() + 2 * firstY();
    toggleItems();
}

// Draws one plank under each row, from scratch each time. planks_ is reset with them, because what
// it remembers refers to the planks just removed.
void wardrobeInventory::layoutShelves(const std::vector<std::pair<double, double>>& rows) {
    if (!shelves) return;
    while (shelves->numChildren() > 0) shelves->child(shelves->numChildren())->removeSelf();
    planks_.reset();
    for (const auto& [y, h] : rows) {
        auto img = display::newImage(shelves, kShelf);
        img->setVisible(false);  // until the list's walk finds it in view
        // The plank spans the row, whatever size its picture comes in, and stops where the tabs
        // begin: the chosen tab stands over the panel's edge.
        const double off = T::num("WInvShelfAssetOffsetX", 20);
        // The plank ends at the margin or at the left edge of the nearest tab, whichever comes
        // first. With dwidth 500, a margin of 20 and a tab at x 22 that is 100 wide with its
        // anchor at 0.5, the tab begins at 472, so the plank ends there and is 452 long.
        double end = dwidth - off;
        for (const auto& t : tabs)
            if (t.icon) end = std::min(end, dwidth + t.icon->x() - t.icon->width() * t.icon->xScale() * t.icon->anchorX());
        const double want = end - off;
        if (img->width() > 0) img->setScale(want / img->width(), want / img->width());
        // Anchored at its bottom left corner, so the y below is the plank's lower edge, close to
        // the foot of the row.
        img->setAnchor(0, 1);
        img->setPosition(T::num("WInvShelfAssetOffsetX", 20), y + h + T::num("WInvShelfAssetOffsetY", -10));
    }
    shelves->toBack();
}

// Shows the icons near the view and hides those that left it. It counts on the list being in
// layout order; after a change to the list, layout has to run before the result is right.
void wardrobeInventory::toggleItems() {
    if (!scroll) return;
    // The offset grows negative as the list scrolls down, so a position plus s is a place on the
    // screen. The margin is half an icon and 20 more: an icon 100 high whose bottom is at 300 is
    // dropped once the offset passes -370.
    const double s = scroll->offset(), H = AS().height;
    // The list stands in rows from the top down: the icons in view are one run of it. The run is
    // found by stepping from where it began last frame (a scroll moves it a row or two), so a
    // frame costs the icons in view and not the length of the list.
    auto above = [&](const InventoryItemPtr& ic) { return ic->bottom() + s + (ic->dh / 2 + 20) < 0; };
    auto below = [&](const InventoryItemPtr& ic) { return ic->top() + s - (ic->dh / 2 + 20) > H; };
    size_t lo = std::min(firstShown_, list.size());
    while (lo > 0 && !above(list[lo - 1])) --lo;
    while (lo < list.size() && above(list[lo])) ++lo;
    size_t hi = lo;
    while (hi < list.size() && !below(list[hi])) ++hi;
    firstShown_ = lo;
    std::vector<InventoryItemPtr> now(list.begin() + static_cast<long>(lo), list.begin() + static_cast<long>(hi));
    for (auto& ic : shown_)
        if (std::find(now.begin(), now.end(), ic) == now.end()) ic->hide();
    for (auto& ic : now) ic->show();
    if (shelves) {
        const auto& planks = shelves->children();
        planks_.update(planks.size(), [&](size_t i) -> platform::DisplayObject& { return *planks[i]; }, s, H);
    }
    // An icon that may not hide (the held one) stays counted as shown.
    for (auto& ic : shown_)
        if (ic->nohide && std::find(now.begin(), now.end(), ic) == now.end()) now.push_back(ic);
    // Keeping a nohide icon in shown_ matters for later: once it is released, the next call finds
    // it outside the view and hides it.
    shown_ = std::move(now);
}

int wardrobeInventory::shownCount() const {
    int n = 0;
    for (const auto& ic : list)
        if (!ic->hidden) ++n;
    return n;
}

void wardrobeInventory::refresh() {
    for (auto& ic : list) ic->refresh();
}

void wardrobeInventory::show(const ItemBase& item) {
    for (auto& ic : list)
        if (ic->item && ic->item->id == item.id) ic->show();
}

// Does what a tap on the item would do: selects it in the small layout, opens its info in the
// large one. It matches the very same item object, not the id, and in the small layout ignores an
// item that isn't freely placed.
void wardrobeInventory::selectItem(const ItemPtr& item) {
    for (auto& ic : list) {
        if (ic->item != item) continue;
        clearNav();
        if (issmall) {
            if (!freelyPlaced(ic->params)) return;
            if (iselect) iselect->deselect();
            ic->select();
            iselect = ic;
            group()->dispatchEvent(tbl({{"name", "select"}, {"item", Value(ic)}}));
        } else {
            openInfo(ic);
        }
        return;
    }
}

// Selects the item and scrolls to its row. Nothing happens while another automatic scroll runs,
// while the player holds the scroller, or when there are no planks to measure by.
void wardrobeInventory::scrollToItem(const std::string& itemId) {
    if (!scroll) return;
    if (scroll->isAutoScrolling()) {
        Log::debug("Already auto-scrolling to item in wardrobe!");
        return;
    }
    if (scroll->hasfocus) {
        Log::debug("Scroller has focus, not starting auto-scroll!");
        return;
    }
    Log::debug("Starting auto-scroll to item in wardrobe!");
    auto it = std::find_if(list.begin(), list.end(), [&](const InventoryItemPtr& ic) { return ic->item && ic->item->id == itemId; });
    if (it == list.end() || !shelves || shelves->numChildren() == 0) return;
    // The row is worked out from counts: p is the place from 1, r the number of planks and k the
    // items per row, rounded up. Ten items on four planks give k = 3, so the fifth item is sought
    // in row ceil(5 / 3) = 2.
    const double p = static_cast<double>(it - list.begin()) + 1;
    const double r = shelves->numChildren();
    const double k = std::ceil(static_cast<double>(list.size()) / r);
    const int row = static_cast<int>(std::ceil(p / k));
    (*it)->select();
    if (auto shelf = shelves->child(std::min(row, shelves->numChildren())))
        scroll->scrollTo(-shelf->y() + shelf->height() * std::abs(shelf->yScale()) / 2);
    // One timer serves successive scrolls. It ticks every 250 ms, lays the list out while the
    // scroll is under way, and cancels itself on the first tick after the scroll has ended.
    if (autoScrollTimer_) return;
    auto weak = weakSelf();
    autoScrollTimer_ = platform::engine().timers.performWithDelay(
        250,
        [weak](const Value&) {
            auto s = weak.lock();
            if (!s || s->destroyed()) return;
            if (s->scroll && s->scroll->isAutoScrolling()) {
                s->updateReordering();
                s->layout(true);
                return;
            }
            platform::engine().timers.cancel(s->autoScrollTimer_);
            s->autoScrollTimer_ = nullptr;
        },
        0);
}

// Opens the item's info, one at a time: while either kind is open the call does nothing. View-only
// mode uses a plain panel without buying; the normal mode opens the popup with its buy buttons and
// remembers the item in the session.
void wardrobeInventory::openInfo(const InventoryItemPtr& icon) {
    if (info || panelInfo || !icon || destroyed()) return;
    auto weak = weakSelf();
    std::weak_ptr<InventoryItem> wi = icon;
    if (mode == ModeViewOnly) {
        auto& as = AS();
        panelInfo = infoPanel::create(tbl({{"item", Value(icon->item)},
                                           {"parent", Value(std::static_pointer_cast<platform::Object>(group()))},
                                           {"width", as.width - 2 * as.screen.left},
                                           {"height", as.height - 2 * as.screen.top},
                                           {"centered", true},
                                           {"nobuy", true},
                                           {"nocount", true},
                                           {"fn", platform::fn([weak, wi](const platform::Args& a) -> Value {
                                                if (auto ic = wi.lock()) ic->refresh();
                                                Value cmd = a.size() > 0 ? a[0] : Value();
                                                // A tap on the background is treated as a close,
                                                // since onInfoFn doesn't know bgclose.
                                                if (cmd["cmd"].toString("") == "bgclose") cmd = tbl({{"cmd", "close"}});
                                                if (auto s = weak.lock()) s->onInfoFn(cmd);
                                                return {};
                                            })}}));
        return;
    }
    if (auto a = game::context(); a && a->coind) a->coind->showHouse(false).showBank(false);
    ItemPtr item = icon->item;
    // The preview event is put off until after this call, when info has been set. Listeners then
    // find the popup open, and nothing is sent if the inventory was destroyed in between.
    platform::engine().timers.performWithDelay(1, [weak, item](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->onInfoFn(tbl({{"cmd", "previewitem"}, {"item", Value(item)}}));
    });
    // Shared by the buy buttons. With bought set, the owner is told of the new item and the list
    // is laid out again, as a newly owned item sorts ahead of the rest; the info closes in either
    // case.
    auto handler = [weak, wi, item](bool bought) {
        return tbl({{"onRelease", platform::fn([weak, wi, item, bought](const platform::Args&) -> Value {
                         auto s = weak.lock();
                         if (auto ic = wi.lock()) ic->refresh();
                         if (!s) return true;
                         if (bought) {
                             s->onInfoFn(tbl({{"cmd", "newitem"}, {"item", Value(item)}}));
                             s->onInfoFn(tbl({{"cmd", "layout"}}));
                         }
                         s->onInfoFn(tbl({{"cmd", "close"}}));
                         return true;
                     })}});
    };
    // Retracting ends the preview as well: clearpreviewitem is sent after the close, so listeners
    // no longer see an open info.
    Value retract = tbl({{"onRelease", platform::fn([weak, wi, item](const platform::Args&) -> Value {
                             if (auto ic = wi.lock()) ic->refresh();
                             if (auto s = weak.lock()) {
                                 s->onInfoFn(tbl({{"cmd", "close"}}));
                                 s->onInfoFn(tbl({{"cmd", "clearpreviewitem"}, {"item", Value(item)}}));
                             }
                             return true;
                         })}});
    Value args = tbl({{"item", Value(item)},
                      {"params", icon->params},
                      {"slideTransition", true},
                      {"useContainerGroup", true},
                      {"isWardrobePopup", true},
                      {"retract", retract},
                      {"buttons", tbl({{"buyCoin", handler(true)},
                                       {"buyCharmArmed", handler(true)},
                                       {"buyEquip", handler(true)},
                                       {"buyCoinRed", handler(false)},
                                       {"buyCharmRed", handler(false)}})}});
    info = util::namedPopups::open("iteminfo", args).as<popups::Handle>();
    icon->removeNewBadge();
    infoidx = selectedidx;
    session().set("inventoryInfo", item->id);
}

// Closes whichever info is open. With none open it returns at once and leaves the session's
// inventoryInfo alone; selectIdx depends on that, as it calls this before reading which item to
// open again.
void wardrobeInventory::closeInfo() {
    if (!info && !panelInfo) return;
    if (info) info->destroy();
    if (panelInfo) panelInfo->destroy();
    info = nullptr;
    panelInfo = nullptr;
    if (mode == ModeNormal) {
        if (auto a = game::context(); a && a->coind) a->coind->hide();
        infoidx = -1;
        session().set("inventoryInfo", Value());
    }
}

// Carries out the commands of the info panel and popup: close and layout are done here, the three
// item commands go on to the owner as events of the same name, and others are ignored.
void wardrobeInventory::onInfoFn(const Value& command) {
    const std::string cmd = command["cmd"].toString("");
    if (cmd == "close") closeInfo();
    else if (cmd == "layout") layout();
    else if (cmd == "newitem" || cmd == "previewitem" || cmd == "clearpreviewitem")
        group()->dispatchEvent(tbl({{"name", cmd}, {"item", command["item"]}}));
}

void wardrobeInventory::setState(const std::string& s) {
    if (s == state) return;
    state = s;
    group()->dispatchEvent(tbl({{"name", "statechange"}, {"state", s}}));
}

// Tells a tap, a drag and a scroll apart. Returning false leaves the touch to the scroller
// beneath; true claims it. While a reorder runs, touches on any icon go to onReorder.
bool wardrobeInventory::onItemTouch(const InventoryItemPtr& icon, const Value& e) {
    if (reordering) return onReorder(e);
    const std::string phase = e["phase"].toString("");
    if (phase == "began") {
        titem = icon;
        pressEvent = e;
        touchon = platform::engine().clock.platformMs();
        reordereid = e["id"].toNumber(0);
        return false;  // the scroller beneath may take it over
    }
    if (phase == "moved") {
        if (pressEvent.isTable()) {
            // A mostly sideways move of an owned item drags it out, in the large layout and normal
            // mode only. With the limit at 144, a move of 13 across and 3 down gives 178 and
            // starts a drag.
            const double dx = e["x"].toNumber() - pressEvent["x"].toNumber(), dy = e["y"].toNumber() - pressEvent["y"].toNumber();
            if (dx * dx + dy * dy > tapholddist && !issmall && mode == ModeNormal && titem == icon && icon->item &&
                icon->item->owns() && std::abs(dx) > std::abs(dy) && !dragProxy) {
                startDrag(icon, e);
                return true;
            }
            // Other moves past the limit belong to the scroller. Forgetting the press here keeps
            // the release from counting as a tap, and stops the timer that would start a reorder.
            if (dx * dx + dy * dy > tapholddist) {
                touchon.reset();
                clearNav();
                clearTouchedItem();
            }
        }
        return false;
    }
    if (phase == "ended") {
        touchon.reset();
        reordereid.reset();
        // Still the pressed icon, so the finger hasn't strayed: this is a tap. In the small layout
        // it selects only a freely placed item, after deselecting the previous one.
        if (titem == icon) {
            clearNav();
            if (issmall) {
                if (freelyPlaced(icon->params)) {
                    if (iselect) iselect->deselect();
                    icon->select();
                    iselect = icon;
                    group()->dispatchEvent(tbl({{"name", "select"}, {"item", Value(icon)}}));
                }
            } else {
                openInfo(icon);
            }
        }
        clearTouchedItem();
        return false;
    }
    if (phase == "cancelled") clearTouchedItem();
    return false;
}

// Tells whether the dragged icon's bounds meet the panel's touch area; edges that just touch count
// as over. Bounds that are empty never do.
bool wardrobeInventory::isOver(const InventoryItem& dragIcon) const {
    if (!dragIcon.ui || !touchbg) return false;
    const auto a = dragIcon.ui->contentBounds(), b = touchbg->contentBounds();
    if (a.empty() || b.empty()) return false;
    return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

// Makes a copy of the icon follow the finger while the original stays in the list. The copy goes
// into the inventory's parent, so it isn't bound to the scroller, and takes the touch focus so
// that later events reach onDragTouch.
void wardrobeInventory::startDrag(const InventoryItemPtr& icon, const Value& e) {
    auto g = group();
    auto parent = g ? g->parent() : nullptr;
    if (!icon || !parent) return;
    const auto local = parent->contentToLocal(e["x"].toNumber(), e["y"].toNumber());
    auto proxy = icon->clone(local.x, local.y);
    parent->insert(proxy->ui);
    proxy->update();
    proxy->ui->setHitTestable(true);
    dragProxy = proxy;
    dragFrom = icon;
    // The press is over once the drag begins; left in place, it could still turn into a tap.
    clearTouchedItem();
    isScrolling = false;
    auto weak = weakSelf();
    proxy->ui->addEventListener("touch", [weak](const Value& ev) -> Value {
        auto s = weak.lock();
        return s ? Value(s->onDragTouch(ev)) : Value();
    });
    focus::setFocus(proxy->ui, std::nullopt, self(shared_from_this()), kFocusName);
    g->dispatchEvent(tbl({{"name", "drag"}, {"item", Value(proxy)}, {"bitem", Value(icon)}, {"ev", e}, {"started", true}}));
}

// Moves the copy with the finger and reports each step as a drag event, in which item is the copy
// and bitem the icon it came from. A cancelled drag carries both ended and cancelled, so a
// listener has to check for cancelled before treating the end as a drop.
bool wardrobeInventory::onDragTouch(const Value& e) {
    auto proxy = dragProxy;
    if (!proxy) return true;
    const std::string phase = e["phase"].toString("");
    if (auto parent = proxy->ui->parent()) {
        const auto local = parent->contentToLocal(e["x"].toNumber(), e["y"].toNumber());
        proxy->setPosition(local.x, local.y);
        proxy->update();
    }
    Value ev = tbl({{"name", "drag"}, {"item", Value(proxy)}, {"bitem", Value(dragFrom)}, {"ev", e}});
    if (phase == "ended" || phase == "cancelled") {
        focus::clearFocus(self(shared_from_this()), kFocusName);
        ev.set("ended", true);
        if (phase == "cancelled") ev.set("cancelled", true);
        // The fields are cleared before the last event, so a listener that calls cancelDrag finds
        // nothing to cancel. The local proxy keeps the copy usable for listeners, and it is
        // destroyed only after they have run.
        dragProxy = nullptr;
        dragFrom = nullptr;
        proxy->ui->removeEventListener("touch");
        group()->dispatchEvent(ev);
        proxy->destroy();
        return true;
    }
    group()->dispatchEvent(ev);
    return true;
}

// Drops the drag without telling anyone: no ended event is sent, so a caller that needs to undo a
// drag's effects must do it itself.
void wardrobeInventory::cancelDrag() {
    if (!dragProxy) return;
    focus::clearFocus(self(shared_from_this()), kFocusName);
    dragProxy->ui->removeEventListener("touch");
    dragProxy->destroy();
    dragProxy = nullptr;
    dragFrom = nullptr;
}

void wardrobeInventory::clearTouchedItem() {
    titem = nullptr;
    pressEvent = Value();
    touchon.reset();
    reordereid.reset();
    reordering = false;
}

// Once the list itself moves, a press on an item is no longer a tap or a long press.
void wardrobeInventory::moving() {
    clearNav();
    if (titem) clearTouchedItem();
}

namespace {
// The shelf's elastic curve: it pops past its end at once and settles with a decaying wobble.
double elastic(double t, double tMax, double start, double delta) {
    double f = tMax > 0 ? t / tMax : 1;
    if (f <= 0) return start;
    if (f >= 1) return start + delta;
    const double p = 1 - std::pow(2, -10 * f) * std::sin(2 * M_PI * (f - 0.0375) / 0.3);
    return start + delta * p;
}
}  // namespace

// Lifts the pressed icon for reordering. It takes the focus, locks the scroller so the finger
// moves the icon and not the list, and may not be hidden until cancelReordering releases it.
void wardrobeInventory::startReorder() {
    if (!titem) return;
    reordering = true;
    touchon.reset();
    focus::setFocus(titem->group(), std::nullopt, self(shared_from_this()), kFocusName);
    scroll->lock();
    scroll->sui->insert(titem->group());
    titem->nohide = true;
    // The icon may travel between the first and the last one in the list. updateReordering narrows
    // these limits when the owner refuses a move.
    thumbminy = list.front()->ui->y();
    thumbmaxy = list.back()->ui->y();
    startX = titem->ui->x();
    startY = titem->ui->y();
    titem->params.set("_reorderx", startX - 16);
    if (holdTween_) platform::engine().transitions.cancel(holdTween_);
    platform::TransitionOptions o;
    o.time = 350;
    o.easingFn = elastic;
    holdTween_ = platform::engine().transitions.to(titem->ui, {{"xScale", 1.3}, {"yScale", 1.3}, {"x", startX - 16}}, o);
}

// Follows the finger that started the reorder. An event from another finger ends it, and so does
// lifting the first.
bool wardrobeInventory::onReorder(const Value& e) {
    if (!titem) return true;
    if (!reordereid || e["id"].toNumber(0) != *reordereid) {
        // A second finger ends the reorder.
        cancelReordering();
        clearTouchedItem();
        return true;
    }
    // The first event notes where on the icon the finger is, so the icon doesn't jump to it.
    // Grabbed at 400 with the icon at 350, the difference is 50, and a finger at 460 puts the icon
    // at 410.
    if (!grabDy) {
        grabDy = e["y"].toNumber() - titem->ui->y();
        grabScroll = scroll->offset();
    }
    const std::string phase = e["phase"].toString("");
    if (phase == "moved") {
        wantedY = e["y"].toNumber() - *grabDy;
        const double fy = e["y"].toNumber(), speed = tuning("wardrobeScrollSpeed", 8);
        // Within 120 of the top or bottom of the screen the list scrolls by itself, so the icon
        // can be carried past what is in view.
        if (fy < 120) scroll->vy = speed;
        else if (fy > AS().height - 120) scroll->vy = -speed;
        else scroll->vy = 0;
        titem->ui->setY(std::clamp(*wantedY, thumbminy, thumbmaxy));
        updateReordering();
    } else if (phase == "ended") {
        cancelReordering();
        layout(true);
    } else if (phase == "cancelled") {
        titem->ui->setY(startY);
        updateReordering();
        layout(true);
        cancelReordering();
    }
    return true;
}

// Asks the owner to swap the held item with a neighbour once it comes within 60 of it. Nothing is
// reordered here: the owner is expected to change _stidx, and the next layout(true) sorts by it.
void wardrobeInventory::updateReordering() {
    if (!titem) return;
    const int p = static_cast<int>(titem->params["_stidx"].toNumber(0));
    const double y = titem->ui->y() + (grabScroll.value_or(scroll->offset()) - scroll->offset());
    auto at = [&](int pos) -> InventoryItemPtr {
        return pos >= 1 && pos <= static_cast<int>(list.size()) ? list[static_cast<size_t>(pos - 1)] : nullptr;
    };
    if (auto up = at(p - 1); up && y < up->ui->y() + 60) {
        Value ev = tbl({{"name", "upitem"}, {"item", Value(titem)}});
        group()->dispatchEvent(ev);
        // The owner refuses by setting abort on the event's table, which is read back after the
        // dispatch. With the upper neighbour at 200 the icon can then go no higher than 260.
        if (ev["abort"].truthy()) thumbminy = up->ui->y() + 60;
    }
    if (auto down = at(p + 1); down && y > down->ui->y() - 60) {
        Value ev = tbl({{"name", "downitem"}, {"item", Value(titem)}});
        group()->dispatchEvent(ev);
        if (ev["abort"].truthy()) thumbmaxy = down->ui->y() - 60;
    }
}

// Ends a reorder, whether finished or broken off, and undoes what startReorder set up; the order
// reached so far is kept.
void wardrobeInventory::cancelReordering() {
    if (titem) {
        titem->nohide = false;
        titem->params.set("_reorderx", Value());
        // The growing transition may still be running, and would fight the shrinking one over the
        // same scale and x.
        if (holdTween_) platform::engine().transitions.cancel(holdTween_);
        platform::TransitionOptions o;
        o.time = 90;
        holdTween_ = platform::engine().transitions.to(titem->ui, {{"xScale", 1}, {"yScale", 1}, {"x", startX}}, o);
    }
    grabDy.reset();
    grabScroll.reset();
    wantedY.reset();
    focus::clearFocus(self(shared_from_this()), kFocusName);
    reordering = false;
    if (scroll) scroll->unlock();
    // By now _reorderx and reordering are cleared, so the released icon is placed in the column
    // like the rest.
    layout(true);
    titem = nullptr;
    pressEvent = Value();
    touchon.reset();
    reordereid.reset();
}

// Runs once a frame: moves the scroller, keeps the tab's position saved, and turns a press held
// longer than touchHoldTime into a reorder, which only the small layout has.
void wardrobeInventory::update() {
    qvl1100::qvSpriteBase::update();
    if (!scroll) return;
    scroll->update();
    if (!issmall && scroll->sui->numChildren() > 0) saveScrollPos();
    if (issmall && touchon && !reordering && platform::engine().clock.platformMs() - *touchon > touchHoldTime) startReorder();
    // Keeps the icon under a resting finger while the list scrolls beneath it. Wanted at 410 and
    // grabbed at offset -100, it stands at 440 once the offset is -130, still within the limits.
    if (reordering && wantedY && titem)
        titem->ui->setY(std::clamp(*wantedY + (grabScroll.value_or(0) - scroll->offset()), thumbminy, thumbmaxy));
    // A list at rest shows the same icons as in the last frame, so the walk is skipped.
    if (!scroll->stopped || reordering) toggleItems();
}

// The drag and the reorder end first, as they still need the icons, the scroller and the focus;
// then the icons go, then the listener and timer, and the base last. Clearing the focus uses
// shared_from_this, so this can't be left to the destructor.
void wardrobeInventory::teardown() {
    cancelDrag();
    if (reordering) cancelReordering();
    clearTouchedItem();
    remAll();
    if (supernavListener_) platform::runtime().removeEventListener(supernavListener_);
    supernavListener_ = 0;
    if (holdTween_) platform::engine().transitions.cancel(holdTween_);
    if (autoScrollTimer_) platform::engine().timers.cancel(autoScrollTimer_);
    autoScrollTimer_ = nullptr;
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
