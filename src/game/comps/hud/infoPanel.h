#pragma once
// The item info panel (`infoPanel`, "infopanel"): a full-screen panel about one item with its
// picture and owned count, name and description, and, when buying is allowed, a quantity chooser
// (0 to 99), the total in coins and a buy button that confirms through the buy dialog.
//
// Options: item (required), parent, width, height, fn (the host's callback, called with
// {cmd = "bgclose" | "close" | "newitem" (item) | "layout"}), nobg, nobuy, nocount, centered.
// Buying is off with nobuy, in the tutorial, and for an unlockable item not yet unlocked.
//
// A purchase whose buy dialog is open keeps its quantity and item in the session
// (`infoPanelQuantity`, `infoPanelQuantityItem`), so a panel made again for the same item resumes
// it; a panel for another item starts at 1 and opens no dialog. The buy goes through
// comps::storeBuy: the balance is checked when confirmed, and an item that cannot be added costs
// nothing.

#include <functional>
#include <memory>
#include <string>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/data/items/ItemBase.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"

namespace comps {

class infoPanel : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.infoPanel";
    static constexpr const char* kBg = "art/menus/inventory/bgdescbig.png";
    static constexpr const char* kBgBuy = "art/menus/inventory/bgdescbuybig.png";
    static constexpr const char* kClose = "art/menus/panelinfoclose.png";
    static constexpr const char* kTag = "art/menus/inventory/tagcountpurple.png";
    static constexpr const char* kCountBox = "art/menus/inventory/bgbuycount.png";
    static constexpr const char* kArrow = "art/menus/inventory/arrowright.png";
    static constexpr const char* kBuy = "art/menus/bok.png";
    static constexpr const char* kCoin = "art/menus/inventory/dollarsign.png";
    static constexpr int kMaxQuantity = 99;

    static std::shared_ptr<infoPanel> create(const platform::Value& options) { return make<infoPanel>(options); }
    const char* typeName() const override { return "infopanel"; }

    ItemPtr item;
    int pcount = 1;
    double total = 0;
    double amount = 0;
    bool benabled = true;
    bool buying = false;  // the buying controls are shown
    bool priceless = false;
    double tagfontsize = 24;
    platform::Value fn;
    platform::DisplayObjectPtr scrim;
    platform::ImageObjectPtr bg, closeBtn, countBox, arrowMore, arrowLess, buyBtn, coinSign;
    platform::DisplayObjectPtr picture;
    platform::GroupPtr badge;
    platform::TextObjectPtr title, desc, quantityText, totalText, totalShadow;
    int64_t dialogId = -1;

    void init(const platform::Value& options) override;
    bool onBTouch(const platform::Value& event);
    void purchase();
    void onBuyConfirm(const platform::Value& dialogId, const std::string& answer);
    void adjustAmount(int delta = 0);
    void count(double n = 1);
    void hit(const std::string& text, double x, double y, const platform::Color* colour = nullptr);
    void coinupdate(const platform::Value& event);
    void close();
    // The kept quantity of the session for this item; 0 when none is kept for it.
    static int keptQuantity(const std::string& itemId);

protected:
    void teardown() override;

private:
    platform::ListenerId coinListener_ = 0;
    platform::DisplayObjectPtr began_;
    void send(const platform::Value& command);
    void redraw();
};

using infoPanelPtr = std::shared_ptr<infoPanel>;

}  // namespace comps
