// Adopting the named egg: the basket, the egg's creation, payment, registration and saving, and
// for a shared egg the online world's permission and creation first.
#include <algorithm>
#include <cmath>

#include "game/data/nestara.h"
#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/services/hudCommon.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/HauntingEvents.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/base.h"
#include "game/popups/eggRenaming.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "game/addons/push.h"
#include "game/views/nursery/vAdoptionPen.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views {

using data::models::modelEgg;
using data::models::modelUser;
using platform::tbl;
using platform::Value;

namespace {

using data::nestara::kResultContentUpdateRequired;
using data::nestara::kResultFloodProtection;
using data::nestara::kResultIncompatibleVersion;
using data::nestara::kResultMultiplayerEggExists;

using comps::hud::okPopup;

// The view change waits in the callback given to showLoad. The options are captured by value
// because the caller's may be gone when it runs, and the context is fetched again there instead of
// being kept from the call.
void gotoNursery(const Value& options = {}) {
    if (auto app = game::context())
        app->showLoad([options] {
            if (auto a = game::context()) a->gotoView("views.vNursery", options);
        });
}

// An empty string stands for a player without an online name as well as for no user at all, so
// callers can compare and send the result without a null check.
std::string onlineName(const std::shared_ptr<modelUser>& user) {
    return user ? user->data["nestara"]["userName"].toString("") : std::string();
}

using util::clock::wallSeconds;

// A user without a nestara table gets no feed entry; with one, the feed list is created at the
// first adoption and later entries go to its end.
void appendFeed(const std::shared_ptr<modelUser>& user) {
    Value nestara = user->data["nestara"];
    if (!nestara.isTable()) return;
    if (!nestara["myFeed"].isTable()) nestara.set("myFeed", platform::arr({}));
    nestara["myFeed"].table()->append(tbl({{"TS", wallSeconds()}, {"ACT", "adopted"}}));
}

// The price taken from the purse that covers it; nothing when it does not.
bool charge(const std::shared_ptr<modelUser>& user, const std::string& costType, double cost) {
    // Any costType other than "coins" is read as charms, here and in the deduction below, so the
    // purse that is checked is the purse that pays.
    const double have = costType == "coins" ? user->getCoins() : user->getCharms();
    // A balance equal to the price is enough: 500 coins cover a price of 500. Since the test comes
    // before any deduction, a false result means the purse was not touched.
    if (have < cost) {
        Log::warn("vAdoptionPen: {} {} do not cover the price {}; nothing taken", have, costType, cost);
        return false;
    }
    // A free egg counts as paid, but no adjustment of zero is sent to the purse.
    if (cost > 0) {
        if (costType == "coins") user->adjustCoins(tbl({{"coins", -cost}}));
        else user->adjustCharms(tbl({{"charms", -cost}}));
    }
    return true;
}

// Meant to run after the charge, so the balances it reports are those left over: with 700 coins
// and a price of 500, playerCoins is 200.
void logPurchase(const std::shared_ptr<modelUser>& user, const std::string& eggtype, double cost) {
    if (auto app = game::context())
        app->AT("purchase", tbl({{"item", eggtype},
                                 {"cost", cost},
                                 {"quantity", 1},
                                 {"playerCharms", user->getCharms()},
                                 {"playerCoins", user->getCoins()},
                                 {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
}

}  // namespace

// Charges and logs in one step for the shared egg, which already exists by then. The single-player
// path calls charge and logPurchase separately, because the egg is made between them and a
// purchase is logged only once there is an egg.
bool vAdoptionPen::pay(const std::shared_ptr<modelUser>& user, const std::string& eggtype) {
    if (!charge(user, costType, cost)) return false;
    logPurchase(user, eggtype, cost);
    return true;
}

// The result tells the popup whether the name was acceptable, not whether an egg was adopted. A
// missing session, a full nursery and a price that is not covered return true as well. Those exits
// lie before adopting is set, so a later accept runs all the checks again.
bool vAdoptionPen::acceptName(const std::string& typed) {
    if (adopting) return true;
    auto app = game::context();
    auto user = data::models::sessionUser();
    if (!app || !app->manager || !user) return true;
    // The length limits come from the tuning data, with 2 and 16 as fallbacks. From here on the
    // text given back by judgeName is used, not the typed one.
    const popups::NameJudgement j =
        popups::judgeName(typed, data::models::tuning("minEggNameLength", 2), data::models::tuning("maxEggNameLength", 16));
    if (!j.valid) return false;
    const std::string name = j.text;
    // selected counts from 1 and the vector from 0, so egg 3 is candidates[2]; the test for 0
    // keeps the subtraction from wrapping round to a huge index.
    if (selected) candidates[static_cast<size_t>(selected) - 1].actor->trackTarget(Value());
    // The basket: the session's when it counts, else the first free owned one.
    std::vector<int> owned, occupied;
    Value baskets = user->getBaskets();
    // The basket list is indexed from 1, hence the loop from 1 up to and including its length.
    for (size_t i = 1; i <= baskets.length(); ++i) owned.push_back(static_cast<int>(baskets[static_cast<int>(i)].toNumber(0)));
    // An egg whose slot is not a number occupies no basket, and an empty entry in the egg map is
    // passed over.
    for (const auto& [id, e] : app->manager->eggs)
        if (e && e->data["slot"].isNumber()) occupied.push_back(static_cast<int>(e->data["slot"].toNumber()));
    // Stays empty when the session names no basket, which leaves the choice to the owned ones; a
    // default of 0 would look like a real basket number.
    std::optional<int> session;
    if (app->session["basketid"].isNumber()) session = static_cast<int>(app->session["basketid"].toNumber());
    basket = pen::settleBasket(session, owned, occupied, isReferral);
    // With every owned basket full the egg would share a basket: refused before anything is made or paid.
    if (!basket) {
        Log::warn("vAdoptionPen: no free basket for the new egg; adoption refused");
        okPopup(L("ADOPTION_FULL_NURSERY_ERROR_TITLE"), L("ADOPTION_FULL_NURSERY_ERROR_BODY"));
        return true;
    }
    // The price must still be covered (the balance may have changed since the pen opened).
    const double have = costType == "coins" ? user->getCoins() : user->getCharms();
    // Only an early refusal that takes nothing. The balance is compared again in charge when the
    // price is really taken, which for a shared egg is after several online answers.
    if (have < cost) {
        refreshAffordability();
        return true;
    }
    // Set before either path starts, since the shared one returns here while its requests are
    // still running and a second accept must not start another adoption. The error exits that show
    // a popup set it back to false, so the player can try again.
    adopting = true;
    if (isMultiplayer) checkMultiplayer(name);
    else createEgg(name);
    return true;
}

// Runs as a chain of callbacks: the connection probe, then the invite permission, then createEgg.
// The pen is held weakly throughout, so a waiting answer does not keep it alive.
void vAdoptionPen::checkMultiplayer(const std::string& name) {
    auto app = game::context();
    if (!app) return;
    app->showLoad(L("MP_CHECK_BLOCK_STATUS"), false);
    // The periodic updates stay off while the adoption is under way. The failure exits here and in
    // the later steps start them again, and on success confirmMultiplayer does; a new exit that
    // ends the adoption has to do the same.
    online::cancelMultiplayerUpdateTimers();
    std::weak_ptr<vAdoptionPen> weak = std::static_pointer_cast<vAdoptionPen>(shared_from_this());
    // Read now and copied into the popup's handlers, which run later and then need neither the pen
    // nor the session as it is at that moment.
    const Value basketIndex = app->session["basketid"];
    auto offline = [weak, basketIndex] {
        if (auto a = game::context()) a->hideLoad();
        online::createMultiplayerUpdateTimers();
        // Released before the popup opens, so that a name can be accepted again after the
        // connection failed.
        if (auto s = weak.lock()) s->adopting = false;
        // OK leads to the invite view for the same basket, while cancel gives up and goes to the
        // nursery.
        Value ok = tbl({
                        {"onRelease", platform::fn([basketIndex](const platform::Args&) -> Value {
                             if (auto a = game::context())
                                 a->showLoad([basketIndex] {
                                     if (auto b = game::context())
                                         b->gotoView("views.vMultiplayerInvite",
                                                     tbl({{"target", tbl({{"basket", tbl({{"phantom", false}, {"index", basketIndex}})}})}}));
                                 });
                             return {};
                         })}});
        Value cancel = tbl({{"onRelease", platform::fn([](const platform::Args&) -> Value {
                                                      gotoNursery();
                                                      return {};
                                                  })}});
        popups::openTemplate("OkCancel", tbl({{"title", tbl({{"text", L("EGG_REFERRAL_CONNECTION_ERROR")}})},
                                              {"body", tbl({{"text", L("EGG_REFERRAL_CONNECTION_ERROR_BODY")}})},
                                              {"buttons", tbl({{"ok", ok}, {"cancel", cancel}})}}));
    };
    // A pen can be destroyed while something else still holds a pointer to it, so a successful
    // lock is not enough and destroyed() is asked too.
    auto probe = [weak, name, offline](bool connected) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        if (!connected) return offline();
        auto user = data::models::sessionUser();
        const std::string me = onlineName(user);
        // The permission is asked for the first of the two leading owners who is not the player:
        // with the player as A, both the list A, B and the list B, A give B. For a referral egg
        // the target stays the player's own name.
        std::string target = me;
        if (!s->isReferral) {
            const std::string first = s->ownerList[1].toString(""), second = s->ownerList[2].toString("");
            target = first == me ? second : first;
        }
        const bool referral = s->isReferral;
        online::socialActionCheckMultiplayerInvitePermissions(tbl({{"localUser", me}, {"targetUser", target}}),
                            [weak, name, target, referral](const Value& r) {
                                auto s2 = weak.lock();
                                if (!s2 || s2->destroyed()) return;
                                // An answer without a result code counts as -1 and so takes the
                                // failure path.
                                const int code = static_cast<int>(r["resultcode"].toNumber(-1));
                                // Holds s2 by reference, so it may only be called inside this
                                // callback and must not be stored for later.
                                auto fail = [&s2](const std::string& title, const std::string& body, std::function<void()> onOk = {}) {
                                    if (auto a = game::context()) a->hideLoad();
                                    online::createMultiplayerUpdateTimers();
                                    s2->adopting = false;
                                    okPopup(title, body, std::move(onOk));
                                };
                                // A referral egg needs less than an invitation: any code from 0 up
                                // lets it through. An invitation needs exactly 0, a result table
                                // and inviteAllowed equal to 1, so a code of 3 creates a referral
                                // egg but ends an invitation with the connection error.
                                if (referral) {
                                    if (code == kResultIncompatibleVersion)
                                        return fail(L("nestaraIncompatibleVersionDialogTitle"), L("nestaraIncompatibleVersionDialogBody"),
                                                    [] { gotoNursery(); });
                                    if (code < 0)
                                        return fail(L("EGG_REFERRAL_CONNECTION_ERROR"), L("EGG_REFERRAL_CONNECTION_ERROR_BODY"));
                                    s2->createEgg(name);
                                    return;
                                }
                                if (code == 0 && r["resultdata"].isTable()) {
                                    // A missing inviteAllowed reads as 0 and is treated as a
                                    // blocked invitation, not as a connection error.
                                    if (r["resultdata"]["inviteAllowed"].toNumber(0) == 1) {
                                        s2->createEgg(name);
                                        return;
                                    }
                                    const Value basketIndex = game::context() ? game::context()->session["basketid"] : Value();
                                    return fail(L("MP_INVITE_BLOCKED_TITLE"), util::formatv(L("MP_INVITE_BLOCKED_BODY"), target), [basketIndex] {
                                        if (auto a = game::context())
                                            a->gotoView("views.vMultiplayerInvite",
                                                        tbl({{"target", tbl({{"basket", tbl({{"phantom", false}, {"index", basketIndex}})}})}}));
                                    });
                                }
                                fail(L("EGG_REFERRAL_CONNECTION_ERROR"), L("EGG_REFERRAL_CONNECTION_ERROR_BODY"));
                            });
    };
    // An answer set from outside comes before the online world's own probe; with neither present
    // the player is treated as offline.
    if (probeConnection) probeConnection(probe);
    else if (app->nestara) app->nestara->checkInternetConnection(probe);
    else probe(false);
}

// Both kinds of egg are made here. A single-player egg is also paid for, saved and sent to the
// care scene before this returns, while a shared one leaves through sendCreateRequest, still
// unpaid and not yet in the manager's egg map.
void vAdoptionPen::createEgg(const std::string& name) {
    auto app = game::context();
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    // Needs a selected candidate and the basket settled by acceptName; the test of selected also
    // protects the subtraction below.
    if (!app || !app->manager || !user || !house || !selected || !basket) {
        adopting = false;
        return;
    }
    const auto& c = candidates[static_cast<size_t>(selected) - 1];
    const bool haunting = opts["eggToBuy"].toString("") == "shadow" && house->data["housetype"].toString("") == "haunted" &&
                          data::HauntingEvents::isHauntingEventActive(house);
    // The settled basket can differ from the session's, for instance when that one already held an
    // egg, so the session is brought into line with it.
    if (!isMultiplayer) app->session.set("basketid", *basket);
    Value options = tbl({{"houseid", house->data["_id"]},
                         {"userid", house->data["user_id"]},
                         {"basketid", *basket},
                         {"eggtype", eggType},
                         {"perst", c.traits.perst},
                         {"bodyTextureId", c.actor ? c.actor->bodyTextureId : 1},
                         {"basePref", c.traits.basePref},
                         {"name", name},
                         {"multiplayerInvite", isMultiplayer}});
    // A single-player egg is paid for before it is made: a charge that fails makes nothing.
    if (!isMultiplayer && !charge(user, costType, cost)) {
        adopting = false;
        refreshAffordability();
        okPopup(L("adoptionErrorTitle"), L("adoptionErrorBody"));
        return;
    }
    // Filled by reference from the callback and read right after the call, so this relies on the
    // manager calling back before its createEgg returns.
    std::shared_ptr<modelEgg> egg;
    Value error;
    app->manager->createEgg(options, [&](const Value&, const std::shared_ptr<data::models::modelBase>& m, const Value& err) {
        // The cast gives null for a model that is not an egg, which the test below treats like a
        // reported error.
        egg = std::dynamic_pointer_cast<modelEgg>(m);
        error = err;
    });
    if (!egg || !error.isNil()) {
        adopting = false;
        if (isMultiplayer) {
            app->hideLoad();
            online::createMultiplayerUpdateTimers();
        } else {
            // The price paid for an egg that was not made goes back.
            if (cost > 0) {
                // Returned to the purse that charge took it from; a price of 0 is skipped here as
                // it was there.
                if (costType == "coins") user->adjustCoins(tbl({{"coins", cost}}));
                else user->adjustCharms(tbl({{"charms", cost}}));
            }
        }
        okPopup(L("adoptionErrorTitle"), L("adoptionErrorBody"));
        return;
    }
    // The friend is added only when the name is not empty and the player has a nestara table, and
    // a name already on the list is not entered twice.
    if (opts["friendToAdd"].isString() && !opts["friendToAdd"].str().empty() && user->data["nestara"].isTable()) {
        Value nestara = user->data["nestara"];
        if (!nestara["friends"].isTable()) nestara.set("friends", platform::arr({}));
        if (!user->isUserInFriendsList(opts["friendToAdd"].str()))
            nestara["friends"].table()->append(tbl({{"UN", opts["friendToAdd"]}}));
    }
    // A shared egg becomes the session's egg before the world has agreed, so a refused creation
    // and a failed payment both have to clear this entry again.
    app->session.set("egg", Value(egg));
    if (isReferral) egg->data.set("isReferral", true);
    if (!isMultiplayer) {
        // Paid once, just before the egg was made; the save follows at once.
        logPurchase(user, eggType, cost);
        user->data.set("totaleggs", user->data["totaleggs"].toNumber(0) + 1);
        app->AT("adoptegg", tbl({{"eggtype", eggType},
                                 {"multiplayer", false},
                                 {"numEggsInHouse", static_cast<double>(user->numEggs())},
                                 {"numFriendsRequested", static_cast<double>(ownerList.length())}}));
        // Read before the tutorial state may be overwritten just below, because the save further
        // down depends on the old value: "done" passes false to save, whereas reading it after the
        // change to "doneStage2" would pass true.
        const std::string tutNursery = user->sess("tutNursery").toString("");
        if (user->sess("tutAll").toString("") != "done") {
            user->sess("tutNursery", Value("doneStage2"));
            app->session.set("room", "bathroom");
        }
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggAdopted"}, {"house", Value(house)}, {"egg", Value(egg)},
                                               {"eggToBuy", opts["eggToBuy"]}}));
        user->setShareRequired(true);
        appendFeed(user);
        egg->save();
        house->save();
        user->save(tutNursery != "done");
        app->manager->saveAll();
        // Has to be set before leaveForCare, which copies it for the care scene.
        hauntingAdoptionFlag_ = haunting;
        leaveForCare();
        return;
    }
    // A shared egg: registered and paid only once the online world confirms it.
    const std::string me = onlineName(user);
    // One above the eggs counted so far: with 4 in totaleggs the id is 5. The counter itself is
    // not raised here, only when an id turns out to be taken or the egg is confirmed.
    const double id = user->data["totaleggs"].toNumber(0) + 1;
    // The egg's owners are the list the world is sent: the invited names and the player once.
    egg->data.set("owners", online::ownersWithPlayer(ownerList, Value(me)));
    // A referral egg is marked as paid for friends whatever the player chose.
    egg->data.set("payForFriends", isReferral ? true : payForFriends);
    egg->data.set("isMultiplayer", true);
    egg->data.set("MultiplayerCreator", me);
    egg->data.set("MultiplayerId", id);
    {
        // The same choice as for the permission question: the first of the two leading owners who
        // is not the player.
        const std::string first = ownerList[1].toString(""), second = ownerList[2].toString("");
        egg->data.set("currentOwner", first == me ? second : first);
    }
    egg->data.set("lastMultiplayerTransfer", wallSeconds());
    egg->data.set("inLimbo", true);
    egg->data.set("MultiEggFeed", platform::arr({tbl({{"user", me}, {"activityId", 1}, {"timestamp", wallSeconds()}, {"extra", tbl()}})}));
    egg->initializeMultiplayerGrades();
    invitedNames.clear();
    for (size_t i = 1; i <= ownerList.length(); ++i) invitedNames.push_back(ownerList[static_cast<int>(i)].toString(""));
    sendCreateRequest(egg, 1);
}

