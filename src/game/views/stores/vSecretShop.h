#pragma once
// The secret shop (`vSecretShop`): reached only by its module name. The animated shop-keeper sells
// the two foods of WHALE_SALES at extravagant prices on the single shelf tab "whale", beside a mock
// advertising poster, with the shop's ambience and his chatter every 5 to 30 s. The sale prices are
// written into the shared item definitions once the loading overlay is gone, and the catalogue
// prices come back when the shop goes; a shop destroyed before it wrote them changes nothing.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/data/items/ItemBase.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"

namespace comps {
class inventory;
}
namespace widgets {
class Button;
}

namespace game::views {

class vSecretShop : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vSecretShop";
    static std::shared_ptr<vSecretShop> create(const platform::Value& options = {}) { return make<vSecretShop>(options); }
    const char* typeName() const override { return "vSecretShop"; }
    static void registerView();
    vSecretShop() { name = "vSecretShop"; }

    struct Sale {
        comps::ItemPtr item;
        platform::Value originalCost, originalCharms;
        platform::Value sale;
    };
    std::vector<Sale> sales;
    std::vector<comps::ItemPtr> itemList;
    bool pricesWritten = false;
    std::shared_ptr<comps::inventory> inv;
    platform::DisplayObjectPtr mrZaruSprite;
    platform::GroupPtr backgroundGroup, inventoryGroup, overInventoryGroup, underZaruGroup, mrZaruGroup, overZaruGroup,
        previewItemGroup, foregroundGroup, posterGroup;
    platform::TimerHandle randDialogTimer;
    int chatter = 0;  // "zaru_dialog" plays so far
    std::shared_ptr<widgets::Button> exitButton;

    void init(const platform::Value& options) override;
    void update() override;
    void setPreviewItem(const comps::ItemPtr& item);
    void clearPreviewGroup();
    void startRandomDialog();
    void repeatRandomDialog();
    // Writes the sale prices into the definitions (once).
    void writePrices();

protected:
    bool onStart() override;
    void teardown() override;

private:
    platform::TransitionHandle bob_;
    void bobTo(double dy);
    std::weak_ptr<vSecretShop> weakSelf();
};

}  // namespace game::views
