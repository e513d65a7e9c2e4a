/*
 * Assembles a reward icon in one group, in layers: backing, picture, optional trophy mark,
 * optional digits. The picture is looked for first among the fixed files, then in the item
 * database, and last replaced by a labelled box, so icon is settled before the later steps, which
 * tint it or measure it to place the mark and the digits.
 */
#include "game/comps/rewardicon.h"

#include <algorithm>
#include <cmath>

#include "game/Application.h"
#include "game/comps/dbmanager.h"
#include "game/comps/fontYellowNumbers.h"
#include "game/comps/propitem.h"
#include "game/popups/toolkit.h"
#include "platform/value/value.h"

namespace comps {

using platform::Value;

// An empty result sends init on to the item database.
std::string rewardicon::pictureFor(const std::string& item) {
    if (item == "coins") return "art/global_assets/icon/icon_coin_straight.png";
    if (item == "charms") return "art/global_assets/icon/icon_charm.png";
    if (item == "ticket") return "art/global_assets/icon/icon_ticket.png";
    if (item == "lifepotion") return "art/global_assets/icon/icon_lifepotion.png";
    return "";
}

platform::DisplayObjectPtr rewardicon::itemPicture(const std::string& id, const platform::GroupPtr& parent) {
    auto app = game::APP();
    // Without an application or its item database the answer is null, and init draws the labelled
    // box instead.
    if (id.empty() || !app || !app->items) return nullptr;
    auto found = app->items->loadDatabaseForId(id);
    if (found.def.isNil()) return nullptr;
    auto img = propitem::create(found.def, std::nullopt, parent);
    if (!img) return nullptr;
    // Scaled into the icon's square, as the other reward pictures are.
    const double side = std::max(img->width(), img->height());
    // The longer side sets one scale for both axes, which keeps the proportions: 200 by 150 gets
    // 0.5 and shows as 100 by 75. The test on side avoids dividing by zero for an empty picture.
    if (side > 0) img->setScale(kIconSize / side, kIconSize / side);
    return img;
}

void rewardicon::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "rewardicon";
    item = options["item"].toString("");
    quantity = options["quantity"].toNumber(1);
    // Only an explicit boolean false drops the backing; an absent option or a value of another
    // type keeps it.
    if (!(options["background"].isBool() && !options["background"].toBool())) {
        std::string path = options["bgPath"].isString() ? options["bgPath"].str() : std::string(DEFAULT_BG);
        bg = platform::display::newImage(g, path);
        bg->setScale(0.5, 0.5);
        bg->setPosition(0, 0);
    }
    std::string file = pictureFor(item);
    if (!file.empty()) {
        icon = platform::display::newImage(g, file);
    } else if (auto picture = itemPicture(item, g)) {
        icon = picture;
    } else {
        // A labelled stand-in until the item pictures exist.
        auto holder = platform::display::newGroup(g);
        auto box = platform::display::newRoundedRect(holder, 0, 0, kIconSize, kIconSize, 14);
        box->setFillColor(0.98, 0.93, 0.72);
        box->setStrokeColor(0.55, 0.42, 0.2);
        box->setStrokeWidth(3);
        platform::TextOptions to;
        to.text = item.empty() ? "?" : item;
        to.font = popups::kit::fontAndesExtraBold();
        to.fontSize = 18;
        // A text width of 88 in the box of 100 leaves 6 units on either side.
        to.width = kIconSize - 12;
        to.align = "center";
        auto label = platform::display::newText(holder, to);
        label->setFillColor(0.35, 0.25, 0.1);
        icon = holder;
    }
    icon->setPosition(0, 0);
    // A reward not yet earned shows in grey.
    if (options["desaturate"].truthy()) {
        if (icon->isGroup()) {
            // For a group the effect goes on its direct children, which here are the box and its
            // label or the parts of an item picture.
            for (const auto& c : static_cast<platform::Group&>(*icon).children()) c->setFillEffect("filter.grayscale");
        } else {
            icon->setFillEffect("filter.grayscale");
        }
    }
    // A challenge reward carries a trophy mark at its upper right (a labelled stand-in for now).
    if (options["challenge"].truthy()) {
        auto mark = platform::display::newGroup(g);
        mark->name = "challenge";
        auto disc = platform::display::newCircle(mark, 0, 0, 20);
        disc->setFillColor(0.93, 0.72, 0.2);
        disc->setStrokeColor(0.55, 0.4, 0.1);
        disc->setStrokeWidth(2);
        auto label = platform::display::newText(mark, "T", 0, 0, popups::kit::fontAndesExtraBold(), 22);
        label->setFillColor(0.4, 0.26, 0.05);
        // The scale is multiplied in because an item picture is fitted by scaling: 200 wide at 0.5
        // counts as 100.
        double w = icon->width() * icon->xScale(), h = icon->height() * icon->yScale();
        // An icon measuring 100 by 100 puts the mark at (40, -40), 10 units in from the corner.
        mark->setPosition(w / 2 - 10, -h / 2 + 10);
        challengeMark = mark;
    }
    // Infinity and NaN show no digits, nor does the default quantity of 1. Fractions are rounded
    // down, so 2.7 shows 2.
    if (quantity > 1 && std::isfinite(quantity)) {
        quantityText = fontYellowNumbers::getNumber(platform::numberToString(std::floor(quantity)));
        if (quantityText) {
            g->insert(quantityText);
            double w = icon->width() * icon->xScale(), h = icon->height() * icon->yScale();
            // Digits 30 wide on an icon of 100 by 100 land at (35, 40), near the lower right
            // corner.
            quantityText->setPosition(w / 2 - quantityText->width() / 2, h / 2 - 10);
        }
    }
}

}  // namespace comps
