/*
 * Runs the sliding shelf of items: its tabs, its scrolled rows of icons, the information popup and
 * the dragging of an item into the scene. setMenu builds the tabs, and selectIdx is the centre of
 * control: it opens the shelf, fills it through fillTab, setItems and layout, and empties it again
 * when closing. A touch on an icon goes through onItemTouch, which opens the popup or makes a drag
 * proxy whose further touches go to onSelectedMove. The open tab, scroll offset and popup item are
 * kept in the session table, so a rebuilt shelf can come back as it was.
 */
#include "game/comps/shelf/inventory.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/shelf/sceneServices.h"
#include "game/comps/hud/spinner.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/TweakUI.h"
#include "game/data/tuning/balancing.h"
#include "game/data/db/DBTypes.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/minigamedata.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/services/namedPopups.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace comps {

using data::db::DBTypes;
using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace focus = utils::InputFocusManager;
namespace T = data::TweakUI;

namespace {

Value B(const char* key) { return data::balancing::B()[key]; }
Value session() { return data::models::appSession(); }
std::shared_ptr<game::Context> app() { return game::context(); }

Value lsItem(const std::string& key) {
    auto a = app();
    return a && a->manager ? a->manager->getLSItem(key) : Value();
}
void setLsItem(const std::string& key, const Value& v) {
    if (auto a = app(); a && a->manager) a->manager->setLSItem(key, v);
}

// The egg's lean towards the shelf: the actor's own direction, which only the backyard's runaway
// eggs set; unset, the egg leans over to +40 degrees.
constexpr bool kLeanRight = false;

// Accepts a preference as a single name, a set or a list: "fruit", {fruit = 1} and {"fruit"} all
// hold "fruit". Anything else holds nothing.
bool prefHas(const Value& pref, const std::string& cat) {
    if (pref.isString()) return pref.str() == cat;
    if (!pref.isTable()) return false;
    if (pref[cat.c_str()].truthy()) return true;
    for (size_t i = 1; i <= pref.table()->length(); ++i)
        if (pref[static_cast<int>(i)].toString() == cat) return true;
    return false;
}

std::vector<std::string> names(const Value& v) {
    std::vector<std::string> out;
    if (v.isString()) out.push_back(v.str());
    else if (v.isTable())
        for (size_t i = 1; i <= v.table()->length(); ++i) out.push_back(v[static_cast<int>(i)].toString());
    return out;
}

// A food's categories: the item tables keep them as a set ({fruit = 1, orange = 1}); a list of
// names is read too.
std::vector<std::string> categoryNames(const Value& cats) {
    // names collects the list part and the loop adds the string keys, so {fruit = 1, orange = 1}
    // gives both names. Their order does not matter to foodReaction, which only asks whether any
    // of them matches.
    std::vector<std::string> out = names(cats);
    if (cats.isTable())
        cats.table()->forEach([&](const Value& k, const Value& v) {
            if (k.isString() && v.truthy()) out.push_back(k.str());
            return true;
        });
    return out;
}

}  // namespace

// Built once and shared by every shelf, so callers must treat the table as read-only. The key is
// the name a menu uses, while tid names the tab in groups and events: "homeitems" has the tid
// "furnishings". For an empty types list setMenu puts in the tid.
Value inventory::tabDefinitions() {
    static const Value defs = [] {
        auto d = [](const char* icon, const char* tid, Value types) {
            return tbl({{"icon", icon}, {"tid", tid}, {"types", std::move(types)}});
        };
        return tbl({
            {"books", d("art/menus/inventory/tab_books.png", "books", arr({"books"}))},
            {"food", d("art/menus/inventory/tab_food.png", "food", arr({"food"}))},
            {"toys", d("art/menus/inventory/btoys.png", "toys", arr({"toys"}))},
            {"medicine", d("art/menus/wardrobe/tab_medicine.png", "medicine", arr({"medicine"}))},
            {"clothes", d("art/menus/wardrobe/tab_clothing.png", "clothes", arr({"clothes"}))},
            {"hygene", d("art/menus/wardrobe/tab_cleaning.png", "hygene", arr({"hygene"}))},
            {"sleep", d("art/menus/inventory/btea.png", "sleep", arr({"sleep"}))},
            {"homeitems", d("art/menus/inventory/tab_furnishings.png", "furnishings", arr({"furnishings"}))},
            {"merchandise", d("art/menus/inventory/tab_webstore.png", "merchandise", arr({"merchandise"}))},
            {"crafting", d("art/menus/inventory/tab_crafting.png", "crafting", arr({"crafting"}))},
            {"packs", d("art/menus/inventory/tab_packs.png", "packs", arr({"packs"}))},
            {"whale", d("art/menus/inventory/tab_merchandise.png", "whale", arr({}))},
            {"spells", d("art/menus/inventory/tab_spells.png", "spells", arr({"spells"}))},
            {"store", d("art/menus/wardrobe/tab_clothing.png", "store", arr({"packs"}))},
            {"minigames", d("art/menus/inventory/tab_games.png", "minigames", arr({}))},
        });
    }();
    return defs;
}

