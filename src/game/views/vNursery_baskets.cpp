// Buying baskets: the offer in coins or charms, the addition with its one charge, and a pending
// shared-egg invitation accepted into the new basket.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/comps/charmsPopup.h"
#include "game/comps/coinDisplay.h"
#include "game/comps/hudCommon.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/socialData.h"
#include "game/data/stats/stattables.h"
#include "game/data/storedata.h"
#include "game/online/requests.h"
#include "game/online/sharedEggs.h"
#include "game/popups/base.h"
#include "game/util/l10n.h"
#include "game/util/replays.h"
#include "game/views/vNursery.h"
#include "game/widgets/egginfopanel.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views {

using data::models::modelEgg;
using platform::tbl;
using platform::Value;

namespace {

using comps::hud::okPopup;

// Runs the view change inside the load screen's callback. The application is fetched again there
// because the callback may run later than the outer check.
void reenterNursery() {
    if (auto app = APP())
        app->showLoad([] {
            if (auto a = APP()) a->gotoView("views.vNursery");
        });
}

// The pending egg's price and whether the invitation is paid in charms.
double pendingEggPrice(const Value& post) {
    // A basket bought without an invitation has no table here, so its egg price is zero. Otherwise
    // only the egg type is read from the invitation, and the amount comes from describe().
    // addNewBasket uses this figure for the purse test and the accept reply uses it for the
    // charge, so both must keep calling the same function.
    if (!post.isTable()) return 0;
    const std::string type = post["eggToMake"]["eggtype"].toString("");
    return widgets::egginfopanel::describe(type, widgets::gameContext()).fullPrice;
}

// True when the inviter covers the egg. The egg's price is then left out of both the purse test
// and the final charge, and only the basket's own price remains.
bool paidByInviter(const Value& post) { return post["eggToMake"]["payForFriends"].truthy(); }

// Does nothing when the popup is null or its template has no button of that name.
void show(const popups::PopupPtr& p, const char* name, bool on) {
    if (auto b = p ? p->button(name) : nullptr) b->setVisible(on);
}

}  // namespace

// Returns the validated record, or nil when the egg may not be made here or fails validation.
// addNewBasket calls it before anything is changed, and acceptPendingEgg calls it again to build
// the egg from the validated record.
Value vNursery::checkedPendingEgg(const Value& egg) {
    if (!modelEgg::isMakeablePeerEgg(egg, "nursery")) return {};
    Value checked = data::models::modelEgg::validatePeerRecord(egg);
    if (!checked.isTable()) Log::warn("nursery: refused an invitation: its record does not pass the check");
    return checked;
}

