#include "game/popups/iteminfo.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/comps/storeBuy.h"
#include "game/popups/base.h"
#include "game/popups/toolkit.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/value/format.h"

namespace popups {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {
int& opened() {
    static int n = 0;
    return n;
}
constexpr double kW = 420, kH = 360;
}  // namespace

int iteminfo::openCount() { return opened(); }

std::shared_ptr<iteminfo> iteminfo::create(const Value& a) {
    auto p = std::make_shared<iteminfo>();
    p->args = a;
    p->item = a["item"].as<comps::ItemBase>();
    p->params = a["params"];
    p->invalidItem = a["invalidItem"].truthy();
    p->build();
    ++opened();
    return p;
}

void iteminfo::build() {
    auto& as = AS();
    ui = display::newGroup(activeLayer());
    ui->name = "iteminfo";
    std::weak_ptr<iteminfo> weak = std::static_pointer_cast<iteminfo>(shared_from_this());
    // A touch outside the panel retracts it.
    auto scrim = display::newRect(ui, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    scrim->name = "scrim";
    scrim->setFillColor(0, 0, 0, 0.35);
    scrim->addEventListener("touch", [weak](const Value& e) -> Value {
        if (e["phase"].toString() == "began")
            if (auto self = weak.lock()) self->press("retract");
        return true;
    });
    auto panel = display::newGroup(ui);
    panel->name = "panel";
    // In the stores the right of the screen holds the maneggquin: the panel stands over the shelf.
    panel->setPosition(args["leaveRightFree"].truthy() ? as.content.centerX - 70 : as.content.centerX + 150,
                       as.content.centerY);
    auto face = display::newRoundedRect(panel, 0, 0, kW, kH, 18);
    face->setFillColor(0.98, 0.94, 0.8);
    face->setStrokeColor(0.55, 0.42, 0.2);
    face->setStrokeWidth(4);
    face->addEventListener("touch", [](const Value&) -> Value { return true; });
    std::string id = item ? item->id : "";
    // Item names come with the catalogue's texts; until an item has one the title stays empty.
    std::string key = "itm_" + id, name = L(key);
    auto title = display::newText(panel, name == key ? std::string() : name, 0, -kH / 2 + 36, kit::fontBangoPro(), 30);
    title->name = "title";
    title->setFillColor(0.4, 0.26, 0.1);
    if (item) {
        auto pic = item->getIcon(panel, false);
        if (pic) {
            pic->setPosition(0, -30);
            double s = std::min(1.0, 140 / std::max(1.0, std::max(pic->width(), pic->height())));
            pic->setScale(s, s);
        }
    }
    std::string line;
    if (item && item->owns()) line = platform::format("x%s", {Value(item->getCount())});
    else if (item) {
        bool charms = item->def["charms"].toNumber(0) > 0;
        double price = charms ? item->def["charms"].toNumber() : item->def["cost"].toNumber(0);
        if (params["saleNow"].truthy() && item->def["salePrice"].toNumber(0) > 0) price = item->def["salePrice"].toNumber();
        line = platform::numberToString(price) + (charms ? " charms" : " coins");
    }
    auto detail = display::newText(panel, line, 0, 70, kit::fontAndesExtraBold(), 24);
    detail->name = "detail";
    detail->setFillColor(0.19, 0.18, 0.46);
    auto note = display::newText(panel, L("INVENTORY_INFO_STANDIN"), 0, 100, kit::fontAndes(), 20);
    note->setFillColor(0.45, 0.38, 0.3);
    if (item && (!item->owns() || args["holdPurchases"].truthy())) buildBuyButton(panel);
    auto closeBtn = display::newGroup(panel);
    closeBtn->name = "retract";
    closeBtn->setPosition(kW / 2 - 24, -kH / 2 + 24);
    auto disc = display::newCircle(closeBtn, 0, 0, 22);
    disc->setFillColor(0.85, 0.3, 0.25);
    auto x = display::newText(closeBtn, "X", 0, 0, kit::fontBangoPro(), 26);
    x->setFillColor(1, 1, 1);
    disc->addEventListener("touch", [weak](const Value& e) -> Value {
        if (e["phase"].toString() == "ended")
            if (auto self = weak.lock()) self->press("retract");
        return true;
    });
    if (invalidItem) {
        // The buttons shake once the panel has opened: the item cannot be taken.
        platform::TransitionOptions o;
        o.time = 60;
        o.iterations = 4;
        o.easing = "continuousLoop";
        o.delta = true;
        platform::engine().transitions.to(panel, {{"x", 12}}, o);
    }
}

void iteminfo::buildBuyButton(const platform::GroupPtr& panel) {
    auto holder = display::newGroup(panel);
    holder->name = "buy";
    holder->setPosition(0, kH / 2 - 50);
    auto face = display::newRoundedRect(holder, 0, 0, 200, 56, 16);
    face->name = "buyFace";
    face->setStrokeColor(0.3, 0.2, 0.1);
    face->setStrokeWidth(3);
    buyLabel = display::newText(holder, "", 0, 0, kit::fontBangoPro(), 26);
    buyLabel->setHitTestable(false);
    std::weak_ptr<iteminfo> weak = std::static_pointer_cast<iteminfo>(shared_from_this());
    face->addEventListener("touch", [weak](const Value& e) -> Value {
        if (e["phase"].toString() == "ended")
            if (auto self = weak.lock()) self->pressBuy();
        return true;
    });
    buyButton = holder;
    refreshBuyButton();
}

void iteminfo::refreshBuyButton() {
    if (!buyButton || !item) return;
    auto price = comps::storeBuy::priceOf(*item, params);
    const bool poor = !price.priceless && comps::storeBuy::balance(price.charms) < price.amount;
    if (auto face = std::static_pointer_cast<platform::Group>(buyButton)->child(1)) {
        if (poor) face->setFillColor(0.86, 0.2, 0.18);
        else if (armed) face->setFillColor(0.98, 0.62, 0.15);
        else face->setFillColor(0.36, 0.66, 0.26);
    }
    std::string text;
    if (price.priceless) text = L("ITEM_COST_PRICELESS");
    else if (poor) text = L(price.charms ? "ITEMINFO_NEED_CHARMS" : "ITEMINFO_NEED_COINS");
    else if (armed) text = L("ITEMINFO_BUY_CONFIRM");
    else text = platform::format(L(price.charms ? "ITEMINFO_BUY_CHARMS" : "ITEMINFO_BUY_COINS").c_str(),
                                 {Value(platform::numberToString(price.amount))});
    buyLabel->setText(text);
    buyLabel->setFillColor(1, 1, 1);
}

std::string iteminfo::pressBuy() {
    if (closed || !item) return "";
    auto price = comps::storeBuy::priceOf(*item, params);
    const std::string handler = price.charms ? "buyCharmArmed" : "buyCoin";
    if (args["blockPurchases"].truthy() || price.priceless) {
        press(handler);
        return handler;
    }
    if (comps::storeBuy::balance(price.charms) < price.amount) {
        const std::string red = price.charms ? "buyCharmRed" : "buyCoinRed";
        auto keep = std::static_pointer_cast<iteminfo>(shared_from_this());
        press(red);
        // The way to the store for more (unless the player is in it already).
        auto app = game::APP();
        auto view = app ? app->getCurrentView() : nullptr;
        const std::string current = view ? view->name : "";
        if (app && current != "vMrZaruStore" && current != "vSpellStore")
            app->gotoView("views.vMrZaruStore", tbl({{"category", price.charms ? "ccharms" : "ccoins"}}));
        return red;
    }
    if (price.charms && !armed) {
        armed = true;
        refreshBuyButton();
        return "";
    }
    armed = false;
    auto keep = std::static_pointer_cast<iteminfo>(shared_from_this());
    comps::storeBuy::Outcome o;
    if (item->def["ispackitem"].truthy()) o = comps::storeBuy::buyPack(*item, args["holdPurchases"].truthy());
    else o = comps::storeBuy::buyItem(*item, 1, price, args["holdPurchases"].truthy());
    if (o.result != comps::storeBuy::Result::Bought) {
        refreshBuyButton();
        return "";
    }
    press(handler);
    return handler;
}

bool iteminfo::press(const std::string& control) {
    if (closed) return false;
    Value handler = control == "retract" ? args["retract"]["onRelease"] : args["buttons"][control]["onRelease"];
    if (!handler.isFunction()) return false;
    handler.call({});
    return true;
}

void iteminfo::close(const Value&) { destroy(); }

void iteminfo::destroy() {
    if (closed) return;
    closed = true;
    --opened();
    if (ui) ui->removeSelf();
    ui = nullptr;
}

}  // namespace popups
