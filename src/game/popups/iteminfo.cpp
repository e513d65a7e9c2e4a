/*
 * Shows an item in a popup with its picture, texts, price, sale, stock and days left. create
 * checks the arguments and calls build, which fills a table of template arguments, hands it to the
 * popup engine and then adjusts the finished parts, found by name through part. The popup's
 * handlers hold the object weakly, and popup->close leads to close, which counts the popup out
 * once and stops the timers. A press on the picture of a draggable item starts the shelf's own
 * drag or, when the item is not owned, tints the picture and shakes the buttons.
 */
#include "game/popups/iteminfo.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/shelf/invitem.h"
#include "game/comps/shelf/inventory.h"
#include "game/comps/actor/maneggquin.h"
#include "game/data/tuning/TweakUI.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/iteminfoRules.h"
#include "game/widgets/popups/templates.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/services/namedPopups.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/text/wordbreak.h"
#include "platform/widgets/button.h"

namespace popups {

using platform::arr;
using platform::tbl;
using platform::Value;
using DBTypes = data::db::DBTypes;
namespace rules = iteminfoRules;
namespace display = platform::display;

namespace {

// Raised by create after a successful build and lowered by close, whose closed flag keeps a second
// call from counting the same popup out twice.
int& opened() {
    static int n = 0;
    return n;
}

constexpr double kTitleSize = 40, kTitleMinSize = 26, kBodySize = 30;

// The height a text of that size and width takes.
double measure(const std::string& text, const std::string& font, double size, double width) {
    auto g = display::newGroup();
    platform::TextOptions o;
    o.text = text;
    o.font = font;
    o.fontSize = size;
    o.width = width;
    auto t = display::newText(g, o);
    double h = t ? t->height() : 0;
    // The text was laid out just to be measured. Its height is read first, since removing the
    // group takes the text with it.
    g->removeSelf();
    return h;
}

Value obj(const platform::DisplayObjectPtr& d) { return Value(std::static_pointer_cast<platform::Object>(d)); }

// Shrinks a picture to fit the box (the rule of the popup) and answers its scale.
double fitInto(const platform::DisplayObjectPtr& pic, double W, double H) {
    if (!pic) return 1;
    const double s = rules::shrinkToFit(pic->width(), pic->height(), W, H);
    pic->setScale(s, s);
    return s;
}

}  // namespace

int iteminfo::openCount() { return opened(); }

// Picks a starting size by height, then goes down one step at a time while a word is split across
// lines. The steps end at 26 even if a word is still split there.
double iteminfo::titleSizeFor(const std::string& title, double width) {
    const std::string font = kit::fontBangoPro();
    // Three lines' worth at size 40 is a height of 120: a title that high or higher starts at 35,
    // a lower one stays at 40.
    double size = measure(title, font, kTitleSize, width) >= 3 * kTitleSize ? 35 : kTitleSize;
    // A long word (a German compound) is set smaller until it stands whole on its line.
    while (size > kTitleMinSize && platform::text::breaksInsideAWord(title, platform::text::layout(title, font, size, width)))
        size -= 1;
    return size;
}

void iteminfo::registerNamed() {
    util::namedPopups::add("iteminfo", [](const Value& args) { return Value(create(args)); });
}

std::shared_ptr<iteminfo> iteminfo::create(const Value& a) {
    if (!a.isTable() || a["item"].isNil()) {
        Log::error("Caller must specify an item to display");
        return nullptr;
    }
    auto item = a["item"].as<comps::ItemBase>();
    if (!item || !item->def.isTable()) {
        Log::error("args.item must be an instance of ItemBase");
        return nullptr;
    }
    auto p = std::make_shared<iteminfo>();
    p->args = a;
    p->item = item;
    p->params = a["params"].isTable() ? a["params"] : Value(platform::Table::make());
    p->invalidItem = a["invalidItem"].truthy();
    p->shelf_ = a["shelf"].as<comps::inventory>();
    // From here the shelf is reached through shelf_, which has to be locked before use because the
    // shelf may be gone by then.
    p->args.set("shelf", Value());
    // build calls shared_from_this, so the object must already belong to a shared pointer here. A
    // failed build returns before the count goes up.
    if (!p->build()) return nullptr;
    ++opened();
    return p;
}

// ---- Parts ----

platform::DisplayObjectPtr iteminfo::part(const std::string& name) const {
    if (!popup) return nullptr;
    // A dotted name picks the holder first: "restock.label" finds restock, then the label inside
    // it. This is needed where holders share a child name, as a plain "label" is looked for in
    // quantity and cost before restock.
    if (auto dot = name.find('.'); dot != std::string::npos) {
        auto holder = part(name.substr(0, dot));
        return holder ? popups::child(*holder, name.substr(dot + 1)) : nullptr;
    }
    if (auto d = popup->childNamed(name)) return d;
    // The order of the holders decides which part wins when a name occurs more than once. Within a
    // holder its direct children come before those of its skip and timer groups.
    for (const char* holder : {"buttons", "quantity", "cost", "restockTimer", "iconGroup", "restock", "limit"}) {
        auto g = popup->childNamed(holder);
        if (!g) continue;
        if (auto d = popups::child(*g, name)) return d;
        for (const char* inner : {"skip", "timer"})
            if (auto sub = popups::child(*g, inner))
                if (auto d = popups::child(*sub, name)) return d;
    }
    return nullptr;
}

std::string iteminfo::textOf(const std::string& name) const {
    auto d = part(name);
    if (!d) return "";
    // A button is asked for its own label, as it is a widget and not a text object.
    if (auto b = std::dynamic_pointer_cast<platform::widgets::Button>(d)) return b->getLabel();
    return kit::textOf(*d);
}

bool iteminfo::shown(const std::string& name) const {
    auto d = part(name);
    return d && d->isVisible();
}

// Without a number the stock counts as 99, which is neither sold out nor low enough for the "only
// left" warning.
double iteminfo::stockLeft() const { return params["stockLeft"].toNumber(99); }

// ---- Building ----

Value iteminfo::pictureGroup() {
    // Chooses among three pictures: a sticker on its page, a maneggquin wearing the clothes or the
    // pack, or the plain icon. With the default bounds of 166 by 157 the plain icon may take up to
    // 282.2 by 266.9.
    auto g = display::newGroup();
    const double W = data::TweakUI::num("InfoIconBoundsW", 166), H = data::TweakUI::num("InfoIconBoundsH", 157);
    const bool wear = item->isType(DBTypes::PACKS) || item->isType(DBTypes::CLOTHES);
    if (wear && item->isType(DBTypes::STICKER)) {
        auto page = display::newImage(g, "art/menus/inventory/sticker_page.png");
        const double ps = fitInto(page, W * data::TweakUI::num("InfoPopupStickerBackingScale", 0.75),
                                  H * data::TweakUI::num("InfoPopupStickerBackingScale", 0.75));
        auto pic = item->getIcon(g, true);
        if (pic && page)
            fitInto(pic, page->width() * ps * data::TweakUI::num("InfoPopupStickerScale", 0.75),
                    page->height() * ps * data::TweakUI::num("InfoPopupStickerScale", 0.75));
    } else if (wear) {
        dressManeggquin(g);
    } else {
        auto pic = item->getIcon(g, true);
        fitInto(pic, W * 1.7, H * 1.7);
        if (pic) pic->setPosition(0, 0);
    }
    return obj(g);
}

// The maneggquin with the piece (or the pack's pieces) on it: back, maneggquin, main, front.
void iteminfo::dressManeggquin(const platform::GroupPtr& icon) {
    // Later groups draw over earlier ones, so the order of creation here is the order of the
    // layers.
    auto back = display::newGroup(icon), mid = display::newGroup(icon), main = display::newGroup(icon),
         front = display::newGroup(icon);
    auto man = comps::maneggquin::newFigure(mid);
    const double W = data::TweakUI::num("InfoIconBoundsW", 166), H = data::TweakUI::num("InfoIconBoundsH", 157),
                 f = data::TweakUI::num("InfoPopupManeggequinScale", 0.75);
    fitInto(man, W * f, H * f);
    // Read after fitInto, so that the pieces match the shrunken figure. The absolute values keep
    // the scale positive for a mirrored figure, and a height of 200 at scale 0.5 is passed on as
    // 100.
    const comps::maneggquin::Figure figure{(std::fabs(man->xScale()) + std::fabs(man->yScale())) / 2,
                                           man->height() * std::fabs(man->yScale())};
    const comps::maneggquin::Layers layers{back, main, front};
    constexpr const char* kError = "AddProp() - unable to load item";
    if (item->isType(DBTypes::PACKS)) comps::maneggquin::buildOutfit(layers, figure, *item, kError);
    else comps::maneggquin::addProp(layers, figure, item->id, "", Value(), item, kError);
}

void iteminfo::buildMeterAndStamps(const Value& a) {
    const Value& def = item->def;
    auto user = data::models::sessionUser();
    Value meterArgs = tbl({});
    // In the wardrobe the meter gets an empty icon table, while the stamps below are still worked
    // out.
    if (!params["isWardrobePopup"].truthy()) {
        auto m = rules::attributeMeter(def, item->src, data::models::tuningValue("ITEMINFO_ATTRIBUTE_SCALES"));
        auto icons = m.icons();
        for (size_t i = 0; i < icons.size(); ++i)
            // Appended, not "m" + text: GCC 12 warns falsely (-Wrestrict) on that insert.
            meterArgs.set(std::string("m").append(std::to_string(i + 1)), tbl({{"filename", icons[i]}}));
    }
    // This writes into a table already inside the arguments, as the stamps do with iconGroup, so
    // build must set both entries before calling here.
    a["attrMeter"].table()->set("icons", meterArgs);
    Value stampArgs = tbl({});
    auto stamps = rules::personalityStamps(def["person"]);
    for (size_t i = 0; i < stamps.size(); ++i)
        stampArgs.set(std::string("s").append(std::to_string(i + 1)), tbl({{"filename", stamps[i]}}));
    // The stamps stay hidden until the user has used the item at least once, and without a user
    // they stay hidden too.
    const bool used = user && user->data["itemsUsed"][item->id].toNumber(0) > 0;
    a["iconGroup"].table()->set("personIcons", tbl({{"stamps", stampArgs}, {"isVisible", !stamps.empty() && used}}));
}

// Runs in a fixed order: settle the parameters, fill the template arguments, create the popup,
// then work on its parts. Nothing can be looked up through part before popup is set, so quantity,
// sold-out state and stamps come last.
bool iteminfo::build() {
    auto& as = AS();
    const Value& def = item->def;
    args.set("slideTransition", args["slideTransition"].truthy());
    blockPurchases = args["blockPurchases"].truthy();
    // A true value in args wins; otherwise the value already in params stands.
    params.set("isWardrobePopup", args["isWardrobePopup"].truthy() ? Value(true) : params["isWardrobePopup"]);
    params.set("holdPurchases", args["holdPurchases"].truthy());
    if (!params["stockLeft"].isNumber()) params.set("stockLeft", 99);
    if (!params["salesDaysLeft"].isNumber()) params.set("salesDaysLeft", 99);
    isOwnedWardrobeItem = params["isWardrobePopup"].truthy() && item->owns();
    callerButtons_ = args["buttons"].isTable() ? args["buttons"] : Value(platform::Table::make());
    callerRetract_ = args["retract"]["onRelease"];
    const double width = kit::tuning("invWidth");

    // What the popup engine merges into the template.
    Value a = tbl({});
    for (const char* k : {"slideTransition", "useContainerGroup", "id"}) a.set(k, args[k]);
    // Without an x the popup starts half its width left of the screen's edge: with a width of 400
    // and an edge at 0 that is -200, just out of view for a popup centred on its x.
    a.set("x", args["x"].isNumber() ? args["x"] : Value(platform::display::content().screenOriginX() - width / 2));
    a.set("y", args["y"].isNumber() ? args["y"] : Value(as.h50));

    // Texts.
    const std::string titleKey = def["title"].isString() ? def["title"].str() : "itm_" + item->id;
    const std::string bodyKey = def["desc"].isString() ? def["desc"].str() : "itmd_" + item->id;
    const std::string title = L(titleKey), body = L(bodyKey);
    Value tmpl = templates::get(kTemplate);
    const double titleW = tmpl["title"]["width"].toNumber(240), bodyW = width - 80;
    const double titleSize = titleSizeFor(title, titleW);
    double bodySize = kBodySize;
    // Six lines' worth at size 30 is a height of 180; from there on the text is set at 27.
    if (measure(body, kit::fontAndes(), kBodySize, bodyW) >= 6 * kBodySize) bodySize = 27;
    a.set("title", tbl({{"text", title}, {"fontSize", titleSize}}));
    a.set("body", tbl({{"text", body}, {"fontSize", bodySize}, {"width", bodyW}}));

    // Picture, flag and count.
    Value icon = tbl({{"image", pictureGroup()}});
    Value iconGroup = tbl({{"icon", icon}});
    const std::string flag = comps::InventoryItem::Params2File(params);
    // No flag file means hiding the overlay, since an empty name is no picture to load.
    if (flag.empty()) iconGroup.set("iconOverlay", tbl({{"isVisible", false}}));
    else iconGroup.set("iconOverlay", tbl({{"filename", flag}}));
    auto badge = rules::countBadge(item->owns(), item->getCount());
    iconGroup.set("countbadge", tbl({{"isVisible", !badge.text.empty()}}));
    iconGroup.set("countlabel", tbl({{"text", badge.text}, {"fontSize", badge.size}, {"isVisible", !badge.text.empty()}}));
    a.set("iconGroup", iconGroup);

    // Sale, days and stock.
    Value cost = tbl({});
    const bool sale = params["saleNow"].truthy();
    if (sale) {
        cost.set("label", tbl({{"fontSize", 30}}));
        cost.set("sale", tbl({{"text", params["salesText"].isString() ? params["salesText"] : Value("-0%")}}));
    } else {
        cost.set("sale", tbl({{"isVisible", false}}));
    }
    const double days = params["salesDaysLeft"].toNumber(99);
    auto dl = rules::daysLabel(days);
    // The box serves two cases: a sale shows when it ends, and a limited item without a sale shows
    // how long it stays in the store. A sale decides the caption when both hold.
    a.set("restock", tbl({{"isVisible", sale || params["limitedItem"].truthy()},
                          {"label", tbl({{"text", util::formatv(L(dl.key), days)},
                                         {"fontColor", dl.red ? arr({0.85, 0.15, 0.15}) : arr({0.212, 0.196, 0.478})}})},
                          {"caption", tbl({{"text", L(sale ? "STORE_SALE_ENDS" : "INVENTORY_OVERLAY_INSTORE")}})}}));
    const double stock = stockLeft();
    // A stock of 9 shows the warning and 10 does not. A stock of 0 does not either, as it is
    // handled as sold out further down.
    a.set("warning", tbl({{"text", stock > 0 && stock < 10 ? util::formatv(L("INVENTORY_OVERLAY_ONLYLEFT"), stock) : ""},
                          {"isVisible", stock > 0 && stock < 10}}));
    const double uses = def["uses"].toNumber(1);
    a.set("uses", tbl({{"text", uses > 1 ? util::formatv(L("ITEMINFO_USES"), uses) : ""}, {"isVisible", uses > 1}}));
    a.set("attrMeter", tbl({}));
    buildMeterAndStamps(a);

    // Unlockable items: no quantity, the limit box and the wide price box.
    const bool unlockable = def["unlockable"].truthy();
    a.set("quantity", tbl({{"isVisible", !unlockable}}));
    a.set("limit", tbl({{"isVisible", unlockable}}));
    if (unlockable) {
        cost.set("anchorX", tbl({{"objects", arr({"background"})}, {"alignment", "center"}}));
        cost.set("background", tbl({{"width", 455}, {"height", 79}}));
    }
    // The currency tags are frames of the store sheet.
    auto frames = art::loadTable("art/store/store");
    auto sheet = art::newSheet("art/store/store");
    for (auto [child, frame] : {std::pair<const char*, const char*>{"tagCoin", "icon_coin_price"}, {"tagCharm", "icon_charm_price"}}) {
        auto idx = art::getFrameIndex(frames, frame);
        // A missing sheet or frame skips this tag and leaves the rest of the price box as it is.
        if (!sheet || !idx) continue;
        auto holder = display::newGroup();
        cost.set(child, tbl({{"image", obj(display::newImage(holder, sheet, *idx))}}));
    }
    a.set("cost", cost);
    a.set("retract", tbl({{"hitBoxScaleX", data::TweakUI::num("InfoPopupRetractHitboxScaleX", 2)},
                          {"hitBoxScaleY", data::TweakUI::num("InfoPopupRetractHitboxScaleY", 1.5)}}));
    installHandlers(a);

    // The wallet comes to the front on opening; the timers stop on closing.
    std::weak_ptr<iteminfo> weak = std::static_pointer_cast<iteminfo>(shared_from_this());
    Value callerOpened = args["onOpened"], callerClose = args["onClose"];
    a.set("onOpened", platform::fn([callerOpened](const platform::Args& x) -> Value {
        // The caller's handler runs first, so the wallet is brought forward after whatever the
        // caller did to the layers.
        if (callerOpened.isFunction()) callerOpened.call(x);
        if (auto app = game::context(); app && app->coind && app->coind->ui) app->coind->ui->toFront();
        return {};
    }));
    a.set("onClose", platform::fn([callerClose, weak](const platform::Args& x) -> Value {
        if (callerClose.isFunction()) callerClose.call(x);
        if (auto s = weak.lock()) s->stopTimers();
        return {};
    }));
    a.set("onFinishOpen", platform::fn([weak](const platform::Args&) -> Value {
        if (auto s = weak.lock(); s && s->invalidItem) s->shakeButtons();
        return {};
    }));

    popup = popups::create(tmpl, a);
    if (!popup) return false;
    ui = popup;
    // One close for the engine and the callers alike.
    // Every close goes one way: a close from outside (the back key, the engine after a button
    // whose caller gave no handler) runs the retract handler first, so the shelf forgets it too.
    popup->close = [weak](const Value& o) -> PopupPtr {
        auto s = weak.lock();
        // After the first close this hook does nothing, so the retract handler is not run again by
        // a late back key.
        if (!s || s->closed) return nullptr;
        auto keep = s;
        // The handler may close the popup itself; the call below then finds closed set and returns
        // at once.
        s->callerHandler("retract", Value());
        s->close(o);
        return nullptr;
    };
    popup->onOutTouch = platform::fn([weak](const platform::Args& x) -> Value {
        if (auto s = weak.lock()) s->callerHandler("retract", x.empty() ? Value() : x[0]);
        return {};
    });
    popup->processScrim = platform::fn([weak](const platform::Args& x) -> Value {
        auto s = weak.lock();
        // With the object gone the scrim still answers true, so the touch counts as handled.
        return s ? Value(s->processScrim(x.empty() ? Value() : x[0])) : Value(true);
    });
    if (auto pic = part("icon"))
        pic->addEventListener("touch", [weak](const Value& e) -> Value {
            if (auto s = weak.lock()) s->dragFromPicture(e);
            return true;
        });
    if (auto qo = part("decrementOverlay")) qo->setAlpha(0.75);
    if (auto qo = part("incrementOverlay")) qo->setAlpha(0.75);
    // A language's longer days ("1 giorno rimasto") keep inside their box.
    if (auto r = part("restock"))
        if (auto box = popups::child(*r, "box"), label = popups::child(*r, "label"); box && label)
            kit::fitToWidth(*label, box->contentWidth() - 16);

    // -1 differs from both values that can be set next, so the first quantity is never equal to
    // the stored one.
    _itemQuantity = -1;
    const bool unavailable = params["notAvailableYet"].truthy() || params["availabilityExpired"].truthy();
    // An item that is sold out or outside its time in the store starts at 0, anything else at 1.
    setQuantity(stock == 0 || unavailable ? 0 : 1);
    if (unavailable && !blockPurchases && !isOwnedWardrobeItem) {
        // Nothing to buy: the quantity stays 0 and the buy buttons refuse.
        _itemQuantity = 0;
        if (auto l = part("label")) kit::setText(*l, "");
    }
    // Sold out is set before the skip button is chosen and the restock timer starts.
    if (stock <= 0) {
        setSoldOut(true);
        chooseSkip();
        startRestockTimer();
    }
    kit::playSound("swoosh2");

    // The personality stamps pop the first time they show after the first use.
    if (auto stamps = part("personIcons"); stamps && stamps->isVisible()) {
        auto user = data::models::sessionUser();
        if (user) {
            // The table is created on first need, as a user's data may not have it yet.
            if (!user->data["itemPersonalitySeen"].isTable()) user->data.set("itemPersonalitySeen", tbl({}));
            if (user->data["itemPersonalitySeen"][item->id].isNil()) {
                util::transitions::itemPurchased(stamps, nullptr, tbl({{"tranScaleGroup", true}}));
                // Marked per item and saved at once, so the pop does not come back the next time
                // this item is opened.
                user->data["itemPersonalitySeen"].set(item->id, 1);
                user->dirty = true;
                user->save(true);
            }
        }
    }
    return true;
}

// ---- Closing ----

void iteminfo::close(const Value& options) {
    // The flag is set before anything else happens, because handlers run during the close can lead
    // back here. Such a call returns without lowering the count again.
    if (closed) return;
    closed = true;
    --opened();
    stopTimers();
    if (!popup) return;
    // A popup still waiting in the queue has no closing movement to go through, so its close
    // handler is called by hand and its scrim and group are removed directly.
    if (popup->parent() == queueLayer()) {
        // Never opened: it leaves the queue.
        if (popup->onClose.isFunction()) popup->onClose.call({obj(popup)});
        if (popup->scrim) popup->scrim->removeSelf();
        popup->removeSelf();
        return;
    }
    // The options are copied so that "force" does not end up in the caller's table.
    Value o = options.isTable() ? Value(options.table()->shallowCopy()) : tbl({});
    o.set("force", true);
    // baseClose and not popup->close: build replaced the latter with a hook that leads back here
    // and would stop at the closed flag, leaving the popup on screen.
    popup->baseClose(o);
}

// Takes the popup away at once. close does the counting and the timers, then the movement it may
// have started is cancelled and the objects are removed.
void iteminfo::destroy() {
    close(tbl({{"force", true}}));
    if (!popup) return;
    platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(popup));
    if (popup->scrim) popup->scrim->removeSelf();
    popup->destroyed = true;
    popup->removeSelf();
    // As the closing movement was cut short, the next popup in the queue is opened here, provided
    // no other popup is left in the active layer.
    if (activeLayer()->numChildren() == 0) openQueuedPopup();
}