// Opens the purchase popup for basket n and changes no balance itself; the confirming button calls
// addNewBasket. The post value, if it is a table, is an invitation carried along to be accepted
// into the new basket.
void vNursery::buyBasket(int n, const Value& post) {
    auto app = APP();
    auto price = data::storedata::basketPrice(n);
    // A non-null basketPopup means an offer is still open, so a second call is ignored. The close
    // callbacks below reset it; without that, no further basket could be offered by this view.
    if (!app || !user || !price || basketPopup) {
        if (!price) Log::warn("nursery: basket {} has no price", n);
        return;
    }
    // Kept on the view so that addNewBasket can name the item in its purchase event.
    basketitem = "basket#" + std::to_string(n);
    const Value icon = nurseryArt["basketOwned"]["img"];
    // The popup callbacks hold the view weakly, so an open popup does not keep it alive, and each
    // callback locks it before use.
    auto weak = weakSelf();
    const double amount = price->amount;
    Value common = tbl({{"title", tbl({{"text", L("buyBasketTitle")}})},
                        {"body", tbl({{"text", L("buyBasketDesc")}})},
                        {"icon", tbl({{"filename", icon}})},
                        {"onClose", platform::fn([weak](const platform::Args&) -> Value {
                             if (auto s = weak.lock()) {
                                 s->basketPopup.reset();
                                 if (auto a = APP(); a && a->coind) a->coind->hideHouse();
                             }
                             return {};
                         })}});
    if (price->currency == "coins") {
        // A purse equal to the price is enough: 500 coins buy a 500 coin basket, 499 do not. Only
        // the basket's price is compared here; addNewBasket adds the price of a pending egg.
        const bool enough = user->getCoins() >= amount;
        common.set("coinsCost", tbl({{"coinCostText", tbl({{"text", N(Value(amount))}})}}));
        if (!enough) common["coinsCost"]["coinCostText"].set("fontColor", platform::arr({0.85, 0.1, 0.1}));
        // Passes an empty currency, which addNewBasket reads as coins whenever the price is not
        // zero.
        common.set("buttons", tbl({{"coin", tbl({{"onRelease", platform::fn([weak, amount, n, post](const platform::Args&) -> Value {
                                                      if (auto s = weak.lock(); s && !s->destroyed()) s->addNewBasket(amount, n, "", post);
                                                      return {};
                                                  })}})},
                                   {"buy", tbl({{"onRelease", platform::fn([post](const platform::Args&) -> Value {
                                                     if (auto a = APP())
                                                         a->showLoad([post] {
                                                             // The store receives the invitation inside
                                                             // returnArgs, together with the buyBasket flag, so
                                                             // that the purchase can be resumed with the same
                                                             // post after the player has bought coins.
                                                             if (auto b = APP())
                                                                 b->gotoView("views.vMrZaruStore",
                                                                             tbl({{"category", "ccoins"},
                                                                                  {"returnArgs", tbl({{"buyBasket", true}, {"postBuyArgs", post}})}}));
                                                         });
                                                     return {};
                                                 })}})}}));
        auto p = popups::openTemplate("Basket", common);
        basketPopup = p;
        // Both buttons are in the template's data, but exactly one is shown: pay when the purse
        // covers the basket, go to the store when it does not.
        show(p, "coin", enough);
        show(p, "buy", !enough);
        // Paired with the hideHouse call in onClose.
        if (app->coind) app->coind->showHouse(false);
        return;
    }
    // The shared two-tap charm popup: it takes nothing itself, tests the purse again at the
    // confirming tap, and lends the popup the wallet's charm panel while it is open.
    auto p = comps::charmsPopup::create(
        tbl({{"template", "Basket_Charms"},
             {"titleText", L("buyBasketTitle")},
             {"bodyText", L("buyBasketDesc")},
             {"iconFilename", icon},
             {"price", amount},
             {"returnArgs", tbl()},
             {"callBack", platform::fn([weak, amount, n, post](const platform::Args&) -> Value {
                  if (auto s = weak.lock(); s && !s->destroyed()) s->addNewBasket(amount, n, "charms", post);
                  return {};
              })},
             {"closeCallback", platform::fn([weak](const platform::Args&) -> Value {
                  if (auto s = weak.lock()) s->basketPopup.reset();
                  return {};
              })}}));
    basketPopup = p;
}