// The order in which the groups are made is the drawing order: tabsBack, panel, touch rectangle,
// scroller, tabsFront. That is why a tab moved to tabsBack lies behind the panel and one in
// tabsFront lies over it.
void inventory::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "inventory";
    auto& as = AS();
    exclude = options["exclude"].isTable() ? options["exclude"] : tbl({});
    neverclose = options["neverclose"].truthy();
    holdPurchases = options["holdPurchases"].truthy();
    blockPurchases = options["blockPurchases"].truthy();
    nodrag = options["nodrag"].truthy();
    if (options["blockCloseObjects"].isTable())
        for (size_t i = 1; i <= options["blockCloseObjects"].table()->length(); ++i)
            if (auto o = options["blockCloseObjects"][static_cast<int>(i)].as<platform::DisplayObject>())
                blockCloseObjects.push_back(o);
    movetime = B("invMoveTime").toNumber(250);
    dwidth = T::get()["InvRowWidth"].isNumber() ? T::num("InvRowWidth") : B("invWidth").toNumber(500);
    double md = B("invSelectMaxDist").toNumber(12);
    // Kept squared so that onItemTouch can compare it without a square root: 12 becomes 144.
    tapholddist = md * md;
    invDragCloseX = B("invDragCloseX").toNumber(560);

    // Loaded with the shelf: the first tab or purchase plays without a load in its frame.
    if (auto app = game::context(); app && app->audio)
        for (const char* s : {"tab", "invalid_action", "swoosh2", "uibeep", "purchase_confirmation_charms",
                              "purchase_confirmation_coins"})
            app->audio->loadSound(s);

    tabsBack = display::newGroup(g);
    tabsBack->name = "tabsBack";
    bgf = display::newImageRect(g, kPanel, dwidth, as.height);
    bgf->name = "panel";
    bgf->setPosition(as.screen.left + dwidth / 2, as.content.centerY);
    // Takes the touches that land on the panel but on no icon, so they do not reach the scene
    // behind. The scroller is made later, lies above it and gets its touches first.
    auto swallow = display::newRect(g, as.screen.left + dwidth / 2, as.content.centerY, dwidth, as.height);
    swallow->name = "panelTouch";
    swallow->setVisible(false);
    swallow->setHitTestable(true);
    swallow->addEventListener("touch", [](const Value&) -> Value { return true; });
    scroll = iconscroller::create(tbl({{"parent", Value(g)},
                                       {"x", 0},
                                       {"y", 0},
                                       {"width", dwidth - 40},
                                       {"height", as.height - as.screen.top},
                                       {"toppad", T::num("InvScrollTopPadding", 3)},
                                       {"bottompad", T::num("InvScrollBottomPadding", 60)}}));
    // Made before any icon is added to the scroller, so the planks lie behind the icons.
    shelfImages = display::newGroup(scroll->sui);
    shelfImages->name = "shelves";
    tabsFront = display::newGroup(g);
    tabsFront->name = "tabsFront";

    std::weak_ptr<inventory> weak = std::static_pointer_cast<inventory>(shared_from_this());
    scroll->group()->addEventListener("moving", [weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->moving();
        return {};
    });
    // The runtime outlives the shelf, so the listener's handle is kept for teardown to remove.
    supernavListener_ = platform::runtime().addEventListener("evtSupernavOpened", [weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->closeInfo();
        return {};
    });
    // Starts out of view on the left, at -516 for a width of 500, which is also where a plain
    // close slides to.
    x = -dwidth - 16;
    g->setX(x);
}

// x follows the group because the slide transition moves the group and not this field. The offset
// is stored only while a tab is open; otherwise an emptied shelf would overwrite the offset that
// setMenu has put back.
void inventory::update() {
    if (destroyed()) return;
    if (auto g = group()) x = g->x();
    if (scroll) {
        scroll->update();
        if (currentTab > 0) session().set("inventoryScrollY", scroll->offset());
        cullToView();
    }
}

// Shows only the icons and planks near the view. Each run object remembers what it showed last, so
// layout and layoutShelves reset it when they place or rebuild the objects.
void inventory::cullToView() {
    if (!scroll || !shelfImages) return;
    const double s = scroll->offset(), H = AS().height;
    iconRun_.update(list.size(), [&](size_t i) -> platform::DisplayObject& { return *list[i]->ui; }, s, H);
    const auto& planks = shelfImages->children();
    plankRun_.update(planks.size(), [&](size_t i) -> platform::DisplayObject& { return *planks[i]; }, s, H);
}

void inventory::attach(const platform::GroupPtr& parent) {
    if (parent && ui) parent->insert(ui);
}

// Setting the present state again sends no event, so listeners hear each change once.
void inventory::setState(const std::string& s) {
    if (destroyed() || s == state) return;
    state = s;
    group()->dispatchEvent(tbl({{"name", "statechange"}, {"state", s}, {"target", Value(std::static_pointer_cast<inventory>(shared_from_this()))}}));
}

// Gives a tab its place, scale and tint, and moves its group in front of or behind the panel. Any
// look other than "closed" or "selected" is taken as unselected.
void inventory::tabLook(Tab& t, const char* look) {
    std::string l = look;
    if (!t.bg) return;
    if (l == "closed") {
        t.bg->setX(t.closedX);
        double s = T::num("InvTabClosedScale", 1);
        t.bg->setScale(s, s);
        t.bg->setFillColor(1, 1, 1, 1);
        tabsBack->insert(t.group);
    } else if (l == "selected") {
        t.bg->setX(t.selectedX);
        double s = T::num("InvTabSelectedScale", 1);
        t.bg->setScale(s, s);
        t.bg->setFillColor(1, 1, 1, 1);
        tabsFront->insert(t.group);
    } else {
        t.bg->setX(t.unselectedX);
        double s = T::num("InvTabUnSelectedScale", 1);
        t.bg->setScale(s, s);
        t.bg->setFillColor(T::color("InvTabUnSelectedTint"));
        tabsBack->insert(t.group);
    }
    // The badge sits on the picture's right edge, so it has to follow each change of place and
    // scale.
    if (t.attention) t.attention->setX(t.bg->x() + t.bg->width() * t.bg->xScale() / 2);
}

namespace {
// The session memory of the open tab, its offset and its popup, kept across a rebuild.
struct Memory {
    Value idx, scrollY, info;
    // A forced close can clear these session keys through selectIdx and closeInfo. setMenu and
    // teardown therefore take the values first and put them back afterwards.
    static Memory take() {
        Value s = session();
        return {s["inventoryIdx"], s["inventoryScrollY"], s["inventoryInfo"]};
    }
    void put() const {
        Value s = session();
        s.set("inventoryIdx", idx);
        s.set("inventoryScrollY", scrollY);
        s.set("inventoryInfo", info);
    }
};
}  // namespace

