#include "game/comps/stores/storeitminfo.h"

#include <algorithm>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/palette.h"
#include "game/widgets/button.h"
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
    const double left = bg->x() - bg->width() * 1.3, top = bg->y() - bg->height() * 1.3;
    itm = icon->clone(left + 80, top + 60);
    if (itm && itm->ui) g->insert(itm->ui);
    std::weak_ptr<storeitminfo> weak = std::static_pointer_cast<storeitminfo>(shared_from_this());
    const double panelW = bg->width() * 2.6;
    const double right = left + panelW - kTextInset;
    // The picture stands where it is asked to, pushed in just far enough to clear the rim.
    double pictureRight = left + 80;
    if (itm && itm->ui) {
        const auto b = itm->ui->contentBounds();
        if (!b.empty()) {
            const auto low = g->contentToLocal(b.xMin, b.yMin), high = g->contentToLocal(b.xMax, b.yMax);
            const double dx = std::max(0.0, left + kInset - low.x), dy = std::max(0.0, top + kInset - low.y);
            itm->ui->translate(dx, dy);
            pictureRight = high.x + dx;
        }
    }
    // Cancel as far in as the rim asks; Buy keeps its 300 points from it.
    const double cancelX = std::max(60.0, kInset + kButtonW / 2);
    auto cancel = qvl1000::qvImageButton::create(tbl({{"img", kCancel}, {"parent", Value(std::static_pointer_cast<platform::Object>(g))}}));
    cancel->ui->setPosition(left + cancelX, top + 345);
    cancel->ui->name = "bcancel";
    cancel->ui->addEventListener("click", [weak](const Value&) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->close();
        return true;
    });
    bcancel = cancel;
    const std::string price = data["cost"].toString("25");
    Value buyOptions = tbl({{"defaultFile", kBuy},
                            {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                 if (auto s = weak.lock(); s && !s->destroyed()) s->buy();
                                 return true;
                             })}});
    // The art carries the coin only: the price stands beside it, as on the popups' buy buttons.
    widgets::addBuyLabel(buyOptions, price);
    bbuy = widgets::Button::create(buyOptions);
    if (bbuy) {
        bbuy->setPosition(left + cancelX + 300, top + 345);
        bbuy->name = "bbuy";
    }
    // The name and the price line end 40 in from the panel's right edge, the name clear of the
    // picture; a longer one is drawn smaller.
    const double lineWidth = right - (pictureRight + kGap);
    title = display::newText(g, data["name"].toString("Name of Item"), 0, top + 80, "native.systemFontBold", 50);
    title->name = "title";
    costt = display::newText(g, "cost: " + price, 0, top + 140, "native.systemFont", 40);
    costt->name = "cost";
    for (auto& t : {title, costt}) {
        t->setFillColor(art::kInk);
        t->setAnchor(1, 0.5);
        t->setX(right);
        if (t->width() > lineWidth && lineWidth > 0) t->setScale(lineWidth / t->width(), lineWidth / t->width());
    }
    // The description in the panel's width, from under the price line to the buttons; a longer one
    // at a smaller size.
    const double bodyTop = top + 180, bodyBottom = top + 345 - kButtonH / 2 - kGap;
    platform::TextOptions to;
    to.text = data["desc"].toString("description of item.");
    to.font = "native.systemFont";
    to.fontSize = 40;
    to.width = panelW - 2 * kTextInset;
    body = display::newText(g, to);
    while (body->height() > bodyBottom - bodyTop && body->size() > kSmallestBody) body->setSize(body->size() - 1);
    body->setFillColor(art::kInk);
    body->setAnchor(1, 0);
    body->setPosition(right, bodyTop);
    body->name = "body";
}

void storeitminfo::buy() {
    Value record = data, cb = closefn;
    close();
    if (cb.isFunction()) cb.call({record});
}

void storeitminfo::close() { destroy(); }

}  // namespace comps
