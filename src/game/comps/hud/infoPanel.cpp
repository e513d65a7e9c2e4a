/*
 * Builds the whole panel in init() and then runs on touches: the scrim, the close button and the
 * buying controls share onBTouch(), which acts on a tap that began and ended on the same object.
 * Changes of quantity go through redraw(), which derives `total` from `pcount`; purchase() reads
 * that total and opens the buy dialog, whose answer comes back to onBuyConfirm(). `benabled` is
 * off from purchase() until that answer, so a tap can't open a second dialog meanwhile. The panel
 * doesn't remove itself: it sends commands to the host through `fn`.
 */
#include "game/comps/hud/infoPanel.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonDialog.h"
#include "game/data/store/storeBuy.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {
constexpr const char* kKeptQuantity = "infoPanelQuantity";
constexpr const char* kKeptItem = "infoPanelQuantityItem";

// Clears both keys together, since keptQuantity() needs the item and the number; a panel made
// afterwards starts at 1.
void forgetKept() {
    auto s = data::models::appSession();
    s.set(kKeptQuantity, Value());
    s.set(kKeptItem, Value());
}

// Draws the shadow first so that it lies under the text. `shadow` hands it to callers that later
// rescale or rewrite the text and must do the same to the shadow.
platform::TextObjectPtr shadowedText(const platform::GroupPtr& g, const std::string& text, double x, double y,
                                     const std::string& font, double size, double dx, double dy, double shadowAlpha,
                                     platform::TextObjectPtr* shadow = nullptr) {
    auto back = display::newText(g, text, x + dx, y + dy, font, size);
    back->setFillColor(0, 0, 0, shadowAlpha);
    if (shadow) *shadow = back;
    return display::newText(g, text, x, y, font, size);
}
}  // namespace

int infoPanel::keptQuantity(const std::string& itemId) {
    auto s = data::models::appSession();
    if (s[kKeptItem].toString("") != itemId || !s[kKeptQuantity].isNumber()) return 0;
    // The stored number is held to the chooser's range, so a kept 150 would resume as 99.
    return std::clamp(static_cast<int>(s[kKeptQuantity].toNumber()), 0, kMaxQuantity);
}

