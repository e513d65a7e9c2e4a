/*
 * Offers one store product for coins or charms and carries out the sale. create looks up the
 * product, has setArgsForInfo write its texts and price into the arguments, opens the template and
 * shows the one buy button that fits the balance. With enough held, buy checks again, gives the
 * item, charges, saves and reports; with too little, toStore leads to the store page for that
 * currency. Charms take two taps, closedCharms and then openCharms. The caller's own button
 * handlers are kept aside and run after the popup's own work.
 */
#include "game/popups/storepurchase.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/toolkit.h"
#include "game/services/namedPopups.h"
#include "game/util/l10n.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace popups::storepurchase {

using platform::tbl;
using platform::Value;

namespace {

double balance(bool charms) {
    auto u = data::models::sessionUser();
    return u ? (charms ? u->getCharms() : u->getCoins()) : 0;
}

const char* const kBuyButtons[] = {"buyCoin", "buyCoinRed", "buyCharms", "closedCharms", "openCharms"};

void showOnly(const PopupPtr& p, const std::string& shown) {
    for (const char* n : kBuyButtons)
        if (auto b = p->button(n)) b->setVisible(shown == n);
}

}  // namespace

// Writes into args in place. An unknown product returns with a null item before args is touched,
// which create takes as its sign to stop.
Info setArgsForInfo(const Value& args, const std::string& id) {
    Info info;
    info.item = productItem(id);
    if (!info.item) return info;
    auto price = priceOf(info.item->def);
    // A product without a price is offered for 1000000 coins, as charms stays false, rather than
    // for nothing.
    info.price = price ? price->amount : 1000000;
    info.charms = price && price->charms;
    if (!args.isTable()) return info;
    // An alternative is used as the whole text key; otherwise the key is built from the id,
    // "itm_hat" and "itmd_hat" for "hat".
    const std::string title = args["altTitle"].isString() ? args["altTitle"].str() : "itm_" + id;
    const std::string desc = args["altDesc"].isString() ? args["altDesc"].str() : "itmd_" + id;
    args.table()->set("altTitle", Value());
    args.table()->set("altDesc", Value());
    auto sub = [&](const char* name) {
        if (!args[name].isTable()) args.table()->set(name, tbl({}));
        return args[name];
    };
    sub("title").set("text", L(title));
    sub("body").set("text", L(desc));
    sub("icon").set("filename", info.item->def["preview"]);
    Value box = sub(info.charms ? "charmsCost" : "coinsCost");
    box.set(info.charms ? "charmCostText" : "coinCostText", tbl({{"text", N(Value(info.price))}}));
    args.table()->set("info", Value(info.item));
    return info;
}

void registerNamed() {
    util::namedPopups::add("storepurchase", [](const Value& args) { return Value(create(args)); });
}

