/*
 * Builds a modal sale panel around a cloned item icon and reports a purchase through a callback.
 * init settles the shown record in data, from the options or through recordFor, then lays out the
 * picture, buttons and texts. The buttons lead to buy or close, and both end in destroy; only buy
 * calls closefn.
 */
#include "game/comps/storeitminfo.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

Value storeitminfo::recordFor(const InventoryItem& icon) {
    Value r = tbl({});
    if (!icon.item) return r;
    const Value& def = icon.item->def;
    const std::string id = icon.item->id;
    std::string tk = def["title"].isString() ? def["title"].str() : "itm_" + id;
    std::string dk = def["desc"].isString() ? def["desc"].str() : "itmd_" + id;
    // A lookup that gives back its own key counts as no text: the field stays unset and init shows
    // its default. Without a title or desc in the definition, id "hat" looks up "itm_hat" and
    // "itmd_hat".
    if (L(tk) != tk) r.set("name", L(tk));
    if (L(dk) != dk) r.set("desc", L(dk));
    if (def["cost"].isNumber()) r.set("cost", def["cost"]);
    return r;
}

void storeitminfo::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto g = group();
    g->name = "storeitminfo";
    auto icon = options["invitm"].as<InventoryItem>();
    // Without an icon init stops here, with the widget pointers still null and no record set.
    if (!icon) {
        platform::engine().fail("storeitminfo missing invitm argument");
        return;
    }
    closefn = options["callback"];
    data = options["record"].isTable() ? options["record"] : recordFor(*icon);
    auto& as = AS();
    // Nothing behind the panel can be touched while it is open.
    auto block = display::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    block->setFillColor(0, 0, 0);
    block->addEventListener("touch", [](const Value&) -> Value { return true; });
    bg = display::newImage(g, kPanel);
    bg->setScale(2.6, 2.6);
    bg->setPosition(as.content.centerX, as.content.centerY);
    // The image is centred and scaled by 2.6, so half its drawn size is 1.3 times its own: a width
    // of 300 puts left 390 before the centre.
    const double left = bg->x() - bg->width() * 1.3, top = bg->y() - bg->height() * 1.3;
    itm = icon->clone(left + 80, top + 60);
    if (itm && itm->ui) g->insert(itm->ui);
    // The listeners hold the panel weakly, so a button's click handler does not keep the panel
    // alive.
    std::weak_ptr<storeitminfo> weak = std::static_pointer_cast<storeitminfo>(shared_from_this());
    auto button = [&](const char* img, double x, double y, bool isBuy) {
        auto b = qvl1000::qvImageButton::create(tbl({{"img", img}, {"parent", Value(std::static_pointer_cast<platform::Object>(g))}}));
        b->ui->setPosition(left + x, top + y);
        b->ui->name = isBuy ? "bbuy" : "bcancel";
        b->ui->addEventListener("click", [weak, isBuy](const Value&) -> Value {
            auto s = weak.lock();
            if (!s || s->destroyed()) return true;
            if (isBuy) s->buy();
            else s->close();
            return true;
        });
        return b;
    };
    bcancel = button(kCancel, 60, 345, false);
    bbuy = button(kBuy, 360, 345, true);
    // The texts are anchored at their right edge and grow leftwards from here; an app width of
    // 1000 puts that edge at 810.
    const double right = as.width * 0.85 - 40;
    title = display::newText(g, data["name"].toString("Name of Item"), 0, top + 80, "native.systemFontBold", 50);
    title->setAnchor(1, 0.5);
    title->setX(right);
    title->name = "title";
    costt = display::newText(g, "cost: " + data["cost"].toString("25"), 0, top + 140, "native.systemFont", 40);
    costt->setAnchor(1, 0.5);
    costt->setX(right);
    costt->name = "cost";
    platform::TextOptions to;
    to.text = data["desc"].toString("description of item.");
    to.font = "native.systemFont";
    to.fontSize = 40;
    to.width = as.width * 0.6;
    to.height = as.height * 0.8;
    body = display::newText(g, to);
    body->setAnchor(1, 0);
    body->setPosition(right, top + 180);
    body->name = "body";
}

void storeitminfo::buy() {
    // Copied before close, so the callback does not depend on the fields of a destroyed panel.
    Value record = data, cb = closefn;
    close();
    if (cb.isFunction()) cb.call({record});
}

void storeitminfo::close() { destroy(); }

}  // namespace comps