// Rebuilds the tabs from a list of names and opens the remembered one again. The remembered index
// is read before anything is closed, because closing writes 0 over it.
void inventory::setMenu(const Value& menuNames) {
    Memory memory = Memory::take();
    int remembered = static_cast<int>(memory.idx.toNumber(0));
    if (destroyed()) return;
    for (auto& t : tabs)
        if (t.group) t.group->removeSelf();
    tabs.clear();
    // Must be 0 before close runs: close calls selectIdx(0), which would otherwise look up the old
    // tab in the emptied vector.
    currentTab = 0;
    // No menu: the shelf goes out 20 further than usual and the open tab is forgotten, so a later
    // menu starts closed.
    if (!menuNames.isTable()) {
        close(true, true, true);
        session().set("inventoryIdx", 0);
        return;
    }
    close(true, false, true);
    memory.put();
    auto& as = AS();
    Value defs = tabDefinitions();
    std::weak_ptr<inventory> weak = std::static_pointer_cast<inventory>(shared_from_this());
    int pos = 0;
    for (const auto& nm : names(menuNames)) {
        Value def = defs[nm.c_str()];
        // An unknown name ends the loop: the tabs made before it stay, and the names after it get
        // none.
        if (!def.isTable()) {
            Log::error("Inventory: cannot find tabdef for \"{}\"", nm);
            break;
        }
        ++pos;
        Tab t;
        t.name = nm;
        t.tid = def["tid"].str();
        t.icon = def["icon"].str();
        t.types = def["types"].table()->length() > 0 ? def["types"] : arr({Value(t.tid)});
        // Tab numbers count from 1, with 0 meaning no tab, so tab idx is found at tabs[idx - 1].
        t.idx = pos;
        t.group = display::newGroup(tabsBack);
        t.group->name = "tab:" + t.tid;
        t.group->setPosition(dwidth, T::num("InvInitialTabY") + (pos - 1) * T::num("InvTabSpacing"));
        t.bg = display::newImage(t.group, t.icon);
        // The picture is placed by its centre, so half its width is added to bring its left edge
        // to the wanted offset.
        double half = t.bg->width() / 2 + as.screen.left;
        t.closedX = half + T::num("InvTabClosedOffsetX");
        t.selectedX = half + T::num("InvTabSelectedOffsetX");
        t.unselectedX = half + T::num("InvTabUnSelectedOffsetX");
        // The listener keeps the number and not a pointer, because Tab addresses change as the
        // vector grows or is cleared. The tab is looked up, and the number checked, when the touch
        // comes.
        int index = pos;
        t.bg->addEventListener("touch", [weak, index](const Value& e) -> Value {
            auto self = weak.lock();
            if (!self || index > static_cast<int>(self->tabs.size())) return true;
            return self->selectMenu(e, &self->tabs[static_cast<size_t>(index - 1)]);
        });
        if (nm == "minigames") {
            auto a = display::newImage(t.group, kAttention);
            a->name = "attention";
            double s = B("ATTENTION_ICON_SMALL_SCALE").toNumber(0.6);
            a->setScale(s, s);
            a->setPosition(t.bg->x() + t.bg->width() / 2, -t.bg->height() / 2);
            a->setVisible(false);
            t.attention = a;
            double n = data::minigamedata::enabledCount();
            // A whole gamesSeen means the games have been seen; a half on top means the badge has
            // been shown but the tab not opened. With 3 stored and 5 games, the badge bounces in
            // and 5.5 is stored; the next build shows it without the bounce, and selectIdx floors
            // it to 5. With nothing stored, the present count is taken as seen and no badge shows.
            Value seen = lsItem("gamesSeen");
            double s0 = seen.isNumber() ? seen.toNumber() : n;
            if (!seen.isNumber()) setLsItem("gamesSeen", n);
            if (s0 < n) {
                a->setVisible(true);
                util::transitions::bounceIn(a);
                setLsItem("gamesSeen", n + 0.5);
            } else if (s0 != std::floor(s0)) {
                a->setVisible(true);
            }
        }
        tabs.push_back(t);
        tabLook(tabs.back(), "closed");
    }
    if (remembered > 0) selectIdx(remembered);
}

// Acts on the start of the touch only, but answers true to all phases so that the touch goes no
// further than the tab.
bool inventory::selectMenu(const Value& event, Tab* tab) {
    if (tabsdisabled) return true;
    if (tab && event["phase"].toString() == "began") selectIdx(tab->idx);
    return true;
}

std::optional<int> inventory::getIdx() const {
    if (isopen && currentTab > 0) return currentTab;
    return std::nullopt;
}

// Zero or less closes, a number past the last tab is ignored, and the open tab's own number closes
// the shelf unless neverclose is set. It and close call each other: close comes here with 0 to
// empty the shelf, and that path never calls close back.
void inventory::selectIdx(int i) {
    if (destroyed()) return;
    bool closing = i <= 0;
    if (!closing && i > static_cast<int>(tabs.size())) return;
    session().set("inventoryIdx", closing ? 0 : i);
    if (currentTab > 0) {
        if (currentTab == i) {
            if (!neverclose) close();
            return;
        }
        Tab& old = tabs[static_cast<size_t>(currentTab - 1)];
        tabLook(old, closing ? "closed" : "unselected");
        // Leaving a tab drops its offset, so the next one starts at the top. After setMenu
        // currentTab is 0, this block is skipped and the remembered offset survives to be used
        // below.
        session().set("inventoryScrollY", Value());
        platform::runtime().dispatchEvent(tbl({{"name", "evtInventoryClosed"}, {"tab", old.tid}}));
        currentTab = 0;
    }
    for (auto& t : tabs)
        if (t.idx != i) tabLook(t, closing ? "closed" : "unselected");
    // The icons go at once, while the panel may still be sliding out.
    if (closing) {
        remAll();
        return;
    }
    currentTab = i;
    selectedidx = i;
    Tab& t = tabs[static_cast<size_t>(i - 1)];
    tabLook(t, "selected");
    // Opening the tab counts as seeing the games: the badge fades, and flooring 5.5 to 5 keeps it
    // away at the next build.
    if (t.name == "minigames" && t.attention) {
        platform::TransitionOptions o;
        o.time = 100;
        auto a = t.attention;
        o.onComplete = [a](const platform::TweenablePtr&) { a->setVisible(false); };
        platform::engine().transitions.to(a, {{"alpha", 0}}, o);
        Value seen = lsItem("gamesSeen");
        if (seen.isNumber()) setLsItem("gamesSeen", std::floor(seen.toNumber()));
    }
    // Returns at once if the shelf is open already, so changing tabs does not start a new slide.
    open();
    if (info && infoTab != i) closeInfo();
    fillTab(i);
    // Has to follow fillTab: filling resets the scroller, and the popup can be opened again only
    // for an icon that is on this tab.
    Value y = session()["inventoryScrollY"];
    if (y.isNumber() && scroll) scroll->setOffset(y.toNumber());
    Value infoId = session()["inventoryInfo"];
    if (infoId.isString() && !info)
        if (auto icon = getItem(infoId.str())) openInfo(icon);
    popups::kit::playSound("tab");
    platform::runtime().dispatchEvent(tbl({{"name", "evtInventoryOpened"}, {"tab", t.tid}, {"activeTab", t.group}, {"panel", Value(bgf)}}));
}

void inventory::fillTab(int i) {
    Tab& t = tabs[static_cast<size_t>(i - 1)];
    if (t.name == "minigames") {
        setMinigames();
        return;
    }
    if (t.types.table()->length() == 0) return;  // the host sets the items itself
    std::vector<ItemPtr> items;
    // With a session user the items come from that user's inventory; without one, the item
    // database gives what it has for the same types.
    auto user = data::models::sessionUser();
    if (user) items = user->getInv(t.types);
    else if (auto a = app(); a && a->items) items = a->items->getByNames(t.types);
    setItems(items);
}