PopupPtr create(const Value& a) {
    Value args = a.isTable() ? a : Value(platform::Table::make());
    for (const char* k : {"iap", "buttons"})
        if (!args[k].isTable()) args.table()->set(k, tbl({}));
    const std::string id = args["iap"]["id"].toString("");
    if (id.empty()) {
        Log::error("Missing Store ID for popup!");
        return nullptr;
    }
    Info info = setArgsForInfo(args, id);
    if (!info.item) {
        Log::error("storepurchase: the store table has no product \"{}\"; nothing is offered", id);
        return nullptr;
    }
    // noReward drops the gift; delayPurchase drops the balance check, the charge and the purchase
    // event. With both set, buy leaves the user's items and balance alone and only calls
    // onComplete and the button's handler.
    const bool noReward = args["iap"]["noReward"].truthy(), delay = args["iap"]["delayPurchase"].truthy();
    Value onComplete = args["onComplete"], returnArgs = args["returnArgs"];
    Value callers = tbl({});
    for (const char* n : {"cancel", "buyCoin", "buyCoinRed", "buyCharms", "closedCharms", "openCharms"}) {
        Value b = args["buttons"][n];
        if (!b.isTable()) {
            b = tbl({});
            args["buttons"].set(n, b);
        }
        // Taken before the onRelease slots are overwritten below, so that the popup's handlers can
        // still call the caller's.
        callers.set(n, b["onRelease"]);
    }
    // The handlers are built before the popup exists, so they share this reference, filled once
    // the template has opened. It is weak because the popup holds the handlers and would otherwise
    // keep itself alive.
    auto ref = std::make_shared<std::weak_ptr<Popup>>();
    auto caller = [callers](const std::string& n, const Value& ev) -> Value {
        Value h = callers[n];
        return h.isFunction() ? h.call({ev}) : Value();
    };
    const double price = info.price;
    const bool charms = info.charms;
    const std::string src = info.item->src.empty() ? info.item->def["src"].toString("") : info.item->src;

    auto buy = [=](const std::string& button, const Value& ev) -> Value {
        auto p = ref->lock();
        // Hidden at once, so the confirming button is gone while the purchase runs; the background
        // tap looks at its visibility and so does not bring closedCharms back either.
        if (button == "openCharms" && p)
            if (auto b = p->button("openCharms")) b->setVisible(false);
        auto user = data::models::sessionUser();
        if (!user) return false;
        // Holding exactly the price is enough: 50 held buys at 50, 49 does not.
        if (!delay && balance(charms) < price) {
            // Spent elsewhere since the popup opened: nothing is granted or charged.
            Log::info("storepurchase: {} needs {} {}, {} held; nothing bought", id, price, charms ? "charms" : "coins",
                      balance(charms));
            if (p) showOnly(p, charms ? "buyCharms" : "buyCoinRed");
            kit::playSound("invalid_action");
            return false;
        }
        if (!noReward) user->giveItems(tbl({{"item", id}, {"quantity", 1}, {"src", src.empty() ? Value() : Value(src)}}));
        if (!delay) {
            if (charms) user->adjustCharms(tbl({{"charms", -price}}));
            else user->adjustCoins(tbl({{"coins", -price}}));
            // Sent after the charge, so the balances reported are what is left.
            data::models::analytics("purchase", tbl({{"item", id},
                                                     {"cost", price},
                                                     {"quantity", 1},
                                                     {"playerCharms", user->getCharms()},
                                                     {"playerCoins", user->getCoins()},
                                                     {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
        }
        // Skipped only when both flags are set, since then neither items nor balance have changed
        // here.
        if (!noReward || !delay) {
            user->dirty = true;
            user->save(true);
        }
        if (!delay)
            platform::runtime().dispatchEvent(tbl({{"name", charms ? "evtCharmPurchaseComplete" : "evtCoinPurchaseComplete"}}));
        if (onComplete.isFunction()) onComplete.call({ev});
        return caller(button, ev);
    };
    auto toStore = [=](const std::string& button, const Value& ev) -> Value {
        const std::string category = button == "buyCharms" ? comps::coinDisplay::kCategoryCharms : comps::coinDisplay::kCategoryCoins;
        if (auto app = game::context())
            app->showLoad([category, returnArgs] {
                // The context is fetched anew inside the callback rather than captured, so one
                // that is gone by then is met by the null check.
                if (auto a2 = game::context()) a2->gotoView("views.vMrZaruStore", tbl({{"category", category}, {"returnArgs", returnArgs}}));
            });
        return caller(button, ev);
    };
    auto handler = [](std::function<Value(const Value&)> f) {
        return platform::fn([f](const platform::Args& x) -> Value { return f(x.empty() ? Value() : x[0]); });
    };
    args["buttons"]["buyCoin"].set("onRelease", handler([buy](const Value& ev) { return buy("buyCoin", ev); }));
    args["buttons"]["openCharms"].set("onRelease", handler([buy](const Value& ev) { return buy("openCharms", ev); }));
    args["buttons"]["buyCoinRed"].set("onRelease", handler([toStore](const Value& ev) { return toStore("buyCoinRed", ev); }));
    args["buttons"]["buyCharms"].set("onRelease", handler([toStore](const Value& ev) { return toStore("buyCharms", ev); }));
    // The first charm tap only swaps in openCharms, which does the buying. caller is not used
    // because it gives an empty value when there is no handler, and here the default answer must
    // be false.
    args["buttons"]["closedCharms"].set("onRelease", handler([ref, callers](const Value& ev) -> Value {
                                            if (auto p = ref->lock()) showOnly(p, "openCharms");
                                            Value h = callers["closedCharms"];
                                            return h.isFunction() ? h.call({ev}) : Value(false);
                                        }));
    args["buttons"]["cancel"].set("onRelease", handler([caller](const Value& ev) { return caller("cancel", ev); }));
    args.table()->set("scrimTapCallback", handler([](const Value&) { return Value(); }));
    args.table()->set("scrimCancelCallback", handler([caller](const Value& ev) {
                          caller("cancel", ev);
                          return Value();
                      }));
    // A tap on the background takes back an unconfirmed charm purchase; in the other states
    // openCharms is hidden and nothing changes.
    args.table()->set("backgroundTapCallback", handler([ref](const Value&) -> Value {
                          auto p = ref->lock();
                          auto open = p ? p->button("openCharms") : nullptr;
                          if (open && open->isVisible()) showOnly(p, "closedCharms");
                          return true;
                      }));

    // Chooses the first button only; buy compares the balance again. For a price of 20 charms, 20
    // held shows closedCharms and 19 shows buyCharms; the same with coins gives buyCoin and
    // buyCoinRed.
    const bool can = balance(charms) >= price;
    auto popup = openTemplate(kTemplate, args);
    if (!popup) return nullptr;
    *ref = popup;
    popup->userData().set("_price", price);
    popup->userData().set("_quantity", 1);
    showOnly(popup, charms ? (can ? "closedCharms" : "buyCharms") : (can ? "buyCoin" : "buyCoinRed"));
    if (auto c = popup->childNamed("coinsCost")) c->setVisible(!charms);
    if (auto c = popup->childNamed("charmsCost")) c->setVisible(charms);
    if (auto app = game::context(); app && app->coind) {
        if (charms) app->coind->showBank(false);
        else app->coind->showHouse(false);
    }
    // Sets the hide flag of both displays, whichever one was shown above.
    popup->onClose = handler([](const Value&) {
        if (auto app = game::context(); app && app->coind) {
            app->coind->setHouseHide(true);
            app->coind->setBankHide(true);
        }
        return Value();
    });
    return popup;
}

}  // namespace popups::storepurchase
