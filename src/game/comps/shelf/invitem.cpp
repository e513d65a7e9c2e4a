/*
 * Builds and maintains one item icon: its background, picture or dressed figure, the owner's tags
 * (uses, count) and the overlays for items not owned (flag, stock banner, alert, price). init
 * reads the options, fills params through refreshDynamicState, makes the layer groups and then
 * takes one of three routes: hidden, large or normal. useNormal builds the picture and hands over
 * to showOwned or showNonOwned, which set ownedItem and end in updateOverlays; the overlays read
 * only params, ownedItem and the mode flags. So params must be brought up to date before any
 * redraw, as refresh does. Each pointer kept into a layer (icon, bg, hg, meterBar, the figure
 * layers) has to be dropped when that layer is emptied, which is the job of hide and
 * ClearOtherGroups.
 */
#include "game/comps/shelf/invitem.h"
#include "game/util/time/clock.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/data/items/clothslotspots.h"
#include "game/comps/actor/maneggquin.h"
#include "game/comps/shelf/sceneServices.h"
#include "game/data/tuning/TweakUI.h"
#include "game/data/db/DBTypes.h"
#include "game/shaders/outline.h"
#include "game/util/l10n.h"
#include "game/util/time/timestamp.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace comps {

using data::db::DBTypes;
using platform::tbl;
using platform::Value;
namespace display = platform::display;
namespace T = data::TweakUI;

namespace {

constexpr double kDay = 86400;
// Stands in for a negative stock figure. It must stay above the low-stock limit of 10 in
// processStockOverlay, or items without a stock limit would get a banner.
constexpr double kUnlimitedStock = 1000;
// Normal price assumed for a flat sale whose item has neither charms nor cost. A sale price of 50
// then gives (1000000 - 50) * 100 / 1000000 = 99.995, shown as 99%.
constexpr double kNoPrice = 1000000;

constexpr const char* kAddPropError = "_itm:AddProp() - unable to load item";

platform::GroupPtr newGroupIn(const platform::GroupPtr& parent, const char* name) {
    auto g = display::newGroup(parent);
    g->name = name;
    return g;
}


// Removes the children through removeIcon, so each one's own destroy runs before it leaves the
// screen. The loop walks a list taken beforehand, from last to first, because removal changes the
// group. A null group is ignored. Pointers held elsewhere to the children are not cleared here;
// the caller has to drop them.
void emptyGroup(const platform::GroupPtr& g) {
    if (!g) return;
    auto children = g->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) InventoryItem::removeIcon(*it);
}

// Seconds of a date record (local time); nullopt when it is none.
std::optional<double> dateSeconds(const Value& rec) {
    if (!rec.isTable()) return std::nullopt;
    Value t = platform::osTime(rec);
    if (!t.isNumber()) return std::nullopt;
    return t.toNumber();
}

// Only strings are parsed; anything else gives nullopt, and refreshDynamicState then ignores the
// whole window that the stamp belongs to.
std::optional<double> stampSeconds(const Value& text) {
    if (!text.isString()) return std::nullopt;
    return util::makeTimeStamp(text);
}

// The effect is set on the leaves, so groups are walked down to their pictures. Switching it off
// clears whatever fill effect a leaf has, not only the grey one.
void greyAll(const platform::DisplayObjectPtr& obj, bool on) {
    if (!obj) return;
    if (obj->isGroup()) {
        for (const auto& c : static_cast<platform::Group&>(*obj).children()) greyAll(c, on);
        return;
    }
    if (on) obj->setFillEffect("filter.grayscale");
    else obj->setFillEffect(platform::FillEffectPtr());
}

}  // namespace

// Climbs from the object through its parents until one is owned by an InventoryItem. Owners of
// other types are passed over, so a touch on a nested picture still finds its icon. Gives null
// when the top is reached without a match.
InventoryItemPtr iconOf(const platform::DisplayObjectPtr& obj) {
    for (auto o = obj; o; o = o->parent()) {
        if (auto owner = std::dynamic_pointer_cast<InventoryItem>(qvl1000::ownerOf(*o))) return owner;
    }
    return nullptr;
}

// Whole percent saved, rounded down: 3 -> 2 gives 33. A sale price of zero counts as 100% off and
// is tested first, so it holds even when the normal price is zero too; otherwise a normal price
// that is not positive gives 0.
double InventoryItem::salePercent(double normal, double sale) {
    if (sale == 0) return 100;
    if (!(normal > 0)) return 0;
    // Whole numbers: the floating form gives 19 for 10 -> 8.
    double n = std::round(normal), s = std::round(sale);
    // Multiplying before dividing keeps whole prices exact: (10 - 8) * 100 / 10 is 20 with no
    // fraction for floor to cut.
    if (n == normal && s == sale) return std::floor((n - s) * 100 / n);
    // The small addition keeps a result that rounding error left a hair under a whole number from
    // dropping a full percent.
    return std::floor((normal - sale) * 100 / normal + 1e-9);
}

platform::GroupPtr InventoryItem::newGroup(const char* nm) { return newGroupIn(group(), nm); }

