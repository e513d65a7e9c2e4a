#pragma once
// The pack contents screen (`vCharmPackContents`): one store pack with its title, preview and
// description, what it contains in a view-only wardrobe shelf (its items to unlock, else its egg
// types), and a buy button while the player does not own it. Buying goes through
// comps::storeBuy: short of the price it takes nothing and offers the store instead; with
// holdPurchases the pack becomes one delivery. The item tables it needs are loaded beside the
// others (nothing is dropped) and those it loaded are unloaded when it goes.
//
// Options: pinfo (the pack's item object; required), holdPurchases.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/shelf/sceneServices.h"

namespace comps {
class wardrobeInventory;
}

namespace game::views {

class vCharmPackContents : public qvl1000::qvViewBase, public comps::ItemBadgeRule {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vCharmPackContents";
    static std::shared_ptr<vCharmPackContents> create(const platform::Value& options = {}) {
        return make<vCharmPackContents>(options);
    }
    const char* typeName() const override { return "vCharmPackContents"; }
    static void registerView();
    vCharmPackContents() { name = "vCharmPackContents"; }

    comps::ItemPtr productInfo;
    bool holdPurchases = false;
    std::shared_ptr<comps::wardrobeInventory> inv;
    std::vector<std::string> loadedHere;
    platform::DisplayObjectPtr buyButton;
    platform::GroupPtr panel;

    void init(const platform::Value& options) override;
    void update() override;
    bool needsBadge(const std::string&) override { return false; }
    bool getBeenThere(const std::string&) override { return true; }
    void setBeenThere(const std::string&) override {}
    // The store table's item object of an id (the table loaded only for the look-up).
    static comps::ItemPtr findPackInfo(const std::string& id);
    // The items the pack shows: its unlock lists, else its egg types.
    std::vector<comps::ItemPtr> contentItems() const;
    // Buys the pack; the result's name ("bought", "tooPoor", ...).
    std::string onTransactionComplete(const comps::ItemPtr& pack);

protected:
    bool onStart() override;
    void teardown() override;
};

}  // namespace game::views