void infoPanel::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "infopanel";
    item = options["item"].as<ItemBase>();
    if (!item) platform::engine().fail("infoPanel missing item argument");
    fn = options["fn"];
    auto& as = AS();
    const double W = options["width"].toNumber(as.width), H = options["height"].toNumber(as.height);
    tagfontsize = data::models::tuning("itemCountFontSize", 24);
    auto user = data::models::sessionUser();
    const bool tutorial = data::models::appSession()["intutorial"].truthy();
    const bool locked = item && item->def["unlockable"].truthy() && !(user && user->isItemUnlocked(item->id));
    buying = item && !options["nobuy"].truthy() && !tutorial && !locked;
    priceless = item && item->def["priceless"].truthy();
    std::weak_ptr<infoPanel> weak = std::static_pointer_cast<infoPanel>(shared_from_this());
    // Listeners hold the panel weakly and don't keep it alive; a touch that arrives after it is
    // gone is still taken.
    auto touch = [weak](const Value& e) -> Value {
        if (auto s = weak.lock()) return s->onBTouch(e);
        return true;
    };

    if (!options["nobg"].truthy()) {
        auto r = display::newRect(g, W / 2, H / 2, W, H);
        r->setFillColor(0, 0, 0, data::models::tuning("stopBGAlpha", 0.706));
        r->name = "scrim";
        r->addEventListener("touch", touch);
        scrim = r;
    }
    bg = display::newImage(g, buying ? kBgBuy : kBg);
    bg->setScale(1.3, 1.3);
    const double bx = options["centered"].truthy() ? as.content.centerX : W / 2 - 140 + as.screen.left;
    bg->setPosition(bx, H / 2 + as.screen.top / 2 - (buying ? 0 : 20));
    // Takes touches on the background picture, which would otherwise fall through to the scrim and
    // send "bgclose".
    bg->addEventListener("touch", [](const Value&) -> Value { return true; });
    // Sizes are multiplied by the scale by hand, here and below, so a changed setScale needs the
    // same number changed in the arithmetic. The parts that follow are placed from `left`, `top`,
    // `bw` and `bh`.
    const double bw = bg->width() * 1.3, bh = bg->height() * 1.3;
    const double left = bg->x() - bw / 2, top = bg->y() - bh / 2;

    closeBtn = display::newImage(g, kClose);
    closeBtn->name = "close";
    closeBtn->setScale(1.4, 1.4);
    closeBtn->setPosition(left + bw - closeBtn->width() * 1.4 * 0.15, top + closeBtn->height() * 1.4 * 0.15);
    closeBtn->addEventListener("touch", touch);

    if (item) {
        picture = item->getIcon(g, true);
        if (picture) {
            // The longer side becomes 215: an icon of 430 by 200 is scaled by 0.5 to 215 by 100.
            // The minimum of 1 avoids a division by zero for an icon without size.
            const double side = std::max(1.0, std::max(picture->width(), picture->height()));
            picture->setScale(215 / side, 215 / side);
            picture->setPosition(left + 158, top + 150);
        }
    }
    const std::string id = item ? item->id : "";
    // Looks a text up by the key in the item's definition, or by prefix plus id when there is
    // none. L() handing back the key itself counts as no text: if the definition's own key fails
    // that way, prefix plus id is tried. For an item `x` whose title key has no text, the title
    // comes from `itm_x`.
    auto text = [&](const char* field, const char* prefix) {
        std::string key = item && item->def[field].isString() ? item->def[field].str() : std::string(prefix) + id;
        std::string t = L(key);
        return t == key && key != std::string(prefix) + id ? L(std::string(prefix) + id) : t;
    };
    platform::TextObjectPtr shadow;
    title = shadowedText(g, text("title", "itm_"), left + bw * 0.69, top + 90, "native.systemFontBold", 32, 3, 3, 0.78, &shadow);
    title->name = "title";
    if (title->width() > bw / 2) {
        // A title 500 wide in a panel of 800 is scaled by 400 / 500 = 0.8; the shadow takes the
        // same factor to stay behind it.
        const double s = (bw / 2) / title->width();
        title->setScale(s, s);
        shadow->setScale(s, s);
    }
    platform::TextOptions to;
    to.text = text("desc", "itmd_");
    to.font = "native.systemFont";
    to.fontSize = 28;
    // Rounded down to a multiple of 16: a panel 850 wide gives 425, and so 416.
    to.width = std::floor(bw / 2 / 16) * 16;
    to.height = 400;
    desc = display::newText(g, to);
    desc->name = "desc";
    desc->setFillColor(1, 1, 1, 0.86);
    desc->setAnchor(0.5, 0);
    desc->setPosition(left + bw * 0.69, top + 90 + 26);

    // count() places the badge from the picture's position, so it has to come after the picture.
    if (!options["nocount"].truthy()) count(item ? item->getCount() : 0);

    if (buying) {
        countBox = display::newImage(g, kCountBox);
        countBox->setScale(1.4, 1.4);
        countBox->setPosition(left + 156, top + 346);
        quantityText = display::newText(g, "1", countBox->x(), countBox->y(), "native.systemFontBold", 46);
        quantityText->name = "quantity";
        quantityText->setFillColor(0, 0, 0);
        const double half = countBox->width() * 1.4 / 2;
        arrowMore = display::newImage(g, kArrow);
        arrowMore->name = "more";
        arrowMore->setScale(2, 2);
        arrowMore->setPosition(countBox->x() + half + arrowMore->width(), countBox->y());
        arrowLess = display::newImage(g, kArrow);
        arrowLess->name = "less";
        // The negative scale mirrors the right arrow, so both buttons share one image.
        arrowLess->setScale(-2, 2);
        arrowLess->setPosition(countBox->x() - half - arrowLess->width(), countBox->y());
        buyBtn = display::newImage(g, kBuy);
        buyBtn->name = "buy";
        buyBtn->setScale(1.3, 1.3);
        buyBtn->setPosition(left + bw - 30 - buyBtn->width() * 0.65, top + bh - 30 - buyBtn->height() * 0.65);
        coinSign = display::newImage(g, kCoin);
        coinSign->setScale(1.3, 1.3);
        coinSign->setPosition(left + 30 + coinSign->width() * 0.65, top + bh - 30 - coinSign->height() * 0.65);
        totalText = shadowedText(g, "0", left + 140, coinSign->y(), "native.systemFontBold", 62, 2, 2, 1, &totalShadow);
        totalText->name = "total";
        // Anchored left so that a longer total extends towards the buy button; redraw() measures
        // the room from this edge.
        totalText->setAnchor(0, 0.5);
        totalShadow->setAnchor(0, 0.5);
        totalText->setFillColor(1, 0.98, 0.38);
        if (priceless) {
            // A priceless item shows its chooser greyed and without listeners, and purchase()
            // refuses it as well.
            buyBtn->setVisible(false);
            totalText->setSize(data::models::tuning("ITEM_COST_PRICELESS_FONT_SIZE", 40));
            totalShadow->setSize(totalText->size());
            for (auto o : {std::static_pointer_cast<platform::DisplayObject>(countBox), std::static_pointer_cast<platform::DisplayObject>(quantityText),
                           std::static_pointer_cast<platform::DisplayObject>(arrowMore), std::static_pointer_cast<platform::DisplayObject>(arrowLess)})
                o->setFillEffect("filter.grayscale");
        } else {
            for (auto o : {arrowMore, arrowLess, buyBtn}) o->addEventListener("touch", touch);
        }
        const int kept = item ? keptQuantity(item->id) : 0;
        // A quantity kept for another item is not this panel's: it starts at 1.
        pcount = kept > 0 ? kept : 1;
        // Must come before purchase() below, which gives up while `total` is still 0.
        redraw();
        coinListener_ = platform::runtime().addEventListener("coinupdate", [weak](const Value& e) -> Value {
            if (auto s = weak.lock()) s->coinupdate(e);
            return {};
        });
        if (kept > 0) purchase();
    }
}

