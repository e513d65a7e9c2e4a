// Buying baskets: the offer in coins or charms, the addition with its one charge, and a pending
// shared-egg invitation accepted into the new basket.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/comps/dialogs/charmsPopup.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/services/hudCommon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/socialData.h"
#include "game/data/stats/stattables.h"
#include "game/data/store/storedata.h"
#include "game/online/invitationAccept.h"
#include "game/online/requests.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/views/nursery/vNursery.h"
#include "game/uiservices/egginfopanel.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace {

using comps::hud::okPopup;

// The pending egg's price and whether the invitation is paid in charms.
double pendingEggPrice(const Value& post) {
    if (!post.isTable()) return 0;
    // The price is looked up from the egg's type; no amount is read from the post.
    const std::string type = post["eggToMake"]["eggtype"].toString("");
    return widgets::egginfopanel::describe(type, widgets::gameContext()).fullPrice;
}

// When this holds, addNewBasket leaves the egg's price out of the sums the player must cover.
bool paidByInviter(const Value& post) { return post["eggToMake"]["payForFriends"].truthy(); }

// Does nothing when the popup did not open or has no button of that name.
void show(const popups::PopupPtr& p, const char* name, bool on) {
    if (auto b = p ? p->button(name) : nullptr) b->setVisible(on);
}

}  // namespace

// A nil result means the egg was refused; addNewBasket asks this before it unlocks or charges
// anything.
Value vNursery::checkedPendingEgg(const Value& egg) { return online::invitationAccept::checkedEgg(egg); }

// Opens the offer for basket n and takes no money itself: the confirming button hands over to
// addNewBasket. The post, when it is a table, is a pending invitation and is carried through both
// currencies' callbacks. basketPopup doubles as the guard against a second offer.
void vNursery::buyBasket(int n, const Value& post) {
    auto app = game::context();
    auto price = data::storedata::basketPrice(n);
    if (!app || !user || !price || basketPopup) {
        if (!price) Log::warn("nursery: basket {} has no price", n);
        return;
    }
    // Kept for the purchase report that addNewBasket sends.
    basketitem = "basket#" + std::to_string(n);
    const Value icon = nurseryArt["basketOwned"]["img"];
    auto weak = weakSelf();
    const double amount = price->amount;
    // The coin offer shows the coin panel alone; closing it puts back the panels seen before.
    const bool houseWas = app->coind && app->coind->housevis, bankWas = app->coind && app->coind->bankvis;
    Value common = tbl({{"title", tbl({{"text", L("buyBasketTitle")}})},
                        {"body", tbl({{"text", L("buyBasketDesc")}})},
                        {"icon", tbl({{"filename", icon}})},
                        {"onClose", platform::fn([weak, houseWas, bankWas](const platform::Args&) -> Value {
                             if (auto s = weak.lock()) {
                                 // Without this reset the guard at the top would turn down every
                                 // later offer.
                                 s->basketPopup.reset();
                                 if (auto a = game::context(); a && a->coind) {
                                     if (!houseWas) a->coind->hideHouse();
                                     if (bankWas) a->coind->showBank(false);
                                 }
                             }
                             return {};
                         })}});
    // Any currency other than coins falls through to the charm popup at the end.
    if (price->currency == "coins") {
        // An exact match is enough: at a price of 500, a purse of 500 gets the coin button, while
        // 499 gets the red price and the button to the store.
        const bool enough = user->getCoins() >= amount;
        common.set("coinsCost", tbl({{"coinCostText", tbl({{"text", N(Value(amount))}})}}));
        if (!enough) common["coinsCost"]["coinCostText"].set("fontColor", platform::arr({0.85, 0.1, 0.1}));
        common.set("buttons", tbl({{"coin", tbl({{"onRelease", platform::fn([weak, amount, n, post](const platform::Args&) -> Value {
                                                      // The empty currency is read by addNewBasket as
                                                      // coins whenever the price is not zero.
                                                      if (auto s = weak.lock(); s && !s->destroyed()) s->addNewBasket(amount, n, "", post);
                                                      return {};
                                                  })}})},
                                   {"buy", tbl({{"onRelease", platform::fn([post](const platform::Args&) -> Value {
                                                     if (auto a = game::context())
                                                         a->showLoad([post] {
                                                             // The trip to the store takes the invitation along
                                                             // in returnArgs, so it is not lost on the way.
                                                             if (auto b = game::context())
                                                                 b->gotoView("views.vMrZaruStore",
                                                                             tbl({{"category", "ccoins"},
                                                                                  {"returnArgs", tbl({{"buyBasket", true}, {"postBuyArgs", post}})}}));
                                                         });
                                                     return {};
                                                 })}})}}));
        auto p = popups::openTemplate("Basket", common);
        basketPopup = p;
        // The template is given both buttons; these two calls leave exactly one of them visible.
        show(p, "coin", enough);
        show(p, "buy", !enough);
        if (app->coind) {
            app->coind->showHouse(false);
            app->coind->hideBank();
        }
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
                  // The currency must be named here, since an empty one would be charged as coins.
                  if (auto s = weak.lock(); s && !s->destroyed()) s->addNewBasket(amount, n, "charms", post);
                  return {};
              })},
             {"closeCallback", platform::fn([weak](const platform::Args&) -> Value {
                  if (auto s = weak.lock()) s->basketPopup.reset();
                  return {};
              })}}));
    basketPopup = p;
}