// Order matters here: the range, the invitation and the purse are tested first, then the basket is
// unlocked, charged, saved and drawn, and only then is the invitation accepted. False means
// nothing was bought. True means the basket is owned, even if the invitation fails afterwards.
bool vNursery::addNewBasket(double price, int n, const std::string& currency, const Value& post) {
    auto app = APP();
    if (!app || !user || n < 1 || n > nursery::kSlots) return false;
    const bool pending = post.isTable();
    const bool charms = currency == "charms";
    // A price of 500 with an empty currency counts as coins. A price of 0 with an empty currency
    // is neither coins nor charms, so the basket is given without a charge or a purchase event.
    const bool coins = currency == "coins" || (currency.empty() && price != 0);
    // What the purchase will take in each currency, checked before anything changes.
    double needCoins = coins ? price : 0, needCharms = charms ? price : 0;
    if (pending) {
        if (checkedPendingEgg(post["eggToMake"]).isNil()) {
            okPopup(L("adoptionErrorTitle"), L("adoptionErrorBody"));
            return false;
        }
        // The conditional picks which total to raise, so basket and egg may use different
        // currencies. A 500 coin basket with a 200 coin egg needs 700 coins; if costCharms is set,
        // it needs 500 coins and 200 charms.
        if (!paidByInviter(post)) (post["costCharms"].truthy() ? needCharms : needCoins) += pendingEggPrice(post);
    }
    // Each currency must cover its own total; a surplus in one does not help the other.
    if (user->getCoins() < needCoins || user->getCharms() < needCharms) {
        Log::warn("nursery: {} coins and {} charms do not cover basket {} ({} coins, {} charms); nothing bought", user->getCoins(),
                  user->getCharms(), n, needCoins, needCharms);
        return false;
    }
    user->unlockBasket(n);
    double heldCoins = 0, heldCharms = 0;
    auto report = [&] {
        // The item name falls back to the basket number when buyBasket has not set one on this
        // view.
        app->AT("purchase", tbl({{"item", basketitem.empty() ? "basket#" + std::to_string(n) : basketitem},
                                 {"cost", price},
                                 {"quantity", 1},
                                 {"playerCharms", user->getCharms()},
                                 {"playerCoins", user->getCoins()},
                                 {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
    };
    if (coins) {
        // With an invitation the price is only noted here and handed to acceptPendingEgg, which
        // adds it to the egg's price for a single charge. Without one it is taken at once, from
        // the house if there is one, otherwise from the user.
        if (pending) heldCoins = price;
        else if (house) house->adjustCoins(tbl({{"coins", -price}}));
        else user->adjustCoins(tbl({{"coins", -price}}));
        report();
    } else if (charms && price != 0) {
        if (pending) heldCharms = price;
        else user->adjustCharms(tbl({{"charms", -price}}));
        report();
    }
    user->save(true);
    if (house) house->save();

    auto& b = createBasket(n, true, true, false);
    addAdoptButtons(b);
    auto weak = weakSelf();
    // The listener belongs to the basket's display group and holds the view weakly. Once the view
    // is gone or destroyed it returns false, leaving the touch unhandled.
    b.g->addEventListener("touch", [weak, n](const Value& e) -> Value {
        auto s = weak.lock();
        return Value(s && !s->destroyed() && s->onBasketTouch(n, e));
    });
    // Slots count from 1. For n = 2, basket 2 is turned into place with its adopt buttons showing,
    // and the buttons of basket 1 and of each later basket are hidden.
    for (int i = 1; i <= nursery::kSlots; ++i) {
        if (i == n) {
            rotateToBasket(i);
            showAdoptButtons(i);
        } else {
            hideAdoptButtons(i);
        }
    }
    // Comes last because the egg is placed in basket n, which must already exist and be owned.
    if (pending) acceptPendingEgg(n, post, heldCoins, heldCharms);
    return true;
}

// Makes the egg locally, tells the server the invitation is accepted, and records the adoption
// only when the reply reports success. heldCoins and heldCharms are the basket's price, not yet
// taken from the purse.
void vNursery::acceptPendingEgg(int n, const Value& post, double heldCoins, double heldCharms) {
    auto app = APP();
    if (!app || !app->manager || !user || !house) return;
    const Value egg = checkedPendingEgg(post["eggToMake"]);
    // The basket stays owned whatever happens next, so its held-back price is taken once here on
    // every path that does not take it with the egg's.
    auto userRef = user;
    auto houseRef = house;
    // Captures the user and house rather than the view, because it is also called from the server
    // reply, when the view may no longer exist.
    auto chargeHeld = [userRef, houseRef](double coins, double charms) {
        if (charms > 0) userRef->adjustCharms(tbl({{"charms", -charms}}));
        if (coins > 0) houseRef->adjustCoins(tbl({{"coins", -coins}}));
        userRef->save(true);
    };
    Value options = tbl({{"houseid", house->data["_id"]},
                         {"userid", house->data["user_id"]},
                         {"basketid", n},
                         {"eggtype", egg["eggtype"]},
                         {"name", egg["name"]},
                         {"currentOwner", post["currentOwner"]},
                         {"eggStatus", egg["status"]},
                         {"MultiplayerId", post["multiplayerId"]},
                         {"MultiplayerCreator", post["username"]},
                         {"MultiEggFeed", post["activityFeed"]},
                         {"lastMultiplayerTransfer", egg["lastMultiplayerTransfer"]},
                         {"ownerList", egg["owners"]},
                         {"bodyTextureId", egg["bodyTextureId"]},
                         {"basePref", egg["basePref"]},
                         {"perst", egg["person"]},
                         {"multiplayerInvite", true},
                         {"isMultiplayer", true}});
    std::shared_ptr<modelEgg> made;
    // The callback writes to a local by reference and the result is tested right below, so
    // createEgg has to call it before returning. A later call would write to a variable that no
    // longer exists.
    app->manager->createEgg(options, [&](const Value&, const std::shared_ptr<data::models::modelBase>& m, const Value& err) {
        if (err.isNil()) made = std::dynamic_pointer_cast<modelEgg>(m);
    });
    // Also reached when createEgg succeeds with a model that is not a modelEgg, since the cast
    // then gives null.
    if (!made) {
        chargeHeld(heldCoins, heldCharms);
        okPopup(L("adoptionErrorTitle"), L("adoptionErrorBody"));
        return;
    }
    app->hideLoad();
    app->showLoad(L("Processing"), false);
    const std::string me = user->data["nestara"]["userName"].toString("");
    const Value inviter = post["username"];
    // The reply handler does not capture the view, so it can finish the adoption after the player
    // has left the nursery. It fetches the session's user and house again for the same reason.
    online::socialActionAcceptMultiplayerInvite(
        tbl({{"CEID", made->data["MultiplayerId"]}, {"UN", made->data["MultiplayerCreator"]}, {"localUser", me}, {"accept", "true"}}),
        [made, n, post, heldCoins, heldCharms, chargeHeld, me, inviter](const Value& r) {
            auto a = APP();
            auto user = data::models::sessionUser();
            auto house = data::models::sessionHouse();
            if (!a || !a->manager || !user || !house) return;
            // A reply without a numeric resultcode becomes -1, which is treated as a failure and
            // shows the no-connection message. Zero and above count as success.
            const int code = static_cast<int>(r["resultcode"].toNumber(-1));
            if (code < 0) {
                a->hideLoad();
                chargeHeld(heldCoins, heldCharms);
                // Only these two codes send the player back through the nursery after the popup is
                // confirmed; the others leave the current view in place.
                if (code == -5 || code == -10)
                    okPopup(L("nestaraIncompatibleVersionDialogTitle"), L("nestaraIncompatibleVersionDialogBody"), [] { reenterNursery(); });
                else if (code == -6)
                    okPopup(L("nestaraFloodProtectionDialogTitle"), L("nestaraFloodProtectionDialogBody"));
                else
                    okPopup(L("MP_INVITE_NO_CONNECTION_TITLE"), L("MP_INVITE_NO_CONNECTION_BODY"));
                return;
            }
            // The egg's adoptIndex is the user's count after this adoption: with 2 eggs adopted
            // before, both become 3.
            const double adopted = user->data["eggsAdopted"].toNumber(0) + 1;
            user->data.set("eggsAdopted", adopted);
            made->data.set("adoptIndex", adopted);
            // The nested table has to exist before a key can be set in it; the same holds for the
            // user's egg list below.
            if (!made->data["request"].isTable()) made->data.set("request", tbl());
            made->data["request"].set("lastTime", std::floor(platform::engine().clock.wallSeconds()));
            if (!user->data["eggs"].isTable()) user->data.set("eggs", platform::arr({}));
            user->data["eggs"].table()->append(Value(made->_id));
            if (made->getEggtype() == "golden") user->gildBasket(n);
            user->dirty = true;
            // Registers the egg with the manager under its id, and in the session's egg table if
            // there is one, before the manager saves everything further down.
            a->manager->eggs[made->_id] = made;
            if (a->manager->session().isTable() && a->manager->session()["eggs"].isTable())
                a->manager->session()["eggs"].set(made->_id, made->data);
            made->initializeMultiplayerGrades();
            const double price = pendingEggPrice(post);
            user->data.set("totaleggs", user->data["totaleggs"].toNumber(0) + 1);
            // Starts from the basket's held price and adds the egg's unless the inviter pays. With
            // 500 coins held and a 200 coin egg, one adjustment of 700 is made; with a 200 charm
            // egg, 500 coins and 200 charms are taken separately.
            double coins = heldCoins, charms = heldCharms;
            if (!paidByInviter(post)) (post["costCharms"].truthy() ? charms : coins) += price;
            if (charms > 0) user->adjustCharms(tbl({{"charms", -charms}}));
            if (coins > 0) house->adjustCoins(tbl({{"coins", -coins}}));
            // The cost is the egg's price alone, because addNewBasket has already sent an event
            // for a basket that had a price.
            a->AT("purchase", tbl({{"item", made->getEggtype()},
                                   {"cost", price},
                                   {"quantity", 1},
                                   {"playerCharms", user->getCharms()},
                                   {"playerCoins", user->getCoins()},
                                   {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
            a->AT("adoptegg", tbl({{"eggtype", made->getEggtype()},
                                   {"multiplayer", true},
                                   {"numEggsInHouse", static_cast<double>(user->numEggs())},
                                   {"numFriendsRequested", 0}}));
            user->setShareRequired(true);
            // The saves follow the charge and the counters, and precede the events, so listeners
            // run after the adoption has been stored.
            made->save();
            house->save();
            user->save(true);
            a->manager->saveAll();
            platform::runtime().dispatchEvent(tbl({{"name", "evtMultiplayerEggAdopted"}, {"house", Value(house)}, {"egg", Value(made)}}));
            platform::runtime().dispatchEvent(tbl({{"name", "evtMultiplayerEggAccepted"}, {"egg", Value(made)}}));
            if (a->push)
                a->push->PostNotification(tbl({{"text", platform::arr({"NOTIF_MULTIPLAYER_ACCEPT", me})},
                                               {"tags", platform::arr({tbl({{"key", "NRUN"}, {"relation", "="}, {"value", inviter}}),
                                                                       tbl({{"key", "notifMulti"}, {"relation", "="}, {"value", 1}})})}}));
            // Sends the snapshot of the finished egg last, after its grades have been set up. The
            // nursery is reopened whatever this reply says, since the adoption is already saved.
            online::socialActionUpdateMultiplayerEgg(
                tbl({{"CEID", made->data["MultiplayerId"]}, {"UN", made->data["MultiplayerCreator"]}, {"MultiEggData", data::socialData::createMultiplayerSnapshot(*made)},
                     {"MultiEggFeed", made->data["MultiEggFeed"]}}),
                [](const Value&) { reenterNursery(); });
        });
}

}  // namespace game::views