// The order matters: the item and params come first, then the sizes, then the state taken from the
// definition, then the layers, and only then the pictures, since sizing reads dw, dh and bg and
// the overlays read params.
void InventoryItem::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    group()->name = "InventoryItem";
    item = options["item"].as<ItemBase>();
    params = tbl({});
    // Flags handed in by the host are copied only when present. The definition can switch them on
    // later but does not switch them off; newItem is the exception, as the badge rule below may
    // replace it either way.
    for (const char* f : {"limitedItem", "unlockedItem", "popularItem", "newItem", "featuredItem"})
        if (!options[f].isNil()) params.set(f, options[f]);

    dw = options["CellWidth"].toNumber(100);
    dh = options["CellHeight"].toNumber(100);
    itemX = dw * 0.5;
    itemY = dh * 0.5;
    IconSizeMode = static_cast<int>(options["IconSizeMode"].toNumber(0));
    IconSizeData = options["IconSizeData"];
    // BackgroundScale is the fallback for both axes, and either axis can still be set on its own.
    double bs = options["BackgroundScale"].toNumber(1);
    BackgroundScaleX = options["BackgroundScaleX"].toNumber(bs);
    BackgroundScaleY = options["BackgroundScaleY"].toNumber(bs);
    ScaleBackgroundToItemSpaceSize = options["ScaleBackgroundToItemSpaceSize"].truthy();
    KeepBackgroundAspectRatio = options["KeepBackgroundAspectRatio"].truthy();
    KeepIconAspectRatio = options["KeepIconAspectRatio"].truthy();
    KeepIconSizeIfSmaller = options["KeepIconSizeIfSmaller"].truthy();
    Value def = item ? item->def : Value();
    charmItem = def["charms"].toNumber(0) > 0;

    // A host that builds many icons can pass one nowTime for all of them; without it the wall
    // clock is read. This has to run before the pictures are built, because flags, banners and
    // alerts are drawn from the params it sets.
    refreshDynamicState(options["nowTime"].isNumber() ? std::optional<double>(options["nowTime"].toNumber())
                                                      : std::nullopt);
    params.set("restockTime", def["restock"].toNumber(7200));
    Value flags = def["flags"];
    if (flags["limited"].toBool()) params.set("limitedItem", true);
    if (flags["popular"].toBool()) params.set("popularItem", true);
    if (flags["new"].toBool()) params.set("newItem", true);
    if (flags["featured"].toBool()) params.set("featuredItem", true);
    if (def["new"].toBool()) params.set("newItem", true);
    // With a badge rule in force, the rule alone decides newItem and overwrites what the options
    // and the definition said: the item must need a badge, must not have been seen, and must not
    // be owned.
    if (auto rule = currentBadgeRule(); rule && item) {
        params.set("newItem", rule->needsBadge(item->id) && !rule->getBeenThere(item->id) && !item->owns());
    }

    // The four mode switches count only as real booleans; a number or string that would be truthy
    // leaves them off.
    smode = options["smode"].isBool() && options["smode"].toBool();
    large = options["large"].isBool() && options["large"].toBool();
    vmode = options["vmode"].isBool() && options["vmode"].toBool();
    rmode = options["rmode"].isBool() && options["rmode"].toBool();
    if (options["scaleOnEgg"].isNumber()) scaleOnEgg = options["scaleOnEgg"].toNumber();

    // Creation order is drawing order, so later groups lie over earlier ones: the background at
    // the bottom, then glow and spotlight, the figure or sticker page, the picture, the flags and
    // banners, and the tags and meter on top. Changing the order changes what covers what.
    backgroundGroup = newGroup("backgroundGroup");
    underIconGroup = newGroup("underIconGroup");
    iconBackgroundGroup = newGroup("iconBackgroundGroup");
    iconManeggquinGroup = newGroup("iconManeggquinGroup");
    iconGroup = newGroup("iconGroup");
    overIconGroup = newGroup("overIconGroup");
    usesIconGroup = newGroup("usesIconGroup");
    countIconGroup = newGroup("countIconGroup");
    meterGroup = newGroup("meterGroup");

    isOutfit = item && item->isType(DBTypes::PACKS);
    // Backgrounds are made before processSticker and processManeggquin run, since the background
    // size modes in sizeIconToMode measure bg. Mouths and eyes become body parts only with both
    // vmode and smode; they show just their background and get no picture, figure or remove
    // button.
    if (vmode && !large && item) {
        if (item->isType(DBTypes::STICKER)) isSticker = true;
        if (smode) {
            if (item->isType(DBTypes::MOUTH)) {
                isBodyPart = true;
                setupBackgrounds("art/menus/wardrobe/icon_mouth_layer.png");
            } else if (item->isType(DBTypes::EYES)) {
                isBodyPart = true;
                setupBackgrounds("art/menus/wardrobe/icon_eye_layer.png");
            } else {
                setupBackgrounds("art/menus/wardrobe/shelf_edit_wardrobe.png");
            }
        }
    }
    // A large outfit keeps the pack's own picture: its figure would never be dressed.
    if (isSticker) {
        processSticker();
    } else if (item && !large && !isBodyPart && (vmode || isOutfit)) {
        // Taken by outfits in any mode and by other pieces in vmode, but not by large icons,
        // stickers or body parts. Only the bare figure is set up here; useNormal dresses it, so a
        // hidden icon does not pay for its clothes until it is shown.
        isManegguin = true;
        processManeggquin();
    }

    // A hidden icon (out of a list's view) is left out of the screen's walk altogether: a long
    // list then costs the icons in view.
    if (options["hidden"].truthy()) {
        // No picture is built in this branch. The flag makes a later show() do that work, as
        // show() without force returns at once for an icon that is not hidden.
        hidden = true;
        if (ui) ui->setVisible(false);
    } else if (large) useLarge();
    else useNormal();

    // The listener holds a weak pointer so that the runtime does not keep the icon alive. It
    // reacts only to its own item's id, and teardown unregisters it.
    std::weak_ptr<InventoryItem> weak = std::static_pointer_cast<InventoryItem>(shared_from_this());
    restockListener_ = platform::runtime().addEventListener("evtRestockTimerExpired", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (self && !self->destroyed() && self->item && e["item_id"].toString() == self->item->id) self->refresh();
        return {};
    });
}

// The picture goes first, while the groups still exist, so that its own destroy is called through
// removeIcon; the base class then takes down the rest.
void InventoryItem::teardown() {
    if (restockListener_) platform::runtime().removeEventListener(restockListener_);
    restockListener_ = 0;
    removeIcon(icon);
    icon = nullptr;
    qvl1100::qvSpriteBase::teardown();
}