// Runs from close and again from the popup's onClose handler, so it must bear being called twice.
// A shake cut short could leave the row off centre, which is why the row goes back to
// shakeCentre_.
void iteminfo::stopTimers() {
    minus_.pendingFirst = plus_.pendingFirst = false;
    stopQuantityCounter("decrement");
    stopQuantityCounter("increment");
    stopRestockTimer();
    if (shake_) {
        platform::engine().timers.cancel(shake_);
        shake_ = nullptr;
        if (auto row = part("buttons")) row->setX(shakeCentre_);
    }
}

// ---- Shaking and dragging ----

void iteminfo::shakeButtons() {
    auto row = part("buttons");
    // A second shake is refused while one runs, as it would take a position in mid-swing for the
    // centre.
    if (!row || shake_) return;
    const double centre = row->x();
    shakeCentre_ = centre;
    std::weak_ptr<iteminfo> weak = std::static_pointer_cast<iteminfo>(shared_from_this());
    std::weak_ptr<platform::DisplayObject> wrow = row;
    const double t0 = platform::engine().clock.platformMs();
    // The last argument, 0, repeats the timer without end; the callback cancels it once
    // kShakePeriod times kShakePeriods has passed. The offset follows the clock and not the number
    // of calls, so a slow frame does not lengthen the shake.
    shake_ = platform::engine().timers.performWithDelay(
        1,
        [weak, wrow, centre, t0](const Value&) {
            auto s = weak.lock();
            auto r = wrow.lock();
            const double t = platform::engine().clock.platformMs() - t0;
            if (r) r->setX(centre + rules::shakeOffset(t));
            if (!s || t < rules::kShakePeriod * rules::kShakePeriods) return;
            if (r) r->setX(centre);
            platform::engine().timers.cancel(s->shake_);
            s->shake_ = nullptr;
            // The tint of a refused drag ends together with the shake. Groups are walked down to
            // their single pictures, the same way refuseDrag coloured them.
            if (s->refusing_) {
                s->refusing_ = false;
                std::function<void(const platform::DisplayObjectPtr&)> clear = [&](const platform::DisplayObjectPtr& d) {
                    if (d->isGroup())
                        for (const auto& c : static_cast<platform::Group&>(*d).children()) clear(c);
                    else d->setFillEffect("");
                };
                if (auto pic = s->part("icon")) clear(pic);
            }
        },
        0);
}

