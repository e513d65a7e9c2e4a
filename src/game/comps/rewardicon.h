#pragma once
// The reward icon: the picture of a reward (coins, charms, a ticket, a life potion, an egg type, a
// basket or an item) on its backing, with the quantity in the yellow digits when above one.
//
// Options: parent, item, quantity, background (false: no backing), bgPath (another backing),
// challenge (a trophy mark), desaturate (grey picture), and the sprite options. Until the item pictures exist, an egg type, a
// basket or an item without a picture shows a labelled stand-in of the item's name; an item of the
// item database shows its own picture.

#include <memory>
#include <string>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "platform/display/display.h"

namespace comps {

class rewardicon : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.rewardicon";
    static constexpr const char* DEFAULT_BG = "art/npc/bx_event_reward.png";
    static constexpr double kIconSize = 100;

    static std::shared_ptr<rewardicon> create(const platform::Value& options = {}) {
        return make<rewardicon>(options);
    }
    const char* typeName() const override { return "rewardicon"; }

    std::string item;
    double quantity = 1;
    platform::ImageObjectPtr bg;       // the backing, unless background is false
    platform::DisplayObjectPtr icon;   // the picture
    platform::GroupPtr quantityText;   // the yellow digits, when the quantity is above one
    platform::GroupPtr challengeMark;  // the trophy mark of a challenge reward

    void init(const platform::Value& options) override;
    // The picture file of an item id ("" for items without one yet).
    static std::string pictureFor(const std::string& item);
    // An item's own picture from its prop sheet (a food, a toy ...), fitted to the icon's square;
    // null when the item database has no such item or no picture for it.
    static platform::DisplayObjectPtr itemPicture(const std::string& id, const platform::GroupPtr& parent);
};

}  // namespace comps
