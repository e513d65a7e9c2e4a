// The lower half of the item information popup: quantity, price, buy buttons, sold-out and
// restock, the charm arming and the wardrobe's equip button.

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/data/store/storeBuy.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/popups/iteminfo.h"
#include "game/data/iteminfoRules.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/widgets/button.h"

namespace popups {

using platform::tbl;
using platform::Value;
namespace rules = iteminfoRules;

namespace {

// These six take turns in one place: showButton leaves at most one of them visible, and showSash
// hides their words. A new buy button has to be listed here as well as in kButtons.
const char* const kBuyButtons[] = {"buyCoin", "buyCoinRed", "buyCharm", "buyCharmRed", "buyCharmArmed", "buyEquip"};
// The controls that receive a release handler. Their names decide where installHandlers files
// them, so a new restock button needs the charmSkip prefix to land in the restock box.
const char* const kButtons[] = {"buyCoin",   "buyCoinRed",     "buyCharm",     "buyCharmRed", "buyCharmArmed", "buyEquip",
                                "charmSkip", "charmSkipArmed", "charmSkipRed", "retract"};

// Nil is not false here. A button whose caller gave no handler answers nil, and the popup then
// closes.
bool isFalse(const Value& v) { return v.isBool() && !v.toBool(); }

void setVisible(const platform::DisplayObjectPtr& d, bool on) {
    if (d) d->setVisible(on);
}

// A part that is missing or is not a widget is passed over, so callers can hand over the result of
// part() unchecked.
void setEnabled(const platform::DisplayObjectPtr& d, bool on) {
    if (auto b = std::dynamic_pointer_cast<platform::widgets::Widget>(d)) b->setEnabled(on);
}

}  // namespace

// ---- Handlers ----

void iteminfo::installHandlers(Value& a) {
    // The handlers hold the popup weakly, so a button cannot keep it alive, and one that fires
    // after it has gone answers false. shared_from_this needs an existing shared owner, so this
    // cannot run from a constructor.
    std::weak_ptr<iteminfo> weak = std::static_pointer_cast<iteminfo>(shared_from_this());
    Value buttons = tbl({});
    Value skip = tbl({});
    for (const char* n : kButtons) {
        std::string name = n;
        Value h = tbl({{"onRelease", platform::fn([weak, name](const platform::Args& x) -> Value {
                            auto s = weak.lock();
                            return s ? s->onButton(name, x.empty() ? Value() : x[0]) : Value(false);
                        })}});
        if (name == "retract") a.set("retract", h);
        else if (name.rfind("charmSkip", 0) == 0) skip.set(name, h);
        else buttons.set(name, h);
    }
    a.set("buttons", buttons);
    a.set("restockTimer", tbl({{"skip", skip}, {"isVisible", false}}));
    // A quantity table supplied by the caller is kept with its other settings; its decrement and
    // increment entries are replaced below.
    Value q = a["quantity"].isTable() ? a["quantity"] : tbl({});
    for (auto [name, step] : {std::pair<const char*, int>{"decrement", -1}, {"increment", 1}}) {
        std::string nm = name;
        int st = step;
        // The release itself does nothing but answer false, which keeps the popup open. The
        // counting hangs on the touch phases in onEvent, because a held button has to go on
        // stepping before it is released.
        q.set(name, tbl({{"onRelease", platform::fn([](const platform::Args&) -> Value { return false; })},
                         {"onEvent", platform::fn([weak, nm, st](const platform::Args& x) -> Value {
                              auto s = weak.lock();
                              if (!s || x.empty()) return {};
                              const std::string phase = x[0]["phase"].toString();
                              auto b = std::dynamic_pointer_cast<platform::widgets::Button>(s->part(nm));
                              if (phase == "began") s->startQuantityCounter(nm, st);
                              else if (phase == "ended" || phase == "cancelled" || phase == "forcecancelled")
                                  s->stopQuantityCounter(nm);
                              else if (phase == "moved") {
                                  // Sliding off the button stops the count and sliding back starts
                                  // it again. Moves within the button are harmless, since
                                  // startQuantityCounter returns while its timer runs.
                                  if (b && b->getState() == "over") s->startQuantityCounter(nm, st);
                                  else s->stopQuantityCounter(nm);
                              }
                              return {};
                          })}}));
    }
    a.set("quantity", q);
}

Value iteminfo::callerHandler(const std::string& name, const Value& ev) {
    Value h = name == "retract" ? callerRetract_ : callerButtons_[name]["onRelease"];
    if (!h.isFunction()) return {};
    // The caller's handler may close the popup and drop the last reference to it; this one keeps
    // the object alive until the call returns.
    auto keep = std::static_pointer_cast<iteminfo>(shared_from_this());
    return h.call({ev});
}

// Runs the popup's own action, then the caller's handler where there is one to run. The answer
// decides what happens next: false keeps the popup open, anything else, nil included, lets it
// close.
Value iteminfo::onButton(const std::string& name, const Value& ev) {
    if (closed) return false;
    auto keep = std::static_pointer_cast<iteminfo>(shared_from_this());
    if (name == "buyCoin") {
        // setQuantity leaves 0 for blocked, owned, priceless and locked items, and the field is -1
        // before the first call, so one test turns all of these away.
        if (_itemQuantity <= 0 || stockLeft() == 0) return false;
        if (!buyForCoins()) return false;
        return callerHandler(name, ev);
    }
    if (name == "buyCharmArmed") {
        // Disarming comes before any check or payment, so whichever way this branch ends, the
        // touch background is behind the popup again and the armed button is hidden.
        setVisible(part("buyCharmArmed"), false);
        armed_.clear();
        if (popup && popup->touchbg) popup->touchbg->toBack();
        if (_itemQuantity <= 0 || stockLeft() == 0) {
            showButton("buyCharm");
            return false;
        }
        if (!buyForCharms()) {
            // After a failed purchase the button follows the present balance. With a total of 5
            // charms and 3 left, the red button appears; with 5 or more left, the plain one
            // returns and can be armed again.
            showButton(_currency == "charm" && balance(true) >= _charm ? "buyCharm" : "buyCharmRed");
            return false;
        }
        return callerHandler(name, ev);
    }
    // Charms take two taps. The first swaps the button for its armed twin and brings the touch
    // background to the front, so that the next touch goes through processScrim, which either
    // passes it to the armed button or disarms it. Nothing is paid here.
    if (name == "buyCharm" || name == "charmSkip") {
        const std::string open = name == "buyCharm" ? "buyCharmArmed" : "charmSkipArmed";
        setVisible(part(name), false);
        setVisible(part(open), true);
        armed_ = open;
        if (popup && popup->touchbg) popup->touchbg->toFront();
        return name == "buyCharm" && callerButtons_[name]["onRelease"].isFunction() ? callerHandler(name, ev) : Value(false);
    }
    if (name == "buyCoinRed" || name == "buyCharmRed" || name == "charmSkipRed") {
        goToStore(name != "buyCoinRed");
        if (name == "charmSkipRed") return false;
        Value r = callerHandler(name, ev);
        // Without a caller's handler the red charm button leaves the popup open, while the red
        // coin button's nil answer lets it close.
        if (name == "buyCharmRed" && !callerButtons_[name]["onRelease"].isFunction()) return false;
        return r;
    }
    if (name == "charmSkipArmed") {
        skipRestock();
        return false;
    }
    // buyEquip and retract: the caller's handler alone.
    return callerHandler(name, ev);
}

bool iteminfo::press(const std::string& control) {
    if (closed || !popup) return false;
    if (control == "increment" || control == "decrement") {
        auto b = part(control);
        if (!b || !b->isVisible()) return false;
        const int step = control == "increment" ? 1 : -1;
        // The inner max keeps the upper bound from falling below 1, which std::clamp requires.
        // With quantity 3 and stock 3, an increment asks for 4, gets 3, and setQuantity sees no
        // change; with no stock the quantity stays at 1.
        setQuantity(std::clamp(_itemQuantity + step, 1.0, std::max(1.0, stockLeft())));
        return true;
    }
    // A tap reaches a shown control that the popup has not switched off (the slide-in's own
    // disabling aside).
    auto b = std::dynamic_pointer_cast<platform::widgets::Widget>(part(control));
    // The test reads the popup's own disabled mark rather than the widget's enabled state, so a
    // press during the slide-in still counts while a sold-out button stays dead.
    if (!b || !b->isVisible() || popups::startDisabled(*b)) return false;
    // A control can be visible itself inside a hidden container, as the skip buttons are when the
    // restock box is hidden, so each parent below the popup is checked too.
    for (auto p = b->parent(); p && p.get() != popup.get(); p = p->parent())
        if (!p->isVisible()) return false;
    auto keep = std::static_pointer_cast<iteminfo>(shared_from_this());
    Value r = onButton(control, Value());
    // Since no engine is involved in a direct press, the closing rule is applied here. The closed
    // test covers a handler that has already closed the popup.
    if (!isFalse(r) && !closed) close();
    return true;
}

// ---- Prices and buttons ----

bool iteminfo::isStorePack() const {
    // A pack item counts as a store pack only if it also has a record in the "store" table. Other
    // pack items are sold by quantity like ordinary ones.
    if (!item->def["ispackitem"].truthy()) return false;
    auto db = comps::dbmanager::instance();
    return db && !db->getRecord(item->id, "store").isNil();
}

bool iteminfo::hasStorePack() const {
    auto user = data::models::sessionUser();
    return user && user->isItemUnlocked(item->id, tbl({{"checkDeliveries", true}}));
}

double iteminfo::balance(bool charms) const { return comps::storeBuy::balance(charms); }

// An empty name matches nothing and so hides all the buy buttons, which is how the blocked,
// priceless and locked states are drawn.
void iteminfo::showButton(const std::string& name) {
    for (const char* n : kBuyButtons) setVisible(part(n), name == n);
}

void iteminfo::setSoldOut(bool on) {
    showSash(on);
    setVisible(part("restockTimer"), on);
}

void iteminfo::showSash(bool on) {
    setVisible(part("buttonoverlay"), on);
    // Children are numbered from 1. Only text lying directly in a button's group is switched, not
    // text in deeper groups.
    for (const char* n : kBuyButtons)
        if (auto g = std::dynamic_pointer_cast<platform::Group>(part(n)))
            for (int i = 1; i <= g->numChildren(); ++i)
                if (auto t = std::dynamic_pointer_cast<platform::TextObject>(g->child(i))) t->setVisible(!on);
}

// Each button and its overlay swap places. A greyed button is hidden rather than disabled, and
// press refuses it for that reason.
void iteminfo::greyQuantity(bool minus, bool plus) {
    setVisible(part("decrement"), !minus);
    setVisible(part("decrementOverlay"), minus);
    setVisible(part("increment"), !plus);
    setVisible(part("incrementOverlay"), plus);
}

// Decides the whole lower half from the item's state. The special cases are tested in order, each
// fixes the quantity itself, ignores n and returns; the ordinary count comes last. The price, tag
// and buy button follow through setCost, setCharms or setOwned.
void iteminfo::setQuantity(double n) {
    auto label = part("label");
    auto setLabel = [&](const std::string& t) {
        if (label) kit::setText(*label, t);
    };
    const Value& def = item->def;
    const auto price = rules::unitPrice(def, params["saleNow"].truthy());
    auto showTotal = [&](double total) {
        if (price.charms) setCharms(total);
        else setCost(total);
    };
    auto user = data::models::sessionUser();
    if (blockPurchases) {
        _itemQuantity = 0;
        setLabel("");
        setCost(0);
        greyQuantity(true, true);
        return;
    }
    if (isOwnedWardrobeItem) {
        _itemQuantity = 0;
        setLabel("");
        setOwned();
        greyQuantity(true, true);
        return;
    }
    if (def["priceless"].truthy()) {
        _itemQuantity = 0;
        setLabel("");
        setCost(0);
        greyQuantity(true, true);
        return;
    }
    // With no user in the session the item counts as locked. Its price is left blank and no buy
    // button is offered.
    if (def["unlockable"].truthy() && !(user && user->isItemUnlocked(item->id, tbl({{"checkDeliveries", true}})))) {
        _itemQuantity = 0;
        setLabel("");
        if (auto c = part("cost"))
            if (auto l = popups::child(*c, "label")) kit::setText(*l, "");
        setVisible(part("tagCoin"), false);
        setVisible(part("tagCharm"), false);
        showButton("");
        greyQuantity(true, true);
        return;
    }
    if (isStorePack()) {
        const bool has = hasStorePack();
        // Packs are sold one at a time. One the user already has gets a total of 0, which any
        // balance of 0 or more covers, so setCost or setCharms goes on to grey the buy button and
        // lay the sash instead of showing the red one.
        _itemQuantity = has ? 0 : 1;
        setLabel(has ? "" : "1");
        showTotal(has ? 0 : price.amount);
        greyQuantity(true, true);
        return;
    }
    // An unchanged quantity is skipped entirely, so a caller that needs a redraw after the stock
    // or balance has changed first sets _itemQuantity to -1.
    if (n != _itemQuantity) {
        // Fractions are dropped and the result is held between 1 and 99: 2.7 becomes 2, 0 becomes
        // 1 and 120 becomes 99.
        _itemQuantity = std::clamp(std::floor(n), 1.0, 99.0);
        setLabel(util::formatv("%d", _itemQuantity));
        showTotal(_itemQuantity * price.amount);
        // With a stock of 3, asking for 3 greys the plus button and asking for 1 greys the minus
        // button. With a stock of 1 both are grey.
        greyQuantity(n <= 1, stockLeft() <= n);
    }
}

void iteminfo::setCost(double total) {
    _cost = total;
    _currency = "coin";
    auto c = part("cost");
    auto label = c ? popups::child(*c, "label") : nullptr;
    if (label) kit::setText(*label, N(Value(total)));
    auto labelColor = [&](bool red) {
        if (label) label->setFillColor(red ? platform::Color{0.85, 0.15, 0.15, 1} : platform::Color{0.212, 0.196, 0.478, 1});
    };
    setVisible(part("tagCharm"), false);
    if (blockPurchases) {
        labelColor(false);
        showButton("");
        showSash(false);
        setVisible(part("tagCoin"), false);
        fitCostLabel();
        return;
    }
    if (item->def["priceless"].truthy()) {
        if (label) kit::setText(*label, L("ITEM_COST_PRICELESS"));
        labelColor(false);
        showButton("");
        showSash(false);
        setVisible(part("tagCoin"), false);
        fitCostLabel();
        return;
    }
    // The tag has to be shown before the fitting, because fitCostLabel reserves room only for a
    // visible tag.
    setVisible(part("tagCoin"), true);
    fitCostLabel();
    // The red button stays enabled whatever the stock, as it leads to the store instead of buying.
    // This path leaves the sash as it found it, so a sash laid by setSoldOut remains.
    if (balance(false) < total) {
        labelColor(true);
        showButton("buyCoinRed");
        return;
    }
    labelColor(false);
    showButton("buyCoin");
    const bool off = stockLeft() <= 0 || (isStorePack() && hasStorePack());
    auto b = part("buyCoin");
    setEnabled(b, !off);
    if (b) {
        b->setFillColor(off ? 0.5 : 1.0);
        // This mark tells press that the popup itself switched the button off. It is written both
        // ways, so a restocked item becomes pressable again.
        popups::setStartDisabled(*b, off);
    }
    showSash(off);
}

// The secret shop's "100,000,000" at 40 points was wider than its 231-point box: centred where
// the template puts it, its first digit lay under the coin and its last past the rim. A price that
// does not fit is drawn smaller and centred in the room between the tag and the rim.
void iteminfo::fitCostLabel(double size) {
    constexpr double kRim = 8, kGap = 4;
    auto c = part("cost");
    auto label = c ? popups::child(*c, "label") : nullptr;
    auto box = c ? popups::child(*c, "background") : nullptr;
    if (!label || !box) return;
    // The template's size and place are read once, before anything is changed. Each later call
    // starts from them, so a short price after a long one returns to full size and shrinking never
    // accumulates.
    if (costSize_ <= 0) {
        costSize_ = kit::textSize(*label);
        costX_ = label->x();
    }
    kit::setTextSize(*label, size > 0 ? size : costSize_);
    label->setX(costX_);
    const auto b = box->contentBounds();
    double left = b.xMin + kRim;
    for (const char* tag : {"tagCoin", "tagCharm"})
        if (auto t = part(tag); t && t->isVisible()) left = std::max(left, t->contentBounds().xMax + kGap);
    const double right = b.xMax - kRim;
    auto t = label->contentBounds();
    // Text that already fits keeps the template's place. An empty label has no width and leaves
    // here too, which also protects the divisions below.
    if (t.width() <= 0 || right <= left || (t.xMin >= left && t.xMax <= right)) return;
    if (t.width() > right - left) {
        // The size shrinks in proportion to the room: at 40 points, text 250 wide in a room of 200
        // is set at 40 * 200 / 250 = 32. It is measured again because the centring needs the new
        // bounds.
        kit::setTextSize(*label, kit::textSize(*label) * (right - left) / t.width());
        t = label->contentBounds();
    }
    // Content units to the label's own: the popup may be scaled as it grows in.
    const double perPoint = label->width() / t.width();
    // At half scale a label 100 wide in its own units measures 50 on screen, so perPoint is 2 and
    // a shift of 10 on screen moves x by 20.
    label->setX(label->x() + ((left + right) / 2 - (t.xMin + t.xMax) / 2) * perPoint);
}

// The charm counterpart of setCost. It has no blocked or priceless branch because setQuantity
// sends those states to setCost whatever the item's currency.
void iteminfo::setCharms(double total) {
    _charm = total;
    _currency = "charm";
    auto c = part("cost");
    auto label = c ? popups::child(*c, "label") : nullptr;
    if (label) kit::setText(*label, N(Value(total)));
    setVisible(part("tagCoin"), false);
    setVisible(part("tagCharm"), true);
    fitCostLabel();
    // Both outcomes below hide the armed button through showButton, so the record of what is armed
    // is cleared with it. A changed total must be armed afresh.
    armed_.clear();
    if (balance(true) < total) {
        if (label) label->setFillColor(0.85, 0.15, 0.15);
        showButton("buyCharmRed");
        return;
    }
    if (label) label->setFillColor(0.212, 0.196, 0.478);
    showButton("buyCharm");
    const bool off = stockLeft() <= 0 || (isStorePack() && hasStorePack());
    auto b = part("buyCharm");
    setEnabled(b, !off);
    if (b) {
        b->setFillColor(off ? 0.5 : 1.0);
        popups::setStartDisabled(*b, off);
    }
    showSash(off);
}

void iteminfo::setOwned() {
    _cost = 0;
    _currency = "none";
    if (auto c = part("cost"))
        if (auto l = popups::child(*c, "label")) {
            kit::setText(*l, L("WARDROBE_INFO_OWNED"));
        }
    showButton("buyEquip");
    setVisible(part("equipText"), true);
    setVisible(part("tagCoin"), false);
    setVisible(part("tagCharm"), false);
    // The word starts at 36 instead of the template's price size. Both tags are hidden by now, so
    // it has the full width of the box before it would have to shrink.
    fitCostLabel(36);
    showSash(false);
}

// ---- Holding a quantity button ----

bool iteminfo::counting(const std::string& button) const {
    return (button == "increment" ? plus_ : minus_).timer != nullptr;
}

void iteminfo::startQuantityCounter(const std::string& button, int step) {
    Counter& c = button == "increment" ? plus_ : minus_;
    // One timer per button: a second start during a count would otherwise run two chains and step
    // twice as fast.
    if (c.timer || closed) return;
    c.step = step;
    c.pendingFirst = true;
    stepQuantity(button, step, 0);
}

// Each step is a one-shot timer that sets up the next, so the delay can change with the number of
// steps already made. The first step also waits for its timer, which is why pendingFirst exists.
void iteminfo::stepQuantity(const std::string& button, int step, int stepsDone) {
    Counter& c = button == "increment" ? plus_ : minus_;
    std::weak_ptr<iteminfo> weak = std::static_pointer_cast<iteminfo>(shared_from_this());
    c.timer = platform::engine().timers.performWithDelay(rules::counterDelay(stepsDone), [weak, button, step, stepsDone](const Value&) {
        auto s = weak.lock();
        if (!s) return;
        Counter& k = button == "increment" ? s->plus_ : s->minus_;
        // The fired timer is forgotten before the step, so counting() reports the truth if the
        // chain ends here.
        k.timer = nullptr;
        k.pendingFirst = false;
        const double want = s->_itemQuantity + step, left = s->stockLeft();
        // At the stock limit the chain ends. With 3 chosen of 3, the next step wants 4, so the
        // quantity stays at 3 and no new timer is set.
        if (want > left) {
            s->setQuantity(left);
            return;
        }
        s->setQuantity(want);
        s->stepQuantity(button, step, stepsDone + 1);
    });
}

void iteminfo::stopQuantityCounter(const std::string& button) {
    Counter& c = button == "increment" ? plus_ : minus_;
    if (c.timer) platform::engine().timers.cancel(c.timer);
    c.timer = nullptr;
    // A tap shorter than the first step's millisecond still counts once.
    if (c.pendingFirst) {
        // Clearing the flag first means that a second end, such as a move off the button followed
        // by the release, does not count the tap again.
        c.pendingFirst = false;
        const double want = _itemQuantity + c.step, left = stockLeft();
        setQuantity(want > left ? left : want);
    }
}

// ---- Arming ----

bool iteminfo::processScrim(const Value& e) {
    std::string armedName;
    if (shown("restockTimer") && shown("charmSkipArmed")) armedName = "charmSkipArmed";
    else if (shown("buyCharmArmed")) armedName = "buyCharmArmed";
    if (armedName.empty()) return true;
    auto b = part(armedName);
    if (b) {
        auto box = b->contentBounds();
        const double x = e["x"].toNumber(), y = e["y"].toNumber();
        // The touch background lies in front while a button is armed, so a touch on that button
        // has to be passed on by hand. The box is widened by one unit on each side.
        if (x >= box.xMin - 1 && x <= box.xMax + 1 && y >= box.yMin - 1 && y <= box.yMax + 1) {
            if (auto w = std::dynamic_pointer_cast<platform::widgets::Button>(b)) return w->touch(e).truthy();
            return false;
        }
    }
    // A touch anywhere else cancels the arming and is used up by doing so; it does not also reach
    // the control beneath it.
    resetSkip();
    if (popup && popup->touchbg) popup->touchbg->toBack();
    return true;
}

void iteminfo::resetSkip() {
    if (shown("charmSkipArmed")) {
        setVisible(part("charmSkipArmed"), false);
        setVisible(part("charmSkip"), true);
    }
    if (shown("buyCharmArmed")) {
        setVisible(part("buyCharmArmed"), false);
        setVisible(part("buyCharm"), true);
    }
    armed_.clear();
}

// ---- Paying ----

bool iteminfo::buyForCoins() {
    if (item->def["priceless"].truthy() || blockPurchases) return true;
    auto price = rules::unitPrice(item->def, params["saleNow"].truthy());
    const double quantity = _itemQuantity;
    comps::storeBuy::Outcome o;
    if (isStorePack()) o = comps::storeBuy::buyPack(*item, params["holdPurchases"].truthy());
    else o = comps::storeBuy::buyItem(*item, quantity, {price.amount, false, false}, params["holdPurchases"].truthy());
    if (o.result == comps::storeBuy::Result::TooPoor) {
        // The balance fell below the total while the popup was open: nothing is granted or paid.
        setCost(quantity * price.amount);
        return false;
    }
    if (o.result != comps::storeBuy::Result::Bought) return false;
    // If one was bought, the quantity is already 1 and setQuantity(1) would do nothing. Resetting
    // to -1 forces the redraw, which tests the reduced balance and the remaining stock.
    _itemQuantity = -1;
    setQuantity(1);
    // Listeners hear of the purchase after the popup has been redrawn, and not at all when it
    // failed.
    platform::runtime().dispatchEvent(tbl({{"name", "evtCoinPurchaseComplete"}}));
    return true;
}

bool iteminfo::buyForCharms() {
    if (item->def["priceless"].truthy() || blockPurchases) return true;
    auto price = rules::unitPrice(item->def, params["saleNow"].truthy());
    const double quantity = _itemQuantity;
    comps::storeBuy::Outcome o;
    // Packs go through their own purchase call, which takes no quantity or price from here. Other
    // items pass the quantity and the unit price, not the total.
    if (isStorePack()) o = comps::storeBuy::buyPack(*item, params["holdPurchases"].truthy());
    else o = comps::storeBuy::buyItem(*item, quantity, {price.amount, true, false}, params["holdPurchases"].truthy());
    if (o.result == comps::storeBuy::Result::TooPoor) {
        setCharms(quantity * price.amount);
        return false;
    }
    if (o.result != comps::storeBuy::Result::Bought) return false;
    _itemQuantity = -1;
    setQuantity(1);
    platform::runtime().dispatchEvent(tbl({{"name", "evtCharmPurchaseComplete"}}));
    return true;
}

void iteminfo::goToStore(bool charms) {
    auto app = game::context();
    if (!app) return;
    const std::string category = charms ? comps::coinDisplay::kCategoryCharms : comps::coinDisplay::kCategoryCoins;
    // The view changes inside the loading callback. The context is fetched again there because it
    // may be gone by then, and the category is captured by copy since this function has returned.
    app->showLoad([category] {
        if (auto a = game::context()) a->gotoView("views.vMrZaruStore", tbl({{"category", category}}));
    });
}

// ---- Sold out and restocking ----

void iteminfo::chooseSkip() {
    const double p = item->def["charmrestock"].toNumber(0);
    // With a price of 3 and 2 charms the red button is shown; with 3 charms the plain one. A
    // missing price counts as 0.
    const bool can = p <= balance(true);
    setVisible(part("charmSkip"), can);
    setVisible(part("charmSkipRed"), !can);
    setVisible(part("charmSkipArmed"), false);
    if (auto b = std::dynamic_pointer_cast<platform::widgets::Button>(part("charmSkip"))) b->setLabel(N(Value(p)));
    // The old texts are blanked because the restock timer writes its first text a second later.
    if (auto l = part("label2")) kit::setText(*l, "");
    if (auto t = part("timer"))
        if (auto l = popups::child(*t, "label")) kit::setText(*l, "");
}

void iteminfo::setRestockTimer(double seconds) {
    if (auto t = part("timer"))
        if (auto l = popups::child(*t, "label")) kit::setText(*l, rules::restockText(seconds));
}

void iteminfo::startRestockTimer() {
    // A running timer is left alone, so resetStockItem can ask for one freely without a second
    // chain starting.
    if (restockTimer_ || closed) return;
    std::weak_ptr<iteminfo> weak = std::static_pointer_cast<iteminfo>(shared_from_this());
    restockTimer_ = platform::engine().timers.performWithDelay(1000, [weak](const Value&) {
        auto s = weak.lock();
        if (!s) return;
        // This must be cleared before startRestockTimer is called below, whose guard would
        // otherwise see a timer still running and end the countdown after one tick.
        s->restockTimer_ = nullptr;
        auto store = data::models::sessionStore();
        if (!store) return;
        s->setRestockTimer(store->getRestockTime(s->item->id));
        if (store->isRestockTimerFinished(s->item->id)) {
            const double stock = s->item->getStock();
            // A negative stock becomes 1000, well above the 99 that can be chosen, so it never
            // limits the quantity.
            s->params.set("stockLeft", stock < 0 ? 1000 : stock);
            s->resetStockItem();
            return;
        }
        s->startRestockTimer();
    });
}

void iteminfo::stopRestockTimer() {
    if (restockTimer_) platform::engine().timers.cancel(restockTimer_);
    restockTimer_ = nullptr;
}

void iteminfo::skipRestock() {
    const double p = item->def["charmrestock"].toNumber(0);
    auto user = data::models::sessionUser();
    auto store = data::models::sessionStore();
    // The armed state is undone before the first early return, so the touch background does not
    // stay in front when nothing is bought.
    setVisible(part("charmSkipArmed"), false);
    armed_.clear();
    if (popup && popup->touchbg) popup->touchbg->toBack();
    if (!user || !store) return;
    if (user->getCharms() < p) {
        // Spent elsewhere since the skip was shown: nothing is paid or restocked.
        chooseSkip();
        return;
    }
    if (p > 0) user->adjustCharms(tbl({{"charms", -p}}));
    store->restockItem(item->id, Value(item->getMaxStock()));
    // The charms paid and the stock gained live in two models, so both are saved here, before the
    // popup is redrawn.
    user->dirty = true;
    user->save(true);
    store->save(true);
    data::models::analytics("purchase", tbl({{"item", "restock"},
                                             {"cost", p},
                                             {"quantity", 1},
                                             {"playerCharms", user->getCharms()},
                                             {"playerCoins", user->getCoins()},
                                             {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
    const double stock = item->getStock();
    params.set("stockLeft", stock < 0 ? 1000 : stock);
    // The stock passed on must be in params before resetStockItem reads it, and the old countdown
    // has to be stopped first, since a leftover timer would later reset the panel and the chosen
    // quantity.
    stopRestockTimer();
    resetStockItem();
}

void iteminfo::resetStockItem() {
    // The sold-out look is cleared first and laid again only if the stock is still empty, so the
    // same call serves a restock and an item that remains sold out.
    setSoldOut(false);
    if (stockLeft() <= 0) {
        setSoldOut(true);
        chooseSkip();
        startRestockTimer();
    }
    // The -1 makes setQuantity redraw even if 1 was showing. With no stock it still shows 1, but
    // both quantity buttons are greyed.
    _itemQuantity = -1;
    setQuantity(1);
}

}  // namespace popups