// Calls itself with attempt + 1 when the id is taken, starting from 1. The callback owns the egg
// but holds the pen weakly, and each attempt carries a newly generated INVID.
void vAdoptionPen::sendCreateRequest(const std::shared_ptr<modelEgg>& egg, int attempt) {
    auto app = game::context();
    auto user = data::models::sessionUser();
    if (!app || !user) return;
    Value args = tbl({{"ownerList", ownerList}, {"INVID", app->generateRandomID()}, {"INVITEE", ownerList[1]}, {"isReferral", isReferral}});
    std::weak_ptr<vAdoptionPen> weak = std::static_pointer_cast<vAdoptionPen>(shared_from_this());
    online::socialActionCreateMultiplayerEgg(*egg, args, [weak, egg, attempt](const Value& r) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        auto a = game::context();
        const int code = static_cast<int>(r["resultcode"].toNumber(-1));
        // Ends the adoption after a refused creation. Nothing has been paid or registered yet, so
        // clearing the session's egg is enough and no refund is needed. It captures locals by
        // reference and must not outlive this callback.
        auto drop = [&](const std::string& title, const std::string& body, std::function<void()> onOk = {}) {
            if (a) {
                a->hideLoad();
                a->session.set("egg", Value());
            }
            online::createMultiplayerUpdateTimers();
            s->adopting = false;
            okPopup(title, body, std::move(onOk));
        };
        // The results with a text of their own are tested before the general test for negative
        // codes, which would otherwise swallow any of them that is below zero.
        if (code == kResultIncompatibleVersion || code == kResultContentUpdateRequired)
            return drop(L("nestaraIncompatibleVersionDialogTitle"), L("nestaraIncompatibleVersionDialogBody"), [] { gotoNursery(); });
        if (code == kResultFloodProtection)
            return drop(L("nestaraFloodProtectionDialogTitle"), L("nestaraFloodProtectionDialogBody"));
        if (code == kResultMultiplayerEggExists) {
            // The next id; a server that keeps answering so ends like any other failure.
            if (attempt >= kMaxCreateAttempts)
                return drop(L("MP_INVITE_NO_CONNECTION_TITLE"), L("MP_INVITE_NO_CONNECTION_BODY"));
            auto user = data::models::sessionUser();
            if (!user) return;
            // Raising the counter first keeps the id one above it: with totaleggs 4 and id 5
            // taken, they become 5 and 6. After the fifth request is answered this way, no sixth
            // is sent.
            user->data.set("totaleggs", user->data["totaleggs"].toNumber(0) + 1);
            egg->data.set("MultiplayerId", user->data["totaleggs"].toNumber(0) + 1);
            s->sendCreateRequest(egg, attempt + 1);
            return;
        }
        if (code < 0) return drop(L("MP_INVITE_NO_CONNECTION_TITLE"), L("MP_INVITE_NO_CONNECTION_BODY"));
        s->confirmMultiplayer(egg);
    });
}