// Works out stock, availability and sale terms for one moment and leaves them in params; nothing
// is drawn. Callers redraw afterwards, as refresh does with showOwned or showNonOwned.
void InventoryItem::refreshDynamicState(std::optional<double> nowTime) {
    Value def = item ? item->def : Value();
    double stock = item ? item->getStock() : -1;
    params.set("stockLeft", stock < 0 ? kUnlimitedStock : stock);

    double now = nowTime ? *nowTime : util::clock::wallTime();
    // Time is not allowed to run backwards: if the latest time seen is 1000 and the clock now says
    // 990, 1000 is used. Without this, setting the clock back could reopen an expired window or
    // sale.
    if (!lastTimeUpdate) lastTimeUpdate = now;
    else if (now < *lastTimeUpdate) now = *lastTimeUpdate;
    else lastTimeUpdate = now;

    // Date records are preferred over date strings, and the two forms are not mixed. If either end
    // fails to parse, the availability params are left as they were.
    std::optional<double> start, end;
    if (def["availStart"].isTable() && def["availEnd"].isTable()) {
        start = dateSeconds(def["availStart"]);
        end = dateSeconds(def["availEnd"]);
    } else if (!def["startDate"].isNil() && !def["endDate"].isNil()) {
        start = stampSeconds(def["startDate"]);
        end = stampSeconds(def["endDate"]);
    }
    if (start && end) {
        if (now < *start) {
            params.set("notAvailableYet", true);
            // Whole days, rounded down: 36 hours before the start gives 1, and the last day before
            // it gives 0.
            params.set("daysTilAvailable", std::floor((*start - now) / kDay));
        } else if (*end < now) {
            params.set("availabilityExpired", true);
        } else if (*end - now > 0) {
            params.set("notAvailableYet", false);
            params.set("availabilityExpired", false);
            params.set("limitedItem", true);
            // Rounding down means the alert starts with just under eight days left: 7.9 days
            // counts as 7 and is marked, 8.0 is not.
            if (std::floor((*end - now) / kDay) <= 7) params.set("expiringItem", true);
        }
    }

    // Sale terms: flat fields, else a sale record.
    std::optional<double> sStart, sEnd, salePrice;
    // For flat sale fields the normal price is the charms price, then the coin cost, then
    // kNoPrice. A sale record instead carries its own normal price and counts only if that price
    // is a number.
    double normal = 0;
    if (def["saleStart"].isTable() && def["saleEnd"].isTable() && def["salePrice"].isNumber()) {
        sStart = dateSeconds(def["saleStart"]);
        sEnd = dateSeconds(def["saleEnd"]);
        salePrice = def["salePrice"].toNumber();
        normal = def["charms"].isNumber() ? def["charms"].toNumber()
                 : def["cost"].isNumber() ? def["cost"].toNumber()
                                          : kNoPrice;
    } else if (def["sale"].isTable()) {
        Value s = def["sale"];
        if (!s["startDate"].isNil() && !s["endDate"].isNil() && s["price"].isNumber()) {
            sStart = stampSeconds(s["startDate"]);
            sEnd = stampSeconds(s["endDate"]);
            normal = s["price"].toNumber();
            if (s["salePrice"].isNumber()) salePrice = s["salePrice"].toNumber();
        }
    }
    // A sale needs both ends, a sale price and a real difference from the normal price. The start
    // is inclusive and the end is not: with exactly zero seconds left, saleNow is already false.
    if (sStart && sEnd && salePrice && *salePrice != normal) {
        double left = *sEnd - now;
        if (now >= *sStart && left > 0) {
            double pct = salePercent(normal, *salePrice);
            double days = std::floor(left / kDay);
            params.set("saleNow", true);
            params.set("salesDaysLeft", days);
            params.set("normalPrice", normal);
            params.set("salePct", pct);
            params.set("salesText", platform::numberToString(pct) + "%");
            // expiringItem is shared with the availability window above, so the alert can mean
            // that either the item or its sale is about to end.
            if (days <= 7) params.set("expiringItem", true);
        } else {
            params.set("saleNow", false);
        }
    }
}

bool InventoryItem::isItemAvailable() const {
    return !params["notAvailableYet"].truthy() && !params["availabilityExpired"].truthy();
}

// Brings the params up to date first, since the overlays drawn by showOwned and showNonOwned
// depend on them. In smode and rmode the icon is treated as owned whatever the player has, which
// keeps prices, flags and stock banners off it. Large icons carry none of these and are skipped.
void InventoryItem::refresh() {
    if (large || destroyed()) return;
    refreshDynamicState();
    if ((item && item->owns()) || smode || rmode) showOwned(true);
    else showNonOwned(true);
}

// Gives null when there is no item or its source is something other than "local"; a missing source
// counts as local. Callers must cope with an icon that has no picture.
platform::DisplayObjectPtr InventoryItem::getIcon(const platform::GroupPtr& g, const platform::GroupPtr& back,
                                                  const platform::GroupPtr& front) {
    if (!item) return nullptr;
    Value src = item->def["source"];
    if (!src.isNil() && src.toString() != "local") return nullptr;
    return item->getIcon(g, false, back, front);
}

// Scales the object to the box and returns the scale used. byPicture measures the drawn part
// instead of the whole frame, so transparent margins do not make a picture small. If any side is
// zero nothing is changed and {1, 1} comes back, which also avoids a division by zero.
std::pair<double, double> InventoryItem::fitToBox(platform::DisplayObject& img, double W, double H, bool keepAspect,
                                                  bool byPicture) {
    const platform::Bounds drawn = img.drawnBox();
    double w = byPicture ? drawn.width() : img.width(), h = byPicture ? drawn.height() : img.height();
    if (W == 0 || H == 0 || w == 0 || h == 0) return {1, 1};
    double sx, sy;
    if (!keepAspect) {
        sx = W / w;
        sy = H / h;
    } else {
        // One scale serves both axes, led by the side that matters most. In a 100 x 100 box, 200 x
        // 50 is too wide only, so 0.5 gives 100 x 25. 50 x 80 fits both ways and its height is
        // nearer the box, so 1.25 gives 62.5 x 100. 200 x 150 is too big both ways and overhangs
        // more in width, so 0.5 gives 100 x 75. Gaps are compared in units, not as ratios.
        double s;
        if (W < w && h <= H) s = W / w;
        else if (H < h && w <= W) s = H / h;
        else if (w <= W && h <= H) s = std::abs(W - w) < std::abs(H - h) ? W / w : H / h;
        else s = std::abs(H - h) < std::abs(W - w) ? W / w : H / h;
        sx = sy = s;
    }
    img.setScale(sx, sy);
    return {sx, sy};
}

// Turns a size mode into a target box and fits the object to it. Arguments that are left out fall
// back to the icon's own settings. An unknown mode leaves the object alone and returns {1, 1}.
std::pair<double, double> InventoryItem::sizeIconToMode(const platform::DisplayObjectPtr& img, std::optional<int> mode,
                                                        Value data, std::optional<bool> keepIfSmaller,
                                                        std::optional<bool> keepAspect, bool byPicture) {
    if (!img) return {1, 1};
    int m = mode ? *mode : IconSizeMode;
    // Mode and data belong together: without an explicit mode the data argument is dropped in
    // favour of the icon's own IconSizeData.
    if (!mode) data = IconSizeData;
    bool small = keepIfSmaller ? *keepIfSmaller : KeepIconSizeIfSmaller;
    bool aspect = keepAspect ? *keepAspect : KeepIconAspectRatio;
    double W = 0, H = 0;
    double bw = bg ? bg->width() * bg->xScale() : 0, bh = bg ? bg->height() * bg->yScale() : 0;
    // A share of 0.8 on a 100 x 120 cell gives an 80 x 96 box; data that is not a number counts as
    // the full size.
    double p = data.isNumber() ? data.toNumber() : 1;
    switch (m) {
    case T::SetToCellSize: W = dw; H = dh; break;
    // A custom size is taken literally, so the aspect ratio is given up here even if the caller
    // asked to keep it.
    case T::SetToCustomSize:
        W = data[1].toNumber(dw);
        H = data[2].toNumber(dh);
        aspect = false;
        break;
    // Icons without a background use the cell instead; the percentage mode below does the same,
    // and then ignores the percentage.
    case T::SetToBackgroundSize:
        W = bg ? bw : dw;
        H = bg ? bh : dh;
        break;
    case T::SetToPercentageOfCellSize: W = dw * p; H = dh * p; break;
    case T::SetToPercentageOfBackgroundSize:
        W = bg ? bw * p : dw;
        H = bg ? bh * p : dh;
        break;
    default: return {1, 1};
    }
    const platform::Bounds drawn = img->drawnBox();
    const double w = byPicture ? drawn.width() : img->width(), h = byPicture ? drawn.height() : img->height();
    // An object that already fits keeps the scale it has, and that scale is reported back.
    if (small && w <= W && h <= H) return {img->xScale(), img->yScale()};
    return fitToBox(*img, W, H, aspect, byPicture);
}

