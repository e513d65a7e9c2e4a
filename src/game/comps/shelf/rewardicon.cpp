#include "game/comps/shelf/rewardicon.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/items/dbmanager.h"
#include "game/widgets/fontNumbers.h"
#include "game/comps/shelf/invitem.h"
#include "game/data/items/propitem.h"
#include "game/data/HouseData.h"
#include "game/data/db/DBTypes.h"
#include "game/data/store/storeTables.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/widgets/popups/toolkit.h"
#include "game/widgets/popups/layout.h"
#include "platform/value/value.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

// Rewards that cannot be drawn: logged once per id, not once per icon, and not looked up again.
std::set<std::string>& unknownIds() {
    // Nothing removes an id, so one noted here stays undrawable for the rest of the run, even if a
    // table holding it turns up later.
    static std::set<std::string> ids;
    return ids;
}
void logOnce(const std::string& id, const char* why) {
    if (unknownIds().insert(id).second) Log::error("rewardicon: {} \"{}\"; a stand-in is shown", why, id);
}

double shownWidth(const platform::DisplayObject& o) { return o.boundsInParent().width(); }
double shownHeight(const platform::DisplayObject& o) { return o.boundsInParent().height(); }

// The smaller ratio that fits w x h into 75 % of the box.
double fitRatio(double w, double h, const platform::DisplayObject& box) {
    // For a box 200 x 200 at scale 0.5 the room is 75 x 75; a 150 x 100 picture gets min(0.5,
    // 0.75) = 0.5. A mirrored box has a negative scale, hence the abs.
    const double bw = box.width() * std::abs(box.xScale()) * 0.75, bh = box.height() * std::abs(box.yScale()) * 0.75;
    // An empty picture or box leaves the scale as it is instead of dividing by zero.
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return 1;
    return std::min(bw / w, bh / h);
}

}  // namespace

Value rewardicon::REWARD_ICON_SHEET() { return data::storeTables::get("REWARD_ICON_SHEET"); }

Value rewardicon::REWARD_ICON_FRAMES() { return data::storeTables::get("REWARD_ICON_FRAMES"); }

std::string rewardicon::pictureFor(const std::string& item) {
    if (item == "coins") return "art/global_assets/icon/icon_coin_straight.png";
    if (item == "charms") return "art/global_assets/icon/icon_charm.png";
    if (item == "lifepotion") return "art/global_assets/iap_icons/icon_cosmic_life_elixir.png";
    return "";
}

std::string rewardicon::basketPicture() {
    Value type;
    if (auto house = data::models::sessionHouse()) type = data::models::modelHouse::getHouseData(*house).first;
    if (!type.isTable()) type = data::HouseData::HTYPES()["standard"];
    std::string img = type["nursery"]["basketOwned"]["img"].toString("");
    // Also reached when the house's type is known but names no owned-basket picture of its own.
    if (img.empty()) img = data::HouseData::HTYPES()["standard"]["nursery"]["basketOwned"]["img"].toString("");
    return img;
}

platform::DisplayObjectPtr rewardicon::itemPicture(const std::string& id, const platform::GroupPtr& parent) {
    auto app = game::context();
    auto db = app && app->items ? app->items : dbmanager::instance();
    if (id.empty() || !db) return nullptr;
    // Ids starting with "PZ_PID_" are looked up in the "store" table; for others no table is
    // named.
    auto found = db->loadDatabaseForId(id, id.rfind("PZ_PID_", 0) == 0 ? "store" : "");
    platform::DisplayObjectPtr img;
    if (!found.def.isNil()) img = propitem::create(found.def, std::nullopt, parent);
    // Done after the picture is made from the definition, and also when no picture came of it, so
    // an early return must not be put before it.
    if (!found.loaded.empty()) db->unload(found.loaded);
    if (!img) return nullptr;
    const double side = std::max(img->width(), img->height());
    // The longer side becomes 100 and the proportions stay: 200 x 50 is scaled by 0.5 to 100 x 25.
    if (side > 0) img->setScale(kIconSize / side, kIconSize / side);
    return img;
}

void rewardicon::registerPart() {
    // The part's description is passed on unchanged as the icon's options, so a popup sets item,
    // quantity and the rest directly in it.
    popups::registerPartMaker("reward", [](const Value& desc) { return Value(create(desc)); });
}

// Only the leaves get the effect, and only those present now; a child added to the group later
// keeps its colours.
void rewardicon::desaturate(const platform::DisplayObjectPtr& obj) {
    if (!obj) return;
    if (obj->isGroup()) {
        for (const auto& c : static_cast<platform::Group&>(*obj).children()) desaturate(c);
        return;
    }
    if (auto fx = obj->setFillEffect("filter.desaturate")) fx->params->set("intensity", 0.5);
}

