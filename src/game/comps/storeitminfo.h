#pragma once
// The store item panel (`storeitminfo`): a modal panel with one item for sale (its icon, name,
// description and price in coins), a Cancel and a Buy button. Buy closes the panel first, then
// hands the shown record to the callback, so the callback may open another panel at once.
//
// Options: invitm (the item icon; required), record (the shown record {name, desc, cost}; when
// absent it is made from the icon's item: its "itm_" / "itmd_" texts and its coin cost),
// callback, parent and the other sprite options. Absent fields show "Name of Item",
// "description of item." and 25. The texts are shown as the record holds them.

#include <functional>
#include <memory>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/comps/invitem.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"

namespace comps {

class storeitminfo : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.storeitminfo";
    static constexpr const char* kPanel = "art/menus/storeitmdetail.png";
    static constexpr const char* kCancel = "art/menus/bcancel.png";
    static constexpr const char* kBuy = "art/menus/bbuy.png";

    static std::shared_ptr<storeitminfo> create(const platform::Value& options) { return make<storeitminfo>(options); }
    const char* typeName() const override { return "storeitminfo"; }

    platform::ImageObjectPtr bg;
    platform::Value closefn;
    std::shared_ptr<InventoryItem> itm;
    platform::Value data;
    std::shared_ptr<qvl1000::qvImageButton> bcancel, bbuy;
    platform::TextObjectPtr title, body, costt;

    void init(const platform::Value& options) override;
    void close();
    // The record shown for an item icon: {name, desc, cost} of its item.
    static platform::Value recordFor(const InventoryItem& icon);
    void buy();
};

}  // namespace comps