// Shows that an item not owned cannot be dragged. A new refusal waits until the running one, or
// any other shake, is over, so repeated presses do not pile up.
void iteminfo::refuseDrag() {
    if (refusing_ || shake_) return;
    refusing_ = true;
    auto pic = part("icon");
    std::function<void(const platform::DisplayObjectPtr&)> tint = [&](const platform::DisplayObjectPtr& d) {
        if (d->isGroup()) {
            for (const auto& c : static_cast<platform::Group&>(*d).children()) tint(c);
            return;
        }
        // The matrix keeps 0.8 of red and 0.2 of green and blue with alpha unchanged, so white
        // turns into the red (0.8, 0.2, 0.2).
        if (auto fx = d->setFillEffect("filter.colorMatrix"))
            fx->params->setVector("coefficients", {0.8, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1});
    };
    if (pic) tint(pic);
    shakeButtons();
    if (pic) util::transitions::itemPurchased(pic, nullptr, tbl({{"tranScaleGroup", true}}));
}

void iteminfo::dragFromPicture(const Value& e) {
    // The picture handles just the start of a touch; later phases belong to the proxy's own
    // listener set below.
    if (closed || e["phase"].toString() != "began" || !item->isType(DBTypes::DRAGGABLE)) return;
    if (!item->owns()) {
        refuseDrag();
        return;
    }
    auto shelf = shelf_.lock();
    if (!shelf || shelf->nodrag) return;
    auto icon = shelf->getItem(item->id);
    if (!icon) return;
    // The shelf's own drag, begun here; its proxy moves into the popup layer and takes every later
    // phase without the dead zone.
    if (!shelf->onItemTouch(icon, e) || !shelf->selected) return;
    auto proxy = shelf->selected;
    auto layer = activeLayer();
    // Moving the proxy to another parent changes what its coordinates mean, so the touch point is
    // converted to the layer's own space.
    auto local = layer->contentToLocal(e["x"].toNumber(), e["y"].toNumber());
    layer->insert(proxy->ui);
    proxy->setPosition(local.x, local.y);
    proxy->useLarge();
    proxy->update();
    platform::TransitionOptions o;
    o.time = 100;
    platform::engine().transitions.to(proxy->ui, {{"alpha", 1}}, o);
    std::weak_ptr<comps::inventory> ws = shelf;
    // The old listener goes first, or both would act on the same move.
    proxy->ui->removeEventListener("touch");
    proxy->ui->addEventListener("touch", [ws](const Value& ev) -> Value {
        auto s = ws.lock();
        if (!s) return {};
        // The flag is set on a copy, so other listeners of this event do not see it.
        Value c = Value(ev.table()->shallowCopy());
        c.set("noDeadzone", true);
        return Value(s->onSelectedMove(c));
    });
}

}  // namespace popups
