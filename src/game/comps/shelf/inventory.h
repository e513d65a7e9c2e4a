#pragma once
// The inventory shelf ("Inventory"): the panel that slides in from the left with one tab per item
// category the host asks for (setMenu). A tab shows the loaded item tables' items of its types as
// item icons on shelves in an icon scroller; a tap opens the item information popup; a draggable
// item (food, hygiene, medicine, books, spells) pulled right out of the panel closes it and becomes
// a drag proxy for the host. The "minigames" tab shows the minigame buttons instead.
//
// Hosts (the care scene; the stores with neverclose, holdPurchases, nodrag):
//   auto shelf = comps::inventory::create(tbl({{"parent", sceneGroup}, {"x", 0}, {"y", 0}}));
//   shelf->setMenu(arr({"food", "hygene"}));       // after loading those item tables
//   shelf->ui->addEventListener("drag", ...);       // {item = proxy, ev, started | ended}
//   shelf->onDrop = [](auto proxy, const Value& ev) { ... ev.x, ev.y: where the item was let go };
//   each frame: shelf->update();  at the end: shelf->destroy();
// Events on `ui`: "statechange", "drag", "dropped", "evtItemInfoPopupOpened", "evtItemInfoPopupClosed";
// Runtime: "drag" with dragOut, "evtInventoryOpened", "evtInventoryClosed"; listened: "evtSupernavOpened".
//
// Input focus: the drag proxy holds it as "inventory", the scroller as "iconscroller", never both.
// Session memory (APP.session): inventoryIdx, inventoryScrollY, inventoryInfo.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/comps/hud/iconscroller.h"
#include "game/comps/shelf/invitem.h"
#include "game/widgets/popups/base.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"

namespace comps {

class inventory : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.inventory";
    static constexpr const char* kFocusName = "inventory";
    static constexpr const char* kPanel = "art/menus/inventory/bx_shelf_landscape.png";
    static constexpr const char* kShelfUnit = "art/menus/inventory/bx_shelf_unit.png";
    static constexpr const char* kAttention = "art/global_assets/icon/icon_attention.png";

    static std::shared_ptr<inventory> create(const platform::Value& options = {}) { return make<inventory>(options); }
    const char* typeName() const override { return "Inventory"; }

    struct Tab {
        platform::GroupPtr group;
        platform::ImageObjectPtr bg;
        int idx = 0;  // 1-based; 0 makes the tab close the shelf
        double closedX = 0, selectedX = 0, unselectedX = 0;
        std::string name, tid, icon;
        platform::Value types;  // list of type names
        platform::DisplayObjectPtr attention;
    };

    // Tab definitions by name: {icon, tid, types}.
    static platform::Value tabDefinitions();

    std::vector<Tab> tabs;
    std::vector<InventoryItemPtr> list;
    InventoryItemPtr selected;  // the drag proxy
    InventoryItemPtr touched;
    bool isopen = false;
    std::string state = "none";
    int selectedidx = 0;
    int currentTab = 0;  // the selected tab's position, 0 when none
    bool neverclose = false, nodrag = false, infodisabled = false, tabsdisabled = false;
    bool holdPurchases = false, blockPurchases = false;
    platform::Value exclude;
    std::vector<platform::DisplayObjectPtr> blockCloseObjects;
    iconscrollerPtr scroll;
    platform::ImageObjectPtr bgf;
    std::shared_ptr<popups::Handle> info;  // the item info panel (a popups::iteminfo, opened by name)
    int infoTab = 0;
    int purchases = 0;
    double movetime = 250, dwidth = 500, tapholddist = 144, invDragCloseX = 560;
    platform::Value dataMap;
    // Called after "dropped" with the proxy and the touch event (none for clearItem).
    std::function<void(const InventoryItemPtr&, const platform::Value&)> onDrop;

    void init(const platform::Value& options) override;
    void update() override;

    // Tab names; nil closes the shelf for good (no tabs).
    void setMenu(const platform::Value& names);
    void selectIdx(int i);
    std::optional<int> getIdx() const;
    // On "began" selects the touched tab's idx; always takes the touch.
    bool selectMenu(const platform::Value& event, Tab* tab = nullptr);
    void setItems(const std::vector<ItemPtr>& items);
    void addItems(const std::vector<ItemPtr>& items);
    void setData(const platform::Value& map);
    void remAll();
    void remItem(const InventoryItemPtr& icon);
    InventoryItemPtr getItem(const std::string& id) const;
    void scrollToItem(const std::string& id);
    void layout(const InventoryItemPtr& keep = nullptr);
    void layoutShelves(const std::vector<std::pair<double, double>>& rows);
    // Icons and planks far from the view are left out of the screen's walk.
    void cullToView();
    RunInView iconRun_, plankRun_;
    void sortItemList();
    void setMinigames();
    void open();
    void close(bool force = false, bool farther = false, bool instant = false);
    void show();
    void hide();
    void openInfo(const InventoryItemPtr& icon);
    void closeInfo(const platform::Value& options = {});
    void onInfoFn(const platform::Value& command);
    void clearItem();
    bool onItemTouch(const InventoryItemPtr& icon, const platform::Value& event);
    bool onSelectedMove(const platform::Value& event);
    void endDrag(const platform::Value& event);
    void stopDrag(const platform::Value& event, bool drops);
    void moving();
    void clearTouchedItem();
    void setState(const std::string& s);
    // Moves the shelf into another group (a scene's).
    void attach(const platform::GroupPtr& parent);

    platform::GroupPtr shelfImages, minigameGroup, tabsBack, tabsFront;
    platform::DisplayObjectPtr catcher;
    bool outOfDeadzone = false;
    platform::Value began;  // the began event of the touched icon

protected:
    void teardown() override;

private:
    platform::ListenerId supernavListener_ = 0;
    platform::TransitionHandle slide_;
    bool hidden_ = false;
    void fillTab(int i);
    void tabLook(Tab& t, const char* look);
    void foodReaction(const ItemPtr& item, bool lookForm);
    void makeCatcher();
    void removeCatcher();
    platform::GroupPtr proxyParent() const;
    void slideTo(double x, double ms, const std::string& endState);
};

using inventoryPtr = std::shared_ptr<inventory>;

}  // namespace comps