void infoPanel::redraw() {
    if (!buying) return;
    // A negative cost counts as 0, and a total of 0 can't be bought. Three pieces at 250 make 750.
    total = priceless ? 0 : pcount * std::max(0.0, item ? item->def["cost"].toNumber(0) : 0.0);
    if (quantityText) quantityText->setText(platform::numberToString(pcount));
    const std::string t = priceless ? L("ITEM_COST_PRICELESS") : N(Value(total));
    if (totalText) totalText->setText(t);
    if (totalShadow) totalShadow->setText(t);
    // A long total ("100,000,000") ran under the buy button: it shrinks to the room left of it.
    if (totalText && buyBtn) {
        const double room = buyBtn->x() - buyBtn->width() * std::fabs(buyBtn->xScale()) / 2 - 10 - totalText->x();
        // The factor is worked out afresh on each redraw, so a total that gets shorter returns to
        // full size: 400 wide in a room of 300 gives 0.75, 250 wide gives 1.
        const double k = totalText->width() > room && room > 0 ? room / totalText->width() : 1;
        totalText->setScale(k, k);
        if (totalShadow) totalShadow->setScale(k, k);
    }
}

void infoPanel::adjustAmount(int delta) {
    // Stops at both ends without wrapping. 0 can be chosen, but then the total is 0 and purchase()
    // does nothing.
    pcount = std::clamp(pcount + delta, 0, kMaxQuantity);
    redraw();
}

void infoPanel::count(double n) {
    if (destroyed()) return;
    amount = n;
    auto g = group();
    badge = display::newGroup(g);
    badge->name = "countBadge";
    auto tag = display::newImage(badge, kTag);
    const double px = picture ? picture->x() : 0, py = picture ? picture->y() : 0;
    const double cx = px + 60 + tag->width() / 2, cy = py + 60 + tag->height() / 2;
    tag->setPosition(cx, cy);
    const std::string s = n > kMaxQuantity ? "99+" : platform::numberToString(std::floor(n));
    auto back = display::newText(badge, s, cx + 2, cy + 1, "native.systemFontBold", tagfontsize + 4);
    back->setFillColor(0, 0, 0);
    auto front = display::newText(badge, s, cx, cy, "native.systemFontBold", tagfontsize + 4);
    front->name = "count";
    front->setFillColor(1, 0.98, 0.78);
}

void infoPanel::hit(const std::string& text, double x, double y, const platform::Color* colour) {
    if (destroyed()) return;
    auto t = display::newText(group(), text, x, y, "native.systemFontBold", 50);
    platform::Color c = colour ? *colour : platform::Color{0.86, 0.08, 0.08, 1};
    t->setFillColor(c);
    platform::TransitionOptions o;
    o.time = 1000;
    o.onComplete = [](const platform::TweenablePtr& tw) {
        if (auto d = std::dynamic_pointer_cast<platform::DisplayObject>(tw)) d->removeSelf();
    };
    platform::engine().transitions.to(t, {{"y", y - 100}, {"alpha", 0}}, o);
}

