#include "game/online/invitationAccept.h"

#include <cmath>
#include <memory>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/services/hudCommon.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/online/client.h"
#include "game/online/mailRules.h"
#include "game/online/requests.h"
#include "game/online/sharedEggSync.h"
#include "game/online/sharedEggs.h"
#include "game/online/waits.h"
#include "game/services/namedPopups.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "game/addons/push.h"
#include "game/util/textBox.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace online::invitationAccept {

using data::models::modelEgg;
using platform::tbl;
using platform::Value;
namespace nr = data::nestara;
using comps::hud::okPopup;

namespace {

void hideLoad() {
    if (auto a = game::context()) a->hideLoad();
}

void gotoNursery(const Value& args = {}) {
    if (auto a = game::context())
        a->showLoad([args] {
            if (auto b = game::context()) b->gotoView("views.vNursery", args);
        });
}

void incompatible(std::function<void()> then = nullptr) { comps::hud::incompatiblePopup(std::move(then)); }

using comps::hud::ownUserName;

double now() { return std::floor(platform::engine().clock.wallSeconds()); }

// The online world's egg numbers are kept as text on the egg (the intake files them as numbers).
Value idText(const Value& id) {
    if (id.isNumber() && std::floor(id.toNumber()) == id.toNumber() && std::fabs(id.toNumber()) < 1e15)
        return Value(std::to_string(static_cast<long long>(id.toNumber())));
    return id;
}

// What the acceptance takes: the price unless the inviter paid, and what the nursery held back.
struct Charge {
    bool egg = false;
    double coins = 0, charms = 0;
};
Charge chargeOf(const Options& o, const std::string& eggType) {
    Charge c;
    c.coins = o.heldCoins;
    c.charms = o.heldCharms;
    c.egg = !mail::paidByInviter(o.egg);
    if (c.egg) (o.costCharms ? c.charms : c.coins) += mail::eggPrice(eggType).amount;
    return c;
}
bool covers(const Charge& c) {
    auto user = data::models::sessionUser();
    return user && user->getCoins() >= c.coins && user->getCharms() >= c.charms;
}
// A refusal takes alone what the nursery held back for a basket it has already given; whether it
// took anything.
bool takeHeld(const Options& o) {
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    if (!user || !house || (o.heldCharms <= 0 && o.heldCoins <= 0)) return false;
    if (!covers({false, o.heldCoins, o.heldCharms})) {
        Log::warn("invitation: the wallet no longer covers the held basket price");
        return false;
    }
    if (o.heldCharms > 0) user->adjustCharms(tbl({{"charms", -o.heldCharms}}));
    if (o.heldCoins > 0) house->adjustCoins(tbl({{"coins", -o.heldCoins}}));
    user->save(true);
    return true;
}
void refusedCharge(const Options& o) {
    Log::warn("invitation: the wallet does not cover the price; the egg is not taken");
    hideLoad();
    takeHeld(o);
    okPopup("adoptionErrorTitle", "adoptionErrorBody");
}

void dropInvitationMessages(data::models::modelUser& user, const Value& ceid, const Value& creator) {
    Value messages = user.data["messages"];
    for (size_t k = messages.isTable() ? messages.length() : 0; k >= 1; --k) {
        const Value m = messages[static_cast<int>(k)];
        if (m.isTable() && m["type"].toString("") == "invitation" && sameEgg(m["multiplayerId"], m["sender"], ceid, creator)) {
            messages.table()->remove(k);
            user.dirty = true;
        }
    }
}

// The acceptance's step after the online world's yes: every change, then one save.
void accepted(const Options& o, const std::shared_ptr<modelEgg>& made) {
    auto a = game::context();
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    if (!a || !a->manager || !user || !house) return;
    // The wallet again at the charge: a price it cannot cover is refused, never cut to what is
    // there; the world is told the player did not join after all.
    const Charge due = chargeOf(o, made->getEggtype());
    if (!covers(due)) {
        refusedCharge(o);
        socialActionAcceptMultiplayerInvite(
            tbl({{"CEID", made->data["MultiplayerId"]}, {"UN", made->data["MultiplayerCreator"]}, {"localUser", ownUserName()}, {"accept", "false"}}),
            [](const Value& r) { Log::debug("invitation: the withdrawal answered {}", r["resultcode"].toNumber(0)); });
        return;
    }
    const double adopted = user->data["eggsAdopted"].toNumber(0) + 1;
    user->data.set("eggsAdopted", adopted);
    made->data.set("adoptIndex", adopted);
    if (!made->data["request"].isTable()) made->data.set("request", tbl());
    made->data["request"].set("lastTime", now());
    // createEgg names the egg's house under house_id.
    if (!made->data["house_id"].toString("").empty()) {
        if (!user->data["eggs"].isTable()) user->data.set("eggs", platform::arr({}));
        user->data["eggs"].table()->append(Value(made->_id));
        if (made->getEggtype() == "golden") user->gildBasket(o.basketid);
        user->dirty = true;
    }
    a->manager->eggs[made->_id] = made;
    if (a->manager->session().isTable() && a->manager->session()["eggs"].isTable())
        a->manager->session()["eggs"].set(made->_id, made->data);
    made->initializeMultiplayerGrades();
    user->data.set("totaleggs", user->data["totaleggs"].toNumber(0) + 1);
    const mail::Price price = mail::eggPrice(made->getEggtype());
    if (due.charms > 0) user->adjustCharms(tbl({{"charms", -due.charms}}));
    if (due.coins > 0) house->adjustCoins(tbl({{"coins", -due.coins}}));
    if (due.egg)
        a->AT("purchase", tbl({{"item", made->getEggtype()},
                               {"cost", price.amount},
                               {"quantity", 1},
                               {"playerCharms", user->getCharms()},
                               {"playerCoins", user->getCoins()},
                               {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
    a->AT("adoptegg", tbl({{"eggtype", made->getEggtype()},
                           {"multiplayer", true},
                           {"numEggsInHouse", static_cast<double>(user->numEggs())},
                           {"numFriendsRequested", 0}}));
    if (o.rental) {
        if (!user->data["rentedBaskets"].isTable()) user->data.set("rentedBaskets", platform::arr({}));
        user->data["rentedBaskets"].table()->append(Value(o.basketid));
    }
    user->setShareRequired(true);
    // Taken by any road (the message, the nursery's basket), the invitation is done in the mailbox
    // too: its messages go in this save, so none offers the egg again.
    dropInvitationMessages(*user, made->data["MultiplayerId"], made->data["MultiplayerCreator"]);
    made->save();
    house->save();
    user->save(true);
    a->manager->saveAll(true);
    platform::runtime().dispatchEvent(tbl({{"name", "evtMultiplayerEggAdopted"}, {"house", Value(house)}, {"egg", Value(made)}}));
    platform::runtime().dispatchEvent(tbl({{"name", "evtMultiplayerEggAccepted"}, {"egg", Value(made)}}));
    if (a->push)
        a->push->PostNotification(tbl({{"text", platform::arr({"NOTIF_MULTIPLAYER_ACCEPT", ownUserName()})},
                                       {"tags", platform::arr({tbl({{"key", "NRUN"}, {"relation", "="}, {"value", o.username}}),
                                                               tbl({{"key", "notifMulti"}, {"relation", "="}, {"value", 1}})})}}));
    socialActionUpdateMultiplayerEgg(tbl({{"CEID", made->data["MultiplayerId"]},
                                          {"UN", made->data["MultiplayerCreator"]},
                                          {"MultiEggData", data::socialData::createMultiplayerSnapshot(*made)},
                                          {"MultiEggFeed", made->data["MultiEggFeed"]}}),
                                     [](const Value&) { gotoNursery(); });
}

}  // namespace

ConnectionProbe& connectionProbe() {
    static ConnectionProbe p;
    return p;
}

void probeConnection(std::function<void(bool)> done) {
    if (auto& probe = connectionProbe()) {
        probe(std::move(done));
        return;
    }
    auto app = game::context();
    if (!app || !app->nestara) {
        done(false);
        return;
    }
    app->nestara->checkInternetConnection(std::move(done));
}

Value checkedEgg(const Value& egg) {
    if (!modelEgg::isMakeablePeerEgg(egg, "invitation")) return {};
    Value checked = modelEgg::validatePeerRecord(egg);
    if (!checked.isTable()) Log::warn("invitation: refused: the egg's record does not pass the check");
    return checked;
}

bool acceptInvitation(const Options& o) {
    auto a = game::context();
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    if (!a || !a->manager || !user || !house) return false;
    // The peer's record, with the ids of the invitation, checked before anything is made.
    Value record = o.egg.isTable() ? platform::Value(qvl1100::qvUTable::deepcopy(o.egg)) : Value();
    if (record.isTable()) {
        record.set("MultiplayerId", idText(o.multiplayerId));
        record.set("MultiplayerCreator", o.username);
        record.set("currentOwner", o.currentUser);
        record.set("MultiEggFeed", o.activityFeed);
        if (!record["payForFriends"].isBool()) record.set("payForFriends", Value());
    }
    const Value checked = record.isTable() ? checkedEgg(record) : Value();
    auto refuseHeld = [o] { return takeHeld(o); };
    std::shared_ptr<modelEgg> made;
    if (checked.isTable()) {
        // Registered only once the online world said yes.
        Value options = sharedEggOptions(*house, o.basketid, checked, o.egg);
        options.set("multiplayerInvite", true);
        made = makeSharedEgg(options, "invitation");
    }
    if (!made) {
        hideLoad();
        refuseHeld();
        okPopup("adoptionErrorTitle", "adoptionErrorBody");
        return false;
    }
    // Nothing is asked of the world for a price the wallet cannot cover.
    if (!covers(chargeOf(o, made->getEggtype()))) {
        refusedCharge(o);
        return false;
    }
    hideLoad();
    a->showLoad(L("Processing"), false);
    const Value request =
        tbl({{"CEID", made->data["MultiplayerId"]}, {"UN", made->data["MultiplayerCreator"]}, {"localUser", ownUserName()}, {"accept", "true"}});
    // The taking waits for the one slot (the nursery's own refresh may hold it when its basket is
    // bought: the acceptance was refused as a flood, "Slow down!", and the basket's price taken);
    // the back key leaves it only before it is out, for once out the world may be taking the egg.
    sendWhenFree(
        [request](ResultFn answer) { socialActionAcceptMultiplayerInvite(request, std::move(answer)); },
        [o, made, refuseHeld](const Value& r) {
            const int code = static_cast<int>(r["resultcode"].toNumber(-1));
            if (code >= 0) {
                accepted(o, made);
                return;
            }
            // The egg was never registered: dropping it leaves nothing behind.
            hideLoad();
            const bool basketPaid = refuseHeld();
            if (code == nr::kResultIncompatibleVersion || code == nr::kResultContentUpdateRequired)
                incompatible([] { gotoNursery(); });
            else if (code == nr::kResultFloodProtection)
                okPopup("nestaraFloodProtectionDialogTitle", "nestaraFloodProtectionDialogBody");
            else
                // The basket bought for the egg was paid: the words say so, not "Nothing was charged".
                okPopup("MP_INVITE_NO_CONNECTION_TITLE", basketPaid ? "MP_INVITE_NO_CONNECTION_BASKET_BODY" : "MP_INVITE_NO_CONNECTION_BODY");
        },
        [refuseHeld] {
            hideLoad();
            refuseHeld();
        },
        Leave::BeforeSent);
    return true;
}

namespace {

// Steps 3 and 4 of the road: the connection, the lock and its time stamp, then the acceptance.
void takeLockAndAccept(const Value& message, int basket, bool rental) {
    auto a = game::context();
    if (!a) return;
    a->showLoad(true, nullptr);
    probeConnection([message, basket, rental](bool connected) {
        if (!connected) {
            hideLoad();
            okPopup("MULTIPLAYER_NO_INTERNET", "MULTIPLAYER_NO_INTERNET_BODY");
            return;
        }
        const std::string sender = message["sender"].toString("");
        const Value ceid = message["multiplayerId"];
        const Value request = tbl({{"UN", sender}, {"CEID", ceid}, {"localUser", ownUserName()}});
        // The lock waits for the one slot as the taking does (a request of the game's own may hold it:
        // the lock was refused as a flood, "Slow down!"); the back key leaves it only before it is out.
        takeLockWhenFree(request, [message, basket, rental, request](const Value& answer) {
            if (answer["haveLock"].truthy()) {
                Value stamp = qvl1100::qvUTable::deepcopy(request);
                stamp.set("timestamp", now());
                socialActionUpdateLockTimeStamp(stamp, [message, basket, rental](const Value&) {
                    Options o;
                    o.egg = message["egg"];
                    o.username = message["sender"].toString("");
                    o.multiplayerId = message["multiplayerId"];
                    o.activityFeed = message["activityFeed"];
                    o.currentUser = message["currentUser"];
                    o.costCharms = mail::eggPrice(message["egg"]["eggtype"].toString("")).charms;
                    o.basketid = basket;
                    o.rental = rental;
                    acceptInvitation(o);
                });
                return;
            }
            hideLoad();
            // Without a lock record the failure has been told.
            if (answer["lockData"].isNil()) return;
            comps::hud::okPopupText("mp_invite_expd_title_inv",
                                    util::formatv(L("MESSAGE_INVITATION_CANCELED"),
                                                  util::textBox::escapeMarkup(message["sender"].toString(""))));
        });
    });
}

}  // namespace

void startAcceptRoad(const Value& message) {
    auto a = game::context();
    auto user = data::models::sessionUser();
    if (!a || !user || !message.isTable()) return;
    if (user->data["nestara"]["serverVersion"].toNumber(0) > nr::kNestaraClientVersion) {
        incompatible();
        return;
    }
    const Value egg = message["egg"];
    const mail::BasketFacts facts = mail::factsFor(egg);
    const mail::BasketChoice choice = mail::chooseBasket(facts);
    switch (choice.road) {
        case mail::BasketRoad::Owned:
            takeLockAndAccept(message, choice.basket, false);
            return;
        case mail::BasketRoad::BuyInNursery: {
            // The nursery checks the egg with its invitation's ids.
            Value eggToMake = egg.isTable() ? Value(qvl1100::qvUTable::deepcopy(egg)) : Value(tbl());
            eggToMake.set("MultiplayerId", idText(message["multiplayerId"]));
            eggToMake.set("MultiplayerCreator", message["sender"]);
            eggToMake.set("isMultiplayer", true);
            Value post = tbl({{"eggToMake", eggToMake},
                              {"currentUser", message["currentUser"]},
                              {"currentOwner", message["currentUser"]},
                              {"multiplayerId", message["multiplayerId"]},
                              {"username", message["sender"]},
                              {"activityFeed", message["activityFeed"]},
                              {"costCharms", facts.egg.charms}});
            util::frontPopups::Message m;
            m.kind = "OkCancel";
            m.title = "ADOPTION_FULL_NURSERY_ERROR_TITLE";
            m.body = "ADOPTION_FULL_NURSERY_ERROR_BODY";
            m.onOk = [post] { gotoNursery(tbl({{"buyBasket", true}, {"postBuyArgs", post}})); };
            util::frontPopups::open(m);
            return;
        }
        case mail::BasketRoad::RentalMax:
            comps::hud::okPopupText("basket_rental_max_title", util::formatv(L("basket_rental_max_body"), facts.maxRentals));
            return;
        case mail::BasketRoad::RentalOffer: {
            Value args = tbl({{"title", tbl({{"text", L("basket_rental_title")}})},
                              {"body", tbl({{"text", L("basket_rental_body1")}})},
                              {"icon", tbl({{"filename", "art/menus/multiplayer/bed_rental_normal.png"}})},
                              {"buttons", tbl({{"ok", tbl({{"onRelease", platform::fn([message](const platform::Args&) -> Value {
                                                   auto u = data::models::sessionUser();
                                                   if (!u) return {};
                                                   const int n = mail::rentalBasket(mail::numbers(u->data["baskets"]),
                                                                                    mail::numbers(u->data["rentedBaskets"]));
                                                   if (n > 0) takeLockAndAccept(message, n, true);
                                                   return {};
                                               })}})}})}});
            util::namedPopups::openTemplate("BasketRental", args);
            return;
        }
    }
}

}  // namespace online::invitationAccept