// An empty path leaves the icon without a background, so bg stays null and the code that uses it
// has to test for that.
void InventoryItem::setupBackgrounds(const std::string& path) {
    if (path.empty()) return;
    bg = display::newImage(backgroundGroup, path);
    bg->name = "background";
    bg->setPosition(dw * 0.5, dh * 0.5);
    if (ScaleBackgroundToItemSpaceSize) fitToBox(*bg, dw, dh, KeepBackgroundAspectRatio);
    else bg->setScale(BackgroundScaleX, BackgroundScaleY);
}

// Builds or rebuilds the icon in its cell. It is safe to repeat: the old picture is removed first,
// and the figure is dressed just once. Body parts stop after the clearing and return null.
InventoryItem* InventoryItem::useNormal() {
    ClearOtherGroups({"over", "under"});
    if (isBodyPart) return nullptr;
    Value def = item ? item->def : Value();
    // Outfits and vmode pieces are shown on the figure and so get no flat picture; stickers are
    // the exception and have both a page and a picture.
    if ((!isOutfit && !vmode) || isSticker) {
        removeIcon(icon);
        emptyGroup(iconGroup);
        emptyGroup(iconBackgroundGroup);
        icon = getIcon(iconGroup, iconBackgroundGroup, nullptr);
        if (icon) icon->name = "itemImage";
    }
    if (icon) {
        if (isSticker)
            sizeIconToMode(icon, static_cast<int>(T::num("InvItemStickerSizeMode", 4)), T::get()["InvItemStickerSizeData"], true);
        else
            // A piece drawn small in the egg's whole cell (a brooch, a mask) fills its cell as the others do.
            sizeIconToMode(icon, std::nullopt, {}, std::nullopt, std::nullopt, true);
        // The definition's own nudge applies only outside vmode; the tuning offsets apply in both.
        double dx = vmode ? 0 : def["dx"].toNumber(0), dy = vmode ? 0 : def["dy"].toNumber(0);
        if (isSticker) {
            const char* ox = smode ? "InvItemStickerIconOffsetXSmall" : "InvItemStickerIconOffsetX";
            const char* oy = smode ? "InvItemStickerIconOffsetYSmall" : "InvItemStickerIconOffsetY";
            icon->setPosition(dw * 0.5 + dx + T::num(ox), dh * 0.5 + dy + T::num(oy));
        } else {
            // Placed by the picture: its middle on the cell's middle, its foot where a full box's would be.
            const platform::Bounds d = icon->drawnBox();
            // Worked through with no offsets: a picture drawn from y = 10 to 50 at scale 2 in a
            // cell 200 high has h = 80 and cy = 60, so y = 200 - 40 - 60 = 100. Its drawn part
            // then spans 120 to 200, with its foot on the cell's lower edge.
            const double h = d.height() * icon->yScale();
            const double cx = (d.xMin + d.xMax) * 0.5 * icon->xScale(), cy = (d.yMin + d.yMax) * 0.5 * icon->yScale();
            icon->setPosition(dw * 0.5 + dx + T::num("InvItemIconOffsetX") - cx,
                              dh + dy + T::num("InvItemIconOffsetY") - h * 0.5 - cy);
        }
    }
    // hide() leaves the figure's layers alone, so the clothes survive it. Without the dressed flag
    // each show() would put another set of the same pieces on the figure.
    if (isManegguin && !dressed) {
        dressed = true;
        if (isOutfit) BuildOutfit();
        else AddProp(item ? item->id : "", "", Value(), item);
    }
    bool ownsIt = item && item->owns();
    if (!ownsIt && !smode && !rmode) showNonOwned(true);
    else showOwned(true);
    // The button is a direct child of the icon's group and must stay above the layers to be seen
    // and touched.
    if (removeButton) removeButton->toFront();
    updateOverlays();
    return this;
}

// Large form, with no tags, meter or overlays. An item with its own large picture uses that;
// others use the normal picture at a scale from the definition. usinglarge is set only on the
// first route, so repeated calls there are skipped unless forced, as show() does after hide()
// removed the picture.
void InventoryItem::useLarge(bool force) {
    if (usinglarge && !force) return;
    ClearOtherGroups({"over", "under", "uses", "count", "meter"});
    Value def = item ? item->def : Value();
    if (def["pic"].isString() && item) {
        usinglarge = true;
        removeIcon(icon);
        emptyGroup(iconGroup);
        icon = item->getIcon(iconGroup, true);
    } else {
        double scale = def["picscale"].isNumber() ? def["picscale"].toNumber() : def["scale"].toNumber(1);
        // A scale given by the host replaces the definition's, enlarged by the drag multiplier:
        // 0.4 at the default 1.5 gives 0.6. In smode, free-placed items go back to their plain
        // definition scale below.
        if (scaleOnEgg) scale = *scaleOnEgg * T::num("WInvItemDragScaleMultiplier", 1.5);
        if (smode && (clothslotspots::getMSlot(def["slots"])["free"].truthy() || def["free"].truthy()))
            scale = def["scale"].toNumber(1);
        // show() does not call back into this method here, because usinglarge is still false on
        // this route. It builds the picture, which is then scaled and placed.
        if ((!icon && !isManegguin) || hidden) show(true);
        if (icon) icon->setScale(scale, scale);
    }
    // The picture sits on the group's own origin instead of in a cell, so the x and y given to a
    // large icon place the picture itself.
    if (icon) icon->setPosition(0, 0);
    if (removeButton) removeButton->toFront();
}