void inventory::setItems(const std::vector<ItemPtr>& items) {
    remAll();
    addItems(items);
}

// Keeps the whole map in dataMap, but only the "food" list is shown. Entries that are not items
// are passed over.
void inventory::setData(const Value& map) {
    dataMap = map;
    std::vector<ItemPtr> items;
    Value food = map["food"];
    if (food.isTable())
        for (size_t i = 1; i <= food.table()->length(); ++i)
            if (auto it = food[static_cast<int>(i)].as<ItemBase>()) items.push_back(it);
    setItems(items);
}

// Leaves out the items that must not show, makes an icon with its touch listener for each of the
// others, and then lays out the whole list, older icons included. Several calls in a row therefore
// add up; setItems is the one that clears first.
void inventory::addItems(const std::vector<ItemPtr>& items) {
    if (destroyed()) return;
    double now = platform::engine().clock.wallSeconds();
    auto user = data::models::sessionUser();
    // Never earlier than the user's last save: a clock set back does not reopen a window.
    if (user && user->data.isTable()) now = std::max(now, user->data["updated"].toNumber(0));
    std::weak_ptr<inventory> weak = std::static_pointer_cast<inventory>(shared_from_this());
    Value tw = T::get();
    for (const auto& item : items) {
        if (!item) continue;
        Value def = item->def;
        bool limited = false;
        Value unlocked;
        // A locked item without both dates is still shown, marked as locked. One with dates shows
        // only inside its window, both ends included: with 100 to 200 it is there at 200 and gone
        // at 201.
        if (def["unlockable"].truthy()) {
            bool un = user && user->isItemUnlocked(item->id);
            unlocked = un;
            if (!un) {
                bool dated = !def["startDate"].isNil() && !def["endDate"].isNil();
                if (dated) {
                    double s = def["startDateOS"].toNumber(0), e = def["endDateOS"].toNumber(0);
                    if (!(now >= s && now <= e)) continue;
                    limited = true;
                }
            }
        }
        if (def["priceless"].truthy() && !item->data.isTable()) continue;
        // The first-run tutorial's own items are shown only where the player holds them, never
        // offered (the store's shelf would sell a free apple and sponge).
        if (item->isType(DBTypes::TUTORIAL) && !item->owns()) continue;
        if (exclude[item->id.c_str()].truthy()) continue;
        Value o = tbl({{"parent", Value(scroll->sui)},
                       {"item", Value(item)},
                       {"limitedItem", limited},
                       {"nowTime", now},
                       {"CellWidth", tw["InvCellWidth"]},
                       {"CellHeight", tw["InvCellHeight"]},
                       {"IconSizeMode", tw["InvIconSizeMode"]},
                       {"IconSizeData", tw["InvIconSizeData"]},
                       {"BackgroundScale", tw["InvBackgroundScale"]},
                       {"ScaleBackgroundToItemSpaceSize", tw["InvScaleBackgroundToCellSize"]},
                       {"KeepBackgroundAspectRatio", tw["KeepBackgroundAspectRatio"]},
                       {"KeepIconAspectRatio", tw["InvIconPreserveAspectRatio"]},
                       {"KeepIconSizeIfSmaller", tw["InvIconPreserveSmallerSize"]}});
        // Set only for unlockable items, so a missing value (no lock at all) stays distinct from
        // false (locked).
        if (!unlocked.isNil()) o.set("unlockedItem", unlocked);
        auto icon = InventoryItem::create(o);
        // The listener sits on the icon's own group; a strong pointer would let the icon keep
        // itself alive.
        std::weak_ptr<InventoryItem> wi = icon;
        icon->group()->addEventListener("touch", [weak, wi](const Value& e) -> Value {
            auto self = weak.lock();
            auto ic = wi.lock();
            if (!self || !ic) return {};
            // An unhandled touch answers nil and not true, which leaves it free to scroll the
            // shelf.
            return self->onItemTouch(ic, e) ? Value(true) : Value();
        });
        list.push_back(icon);
    }
    layout();
}

// The popup goes first, while the icon it was opened from still exists. Clearing touched matters
// as well, since it would otherwise hold on to a destroyed icon.
void inventory::remAll() {
    closeInfo();
    for (auto& icon : list) icon->destroy();
    list.clear();
    touched = nullptr;
    if (minigameGroup) minigameGroup->removeSelf();
    minigameGroup = nullptr;
    // Children count from 1 and move up when one is removed, so taking the first again and again
    // empties the group.
    if (shelfImages)
        while (shelfImages->numChildren() > 0) shelfImages->child(1)->removeSelf();
    if (scroll) scroll->reset();
}

// The other icons keep their places until the next layout, so a gap stays where this one was.
void inventory::remItem(const InventoryItemPtr& icon) {
    auto it = std::find(list.begin(), list.end(), icon);
    if (it == list.end()) return;
    (*it)->destroy();
    list.erase(it);
}

InventoryItemPtr inventory::getItem(const std::string& id) const {
    for (const auto& icon : list)
        if (icon->item && icon->item->id == id) return icon;
    return nullptr;
}

// Owned items come first, then those in stock, where any stock other than 0 counts, a negative one
// too. Within these, items with an invpos stand in rising order before those without one. The id
// settles what is left, so the same items always come out in the same order.
void inventory::sortItemList() {
    std::stable_sort(list.begin(), list.end(), [](const InventoryItemPtr& a, const InventoryItemPtr& b) {
        bool oa = a->item->owns(), ob = b->item->owns();
        if (oa != ob) return oa;
        bool sa = a->item->getStock() != 0, sb = b->item->getStock() != 0;
        if (sa != sb) return sa;
        Value pa = a->item->def["invpos"], pb = b->item->def["invpos"];
        if (pa.isNumber() && pb.isNumber() && pa.toNumber() != pb.toNumber()) return pa.toNumber() < pb.toNumber();
        if (pa.isNumber() != pb.isNumber()) return pa.isNumber();
        return a->item->id < b->item->id;
    });
}

