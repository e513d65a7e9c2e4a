#pragma once
// The wardrobe shelf ("Wardrobe Inventory"): the clothes panel of the wardrobe room. The large
// layout shows five tabs (clothing, hats, hair, accessories, stickers) of item icons on shelves;
// a tap opens the item information (the popup in the room, the info panel without buying in the
// view-only mode of the pack contents). The small layout (the room's edit mode) lists the worn
// items with remove buttons; tapping a freely placed one selects it ("select"), holding one for
// B.tapToReorderTime starts a reorder that moves it up or down ("upitem" / "downitem", refused by
// the host with abort = true across layers). A second finger ends a reorder.
//
// Icons are made hidden and build their pictures only while in view (toggleItems), so a tab of a
// thousand clothes scrolls as one of fifty. Events on `ui`: "select", "remove", "upitem",
// "downitem", "newitem", "previewitem", "clearpreviewitem", "statechange"; runtime "clearNav",
// "evtInventoryOpened", "evtInventoryClosed".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/hud/iconscroller.h"
#include "game/comps/shelf/invitem.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"

namespace popups {
class Handle;
}

namespace comps {

class infoPanel;

class wardrobeInventory : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.wardrobeInventory";
    static constexpr int ModeNormal = 0, ModeViewOnly = 1;
    static constexpr const char* kFocusName = "wardrobeinventory";
    static constexpr const char* kPanelLarge = "art/menus/wardrobe/panel_wardrobe.png";
    static constexpr const char* kPanelSmall = "art/menus/wardrobe/panel_edit_wardrobe.png";
    static constexpr const char* kShelf = "art/menus/wardrobe/shelf_wardrobe.png";

    static std::shared_ptr<wardrobeInventory> create(const platform::Value& options = {}) {
        return make<wardrobeInventory>(options);
    }
    const char* typeName() const override { return "Wardrobe Inventory"; }

    struct Tab {
        std::string tid;
        platform::GroupPtr group;
        platform::ImageObjectPtr icon;
        int idx = 0;
    };
    // {tab id = {types, image}}: "sticker", "hat", "hair", "onsie", "acc".
    static platform::Value tabDefinitions();

    int mode = ModeNormal;
    double dwidth = 375, dwidthLarge = 375, dwidthSmall = 280;
    bool issmall = false;
    std::string state = "none";
    double tapholddist = 144;
    double touchHoldTime = 600;
    bool skipsort = false, removeable = false;
    std::vector<InventoryItemPtr> list;
    std::vector<Tab> tabs;
    std::vector<double> tabscrollpos;
    int selectedidx = 0;
    int infoidx = -1;
    std::shared_ptr<popups::Handle> info;  // a popups::iteminfo, opened by name
    std::shared_ptr<infoPanel> panelInfo;
    InventoryItemPtr iselect;
    bool isScrolling = false;
    bool reordering = false;
    iconscrollerPtr scroll;
    platform::GroupPtr shelves, tabsBack, tabsFront, freeGroup;
    platform::ImageObjectPtr panelLarge, panelSmall;
    platform::DisplayObjectPtr touchbg;
    platform::Value cellOptions;  // the nine cell and sizing settings for every icon
    // What the room prepares for the worn list, by the items' positions in setItems: records
    // {_stidx, _vis, _pdat, _state} copied onto the icons' params.
    std::vector<platform::Value> wornInfo;

    // Touch bookkeeping.
    InventoryItemPtr titem;
    platform::Value pressEvent;
    std::optional<double> touchon;
    std::optional<double> reordereid;
    std::optional<double> grabDy, grabScroll, wantedY;
    double thumbminy = 0, thumbmaxy = 0, startX = 0, startY = 0;

    void init(const platform::Value& options) override;
    void update() override;

    void setMenu(const platform::Value& names = {});
    void selectIdx(int n);
    std::optional<int> getIdx() const;
    // The tab of an item's type bits (sticker, hat, hair, onsie, acc in that order), or null.
    const Tab* getTabWithType(uint32_t typeBits) const;
    void setItems(const std::vector<ItemPtr>& items, bool keepOrder = false, bool removeableItems = false,
                  bool showAll = false);
    void addItems(const std::vector<ItemPtr>& items, bool showAll = false);
    void remAll(bool noscrollreset = false);
    void remItem(const InventoryItemPtr& icon);
    void layout(bool keepWornOrder = false);
    void layoutShelves(const std::vector<std::pair<double, double>>& rows);
    void sortItemList();
    void toggleItems();
    void refresh();
    // Shows every icon of an item with the same id (its picture comes back even out of view).
    void show(const ItemBase& item);
    void selectItem(const ItemPtr& item);
    // Selects the item's icon and scrolls its row into view; refused while the scroller scrolls
    // itself or the player holds it.
    void scrollToItem(const std::string& itemId);
    void smaller();
    void larger();
    // The small or large layout: panel, width, menu, touch area and scroller.
    void setLayout(bool small);
    void openInfo(const InventoryItemPtr& icon);
    void closeInfo();
    void onInfoFn(const platform::Value& command);
    void setState(const std::string& s);
    bool onItemTouch(const InventoryItemPtr& icon, const platform::Value& event);
    void clearTouchedItem();
    void moving();
    void startReorder();
    bool onReorder(const platform::Value& event);
    void updateReordering();
    void cancelReordering();
    void saveScrollPos(bool reset = false);
    // The first store product whose id is the item's or whose pack unlocks it; the store table
    // is loaded only for the look-up when nothing held it.
    static ItemPtr findUnlockableProduct(const std::string& itemId);
    static bool findItemInPack(const ItemBase& product, const std::string& itemId);
    // Icons shown (not culled) now.
    int shownCount() const;

    // Dragging an owned item out of the large layout (the room dresses the egg with it): "drag"
    // events on `ui` {item = the drag proxy, bitem = the shelf icon, ev = the touch, started |
    // ended}. A touch that moves sideways past the tap distance starts it; the proxy follows the
    // finger until it lifts.
    InventoryItemPtr dragProxy, dragFrom;
    void startDrag(const InventoryItemPtr& icon, const platform::Value& touch);
    bool onDragTouch(const platform::Value& touch);
    // Ends a drag in progress without a drop (the room goes).
    void cancelDrag();
    // Whether the drag icon's drawn box overlaps the shelf's touch area, both on the screen; a
    // touching edge counts.
    bool isOver(const InventoryItem& dragIcon) const;

protected:
    void teardown() override;

private:
    platform::ListenerId supernavListener_ = 0;
    platform::TransitionHandle holdTween_;
    std::vector<InventoryItemPtr> shown_;
    size_t firstShown_ = 0;  // where the run of icons in view began last frame
    RunInView planks_;  // the shelves' planks shown
    platform::TimerHandle autoScrollTimer_;  // the icons toggleItems showed last
    double rowSpace() const;
    double cellSpace() const;
    double firstX() const;
    double firstY() const;
    void makeScroller();
    void selectTab(Tab& t, bool selected);
    std::weak_ptr<wardrobeInventory> weakSelf();
    double now() const;
};

using wardrobeInventoryPtr = std::shared_ptr<wardrobeInventory>;

}  // namespace comps