// The uses tag appears only for items defined with more than one use: the uses left if the item
// has saved data, otherwise the full number. ownedItem has to be set before updateOverlays, which
// picks the spotlight over flags and prices by it.
void InventoryItem::showOwned(bool) {
    if (large) return;
    if (!smode && item) {
        double defUses = item->def["uses"].toNumber(1);
        if (defUses > 1) uses(item->data.isTable() ? item->getUse() : defUses);
        count(item->getCount());
    }
    ownedItem = true;
    updateOverlays();
}

// Makes the picture if there is none yet, clears the owner's tags and draws the overlays for an
// item still to be had. The hidden state is the same afterwards, so a restock event can refresh an
// icon that is out of view without bringing it back.
void InventoryItem::showNonOwned(bool force) {
    if (large) return;
    if ((ownedItem || force) && !icon && !isManegguin) {
        // Built once: an item without a picture stays without one.
        {
            bool was = hidden;
            hidden = false;
            ClearOtherGroups({"over", "under"});
            if (!isBodyPart && ((!isOutfit && !vmode) || isSticker)) icon = getIcon(iconGroup, iconBackgroundGroup, nullptr);
            hidden = was;
            if (icon) {
                icon->name = "itemImage";
                sizeIconToMode(icon);
                double h = icon->height() * icon->yScale();
                icon->setPosition(dw * 0.5 + item->def["dx"].toNumber(0) + T::num("InvItemIconOffsetX"),
                                  dh + item->def["dy"].toNumber(0) + T::num("InvItemIconOffsetY") - h * 0.5);
            }
        }
    }
    // An empty value means "clear the tag"; uses and count empty their groups before they test it.
    count(std::nullopt);
    uses(std::nullopt);
    ownedItem = false;
    updateOverlays();
}

// Draws the uses left over the uses per item, such as "3/10", and replaces the previous tag. Above
// 99 the first number is shown as "99+".
void InventoryItem::uses(std::optional<double> n) {
    if (large || destroyed()) return;
    emptyGroup(usesIconGroup);
    if (!n) return;
    auto tag = display::newImage(usesIconGroup, kUsesTag);
    tag->name = "usesTag";
    double s = T::num("InvItemUsesTagScale", 1);
    tag->setScale(s, s);
    double tx = relright() + T::num("InvItemUsesTagOffsetX"), ty = relbottom() + T::num("InvItemUsesTagOffsetY");
    tag->setPosition(tx, ty);
    std::string shown = *n > 99 ? "99+" : platform::numberToString(*n);
    std::string text = shown + "/" + platform::numberToString(item ? item->def["uses"].toNumber(1) : 1);
    std::string font = T::font("InvItemUsesTextFont");
    double size = T::num("InvItemUsesTextSize", 24);
    // The label is placed from the shadow's position and not from the tag's, so moving the shadow
    // offset moves both. The shadow is created first and therefore lies underneath.
    double sx = tx + T::num("InvItemUsesTextShadowOffsetX"), sy = ty + T::num("InvItemUsesTextShadowOffsetY");
    auto shadow = display::newText(usesIconGroup, text, sx, sy, font, size);
    shadow->name = "usesShadow";
    shadow->setFillColor(T::color("InvItemUsesTextShadowColor"));
    auto label = display::newText(usesIconGroup, text, sx + T::num("InvItemUsesTextOffsetX"),
                                  sy + T::num("InvItemUsesTextOffsetY"), font, size);
    label->name = "usesText";
    label->setFillColor(T::color("InvItemUsesTextColor"));
    // The text stays inside its pill: a wider "10/10" shrinks, shadow and all.
    const double lw = label->contentWidth(), lh = label->contentHeight();
    if (lw > 0 && lh > 0) {
        // Never enlarges. On a tag 50 wide the text may take 40, so a label 60 wide is scaled by
        // 40 / 60, about 0.67, unless its height asks for less. Both texts share the factor, or
        // the shadow would stick out.
        const double k = std::min({1.0, tag->contentWidth() * 0.8 / lw, tag->contentHeight() * 0.9 / lh});
        shadow->setScale(k, k);
        label->setScale(k, k);
    }
}

void InventoryItem::count(std::optional<double> n) {
    if (large || destroyed()) return;
    emptyGroup(countIconGroup);
    // Zero and below show no badge at all, so an owned item with a count of 0 has none.
    if (!n || *n < 1) return;
    auto badge = display::newImage(countIconGroup, kCountTag);
    badge->name = "countBadge";
    double s = T::num("InvItemCountTagScale", 1);
    badge->setScale(s, s);
    double bx = relright() + T::num("InvItemCountTagOffsetX"), by = relbottom() + T::num("InvItemCountTagOffsetY");
    badge->setPosition(bx, by);
    // 99 is written out; from 100 on the badge reads "99+" in its own text size, as three
    // characters need more room.
    bool big = *n > 99;
    auto label = display::newText(countIconGroup, big ? "99+" : platform::numberToString(*n),
                                  bx + T::num("InvItemCountTextOffsetX"), by + T::num("InvItemCountTextOffsetY"),
                                  T::font("InvItemCountTextFont"),
                                  T::num(big ? "InvItemCountAltTextSize" : "InvItemCountTextSize", 24));
    label->name = "countText";
    label->setFillColor(T::color("InvItemCountTextColor"));
}

// Frees the pictures and tags of an icon out of view, while the background and the figure stay.
// The pointers into the emptied layers are cleared with them; a null meterBar turns later setMeter
// calls into no-ops. nohide wins even over force.
void InventoryItem::hide(bool force) {
    if (nohide) return;
    if (hidden && !force) return;
    hidden = true;
    if (ui) ui->setVisible(false);
    removeIcon(icon);
    icon = nullptr;
    for (const auto& g : {overIconGroup, underIconGroup, iconGroup, countIconGroup, usesIconGroup, meterGroup}) emptyGroup(g);
    hg = nullptr;
    meterBar = nullptr;
}

// Undoes hide() by building again whatever the icon's form needs. The normal route also brings
// back tags and overlays through useNormal.
void InventoryItem::show(bool force) {
    if (!hidden && !force) return;
    hidden = false;
    if (ui) ui->setVisible(true);
    if (usinglarge) useLarge(true);
    else if (large) {
        removeIcon(icon);
        emptyGroup(iconGroup);
        icon = getIcon(iconGroup, iconBackgroundGroup, nullptr);
    } else {
        useNormal();
    }
}

// Single way out for pictures: the object's own destroy comes first, then it is taken off the
// screen unless that destroy already did so. Null is accepted, so callers need not test.
void InventoryItem::removeIcon(const platform::DisplayObjectPtr& obj) {
    if (!obj) return;
    qvl1000::callOwnDestroy(*obj);
    // An own destroy may only let go of what the object holds.
    if (!obj->isRemoved()) obj->removeSelf();
}