// Sorts the icons and sets them out in rows from the left, then rebuilds the planks. Given keep,
// it also scrolls so that this icon stays at the same height on the screen even if sorting has
// moved it to another row.
void inventory::layout(const InventoryItemPtr& keep) {
    double h = 0;
    // The offset is negative when scrolled down: an icon at 600 with an offset of -400 stands 200
    // below the top.
    if (keep) h = keep->y + scroll->offset();
    sortItemList();
    double w = T::get()["InvRowWidth"].isNumber() ? T::num("InvRowWidth") : dwidth - 20;
    double hgap = T::get()["InvHorCellPadding"].isNumber() ? T::num("InvHorCellPadding") : B("invItemHPad").toNumber(6);
    double vgap = T::get()["InvVertCellPadding"].isNumber() ? T::num("InvVertCellPadding") : B("invItemVPad").toNumber(30);
    double x0 = T::num("InvInitialCellX"), cy = T::num("InvInitialCellY"), cx = x0;
    // Starts with one row even for an empty list, so rows.front() is always there.
    std::vector<std::pair<double, double>> rows = {{cy, list.empty() ? 0 : list.front()->layoutHeight()}};
    double rowH = rows.front().second;
    for (auto& icon : list) {
        // With a row width of 500, a start of 10, cells of 160 and gaps of 10, cells go to 10 and
        // 180; the third would end at 350 + 160 = 510 and so starts a new row.
        if (w <= cx + icon->layoutWidth()) {
            cx = x0;
            cy = cy + rowH + vgap;
            rows.push_back({cy, icon->layoutHeight()});
        }
        icon->setPosition(cx, cy);
        icon->update();
        cx += icon->layoutWidth() + hgap;
        // The step down to the next row uses the height of a row's last icon, while its plank uses
        // that of the first. The icons of one row are thus taken to be equally tall.
        rowH = icon->layoutHeight();
    }
    layoutShelves(rows);
    // If the icon kept at 200 has moved to 300, the offset becomes -100. If it has moved to 150,
    // the difference is negative and the shelf stays at its top.
    if (keep) scroll->setOffset(-std::max(0.0, keep->y - h));
    // Laid out afresh: every icon hidden, then the run near the view shown.
    for (auto& icon : list) icon->ui->setVisible(false);
    iconRun_.reset();
    cullToView();
}

void inventory::layoutShelves(const std::vector<std::pair<double, double>>& rows) {
    while (shelfImages->numChildren() > 0) shelfImages->child(1)->removeSelf();
    // The planks it remembered have just been removed, so it must forget them before the next
    // cull.
    plankRun_.reset();
    // An empty list still has one row and so one plank, which is hidden here with the group.
    shelfImages->setVisible(!list.empty());
    for (const auto& [ry, rh] : rows) {
        auto s = display::newImage(shelfImages, kShelfUnit);
        s->name = "shelf";
        s->setVisible(false);  // until cullToView finds it near the view
        double sh = s->height() * s->yScale();
        // Puts the plank's bottom edge at the row's bottom plus the offset. With a row from 20 to
        // 170, an offset of 10 and a plank 30 high, its centre is at 165 and its bottom at 180.
        s->setPosition(s->width() / 2 + T::num("InvShelfAssetOffsetX"), ry + rh + T::num("InvShelfAssetOffsetY") - sh / 2);
    }
}

void inventory::scrollToItem(const std::string& id) {
    auto icon = getItem(id);
    if (!icon) return;
    size_t p = static_cast<size_t>(std::find(list.begin(), list.end(), icon) - list.begin()) + 1;
    size_t r = static_cast<size_t>(shelfImages->numChildren()), n = list.size();
    // The planks stand for the rows, and their number divides below, so it must not be 0.
    if (r == 0) return;
    size_t perRow = (n + r - 1) / r;
    size_t row = (p + perRow - 1) / perRow;
    icon->select();
    auto shelf = shelfImages->child(static_cast<int>(row));
    if (!shelf) return;
    scroll->scrollTo(-shelf->y() + shelf->height() * shelf->yScale() / 2);
}

// The game cells live in minigameGroup and not in list, so getItem, layout and the culling do not
// see them; remAll takes the group away when the tab is left.
void inventory::setMinigames() {
    for (auto& icon : list) icon->destroy();
    list.clear();
    while (shelfImages->numChildren() > 0) shelfImages->child(1)->removeSelf();
    minigameGroup = display::newGroup(scroll->sui);
    minigameGroup->name = "minigames";
    auto header = display::newImage(minigameGroup, "art/menus/shelf/bg_shelf_header.png");
    double hx = (dwidth - 40) / 2, hy = 50;
    header->setPosition(hx, hy);
    auto title = display::newText(minigameGroup, L("MINIGAME_POPUP_TITLE"), hx, hy, popups::kit::fontBangoPro(), 36);
    title->setFillColor(0.647, 0.506, 0.176);
    double hw = header->width() * header->xScale();
    Value games = data::minigamedata::list();
    std::weak_ptr<inventory> weak = std::static_pointer_cast<inventory>(shared_from_this());
    double rowY = hy + 80;
    for (size_t k = 0; k < games.table()->length(); ++k) {
        Value game = games[static_cast<int>(k + 1)];
        bool enabled = game["enabled"].truthy();
        // Two columns, each 28% of the header's width from its centre: with a header 400 wide, 112
        // to the left for even k and 112 to the right for odd.
        double bx = k % 2 == 0 ? hx - 0.28 * hw : hx + 0.28 * hw;
        auto cell = display::newGroup(minigameGroup);
        cell->name = "minigame:" + game["room"].toString();
        cell->setPosition(bx, rowY);
        std::string room = game["room"].toString();
        Value opts = tbl({{"defaultFile", game["icon"]}, {"sound", "none"}, {"x", 0}, {"y", 0}});
        if (enabled)
            opts.set("onRelease", Value(platform::NativeFunction([weak, room](const platform::Args&) -> Value {
                         auto self = weak.lock();
                         if (!self) return true;
                         self->close(true, false, true);
                         if (currentViewName() == "vGame") {
                             // The room change waits for a timer, so it runs after this release
                             // handler has returned. The rooms are looked up again then, as the
                             // view may have changed meanwhile.
                             platform::engine().timers.performWithDelay(1, [room](const Value&) {
                                 if (auto rooms = currentCareRooms(); rooms && rooms->minigameAvailable())
                                     rooms->gotoRoom(room, true);
                             });
                         }
                         return true;
                     })));
        auto button = popups::kit::GameButton::create(opts);
        if (button) {
            button->name = "button";
            cell->insert(button);
            if (!enabled) {
                button->setEnabled(false);
                double dk = B("BUTTON_PRESS_DARKENING").toNumber(0.7);
                button->setFillColor(dk, dk, dk, 1);
            }
        }
        // Without a button the plaque is placed as if one 64 high were there.
        double bh = button ? button->height() * button->yScale() : 64;
        auto plaque = display::newImage(cell, "art/menus/shelf/bg_shelf_plaque.png");
        double py = bh / 2 + 20;
        plaque->setPosition(0, py);
        auto label = display::newText(cell, enabled ? L(game["name"].toString()) : L("MINIGAME_DISABLED_TITLE"), 0, py,
                                      popups::kit::fontAndes(), 24);
        if (enabled) label->setFillColor(0.388, 0.184, 0.173);
        else label->setFillColor(0.757, 0.659, 0.376);
        // A long name (Japanese "egg fashion") takes a smaller size to keep inside the plaque's ends.
        const double inside = plaque->contentWidth() - 2 * 14;
        // A label 240 wide with 180 inside the ends gets size 24 * 180 / 240 = 18.
        if (const double w = label->contentWidth(); w > inside && inside > 0) label->setSize(24 * inside / w);
        // Only a right-hand cell moves on to the next row, so both cells of a pair share rowY.
        if (k % 2 == 1) rowY += py + plaque->height() * plaque->yScale() / 2 + 70;
    }
}