bool infoPanel::onBTouch(const Value& e) {
    // With `benabled` off, touches are still taken, so they don't reach what lies behind the
    // panel.
    if (!benabled) return true;
    const std::string phase = e["phase"].toString("");
    auto target = e["target"].as<platform::DisplayObject>();
    if (phase == "began") {
        began_ = target;
    } else if (phase == "cancelled") {
        began_ = nullptr;
    } else if (phase == "ended") {
        // The null test matters: controls that were not made are null pointers, and a touch
        // without a target would match the first of them, `buyBtn`.
        if (target && target == began_) {
            began_ = nullptr;
            if (target == buyBtn) purchase();
            else if (target == closeBtn) close();
            else if (target == arrowMore) adjustAmount(1);
            else if (target == arrowLess) adjustAmount(-1);
            else if (target == scrim) send(tbl({{"cmd", "bgclose"}}));
        }
        began_ = nullptr;
    }
    return true;
}

void infoPanel::purchase() {
    if (!buying || priceless || total <= 0 || !item) return;
    benabled = false;
    auto s = data::models::appSession();
    s.set(kKeptQuantity, pcount);
    s.set(kKeptItem, item->id);
    // The dialog's source is the house's purse; it adds the player's own coins itself.
    auto house = data::models::sessionHouse();
    std::weak_ptr<infoPanel> weak = std::static_pointer_cast<infoPanel>(shared_from_this());
    auto pic = item->getIcon(nullptr, true);
    auto opened = addons::addonDialog::openDialog(
        Value("dialogBuy"),
        tbl({{"coinsource", "house"},
             {"itemsrc", Value(std::static_pointer_cast<platform::Object>(pic))},
             {"cost", total},
             {"total", house ? house->getCoins() : 0.0},
             {"callback", platform::fn([weak](const platform::Args& a) -> Value {
                  // The dialog may outlive the panel, so an answer for a removed panel is dropped.
                  // A missing argument reads as an empty answer, which isn't "buy".
                  if (auto p = weak.lock(); p && !p->destroyed()) p->onBuyConfirm(a.size() > 0 ? a[0] : Value(), a.size() > 1 ? a[1].toString("") : "");
                  return {};
              })}}));
    dialogId = opened.id;
    if (!opened.dialog) benabled = true;  // no dialog: nothing waits
}

void infoPanel::onBuyConfirm(const Value&, const std::string& answer) {
    dialogId = -1;
    if (answer != "buy" || !item) {
        benabled = true;
        return;
    }
    // The purchase is decided from here on, so a panel made later must not open the dialog for it
    // again.
    forgetKept();
    storeBuy::Price price;
    // The price of one piece, read from the definition again; the quantity goes to buyItem()
    // separately. For three at 250 the amount is 250, not 750.
    price.amount = std::max(0.0, item->def["cost"].toNumber(0));
    auto o = storeBuy::buyItem(*item, pcount, price, false);
    if (o.result != storeBuy::Result::Bought) {
        // Refused or not given: nothing was taken; the quantity stays for another try.
        hit(L(o.result == storeBuy::Result::TooPoor ? "ITEMINFO_NEED_COINS" : "ITEMINFO_NOT_GIVEN"), bg ? bg->x() : 0,
            bg ? bg->y() : 0);
        benabled = true;
        return;
    }
    count(item->getCount());
    pcount = 1;
    redraw();
    send(tbl({{"cmd", "newitem"}, {"item", Value(item)}}));
    send(tbl({{"cmd", "layout"}}));
    // Sent last, because the host may drop the panel on it. The dialog callback's `p` still holds
    // the object while `benabled` is set afterwards.
    send(tbl({{"cmd", "close"}}));
    benabled = true;
}

void infoPanel::coinupdate(const Value&) {
    // The total keeps its colour whatever the coins: the dialog judges the balance.
    if (totalText) totalText->setFillColor(1, 0.98, 0.38);
}

void infoPanel::close() {
    forgetKept();
    send(tbl({{"cmd", "close"}}));
}

void infoPanel::send(const Value& command) {
    if (fn.isFunction()) fn.call({command});
}

void infoPanel::teardown() {
    // The listener sits on the runtime and not on the panel's own group, so it would stay
    // registered if it were not removed here. An id of 0 means that none was added, as in a panel
    // without buying.
    if (coinListener_) platform::runtime().removeEventListener(coinListener_);
    coinListener_ = 0;
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace comps