// Adds the button at the cell's upper right corner, once; body parts get none.
void InventoryItem::showRemove() {
    if (removeButton || isBodyPart) return;
    auto b = display::newImage(group(), kRemove);
    b->name = "removeButton";
    b->setPosition(dw + T::num("InvItemRemoveButtonOffsetX"), T::num("InvItemRemoveButtonOffsetY"));
    std::weak_ptr<InventoryItem> weak = std::static_pointer_cast<InventoryItem>(shared_from_this());
    // Every phase of the touch is taken by returning true, so that it does not go on to what lies
    // beneath; only letting go counts as a click.
    b->addEventListener("touch", [weak](const Value& e) -> Value {
        if (e["phase"].toString() == "ended")
            if (auto self = weak.lock()) self->click();
        return true;
    });
    removeButton = b;
}

// Only announces the wish: a "remove" event on the icon's group with the icon as target. Whoever
// listens does the removing.
void InventoryItem::click() {
    if (auto g = group()) g->dispatchEvent(tbl({{"name", "remove"}, {"target", Value(std::static_pointer_cast<InventoryItem>(shared_from_this()))}}));
}

// The bar starts with no width, anchored at the frame's left edge, and grows to the right under
// the mask. A second call does nothing while the meter is up.
void InventoryItem::showMeter() {
    if (meterGroup->numChildren() > 0) return;
    auto frame = display::newImage(meterGroup, kMeter);
    frame->name = "meterFrame";
    auto masked = display::newGroup(meterGroup);
    masked->setMask(display::newMask(kMeterMask));
    double fw = frame->width() * frame->xScale(), fh = frame->height() * frame->yScale();
    auto bar = display::newRect(masked, -fw / 2, 0, 0, fh);
    bar->name = "meterBar";
    bar->setAnchor(0, 0.5);
    bar->setFillColor(T::color("InvItemMeterColor"));
    masked->toFront();
    meterGroup->setPosition(dw * 0.5 + T::num("InvItemMeterOffsetX"), reltop() + T::num("InvItemMeterOffsetY"));
    meterWidth = fw;
    meterBar = bar;
}

void InventoryItem::setMeter(double fraction) {
    if (!meterBar) return;
    // The fraction is of the full frame width: 0.25 of a frame 80 wide gives a bar of 20, from -40
    // to -20. It is not clamped here, so callers should pass 0 to 1.
    meterBar->setWidth(fraction * meterWidth);
}

void InventoryItem::hideMeter() { ClearOtherGroups({"meter"}); }

// Can be called again at no cost: hg guards against a second glow, while the outline is renewed
// each time. ClearOtherGroups relies on this to restore the selection.
void InventoryItem::select() {
    if (destroyed()) return;
    addGlowOutlineEffect();
    if (hg) return;
    // A sticker's page lies above underIconGroup and would cover the glow, so for stickers the
    // glow goes into the page's group, in front of the page but still behind the picture.
    auto into = isSticker ? iconManeggquinGroup : underIconGroup;
    auto glow = display::newImage(into, kGlow);
    glow->name = "selectionGlow";
    glow->toFront();
    glow->setPosition(itemX, itemY);
    hg = glow;
}

void InventoryItem::deselect() {
    if (destroyed()) return;
    clearGlowOutlineEffect();
    removeIcon(hg);
    hg = nullptr;
}

// Small-mode icons with a background mark the selection on the background itself, in addition to
// the glow picture.
void InventoryItem::addGlowOutlineEffect() {
    if (!smode || !bg) return;
    shaders::outline::apply(bg);
    if (auto fx = bg->fillEffect()) fx->params->set("width", 10);
    bg->setFillColor(255 / 255.0, 254 / 255.0, 139 / 255.0, 0.75);
}

void InventoryItem::clearGlowOutlineEffect() {
    if (!smode || !bg || !bg->fillEffect()) return;
    bg->setFillColor(1, 1, 1, 1);
    bg->setFillEffect(platform::FillEffectPtr());
}

// Acts only when newItem is exactly true. The badge rule is told that the item has been seen, so
// the next icon built for it does not get the flag again, and the overlays are redrawn at once.
void InventoryItem::removeNewBadge() {
    if (!params["newItem"].truthy() || params["newItem"] != Value(true)) return;
    params.set("newItem", false);
    if (auto rule = currentBadgeRule(); rule && item) rule->setBeenThere(item->id);
    updateOverlays();
}

// Empties the named layers and drops the pointers into them; unknown names do nothing. The
// selection survives: if there was a glow, select() runs at the end and makes a new one where the
// old was cleared. Every overlay redraw passes through here, so without that step a refresh would
// lose the selection.
void InventoryItem::ClearOtherGroups(std::initializer_list<const char*> flags) {
    if (flags.size() == 0) return;
    bool hadGlow = hg != nullptr;
    for (std::string f : flags) {
        if (f == "under") {
            emptyGroup(underIconGroup);
            // The glow may have gone with the layer just emptied. Keeping the stale pointer would
            // make select() believe that it is still there.
            if (hg && hg->parent() == nullptr) hg = nullptr;
            if (hg && hg->parentRaw() == underIconGroup.get()) hg = nullptr;
        } else if (f == "on") {
            emptyGroup(iconGroup);
            emptyGroup(iconBackgroundGroup);
            icon = nullptr;
        } else if (f == "over") {
            emptyGroup(overIconGroup);
        } else if (f == "uses") {
            emptyGroup(usesIconGroup);
        } else if (f == "count") {
            emptyGroup(countIconGroup);
        } else if (f == "background") {
            emptyGroup(backgroundGroup);
            bg = nullptr;
        } else if (f == "meter") {
            emptyGroup(meterGroup);
            meterBar = nullptr;
        } else if (f == "maneggquin") {
            emptyGroup(iconManeggquinGroup);
            if (hg && hg->isRemoved()) hg = nullptr;
            // With the layers gone, AddProp and BuildOutfit do nothing until processManeggquin
            // makes them again; resetting dressed lets the next useNormal dress the new figure.
            manImgB = manProp = manImg = manImgF = nullptr;
            stickerPage = nullptr;
            ManeggquinScale = 1;
            dressed = false;
        }
    }
    if (hg && hg->isRemoved()) hg = nullptr;
    clearGlowOutlineEffect();
    if (hadGlow) select();
}