// ---- Opening and closing ----

void inventory::slideTo(double tx, double ms, const std::string& endState) {
    // One slide at a time: opening during a close would otherwise leave two transitions pulling at
    // x, each with its own end state.
    if (slide_) platform::engine().transitions.cancel(slide_);
    platform::TransitionOptions o;
    o.time = ms;
    std::weak_ptr<inventory> weak = std::static_pointer_cast<inventory>(shared_from_this());
    o.onComplete = [weak, endState](const platform::TweenablePtr&) {
        if (auto self = weak.lock()) self->setState(endState);
    };
    slide_ = platform::engine().transitions.to(group(), {{"x", tx}}, o);
}

// Lays an unseen touch area from the panel's right edge to 40 past the screen's, and a touch that
// begins there closes the shelf. It is sent to the back so that the tabs, which stick out over it,
// are touched first.
void inventory::makeCatcher() {
    if (catcher) return;
    auto& as = AS();
    double left = dwidth, right = as.screen.right + 40;
    auto c = display::newRect(group(), (left + right) / 2, as.content.centerY, right - left, as.screen.height + 80);
    c->name = "outsideCatcher";
    c->setVisible(false);
    c->setHitTestable(true);
    c->toBack();
    std::weak_ptr<inventory> weak = std::static_pointer_cast<inventory>(shared_from_this());
    c->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (!self || e["phase"].toString() != "began") return {};
        double ex = e["x"].toNumber(), ey = e["y"].toNumber();
        for (const auto& o : self->blockCloseObjects) {
            // Only objects still on show protect their area; a touch within their bounds leaves
            // the shelf open.
            if (!o || o->isRemoved() || !o->isVisible()) continue;
            auto b = o->contentBounds();
            if (ex >= b.xMin && ex <= b.xMax && ey >= b.yMin && ey <= b.yMax) return {};
        }
        self->close();
        // Nil and not true: the touch that closes the shelf still reaches what lies beneath.
        return {};
    });
    catcher = c;
}

void inventory::removeCatcher() {
    if (catcher) catcher->removeSelf();
    catcher = nullptr;
}

// Does nothing when the shelf is already open, hidden by hide, or disabled through the session.
// The catcher is made only for a shelf that may close.
void inventory::open() {
    if (isopen || hidden_ || session()["disabledEgg"].truthy()) return;
    isopen = true;
    if (!neverclose) makeCatcher();
    if (auto a = app(); a && a->coind) a->coind->showHouse(false).showBank(false);
    setState("opening");
    slideTo(0, movetime, "open");
}

// Without force a closed shelf is left alone. Forced, all steps run again whatever the state,
// which setMenu and hide use to reach a known starting point.
void inventory::close(bool force, bool farther, bool instant) {
    if (!isopen && !force) return;
    // Cleared before the steps that send events, so an unforced close called by a listener returns
    // at once.
    isopen = false;
    if (scroll) scroll->cancelAutoScroll();
    closeInfo();
    selectIdx(0);
    if (!instant) popups::kit::playSound("swoosh3");
    removeCatcher();
    if (auto a = app(); a && a->coind) a->coind->hide();
    setState("closing");
    // For a width of 500 the shelf ends at -516, or at -536 with farther. An instant close still
    // slides, for 1 ms, so "closed" is announced in the same way as after a normal one.
    slideTo(-dwidth - 16 - (farther ? 20 : 0), instant ? 1 : movetime, "closed");
}

// Closes while hidden_ is still false, then sets it so that open refuses until show is called.
// show brings the group back but opens no tab.
void inventory::hide() {
    close(true, false, true);
    hidden_ = true;
    group()->setVisible(false);
}

void inventory::show() {
    if (session()["disabledEgg"].truthy()) return;
    hidden_ = false;
    group()->setVisible(true);
}

// ---- Information popup ----

void inventory::openInfo(const InventoryItemPtr& icon) {
    // One popup at a time: a second request is dropped, not queued.
    if (infodisabled || info || !icon || destroyed()) return;
    std::weak_ptr<inventory> weak = std::static_pointer_cast<inventory>(shared_from_this());
    std::weak_ptr<InventoryItem> wi = icon;
    // Makes a handler for a popup button. After a purchase the icon is refreshed before the
    // layout, because owning an item changes its place in the order, and passing the icon to
    // layout keeps it in view. The count in purchases goes to the user at teardown.
    auto refreshAndClose = [weak, wi](bool purchase) {
        return Value(platform::NativeFunction([weak, wi, purchase](const platform::Args&) -> Value {
            auto self = weak.lock();
            auto ic = wi.lock();
            if (ic) ic->refresh();
            if (self && purchase && ic) self->layout(ic);
            if (self) self->closeInfo();
            if (purchase && ic) {
                util::transitions::itemPurchased(ic->iconGroup, nullptr, tbl({{"tranScaleGroup", true}}));
                if (self) ++self->purchases;
            }
            return {};
        }));
    };
    auto justClose = Value(platform::NativeFunction([weak](const platform::Args&) -> Value {
        if (auto self = weak.lock()) self->closeInfo();
        return {};
    }));
    // True when an unowned item has been dragged out of the deadzone; for a plain tap
    // outOfDeadzone is false.
    bool invalid = outOfDeadzone && !icon->item->owns();
    Value args = tbl({{"item", Value(icon->item)},
                      {"params", icon->params},
                      {"slideTransition", true},
                      {"useContainerGroup", true},
                      {"holdPurchases", holdPurchases},
                      {"blockPurchases", blockPurchases},
                      {"leaveRightFree", neverclose},
                      {"invalidItem", invalid},
                      {"shelf", Value(std::static_pointer_cast<platform::Object>(shared_from_this()))},
                      {"retract", tbl({{"onRelease", refreshAndClose(false)}})},
                      {"buttons", tbl({{"buyCoin", tbl({{"onRelease", refreshAndClose(true)}})},
                                       {"buyCharmArmed", tbl({{"onRelease", refreshAndClose(true)}})},
                                       {"buyCoinRed", tbl({{"onRelease", justClose}})},
                                       {"buyCharmRed", tbl({{"onRelease", justClose}})}})}});
    info = util::namedPopups::open("iteminfo", args).as<popups::Handle>();
    icon->removeNewBadge();
    infoTab = currentTab;
    // Kept so that selectIdx can open the same popup again after a rebuild.
    session().set("inventoryInfo", icon->item->id);
    // The display group's dispatch makes `target` the group itself, so the popup and the item
    // travel beside it as well.
    group()->dispatchEvent(tbl({{"name", "evtItemInfoPopupOpened"},
                                {"argPopup", Value(info)},
                                {"argItem", Value(icon->item)},
                                {"target", tbl({{"argPopup", Value(info)}, {"argItem", Value(icon->item)}})}}));
    foodReaction(icon->item, true);
}

