#pragma once
// The store item panel (`storeitminfo`): a modal panel with one item for sale (its icon, name,
// description and price in coins), a Cancel and a Buy button. Buy closes the panel first, then
// hands the shown record to the callback, so the callback may open another panel at once.
//
// Options: invitm (the item icon; required), record (the shown record {name, desc, cost}; when
// absent it is made from the icon's item: its "itm_" / "itmd_" texts and its coin cost),
// callback, parent and the other sprite options. Absent fields show "Name of Item",
// "description of item." and 25. The texts are shown as the record holds them, in ink on the
// cream panel and within it: a long name is drawn smaller, a long description at a smaller size.
// Buy carries the price beside its coin.

#include <functional>
#include <memory>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/comps/shelf/invitem.h"
#include "game/widgets/button.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"

namespace comps {

class storeitminfo : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.storeitminfo";
    static constexpr const char* kPanel = "art/menus/storeitmdetail.png";
    static constexpr const char* kCancel = "art/menus/bcancel.png";
    static constexpr const char* kBuy = "art/menus/bbuy.png";
    // How far in from the panel's edges the picture and the buttons stand (the ink rim takes 18 at
    // the panel's scale).
    static constexpr double kInset = 30;
    // The texts' right edge (and the description's sides) from the panel's edges.
    static constexpr double kTextInset = 40;
    static constexpr double kGap = 12;
    static constexpr double kButtonW = 150, kButtonH = 80;
    static constexpr double kSmallestBody = 20;

    static std::shared_ptr<storeitminfo> create(const platform::Value& options) { return make<storeitminfo>(options); }
    const char* typeName() const override { return "storeitminfo"; }

    platform::ImageObjectPtr bg;
    platform::Value closefn;
    std::shared_ptr<InventoryItem> itm;
    platform::Value data;
    std::shared_ptr<qvl1000::qvImageButton> bcancel;
    // The price on it, beside the coin.
    widgets::ButtonPtr bbuy;
    platform::TextObjectPtr title, body, costt;

    void init(const platform::Value& options) override;
    void close();
    // The record shown for an item icon: {name, desc, cost} of its item.
    static platform::Value recordFor(const InventoryItem& icon);
    void buy();
};

}  // namespace comps