// A separate large icon for the same item at the given place. Only the item and the host's scale
// carry over; cell size, modes and flags take their defaults, and changes to one icon's params do
// not reach the other.
std::shared_ptr<InventoryItem> InventoryItem::clone(double cx, double cy) const {
    Value o = tbl({{"item", Value(item)}, {"large", true}, {"x", cx}, {"y", cy}});
    if (scaleOnEgg) o.set("scaleOnEgg", *scaleOnEgg);
    return create(o);
}

// ---- Maneggquin and sticker page ----

void InventoryItem::processManeggquin() {
    // The layers are stacked in this order: manImgB lies behind the figure in manProp, and manImg
    // and manImgF lie in front of it. The three image layers are handed to the dressing code
    // together.
    manImgB = newGroupIn(iconManeggquinGroup, "manImgB");
    manProp = newGroupIn(iconManeggquinGroup, "manProp");
    manImg = newGroupIn(iconManeggquinGroup, "manImg");
    manImgF = newGroupIn(iconManeggquinGroup, "manImgF");
    auto figure = maneggquin::newFigure(manProp, isOutfit);
    if (isOutfit)
        sizeIconToMode(figure, static_cast<int>(T::num("MInvIconSizeMode", 4)), T::get()["MInvIconSizeData"], false, true);
    else
        sizeIconToMode(figure);
    // The pieces need one number to match the figure's size, so the two axes are averaged: 0.4 and
    // 0.6 give 0.5. The figure must therefore be sized before this is read.
    ManeggquinScale = (figure->xScale() + figure->yScale()) * 0.5;
    // Small mode is tested first, so an outfit in small mode uses the small offsets and not its
    // own.
    if (smode)
        iconManeggquinGroup->setPosition(dw * 0.5 + T::num("InvItemManeggequinOffsetXSmall"),
                                         dh * 0.5 + T::num("InvItemManeggequinOffsetYSmall"));
    else if (isOutfit)
        iconManeggquinGroup->setPosition(dw * 0.5 + T::num("MInvItemManeggequinOffsetX"),
                                         dh * 0.5 + T::num("MInvItemManeggequinOffsetY"));
    else
        iconManeggquinGroup->setPosition(dw * 0.5 + T::num("InvItemManeggequinOffsetX"),
                                         dh * 0.5 + T::num("InvItemManeggequinOffsetY"));
    manX = figure->x();
    manY = figure->y();
    manW = figure->width() * std::abs(figure->xScale());
    manH = figure->height() * std::abs(figure->yScale());
}

// The page plays the figure's part for a sticker, filling the same position and size fields. The
// sticker's picture comes later from useNormal, in iconGroup above it.
void InventoryItem::processSticker() {
    auto page = display::newImage(iconManeggquinGroup, kStickerPage);
    page->name = "stickerPage";
    sizeIconToMode(page, static_cast<int>(T::num("InvItemStickerBackingSizeMode", 4)),
                   T::get()["InvItemStickerBackingSizeData"], false, KeepIconAspectRatio);
    ManeggquinScale = (page->xScale() + page->yScale()) * 0.5;
    page->setPosition(dw * 0.5 + T::num(smode ? "InvItemStickerBackingOffsetXSmall" : "InvItemStickerBackingOffsetX"),
                      dh * 0.5 + T::num(smode ? "InvItemStickerBackingOffsetYSmall" : "InvItemStickerBackingOffsetY"));
    manX = page->x();
    manY = page->y();
    manW = page->width() * std::abs(page->xScale());
    manH = page->height() * std::abs(page->yScale());
    stickerPage = page;
}

// False when there is no figure to dress or when the piece could not be added. For the icon's own
// item, useNormal passes an empty table name and no placement.
bool InventoryItem::AddProp(const std::string& id, const std::string& table, const Value& placement, ItemPtr piece) {
    if (!manImg) return false;
    return maneggquin::addProp({manImgB, manImg, manImgF}, {ManeggquinScale, manH}, id, table, placement,
                               std::move(piece), kAddPropError) != nullptr;
}

void InventoryItem::BuildOutfit() {
    if (item && manImg) maneggquin::buildOutfit({manImgB, manImg, manImgF}, {ManeggquinScale, manH}, *item, kAddPropError);
}

// ---- Overlays ----

void InventoryItem::updateOverlays() {
    ClearOtherGroups({"over", "under"});
    if (!icon && !isManegguin) return;
    if (large) return;
    if (ownedItem && (!vmode || !smode)) processSpotlightOverlay();
    processFlagsOverlay();
    processStockOverlay();
    processAlertOverlay();
    if (!smode) processPriceOverlay();
}

void InventoryItem::processSpotlightOverlay(platform::GroupPtr g) {
    if (!g) g = underIconGroup;
    auto s = display::newImage(g, kSpotlight);
    s->name = "spotlight";
    const char* p = vmode ? "WInvItemSpotlight" : "InvItemSpotlight";
    double sc = T::num(std::string(p) + "Scale", 1);
    s->setScale(sc, sc);
    s->setPosition(dw * 0.5 + T::num(std::string(p) + "OffsetX"), dh * 0.5 + T::num(std::string(p) + "OffsetY"));
    // The clearing in updateOverlays may already have put the selection glow back into this layer,
    // so the spotlight has to be sent behind it.
    s->toBack();
}

// Only values that are exactly true count, so a flag holding a string or number shows nothing.
Value InventoryItem::Params2Flag(const Value& p) {
    auto exact = [&](const char* k) { return p[k].isBool() && p[k].toBool(); };
    return tbl({{"featured", exact("featuredItem")}, {"new", exact("newItem")}, {"popular", exact("popularItem")},
                {"sale", exact("saleNow")}, {"limited", exact("limitedItem")}});
}

// An icon carries one flag at most, and the order of the tests is the priority: an item both new
// and on sale shows the sale flag. An empty result means no flag.
std::string InventoryItem::getFlagOverlay(const Value& f) {
    if (!f.isTable()) return "";
    if (f["sale"].truthy()) return "art/menus/inventory/flags_sale.png";
    if (f["limited"].truthy()) return "art/menus/inventory/flags_limited_edition.png";
    if (f["featured"].truthy()) return "art/menus/inventory/flags_featured.png";
    if (f["popular"].truthy()) return "art/menus/inventory/flags_popular.png";
    if (f["new"].truthy()) {
        Value g = G("gidInventoryFlagNew");
        return g.isString() ? g.str() : "art/menus/inventory/flags_new_en.png";
    }
    return "";
}

std::string InventoryItem::Params2File(const Value& p) { return getFlagOverlay(Params2Flag(p.isTable() ? p : tbl({}))); }

void InventoryItem::processFlagsOverlay() {
    if (ownedItem) return;
    processFlagsOverlays(Params2Flag(params));
}