// Closes the popup, tells the listeners, and returns the egg's actor to its default mood.
void inventory::closeInfo(const Value& options) {
    if (!info) return;
    auto popup = info;
    // Cleared before the event and the popup's own close, so a call that comes back here from
    // either of them finds nothing to do.
    info = nullptr;
    if (auto g = group()) g->dispatchEvent(tbl({{"name", "evtItemInfoPopupClosed"}, {"target", tbl({{"argPopup", Value(popup)}})}}));
    if (auto egg = session()["egg"].as<data::models::modelEgg>()) {
        if (auto actor = egg->getActor()) {
            actor->setMood("default");
            actor->poseInv(kLeanRight);
        }
    }
    popup->close(options);
    session().set("inventoryInfo", Value());
}

void inventory::onInfoFn(const Value& command) {
    std::string cmd = command["cmd"].toString();
    if (cmd == "close") closeInfo();
    else if (cmd == "layout") layout(command["item"].as<InventoryItem>());
}

// Sets the actor's mood by the food's categories. Liked and disliked at once count as neither: an
// egg that likes fruit and dislikes orange shows no verdict on {fruit, orange}. Being sick of the
// food overrides all of that. Without a verdict, lookForm resets the mood when a popup opens,
// while the start of a drag leaves it alone.
void inventory::foodReaction(const ItemPtr& item, bool lookForm) {
    if (!item || !item->def["food"].truthy()) return;
    auto egg = session()["egg"].as<data::models::modelEgg>();
    Value cats = item->def["categories"];
    if (!egg || !cats.isTable() || !egg->data.isTable()) return;
    Value like = egg->data.path("basePref.like"), dislike = egg->data.path("basePref.dislike");
    bool liked = false, disliked = false;
    for (const auto& c : categoryNames(cats)) {
        liked = liked || prefHas(like, c);
        disliked = disliked || prefHas(dislike, c);
    }
    std::string verdict = liked && !disliked ? "like" : disliked && !liked ? "dislike" : "";
    if (egg->isSickOfFood(item->id)) verdict = "dislike";
    auto actor = egg->getActor();
    if (!actor) return;
    if (verdict == "like") actor->setMood("superexcited");
    else if (verdict == "dislike") actor->setMood("disgusted");
    else if (lookForm) actor->setMood("default");
    else return;
    actor->poseInv(kLeanRight);
}

// ---- Touches and drags ----

platform::GroupPtr inventory::proxyParent() const {
    // The proxy goes into the shelf's parent, so it stays under the finger while the shelf slides
    // away.
    if (auto p = group() ? group()->parent() : nullptr) return p;
    return display::stage();
}

void inventory::clearTouchedItem() {
    if (touched) touched->deselect();
    touched = nullptr;
}

// Once the shelf scrolls, no icon counts as touched, so lifting the finger afterwards opens no
// popup.
void inventory::moving() { clearTouchedItem(); }