// Works in a strict order: check everything, unlock, charge or hold back the price, save, build
// the basket on screen, then pass on the invitation. False means nothing was bought or changed.
// True means the basket is owned, not that a pending egg has been accepted.
bool vNursery::addNewBasket(double price, int n, const std::string& currency, const Value& post) {
    auto app = game::context();
    if (!app || !user || n < 1 || n > nursery::kSlots) return false;
    const bool pending = post.isTable();
    const bool charms = currency == "charms";
    // An empty currency with a price of 500 means coins; with a price of 0 it means neither, so
    // the basket is added without a charge or a report.
    const bool coins = currency == "coins" || (currency.empty() && price != 0);
    // What the purchase will take in each currency, checked before anything changes.
    double needCoins = coins ? price : 0, needCharms = charms ? price : 0;
    if (pending) {
        if (checkedPendingEgg(post["eggToMake"]).isNil()) {
            okPopup(L("adoptionErrorTitle"), L("adoptionErrorBody"));
            return false;
        }
        // The conditional picks which sum to add to. A basket at 500 coins with an egg at 300
        // needs 800 coins, or 500 coins and 300 charms when the invitation is in charms.
        if (!paidByInviter(post)) (post["costCharms"].truthy() ? needCharms : needCoins) += pendingEggPrice(post);
    }
    if (user->getCoins() < needCoins || user->getCharms() < needCharms) {
        Log::warn("nursery: {} coins and {} charms do not cover basket {} ({} coins, {} charms); nothing bought", user->getCoins(),
                  user->getCharms(), n, needCoins, needCharms);
        return false;
    }
    user->unlockBasket(n);
    // With a pending invitation the basket's price is not taken here but recorded in one of these
    // and passed on to acceptPendingEgg. Each branch below either holds the price or charges it;
    // doing both would take it twice.
    double heldCoins = 0, heldCharms = 0;
    // Called after the charge, because it reads the purse at that moment. For a held price the
    // purse figures still include the amount.
    auto report = [&] {
        app->AT("purchase", tbl({{"item", basketitem.empty() ? "basket#" + std::to_string(n) : basketitem},
                                 {"cost", price},
                                 {"quantity", 1},
                                 {"playerCharms", user->getCharms()},
                                 {"playerCoins", user->getCoins()},
                                 {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
    };
    if (coins) {
        if (pending) heldCoins = price;
        else if (house) house->adjustCoins(tbl({{"coins", -price}}));
        else user->adjustCoins(tbl({{"coins", -price}}));
        report();
    } else if (charms && price != 0) {
        if (pending) heldCharms = price;
        else user->adjustCharms(tbl({{"charms", -price}}));
        report();
    }
    // Saved before the invitation goes out, so the unlocked basket does not hinge on the answer.
    user->save(true);
    if (house) house->save();

    // createBasket discards whatever stood in the slot and makes a new group, so the adopt buttons
    // and the touch listener have to be attached afterwards.
    auto& b = createBasket(n, true, true, false);
    addAdoptButtons(b);
    auto weak = weakSelf();
    // The listener keeps a weak view and the slot number, so it neither holds the nursery alive
    // nor clings to a basket that is later replaced.
    b.g->addEventListener("touch", [weak, n](const Value& e) -> Value {
        auto s = weak.lock();
        return Value(s && !s->destroyed() && s->onBasketTouch(n, e));
    });
    for (int i = 1; i <= nursery::kSlots; ++i) {
        // The new basket is turned to the front, and it alone shows adopt buttons.
        if (i == n) {
            rotateToBasket(i);
            showAdoptButtons(i);
        } else {
            hideAdoptButtons(i);
        }
    }
    // Comes last because the invitation is accepted into slot n, which must be unlocked and built
    // by then.
    if (pending) acceptPendingEgg(n, post, heldCoins, heldCharms);
    return true;
}

// Translates the post into the options of the accepting service and starts it. No result comes
// back here, so addNewBasket returns true regardless.
void vNursery::acceptPendingEgg(int n, const Value& post, double heldCoins, double heldCharms) {
    if (!game::context() || !user || !house) return;
    // The basket stays owned whatever happens next: its held-back price goes with the egg's on the
    // online world's yes, alone on a refusal.
    online::invitationAccept::Options o;
    o.egg = post["eggToMake"];
    o.username = post["username"].toString("");
    o.multiplayerId = post["multiplayerId"];
    o.activityFeed = post["activityFeed"];
    // The post may name this user under either key; currentOwner is used only when currentUser is
    // absent.
    o.currentUser = post["currentUser"].isNil() ? post["currentOwner"] : post["currentUser"];
    o.costCharms = post["costCharms"].truthy();
    o.basketid = n;
    // Passed on separately from the egg's own price, so the service can settle the basket even
    // when the egg is refused.
    o.heldCoins = heldCoins;
    o.heldCharms = heldCharms;
    online::invitationAccept::acceptInvitation(o);
}

}  // namespace game::views
