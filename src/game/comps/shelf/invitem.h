#pragma once
// The item icon (`InventoryItem`): one item drawn in a shelf cell, with the owned look (spotlight,
// count and uses badges) or the non-owned look (flag, stock banner with the grey picture, alert,
// price tag), the time-dependent display state `params` (availability window, sale, stock) that the
// item information popup shares, selection glow, hiding, the remove button, the large form for
// dragging and the meter of the cleaning microgame. Layout values come from `TweakUI`.
// In the wardrobe (`vmode`) clothes are shown worn by the maneggquin and stickers lie on a sticker
// page; an outfit pack shows the gold maneggquin wearing the pack's clothes.
//
// Hosts listen for "touch" on the icon's `ui` and find the icon through ownerOf (the group's owner).
// Sale percentages are whole numbers, floor((normal - sale) * 100 / normal), so 10 -> 8 is 20 %.
// Times never run backwards for an icon: a refresh with an earlier clock uses the latest time seen.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/data/items/ItemBase.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

class InventoryItem : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.invitem";
    static constexpr const char* kGlow = "art/menus/inventory/itemglow.png";
    static constexpr const char* kSpotlight = "art/menus/inventory/spotlight.png";
    static constexpr const char* kAlert = "art/global_assets/icon/icon_attention.png";
    static constexpr const char* kUsesTag = "art/menus/inventory/taguses.png";
    static constexpr const char* kCountTag = "art/menus/inventory/icon_stacking.png";
    static constexpr const char* kRemove = "art/global_assets/buttons/btn_remove.png";
    static constexpr const char* kMeter = "art/global_assets/misc_panels/meter_small.png";
    static constexpr const char* kMeterMask = "art/global_assets/misc_panels/meter_small_mask.png";
    static constexpr const char* kBoxCharms = "art/menus/wardrobe/bx_charms.png";
    static constexpr const char* kBoxCoins = "art/menus/wardrobe/bx_coins.png";
    // The price tag's ink rim and the space inside it on the right.
    static constexpr double kPriceTagRim = 8;
    static constexpr const char* kStickerPage = "art/menus/inventory/sticker_page.png";

    static std::shared_ptr<InventoryItem> create(const platform::Value& options) {
        return make<InventoryItem>(options);
    }
    const char* typeName() const override { return "InventoryItem"; }

    ItemPtr item;
    platform::Value params;  // ItemIconParams, shared with the item information popup
    double dw = 100, dh = 100, itemX = 50, itemY = 50;
    int IconSizeMode = 0;
    platform::Value IconSizeData;
    double BackgroundScaleX = 1, BackgroundScaleY = 1;
    bool ScaleBackgroundToItemSpaceSize = false, KeepBackgroundAspectRatio = false, KeepIconAspectRatio = false,
         KeepIconSizeIfSmaller = false;
    bool charmItem = false, isOutfit = false, isSticker = false, isBodyPart = false, isManegguin = false;
    bool large = false, vmode = false, rmode = false, smode = false;
    std::optional<double> scaleOnEgg;
    bool hidden = false, usinglarge = false, nohide = false, ownedItem = false;
    platform::ImageObjectPtr bg;
    platform::DisplayObjectPtr icon;
    platform::DisplayObjectPtr hg;
    platform::DisplayObjectPtr removeButton;
    platform::DisplayObjectPtr meterBar;
    double meterWidth = 0;
    std::optional<double> lastTimeUpdate;

    platform::GroupPtr backgroundGroup, underIconGroup, iconBackgroundGroup, iconManeggquinGroup, iconGroup,
        overIconGroup, usesIconGroup, countIconGroup, meterGroup;

    // The maneggquin inside iconManeggquinGroup, back to front: back pictures, the figure, the
    // clothes, front pictures; a sticker icon has its sticker page there instead.
    platform::GroupPtr manImgB, manProp, manImg, manImgF;
    platform::DisplayObjectPtr stickerPage;
    double ManeggquinScale = 1, manX = 0, manY = 0, manW = 0, manH = 0;
    // Clothes are put on once per icon; a rebuilt normal form keeps them.
    bool dressed = false;

    // Set on drag proxies by the shelves: false for an item the player does not own.
    bool owns = true;
    // A drag proxy's hook: ends the drag as a drop.
    std::function<void()> stopDrag;

    void init(const platform::Value& options) override;

    void refreshDynamicState(std::optional<double> nowTime = std::nullopt);
    bool isItemAvailable() const;
    void refresh();
    InventoryItem* useNormal();
    void useLarge(bool force = false);
    platform::DisplayObjectPtr getIcon(const platform::GroupPtr& group, const platform::GroupPtr& back,
                                       const platform::GroupPtr& front);
    void showOwned(bool force = false);
    void showNonOwned(bool force = false);
    void uses(std::optional<double> n);
    void count(std::optional<double> n);
    void hide(bool force = false);
    void show(bool force = false);
    static void removeIcon(const platform::DisplayObjectPtr& obj);
    void showRemove();
    void click();
    void showMeter();
    void setMeter(double fraction);
    void hideMeter();
    void select();
    void deselect();
    void addGlowOutlineEffect();
    void clearGlowOutlineEffect();
    void removeNewBadge();
    // Flags: under, on, over, uses, count, background, meter, maneggquin.
    void ClearOtherGroups(std::initializer_list<const char*> flags);
    std::shared_ptr<InventoryItem> clone(double x, double y) const;

    // Box fit of an image into W by H; the scales given. byPicture measures the part of the box
    // the picture covers (a trimmed frame in a wide cell) instead of the whole box.
    static std::pair<double, double> fitToBox(platform::DisplayObject& img, double W, double H, bool keepAspect,
                                              bool byPicture = false);
    std::pair<double, double> sizeIconToMode(const platform::DisplayObjectPtr& img, std::optional<int> mode = std::nullopt,
                                             platform::Value data = {}, std::optional<bool> keepIfSmaller = std::nullopt,
                                             std::optional<bool> keepAspect = std::nullopt, bool byPicture = false);
    void setupBackgrounds(const std::string& path);

    // Layout accessors for the shelves' grid.
    void setPosition(double px, double py) {
        x = px;
        y = py;
    }
    double layoutWidth() const { return dw; }
    double layoutHeight() const { return dh; }
    double top(double o = 0) const { return (ui ? ui->y() : 0) + o; }
    double bottom(double o = 0) const { return top(o) + dh; }
    double reltop(double o = 0) const { return o; }
    double relbottom(double o = 0) const { return o + dh; }
    double relleft(double o = 0) const { return o; }
    double relright(double o = 0) const { return o + dw; }

    // Overlays.
    void updateOverlays();
    void processSpotlightOverlay(platform::GroupPtr group = nullptr);
    void processFlagsOverlay();
    void processFlagsOverlays(const platform::Value& flags);
    void processStockOverlay();
    void processAlertOverlay();
    void processPriceOverlay();
    void processManeggquin();
    void processSticker();
    // Puts one clothing piece on the maneggquin: the item given, else the id (in the table, loaded
    // for this call when it is not). False when none was found.
    bool AddProp(const std::string& id, const std::string& table = "", const platform::Value& placement = {},
                 ItemPtr piece = nullptr);
    // Dresses the maneggquin with this outfit pack's clothes.
    void BuildOutfit();
    // The amount on the price tag.
    double priceAmount() const;

    static platform::Value Params2Flag(const platform::Value& params);
    // The flag art of a flag set ("" for none).
    static std::string getFlagOverlay(const platform::Value& flags);
    static std::string Params2File(const platform::Value& params);
    // Whole-number discount: floor((normal - sale) * 100 / normal); 100 for a free sale.
    static double salePercent(double normal, double sale);

protected:
    void teardown() override;

private:
    platform::ListenerId restockListener_ = 0;
    platform::GroupPtr newGroup(const char* name);
    void banner(const platform::Color& fill, const platform::Color& textColor, const std::string& text,
                const char* kind);
    void setGrey(bool on);
};

using InventoryItemPtr = std::shared_ptr<InventoryItem>;

// The icon a touched display object belongs to (walking up its parents), or null.
InventoryItemPtr iconOf(const platform::DisplayObjectPtr& obj);

}  // namespace comps