// Reached once the world has accepted the egg. The order matters: payment first, then the counters
// and egg lists, then the way back to the nursery and the saves.
void vAdoptionPen::confirmMultiplayer(const std::shared_ptr<modelEgg>& egg) {
    auto app = game::context();
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    if (!app || !app->manager || !user || !house) return;
    online::createMultiplayerUpdateTimers();
    // Paid before anything is registered: a purse that no longer covers the price (it may have
    // changed while the world answered) gets no egg, and the world's copy is deleted again.
    if (!pay(user, eggType)) {
        app->hideLoad();
        app->session.set("egg", Value());
        adopting = false;
        // Names the world's copy by creator and id, the two values it was created with; the same
        // table is kept for the retry if this delete fails.
        const Value del =
            tbl({{"UN", egg->data["MultiplayerCreator"]}, {"CEID", egg->data["MultiplayerId"]}, {"localUser", onlineName(user)}});
        std::weak_ptr<modelUser> weakUser = user;
        online::socialActionDeleteMultiplayerEgg(del, [weakUser, del](const Value& r) {
            // An answer without a code falls back to a result that is not among those accepted
            // below, so the delete is kept for another try.
            const int code = static_cast<int>(r["resultcode"].toNumber(data::nestara::kResultInvalidInitialization));
            if (code == data::nestara::kResultSuccess || code == data::nestara::kResultUsersStillInList ||
                code == data::nestara::kResultMultiplayerEggDeleted)
                return;
            // Tried again with the other deletes that failed.
            if (auto u = weakUser.lock()) {
                if (!u->data["MultiEggDeleteList"].isTable()) u->data.set("MultiEggDeleteList", platform::arr({}));
                u->data["MultiEggDeleteList"].table()->append(del);
                u->dirty = true;
                u->save(true);
            }
        });
        refreshAffordability();
        okPopup(L("adoptionErrorTitle"), L("adoptionErrorBody"));
        return;
    }
    // Registered as a single-player egg is at its creation.
    const double n = user->data["eggsAdopted"].toNumber(0) + 1;
    // The counter and the egg's adoptIndex get the same number: after two adoptions this egg makes
    // eggsAdopted 3 and has index 3.
    user->data.set("eggsAdopted", n);
    egg->data.set("adoptIndex", n);
    if (!egg->data["request"].isTable()) egg->data.set("request", tbl());
    egg->data["request"].set("lastTime", wallSeconds());
    if (egg->data["house_id"].isString() && !egg->data["house_id"].str().empty()) {
        if (!user->data["eggs"].isTable()) user->data.set("eggs", platform::arr({}));
        user->data["eggs"].table()->append(Value(egg->_id));
    }
    if (eggType == "golden" && basket) user->gildBasket(*basket);
    // The egg goes into the manager's map and, where there is one, into the session's egg table
    // under the same id, so that both know it before saveAll runs.
    app->manager->eggs[egg->_id] = egg;
    if (app->manager->session().isTable() && app->manager->session()["eggs"].isTable())
        app->manager->session()["eggs"].set(egg->_id, egg->data);
    app->session.set("egg", Value(egg));
    // Catches up with the id: an egg confirmed with id 5 raises totaleggs from 4 to 5, and the
    // next shared egg starts at 6.
    user->data.set("totaleggs", user->data["totaleggs"].toNumber(0) + 1);
    app->AT("adoptegg", tbl({{"eggtype", eggType},
                             {"multiplayer", true},
                             {"numEggsInHouse", static_cast<double>(user->numEggs())},
                             {"numFriendsRequested", static_cast<double>(ownerList.length() + 1)}}));
    const std::string me = onlineName(user);
    if (app->push)
        app->push->PostNotification(tbl({{"text", platform::arr({"NOTIF_MULTIPLAYER_INVITE", me})}, {"tags", pen::inviteTags(invitedNames)}}));
    const std::string tutNursery = user->sess("tutNursery").toString("");
    // An invitation leaves its slot in the session for the nursery's alert. A referral egg instead
    // clears the stored egg type, unlocks its basket and updates the referral counters before the
    // nursery opens with its popup.
    if (!isReferral) {
        app->session.set("inviteSentAlert", egg->data["slot"]);
        gotoNursery();
    } else {
        if (app->manager) app->manager->setLSItem("refEggType", Value());
        if (basket) user->unlockBasket(*basket);
        // A point in time, not a duration: the current seconds plus the delay, which is one day
        // (86400 seconds) unless the tuning says otherwise.
        user->data.set("referralEggStart", wallSeconds() + data::models::tuning("REFERRAL_EGG_DELAY_1_DECLINE", 86400));
        user->data.set("referralEggEntranceShown", false);
        user->data.set("referralEggCount", user->data["referralEggCount"].toNumber(0) + 1);
        if (!user->data["referralBaskets"].isTable()) user->data.set("referralBaskets", platform::arr({}));
        user->data["referralBaskets"].table()->append(egg->data["slot"]);
        gotoNursery(tbl({{"showRefPopup", true}}));
    }
    user->setShareRequired(true);
    // Stamped before the egg is saved, so the time is part of what is written.
    egg->data.set("lastMultiplayerUpdate", wallSeconds());
    egg->save();
    house->save();
    user->save(tutNursery != "done");
    app->manager->saveAll();
    platform::runtime().dispatchEvent(tbl({{"name", "evtMultiplayerEggAdopted"}, {"house", Value(house)}, {"egg", Value(egg)},
                                           {"eggToBuy", opts["eggToBuy"]}}));
    appendFeed(user);
}

// The last step of a single-player adoption, after everything is saved. The haunting flag is
// copied to a local so that the callback does not need the pen when it runs.
void vAdoptionPen::leaveForCare() {
    auto app = game::context();
    if (!app) return;
    left_ = true;
    const bool haunting = hauntingAdoptionFlag_;
    app->showLoad([haunting] {
        if (auto a = game::context()) a->gotoView("views.vGame", tbl({{"hauntingAdoption", haunting}, {"fromView", "vAdoptionPen"}}));
    });
}

}  // namespace game::views