void InventoryItem::processFlagsOverlays(const Value& flags) {
    std::string art = getFlagOverlay(flags);
    if (art.empty()) return;
    auto f = display::newImage(overIconGroup, art);
    f->name = "flag";
    double s = T::num("InvItemFlagScale", 1);
    f->setScale(s, s);
    f->setPosition(dw * 0.5 + T::num("InvItemFlagOffsetX"), dh * 0.5 + T::num("InvItemFlagOffsetY"));
}

// A dressed figure is greyed as a whole; otherwise only the picture is, so a sticker's page keeps
// its colours.
void InventoryItem::setGrey(bool on) {
    if (isManegguin) greyAll(iconManeggquinGroup, on);
    else if (icon) greyAll(icon, on);
}

void InventoryItem::banner(const platform::Color& fill, const platform::Color& textColor, const std::string& text,
                           const char* kind) {
    // A tuned width of 0 means the full cell. The text is then fitted between the rounded ends: a
    // banner 120 wide with radius 6 leaves it 108.
    double w = T::num("InvItemBannerWidth");
    if (w == 0) w = dw;
    double cx = dw * 0.5 + T::num("InvItemBannerOffsetX"), cy = dh * 0.5 + T::num("InvItemBannerOffsetY");
    auto g = display::newGroup(overIconGroup);
    g->name = std::string("banner:") + kind;
    auto r = display::newRoundedRect(g, cx, cy, w, T::num("InvItemBannerHeight", 28), T::num("InvItemBannerCornerRadius", 6));
    r->setFillColor(fill);
    auto t = display::newText(g, text, cx + T::num("InvItemBannerTextOffsetX"), cy + T::num("InvItemBannerTextOffsetY"),
                              T::font("InvItemBannerTextFont"), T::num("InvItemBannerTextSize", 19));
    t->name = "bannerText";
    t->setFillColor(textColor);
    // Clear of the rounded ends: "残りわずか3個！" is wider than the banner at its size.
    popups::kit::fitToWidth(*t, w - 2 * T::num("InvItemBannerCornerRadius", 6));
}

// Picks at most one banner: availability first, then low stock, then sold out.
void InventoryItem::processStockOverlay() {
    // Cleared before any early return, so an icon that was sold out or locked gets its colours
    // back once it is owned, restocked or available.
    setGrey(false);
    if (ownedItem) return;
    if (params["notAvailableYet"].truthy() || params["availabilityExpired"].truthy()) {
        std::string text = params["availabilityExpired"].truthy()
                               ? L("INVENTORY_OVERLAY_EXPIRED")
                               : util::format(L("INVENTORY_OVERLAY_UNLOCKS"), {params["daysTilAvailable"]});
        banner(T::color("InvItemBannerAvailableColor"), T::color("InvItemBannerAvailableTextColor"), text,
               params["availabilityExpired"].truthy() ? "expired" : "unlocks");
        setGrey(true);
        return;
    }
    double left = params["stockLeft"].toNumber(kUnlimitedStock);
    // More than 10 left needs no banner, and neither does unlimited stock, which is held as 1000.
    // From 1 to 10 the low-stock banner shows; below 1 the item is sold out and grey.
    if (left > 10) return;
    if (left >= 1) {
        Value n = item && item->def["count"].isNumber() ? item->def["count"] : Value(left);
        banner(T::color("InvItemBannerLowStockColor"), T::color("InvItemBannerLowStockTextColor"),
               util::format(L("INVENTORY_OVERLAY_ONLYLEFT"), {n}), "lowstock");
        return;
    }
    banner(T::color("InvItemBannerSoldOutColor"), T::color("InvItemBannerSoldOutTextColor"), L("INVENTORY_OVERLAY_SOLDOUT"),
           "soldout");
    setGrey(true);
}

void InventoryItem::processAlertOverlay() {
    if (ownedItem || !params["expiringItem"].truthy()) return;
    auto a = display::newImage(overIconGroup, kAlert);
    a->name = "alert";
    double s = T::num("InvItemAlertTagScale", 1);
    a->setScale(s, s);
    a->setPosition(dw * 0.5 + T::num("InvItemAlertTagOffsetX"), relbottom() + T::num("InvItemAlertTagOffsetY"));
}

double InventoryItem::priceAmount() const {
    Value def = item ? item->def : Value();
    // Charm items are priced in charms and all others in coins; charmItem also picks the tag and
    // text colour in processPriceOverlay, so amount and symbol agree.
    double amount = charmItem ? def["charms"].toNumber(0) : def["cost"].toNumber(0);
    if (params["saleNow"].truthy() && def["salePrice"].toNumber(0) > 0) amount = def["salePrice"].toNumber();
    return amount;
}

void InventoryItem::processPriceOverlay() {
    if (ownedItem) return;
    auto g = display::newGroup(overIconGroup);
    g->name = charmItem ? "price:charms" : "price:coins";
    auto box = display::newImage(g, charmItem ? kBoxCharms : kBoxCoins);
    double bx = dw * 0.5 + T::num(vmode ? "WInvItemPriceBannerOffsetX" : "InvItemPriceBannerOffsetX");
    double by = relbottom() + T::num(vmode ? "WInvItemPriceBannerOffsetY" : "InvItemPriceBannerOffsetY");
    box->setPosition(bx, by);
    auto t = display::newText(g, platform::numberToString(priceAmount()), bx + T::num("InvItemPriceTextOffsetX"),
                              by + T::num("InvItemPriceTextOffsetY"), T::font("InvItemPriceTextFont"),
                              T::num("InvItemPriceTextSize", 24));
    t->name = "priceText";
    t->setFillColor(T::color(charmItem ? "InvItemPriceCharmsTextColor" : "InvItemPriceCoinsTextColor"));
    // The digits stay between the tag's coin (or gem), as wide as the tag is high at its left end,
    // and its right rim, about their own centre: a long price is drawn smaller.
    const double w = box->width(), h = box->height();
    if (w <= 0 || h <= 0) return;
    const double from = bx - w / 2 + h, to = bx + w / 2 - kPriceTagRim;
    // The text is centred, so the usable width is twice the smaller distance to either limit. On a
    // tag 100 x 30 centred at 50, with a rim of 10 for example, the limits are 30 and 90; text
    // centred at 65 gets 2 * 25 = 50, and a price 80 wide is scaled by 0.625.
    const double room = 2 * std::min(t->x() - from, to - t->x());
    if (room > 0 && t->width() > room) t->setScale(room / t->width(), room / t->width());
}

}  // namespace comps
