#pragma once
// The shop-keeper's store and the spell store (`vMrZaruStore`): the inventory shelf in its buying
// mode with one tab per shop floor, the store's background and music, the merchandise poster of
// the outside web shop, and a maneggquin on which clothes and packs are previewed while their
// information is open. Opened from the online world's hub or while visiting it is the spell store
// (name "vSpellStore", floors "data.spellstore", bought items go straight to the inventory);
// otherwise the shop-keeper's store (floors "data.mrpeegstore", bought items become deliveries).
//
// Options: category (a StoreConsts value; "cmerch" opens the merchandise floor when the web shop
// is on, anything else opens as from the building), returnArgs (handed to the previous view).
// Item tables: the store loads its floors' tables and unloads, when it goes, only those it loaded.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/actor/maneggquin.h"
#include "game/views/backKey.h"
#include "platform/core/runtime.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"

namespace comps {
class inventory;
}
namespace widgets {
class Button;
}

namespace game::views {

class vMrZaruStore : public qvl1000::qvViewBase, public BackKeyAware {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vMrZaruStore";
    static constexpr const char* kStoreBackground = "art/neighborhood/store/bg_store.jpg";
    static constexpr const char* kSpellBackground = "art/nestara/spells/bg_store.jpg";
    static constexpr const char* kExitButton = "art/global_assets/buttons/btn_exit.png";

    static std::shared_ptr<vMrZaruStore> create(const platform::Value& options = {}) {
        return make<vMrZaruStore>(options);
    }
    const char* typeName() const override { return "vMrZaruStore"; }
    static void registerView();

    vMrZaruStore() { name = "vMrZaruStore"; }

    struct TabsData {
        std::vector<std::string> tabs;  // in display order
        std::vector<std::string> dbs;   // every floor's tables in floor order, repeats kept
    };
    // The tabs of a floor module; a "merchandise" floor only while webstoreOn.
    static TabsData getTabsData(const std::string& floorModule, bool webstoreOn);
    // Whether the local setting "webstoreFlag" is 1.
    static bool webstoreOn();

    bool spellStore = false;
    bool holdPurchases = true;
    // Opened at the charms category: the store offers the way charms come once it is up.
    bool charmsAsked = false;
    int initialTabIndex = 1;
    std::vector<std::string> dbs;
    std::vector<std::string> loadedHere;  // tables this store loaded (and unloads)
    bool wasMusicPlaying = false;
    platform::Value returnArgs;
    std::shared_ptr<comps::inventory> inv;
    platform::GroupPtr posterGroup;
    platform::DisplayObjectPtr previewManeggquin;
    double maneggquinscale = 1;
    std::shared_ptr<widgets::Button> exitButton;
    platform::GroupPtr backgroundGroup, underZaruGroup, mrZaruGroup, overZaruGroup, inventoryGroup,
        overInventoryGroup, previewItemGroup, foregroundGroup;
    platform::GroupPtr previewBackgroundGroup, maneggquinGroup, previewOnEggGroup, previewForegroundGroup;
    bool previewShown = false;

    void init(const platform::Value& options) override;
    void update() override;
    std::optional<std::string> handleABK() override;

    // The store's shelf: the inventory shelf in its buying mode with the store size settings.
    static std::shared_ptr<comps::inventory> makeShelf(const platform::GroupPtr& parent, bool holdPurchases);
    void createInvPanel();
    void destroyInvPanel();
    void createPoster();
    void onInventoryOpened(const platform::Value& event);
    void setPreviewItem(const comps::ItemPtr& item);
    void showPreview(bool shown);
    void clearPreviewGroup();
    void BuildOutfit(const comps::ItemBase& pack);
    // Draws an item on the maneggquin (the id in the table, or the given item); false when none.
    bool AddProp(const std::string& id, const std::string& table, const platform::Value& placement,
                 comps::ItemPtr item = nullptr);
    void backBtnHandler();
    comps::maneggquin::Layers previewLayers() const;
    comps::maneggquin::Figure previewFigure() const;

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool built_ = false;
    platform::ListenerId openedListener_ = 0;
    platform::TransitionHandle previewFade_;
    std::weak_ptr<vMrZaruStore> weakSelf();
    void after(double ms, std::function<void(vMrZaruStore&)> fn);
};

}  // namespace game::views