platform::DisplayObjectPtr rewardicon::createItemIcon(const platform::GroupPtr& parent) {
    auto app = game::context();
    auto db = app && app->items ? app->items : dbmanager::instance();
    if (!db || unknownIds().count(item)) return nullptr;
    auto found = db->loadDatabaseForId(item, item.rfind("PZ_PID_", 0) == 0 ? "store" : "");
    platform::DisplayObjectPtr out;
    if (!found.def.isNil()) {
        auto obj = db->getById(item, found.table);
        if (obj) {
            itemIcon_ = InventoryItem::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(parent))},
                                                  {"item", Value(obj)},
                                                  {"limitedItem", false},
                                                  {"unlockedItem", true},
                                                  {"smode", true},
                                                  {"large", true}}));
            // Read by init, which then puts the sticker page behind the picture and fits to that.
            isSticker = obj->isType(data::db::DBTypes::STICKER);
            out = itemIcon_ ? itemIcon_->ui : nullptr;
        }
    }
    // A table this icon loaded goes again; one loaded before stays.
    if (!found.loaded.empty()) db->unload(found.loaded);
    if (found.def.isNil()) logOnce(item, "no item table holds");
    return out;
}

platform::DisplayObjectPtr rewardicon::createEggIcon(const platform::GroupPtr& parent) {
    const Value frameNo = REWARD_ICON_FRAMES()[item];
    const Value sheetSize = REWARD_ICON_SHEET();
    if (!frameNo.isInteger() || !sheetSize.isTable()) {
        logOnce(item, "no reward frame for");
        return nullptr;
    }
    Value opts = tbl({{"width", sheetSize["width"]}, {"height", sheetSize["height"]}, {"numFrames", sheetSize["numFrames"]}});
    // The frames lie side by side in one row, so the sheet is 128 * 7 = 896 wide and one frame
    // high.
    opts.set("sheetContentWidth", sheetSize["width"].toNumber() * sheetSize["numFrames"].toNumber());
    opts.set("sheetContentHeight", sheetSize["height"]);
    auto sheet = display::newImageSheet(kRewardSheet, opts);
    auto pair = display::newGroup(parent);
    auto frame = sheet ? display::newImage(pair, sheet, static_cast<int>(frameNo.toInt())) : display::newImage(pair, kRewardSheet);
    if (!frame) return pair;
    frame->setPosition(0, 0);
    // The mark at the frame's lower right corner: bottom edges level, its centre a quarter of its
    // width inside the frame's right edge; then the pair is centred where the frame was.
    auto mark = display::newImage(pair, "art/iap/reward_egg_mark.png");
    mark->setScale(0.4, 0.4);
    const double fw = frame->width(), fh = frame->height();
    // The sizes read from the mark are unscaled, so its 0.4 has to be applied by hand.
    const double mw = mark->width() * 0.4, mh = mark->height() * 0.4;
    mark->setPosition(fw / 2 - mw / 4, fh / 2 - mh / 2);
    const auto b = pair->localBox();
    // With a 128 frame and a mark shown 40 x 40, the mark sits at (54, 44) and reaches x = 74. The
    // pair spans -64 to 74, so its middle is 5 and both children move 5 to the left.
    if (!b.empty()) {
        const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
        for (const auto& c : pair->children()) c->setPosition(c->x() - cx, c->y() - cy);
    }
    return pair;
}

platform::DisplayObjectPtr rewardicon::createStandIn(const platform::GroupPtr& parent) {
    standIn = true;
    auto holder = display::newGroup(parent);
    holder->name = "rewardStandIn";
    auto face = display::newRoundedRect(holder, 0, 0, kIconSize, kIconSize, 14);
    face->setFillColor(0.98, 0.93, 0.72);
    face->setStrokeColor(0.55, 0.42, 0.2);
    face->setStrokeWidth(3);
    platform::TextOptions to;
    to.text = item.empty() ? "?" : item;
    // Fractions are dropped, so 2.9 reads "x2"; an infinite quantity gets no number.
    if (quantity > 1 && std::isfinite(quantity)) to.text += "\nx" + platform::numberToString(std::floor(quantity));
    to.font = popups::kit::fontAndesExtraBold();
    to.fontSize = 16;
    to.width = kIconSize - 12;
    to.align = "center";
    auto label = display::newText(holder, to);
    label->setFillColor(0.35, 0.25, 0.1);
    return holder;
}