// Handles touches on an icon in the list. A draggable one gets a proxy that takes the focus, so
// the rest of that touch goes to onSelectedMove; the later phases here serve icons that started no
// drag. True means the touch is used up.
bool inventory::onItemTouch(const InventoryItemPtr& icon, const Value& e) {
    if (scroll && scroll->isAutoScrolling()) return true;
    std::string phase = e["phase"].toString();
    if (phase == "began") {
        touched = icon;
        began = e;
        // False leaves the touch to the scroller. A proxy already in selected also blocks a second
        // drag.
        if (nodrag || !icon->item->isType(DBTypes::DRAGGABLE) || selected) return false;
        double ex = e["x"].toNumber(), ey = e["y"].toNumber();
        auto parent = proxyParent();
        auto local = parent->contentToLocal(ex, ey);
        auto proxy = icon->clone(local.x, local.y);
        parent->insert(proxy->ui);
        proxy->update();
        // Unseen but touchable from the start: the proxy follows the finger at once and fades in
        // only when the move leaves the deadzone.
        proxy->ui->setAlpha(0);
        proxy->ui->setHitTestable(true);
        icon->select();
        if (!icon->item->owns()) {
            proxy->owns = false;
            if (proxy->icon) {
                auto fx = proxy->icon->setFillEffect("filter.colorMatrix");
                // Keeps 0.8 of the red and 0.2 of the green and blue, so an item the player does
                // not own looks reddish while dragged.
                if (fx) fx->params->setVector("coefficients", {0.8, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1});
            }
        }
        std::weak_ptr<inventory> weak = std::static_pointer_cast<inventory>(shared_from_this());
        proxy->stopDrag = [weak]() {
            if (auto self = weak.lock()) self->clearItem();
        };
        proxy->ui->addEventListener("touch", [weak](const Value& ev) -> Value {
            auto self = weak.lock();
            return self ? Value(self->onSelectedMove(ev)) : Value();
        });
        selected = proxy;
        outOfDeadzone = false;
        foodReaction(icon->item, false);
        focus::setFocus(proxy->ui, std::nullopt, Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
        return true;
    }
    if (touched != icon) return false;
    if (phase == "moved") {
        double dx = e["x"].toNumber() - began["x"].toNumber(), dy = e["y"].toNumber() - began["y"].toNumber();
        // With a limit of 144, a move of 8 and 8 (128) is still a tap, while 8 and 9 (145) lets
        // the icon go.
        if (dx * dx + dy * dy > tapholddist) clearTouchedItem();
        return false;
    }
    if (phase == "ended") {
        // Clears touched first; the popup still gets its icon, as that comes in as a parameter.
        clearTouchedItem();
        openInfo(icon);
        return true;
    }
    clearTouchedItem();
    return false;
}

// Moves the proxy and decides what the touch is. Inside the deadzone it is undecided; a move to
// the right makes it a drag, a vertical one a scroll. A drag waits until the finger passes
// invDragCloseX: an owned item then leaves the shelf, and an unowned one gets its popup and goes
// back. Once the shelf is closed, each move is passed on as a "drag" event.
bool inventory::onSelectedMove(const Value& e) {
    auto proxy = selected;
    if (!proxy) return true;
    std::string phase = e["phase"].toString();
    double ex = e["x"].toNumber(), ey = e["y"].toNumber();
    if (phase == "moved") {
        auto parent = proxy->ui->parent();
        auto local = parent ? parent->contentToLocal(ex, ey) : platform::Point{ex, ey};
        proxy->setPosition(local.x, local.y);
        proxy->update();
        bool noDeadzone = e["noDeadzone"].truthy();
        double dx = ex - e["xStart"].toNumber(began["x"].toNumber());
        double dy = ey - e["yStart"].toNumber(began["y"].toNumber());
        Value self = Value(std::static_pointer_cast<inventory>(shared_from_this()));
        if (outOfDeadzone || noDeadzone) {
            if (!isopen) {
                group()->dispatchEvent(tbl({{"name", "drag"}, {"item", Value(proxy)}, {"ev", e}}));
            } else if (ex > invDragCloseX) {
                if (proxy->owns) {
                    // With neverclose the shelf stays open, so the "started" event goes out again
                    // on each move past the line.
                    if (!neverclose) close();
                    proxy->useLarge();
                    group()->dispatchEvent(tbl({{"name", "drag"}, {"item", Value(proxy)}, {"ev", e}, {"started", true}}));
                } else {
                    auto icon = touched;
                    // Has to come before stopDrag, which clears both touched and outOfDeadzone;
                    // openInfo reads the latter to mark the item as invalid.
                    openInfo(icon);
                    auto view = qvl1100::APP() ? qvl1100::APP()->currentView : nullptr;
                    auto into = view ? view->group() : display::stage();
                    poofAnimation(tbl({{"x", ex}, {"y", ey}, {"xScale", 1}, {"yScale", 1}, {"parent", Value(into)}}));
                    stopDrag(e, false);
                }
            }
            return true;
        }
        // Signed on purpose of the test: only a move to the right, towards the scene, starts a
        // drag. It is tried before the vertical one, so 20 across and 30 down is a drag.
        if (dx > B("INV_DEADZONE_HORIZONTAL").toNumber(14)) {
            outOfDeadzone = true;
            platform::TransitionOptions o;
            o.time = 100;
            platform::engine().transitions.to(proxy->ui, {{"alpha", 1}}, o);
            platform::runtime().dispatchEvent(tbl({{"name", "drag"}, {"item", Value(proxy)}, {"ev", e}, {"dragOut", true}}));
            return true;
        }
        if (std::abs(dy) > B("INV_DEADZONE_VERTICAL").toNumber(12)) {
            // The touch becomes a scroll of the shelf, begun where it began.
            stopDrag(e, false);
            clearTouchedItem();
            // The scroller never saw this touch begin, so it is given a made-up start at the
            // original point, followed by the present move.
            Value start = tbl({{"name", "touch"}, {"phase", "began"}, {"x", e["xStart"]}, {"y", e["yStart"]},
                               {"xStart", e["xStart"]}, {"yStart", e["yStart"]}, {"id", e["id"]},
                               {"target", Value(scroll->ui)}});
            scroll->onTouch(start);
            // A copy, so that changing the target does not alter the event others may still be
            // reading.
            Value move = Value(e.table()->deepCopy());
            move.set("target", Value(scroll->ui));
            scroll->onTouch(move);
        }
        return true;
    }
    if (phase == "ended") {
        // Released inside the deadzone, the touch was a tap. The popup opens first because endDrag
        // clears touched.
        if (!outOfDeadzone && !e["noDeadzone"].truthy()) openInfo(touched);
        endDrag(e);
        return true;
    }
    stopDrag(e, false);
    return true;
}

void inventory::endDrag(const Value& e) { stopDrag(e, true); }

// Ends a drag in whatever way it came about. The focus and the proxy's listener go first, so no
// further touch reaches it while the listeners are being told. With drops false, the proxy
// disappears and no drop is announced.
void inventory::stopDrag(const Value& e, bool drops) {
    auto proxy = selected;
    if (!proxy) return;
    focus::clearFocus(Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
    outOfDeadzone = false;
    if (proxy->ui) proxy->ui->removeEventListener("touch");
    std::string phase = e["phase"].toString();
    // An empty phase stands for a call without an event, as from clearItem, and counts as a drop.
    if (drops && (phase == "ended" || phase.empty())) {
        Value ev = e.isNil() ? Value() : e;
        group()->dispatchEvent(tbl({{"name", "dropped"}, {"item", Value(proxy)}, {"ev", ev}}));
        group()->dispatchEvent(tbl({{"name", "drag"}, {"item", Value(proxy)}, {"ev", ev}, {"ended", true}}));
        if (onDrop) onDrop(proxy, ev);
    }
    proxy->destroy();
    // A drop listener may have put another proxy in selected; that one and its touched icon are
    // then left alone.
    if (selected == proxy) {
        selected = nullptr;
        clearTouchedItem();
    }
}

void inventory::clearItem() { stopDrag(Value(), true); }

// Ends the shelf without the steps of close: no closing event for the tab, no sound and no slide.
// The memory is taken first because remAll closes the popup and so clears its session key. The
// base class comes last, as the steps before it still use the group.
void inventory::teardown() {
    // The scene going away is no close by the player: a shelf made again comes back as left.
    Memory memory = Memory::take();
    if (holdPurchases) {
        if (auto user = data::models::sessionUser()) user->countPurchasesAtRaVudez(purchases);
    }
    if (auto a = app(); a && a->coind) a->coind->setHouseHide(true).setBankHide(true);
    // The proxy is destroyed directly and not through stopDrag, so no "dropped" event is sent from
    // a scene that is going away.
    if (selected) {
        focus::clearFocus(Value(std::static_pointer_cast<platform::Object>(shared_from_this())), kFocusName);
        selected->destroy();
        selected = nullptr;
    }
    remAll();
    if (supernavListener_) platform::runtime().removeEventListener(supernavListener_);
    supernavListener_ = 0;
    if (slide_) platform::engine().transitions.cancel(slide_);
    removeCatcher();
    memory.put();
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
