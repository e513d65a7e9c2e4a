#pragma once
// The reward icon: the picture of a reward (coins, charms, a ticket, a life potion, an egg type, a
// basket or an item) on its reward box, with the quantity in the yellow digits when above one.
//
// Options: parent, item, quantity, background (false: no box), bgPath (another box), challenge (a
// trophy over the box's corner), desaturate (everything greyed), and the sprite options. A sticker
// always stands on the sticker page. With a box (or page) the picture and its number are fitted to
// 75 % of it. An id no item table holds, or an egg reward without a frame, shows a labelled
// stand-in with the quantity and logs once per id. An item's table is loaded only for the moment:
// the item database keeps the tables it had.

#include <memory>
#include <string>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

class InventoryItem;

class rewardicon : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.rewardicon";
    static constexpr const char* DEFAULT_BG = "art/npc/bx_event_reward.png";
    static constexpr const char* kStickerPage = "art/menus/inventory/sticker_page.png";
    static constexpr const char* kTrophy = "art/menus/achievements/icon_trophy_512.png";
    static constexpr const char* kRewardSheet = "art/menus/referral/RewardsSpriteSheet.png";
    static constexpr const char* kTicketSheet = "art/menus/social/ticketsolo_spritesheet.png";
    static constexpr double kIconSize = 100;  // the side of a stand-in

    static std::shared_ptr<rewardicon> create(const platform::Value& options = {}) {
        return make<rewardicon>(options);
    }
    const char* typeName() const override { return "rewardicon"; }
    // The popup kit's "reward" part (the kit lies below the shelf items the icon draws).
    static void registerPart();

    std::string item;
    double quantity = 1;
    platform::ImageObjectPtr bg;       // the box or the sticker page; null when there is none
    platform::ImageObjectPtr box;      // the reward box, unless background is false
    platform::DisplayObjectPtr icon;   // the picture
    platform::GroupPtr content;        // the picture with its number
    platform::GroupPtr quantityText;   // the yellow digits, when the quantity is above one
    platform::DisplayObjectPtr challengeMark;  // the trophy of a challenge reward
    bool isSticker = false;
    bool standIn = false;              // the labelled stand-in is shown

    void init(const platform::Value& options) override;

    // {width 128, height 128, numFrames 7} and the reward ids that have a frame of it.
    static platform::Value REWARD_ICON_SHEET();
    static platform::Value REWARD_ICON_FRAMES();

    // The picture file of the plain kinds ("" for the others).
    static std::string pictureFor(const std::string& item);
    // An item's own picture from its prop sheet (a food, a toy ...), fitted to kIconSize; null when
    // the item database has no such item or no picture for it. The database keeps its tables.
    static platform::DisplayObjectPtr itemPicture(const std::string& id, const platform::GroupPtr& parent);
    // The owned-basket picture of the current house's type (the standard type's when unknown).
    static std::string basketPicture();
    // Greys a display object (a group: each child in turn) with "filter.desaturate" at 0.5.
    static void desaturate(const platform::DisplayObjectPtr& obj);

protected:
    void teardown() override;

private:
    std::shared_ptr<InventoryItem> itemIcon_;  // kept alive while shown
    platform::DisplayObjectPtr createItemIcon(const platform::GroupPtr& parent);
    platform::DisplayObjectPtr createEggIcon(const platform::GroupPtr& parent);
    platform::DisplayObjectPtr createStandIn(const platform::GroupPtr& parent);
};

}  // namespace comps