void rewardicon::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "rewardicon";
    item = options["item"].toString("");
    quantity = options["quantity"].toNumber(1);
    // Only an explicit false removes the box; a missing option or one of another type keeps it.
    const bool withBox = !(options["background"].isBool() && !options["background"].toBool());
    if (withBox) {
        box = display::newImage(g, options["bgPath"].isString() ? options["bgPath"].str() : std::string(DEFAULT_BG));
        box->setScale(0.5, 0.5);
        box->setPosition(0, 0);
        bg = box;
    }
    // Made without a parent so that it can be filled and measured first, then inserted after the
    // box and the sticker page.
    content = display::newGroup(nullptr);
    content->name = "content";
    // Exact names are tested first, then the prefixes; whatever is left is taken for an id of the
    // item database.
    if (std::string file = pictureFor(item); !file.empty()) {
        icon = display::newImage(content, file);
    } else if (item == "ticket") {
        auto sheet = display::newImageSheet(kTicketSheet, tbl({{"width", 146}, {"height", 192}, {"numFrames", 34},
                                                               {"sheetContentWidth", 1024}, {"sheetContentHeight", 1024}}));
        // A sequence of one frame, so the ticket stands still.
        auto seq = tbl({{"name", "ticketstill"}, {"start", 1}, {"count", 1}});
        if (sheet) icon = display::newSprite(content, sheet, seq);
        if (!icon) icon = display::newImage(content, kTicketSheet);
    } else if (item.rfind("zariri.", 0) == 0) {
        icon = createEggIcon(content);
    } else if (item.rfind("basket.", 0) == 0) {
        icon = display::newImage(content, basketPicture());
    } else if (!item.empty()) {
        icon = createItemIcon(content);
    }
    // No item at all (a template shown without its reward) is a "?" stand-in, not a fault.
    if (!icon) icon = createStandIn(content);
    icon->setPosition(0, 0);
    if (isSticker) {
        // From here bg is the page while box still points at the reward box, which the trophy's
        // place depends on.
        bg = display::newImage(g, kStickerPage);
        bg->setPosition(0, 0);
    }
    if (bg) {
        const double r = fitRatio(shownWidth(*icon), shownHeight(*icon), *bg);
        // Multiplied into the present scale, because the picture may arrive already scaled and was
        // measured that way.
        icon->setScale(icon->xScale() * r, icon->yScale() * r);
    }
    // Taken after the fit, since the number is placed against the picture's final size.
    const double iw = shownWidth(*icon), ih = shownHeight(*icon);
    if (quantity > 1 && std::isfinite(quantity)) {
        quantityText = fontYellowNumbers().getNumber(Value(std::floor(quantity)));
        if (quantityText) {
            content->insert(quantityText);
            if (bg) {
                const double r = fitRatio(shownWidth(*quantityText), shownHeight(*quantityText), *bg);
                // Large digits are shrunk to the room, but small ones are not blown up.
                if (r < 1) quantityText->setScale(r, r);
            }
            quantityText->setPosition(icon->x() + iw / 2 - shownWidth(*quantityText) / 4,
                                      icon->y() + ih / 2 - shownHeight(*quantityText) / 4);
        }
    }
    // Centre the picture and its number where the picture was.
    const auto cb = content->localBox();
    if (!cb.empty()) {
        // If the number stretches the content from -40..40 to -40..50, dx is 5 and each child
        // moves 5 to the left.
        const double dx = (cb.xMin + cb.xMax) / 2 - icon->x(), dy = (cb.yMin + cb.yMax) / 2 - icon->y();
        for (const auto& c : content->children()) c->setPosition(c->x() - dx, c->y() - dy);
    }
    if (bg) {
        // The number may have pushed the content past the room again: a picture fitted to 75 that
        // grew to 90 with its digits is scaled by 75 / 90, about 0.83.
        const double r = fitRatio(content->localBox().width(), content->localBox().height(), *bg);
        content->setScale(r, r);
    }
    g->insert(content);
    // Without the box there is no corner to place the trophy on, so the option is ignored.
    if (withBox && options["challenge"].truthy()) {
        auto trophy = display::newImage(g, kTrophy);
        const double side = std::max(1.0, std::max(trophy->width(), trophy->height()));
        const double s = 48 / side;
        trophy->setScale(s, s);
        // The box is drawn at half size, so a quarter of its unscaled width is its shown edge: 256
        // wide gives 64, and the trophy's position is 8 inside that, at 56.
        trophy->setPosition(box->width() * 0.25 - 8, -box->height() * 0.25 + 8);
        trophy->name = "challenge";
        challengeMark = trophy;
    }
    // Comes last so that the box, the content and the trophy are all in the group to be greyed.
    if (options["desaturate"].truthy()) desaturate(g);
}

void rewardicon::teardown() {
    // The item's display object sits inside this sprite's group, so the item goes before the base
    // class tears down; clearing the pointer keeps a repeated call from destroying it twice.
    if (itemIcon_) itemIcon_->destroy();
    itemIcon_ = nullptr;
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
