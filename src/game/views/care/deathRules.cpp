/*
 * Carries an egg through death, revival, refusal and its return from the graveyard, keeping purse,
 * baskets, session records and the online copy of a shared egg in step. reviveOffer chooses the
 * payment, and revive checks it, takes it and hands the egg to bringBack. resurrect does the same
 * for a graveyard egg with a chosen basket, while decline gives up temporary baskets and withdraws
 * the egg online. Online requests that fail are kept in lists on the user. The four paths that
 * change an egg end in save(), which writes nothing during a visit.
 */
#include "game/views/care/deathRules.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/items/dbmanager.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/online/sharedEggs.h"
#include "platform/core/runtime.h"

namespace game::death {

using data::models::modelEgg;
using data::models::modelUser;
using platform::tbl;
using platform::Value;

// The keys are picked by position, counted from 1, so a new order would give another text to an
// index already stored.
const std::array<const char*, 12> kEpitaphs = {
    "DEATH_GRAVEYARD_EPITAPH_RIP",     "DEATH_GRAVEYARD_EPITAPH_YOLKS",     "DEATH_GRAVEYARD_EPITAPH_FRY",
    "DEATH_GRAVEYARD_EPITAPH_BOIL",    "DEATH_GRAVEYARD_EPITAPH_SPIRIT",    "DEATH_GRAVEYARD_EPITAPH_OVEREASY",
    "DEATH_GRAVEYARD_EPITAPH_WHISK",   "DEATH_GRAVEYARD_EPITAPH_SCRAMBLED", "DEATH_GRAVEYARD_EPITAPH_FRIED",
    "DEATH_GRAVEYARD_EPITAPH_BEST",    "DEATH_GRAVEYARD_EPITAPH_EXPIRE",    "DEATH_GRAVEYARD_EPITAPH_EXIT"};

namespace {

std::shared_ptr<data::eggmanager> manager() {
    auto app = game::context();
    return app ? app->manager : nullptr;
}

// Answers the list under the key and stores an empty one when it is missing, so that an append
// through the result reaches the record.
Value listOf(const Value& record, const char* key) {
    if (!record[key].isTable()) record.set(key, platform::arr({}));
    return record[key];
}

// Removes the first entry equal to v among the first `within` entries (all when 0); true when found.
bool removeFirst(const Value& list, const Value& v, size_t within = 0) {
    if (!list.isTable()) return false;
    // A limit above the list's length is cut to it: a list of 4 searched within 6 looks at 4
    // entries.
    const size_t n = list.length(), limit = within ? std::min(n, within) : n;
    for (size_t i = 1; i <= limit; ++i)
        if (list[static_cast<int>(i)] == v) {
            // Removing shifts the later entries down, so the loop must stop here and not go on
            // with its old limit.
            list.table()->remove(i);
            return true;
        }
    return false;
}

// Starts from the front after each removal, so neighbouring duplicates are not skipped when the
// list shifts.
bool removeAll(const Value& list, const Value& v) {
    bool any = false;
    while (removeFirst(list, v)) any = true;
    return any;
}

void analytics(const std::string& name, const Value& fields) {
    if (auto app = game::context()) app->AT(name, fields);
}

std::string houseType() {
    auto u = data::models::sessionUser();
    return u ? u->getHouseType() : "";
}

// Call this after the price is taken: playerCharms is the balance at the time of the call.
void purchaseAnalytics(const char* item, double price) {
    auto u = data::models::sessionUser();
    if (!u) return;
    auto house = data::models::sessionHouse();
    analytics("purchase", tbl({{"item", item},
                               {"cost", price},
                               {"quantity", 1},
                               {"playerCharms", u->getCharms()},
                               {"playerCoins", u->getCoins()},
                               {"houseCoins", house ? house->data["coins"].toNumber(0) : 0},
                               {"numEggsInHouse", static_cast<double>(u->numEggs())}}));
}

void save() {
    // During a visit nothing is written.
    if (auto m = manager(); m && !m->isVisiting()) m->saveAll();
}

// An egg that takes its basket again: fresh stats, no sickness or request, idle, greeted by the
// nursery, back in the player's egg list, the loaded eggs and the stats engine; it leaves the
// revive list and `died`.
void bringBack(const EggPtr& egg) {
    auto m = manager();
    auto user = data::models::sessionUser();
    egg->resetStats();
    egg->removeSickness();
    egg->resetEggRequest();
    egg->setStatus("idle");
    if (!egg->session.isTable()) egg->session = Value(platform::Table::make());
    egg->session.set("revived", true);
    if (user) {
        Value eggs = listOf(user->data, "eggs");
        // Earlier entries go first, so the id stands in the list once, at its end, even if it was
        // still there.
        removeAll(eggs, Value(egg->_id));
        eggs.table()->append(Value(egg->_id));
        user->dirty = true;
    }
    if (m) {
        m->eggs[egg->_id] = egg;
        Value session = m->session();
        // The record read back from the file is a copy of its own in `died`: the live one wins.
        if (session.isTable() && session["eggs"].isTable()) session["eggs"].set(egg->_id, egg->data);
        m->removeBuriedEggFromReviveList(egg->_id);
        Value died = session.isTable() ? session["died"] : Value();
        if (died.isTable()) {
            // Keys are gathered during the walk and cleared after it, since the table must not
            // change under forEach. An entry counts when either its key or its record's _id is the
            // egg's.
            std::vector<Value> gone;
            died.table()->forEach([&](const Value& k, const Value& rec) {
                if (rec["_id"].toString() == egg->_id || k.toString() == egg->_id) gone.push_back(k);
                return true;
            });
            for (const Value& k : gone) died.set(k, Value());
        }
    }
    egg->dirty = true;
    egg->watch();
    // The event goes out after the user's list, the manager and the session are updated, so
    // listeners find the egg in its place.
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggResurrected"}, {"egg", Value(egg)}}));
    egg->dispatchUpdateEvent();
    analytics("reviveegg", tbl({{"house", houseType()}, {"eggtype", egg->data["eggtype"]}}));
}

// The egg becomes the player's own single-player egg.
void makeSinglePlayer(const EggPtr& egg) {
    // This wipes the id and creator that the online requests are built from, so a request that
    // needs them must be built before this call.
    egg->data.set("isMultiplayer", false);
    egg->data.set("currentOwner", "");
    egg->data.set("owners", platform::arr({}));
    egg->data.set("MultiplayerCreator", "");
    egg->data.set("MultiplayerId", 0);
    egg->data.set("MultiEggFeed", platform::arr({}));
    egg->dirty = true;
}

// Whether the player's purse covers the offer now.
bool canPay(const Offer& offer) {
    auto u = data::models::sessionUser();
    // Haunted and potion offers pass without a look at the purse. A charms offer needs a user, and
    // a purse equal to the price is enough.
    if (offer.payment != Payment::Charms) return true;
    return u && u->getCharms() >= offer.price;
}

}  // namespace

std::string epitaphKey(const Value& index) {
    if (!index.isNumber()) return "";
    const double i = index.toNumber();
    // Whole numbers from 1 to 12 pass: 1 gives the RIP key and 12 the EXIT key, while 0, 13, 2.5
    // and not-a-number give an empty string.
    if (!std::isfinite(i) || i != std::floor(i) || i < 1 || i > static_cast<double>(kEpitaphs.size())) return "";
    return kEpitaphs[static_cast<size_t>(i) - 1];
}

// Reads a product's charms from the store table, loading it on first need. A price of 0 is valid;
// a missing row or a negative, non-finite or non-numeric price gives nullopt, so callers can tell
// free from unknown.
std::optional<double> productCharms(const char* productId) {
    auto db = comps::dbmanager::instance();
    Value row;
    if (db) {
        if (!db->isLoaded("store")) db->load(std::vector<std::string>{"store"});
        row = db->getRecord(productId, "store");
    }
    if (!row.isTable() || !row["charms"].isNumber() || !std::isfinite(row["charms"].toNumber()) || row["charms"].toNumber() < 0) {
        Log::error("unable to find product {}", productId);
        return std::nullopt;
    }
    return row["charms"].toNumber();
}

bool graveyardHasEggs() {
    auto m = manager();
    const Value died = m ? m->session()["died"] : Value();
    return died.isTable() && !died.table()->empty();
}

bool inHauntedHouse() { return houseType() == "haunted"; }

std::optional<Offer> reviveOffer() {
    auto charms = productCharms(kReviveProduct);
    // The price is looked up before the free ways are tried, so without a store row there is no
    // offer, even in a haunted house.
    if (!charms) return std::nullopt;
    auto u = data::models::sessionUser();
    if (inHauntedHouse()) return Offer{Payment::Haunted, 0};
    // A potion is preferred to charms: with lifePotions at 1 the offer is a potion at price 0, and
    // with 0 it is the store price.
    if (u && u->data["lifePotions"].toNumber(0) >= 1) return Offer{Payment::Potion, 0};
    return Offer{Payment::Charms, *charms};
}

void recordDeath(const EggPtr& egg) {
    if (!egg || !egg->data.isTable()) return;
    auto m = manager();
    // A buried egg is not put on the revive list again, and the status is read before die() is
    // called.
    if (m && egg->getStatus() != "buried") m->addDeadEggToReviveList(egg);
    // An egg that is already dead skips die(), but its death count below still rises with each
    // call.
    if (egg->getStatus() != "dead") egg->die();
    egg->incrementCount("death");
    auto o = data::models::owner();
    auto house = o ? o->getHouseByEgg(*egg) : nullptr;
    // When the egg's own house is not found, the session's house stands in.
    if (!house) house = data::models::sessionHouse();
    if (house) house->removeEggById(tbl({{"id", egg->_id}, {"nodelete", true}, {"reason", "died"}}));
    if (auto app = game::context()) app->session.set("egg", Value());
    if (egg->data["isMultiplayer"].truthy()) egg->addToActivityFeed(data::models::tuning("MP_ACTIVITY_DIED", 2));
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggDied"}, {"egg", Value(egg)}}));
    if (auto u = data::models::sessionUser()) u->setShareRequired(true);
    save();
}

bool revive(const EggPtr& egg, const Offer& offer) {
    if (!egg || !egg->data.isTable()) return false;
    auto user = data::models::sessionUser();
    // The check comes before any change, so a refusal leaves egg and purse as they were.
    if (!canPay(offer)) {
        Log::info("revive: {} charms needed; nothing is taken", offer.price);
        return false;
    }
    if (user && offer.payment == Payment::Potion) {
        // The count stops at 0 even if the potion was used up since the offer was made.
        user->data.set("lifePotions", std::max(0.0, user->data["lifePotions"].toNumber(0) - 1));
        user->dirty = true;
    } else if (user && offer.payment == Payment::Charms && offer.price > 0) {
        user->adjustCharms(tbl({{"charms", -offer.price}}));
        purchaseAnalytics("lifepotion", offer.price);
    }
    if (auto house = data::models::sessionHouse()) egg->data.set("house_id", house->_id);
    bringBack(egg);
    if (egg->data["isMultiplayer"].truthy()) {
        // The current owner keeps the egg shared and adds to its feed. For another player it turns
        // into a single-player egg without the unowned clothes and the shiny flag.
        if (egg->isCurrentOwner()) {
            egg->addToActivityFeed(data::models::tuning("MP_ACTIVITY_RESURRECT", 12));
        } else {
            egg->removeUnownedClothes();
            egg->data.set("ressurectedMultiplayer", true);
            makeSinglePlayer(egg);
            egg->data.set("shinyCreature", false);
        }
    }
    save();
    return true;
}

void cleanBaskets(const std::shared_ptr<modelUser>& user, const Value& slot) {
    if (!user || !user->data.isTable() || slot.isNil()) return;
    // A rented or referral slot is temporary and leaves the baskets too. With slot 5 in
    // rentedBaskets, 5 goes from there and from baskets; a slot in neither list stays the
    // player's. For rentedBaskets and baskets just the first six entries are searched.
    const bool rented = removeFirst(user->data["rentedBaskets"], slot, 6);
    bool referral = false;
    if (removeFirst(user->data["referralBaskets"], slot)) {
        referral = true;
        // Golden entries for the slot go only when it was a referral basket.
        removeAll(user->data["goldenBaskets"], slot);
    }
    if (rented || referral) removeFirst(user->data["baskets"], slot, 6);
    user->dirty = true;
}

void decline(const EggPtr& egg) {
    if (!egg || !egg->data.isTable()) return;
    platform::runtime().dispatchEvent(tbl({{"name", "evtDeclineResurrect"}, {"egg", Value(egg)}}));
    if (egg->data["isMultiplayer"].truthy()) {
        online::cancelMultiplayerUpdateTimers();
        // Built now, because makeSinglePlayer below clears the id and creator it needs.
        const Value del = sharedDeleteRequest(*egg);
        const std::string me = data::models::currentUserName();
        // An empty user name does not count as the owner, even when currentOwner is empty too.
        if (!me.empty() && egg->data["currentOwner"].toString("") == me) {
            egg->setStatus("buried");
            egg->data.set("shinyCreature", false);
            egg->data.set("ressurectedMultiplayer", true);
            egg->removeUnownedClothes();
            // The update takes a snapshot of the egg, so the burial, flags and clothes must be
            // settled before this line.
            sendSharedUpdateThenDelete(sharedUpdateRequest(*egg), del);
        } else {
            sendSharedDelete(del);
            egg->removeUnownedClothes();
            makeSinglePlayer(egg);
            egg->data.set("shinyCreature", false);
        }
    }
    cleanBaskets(data::models::sessionUser(), egg->data["slot"]);
    save();
}

// Lists the baskets no egg sits in, in their own order: baskets 1, 2, 5 with an egg in slot 2 give
// 1, 5. Null eggs and eggs without a numeric slot hold nothing, and entries that are not numbers
// are skipped.
std::vector<double> openBaskets(const std::vector<EggPtr>& eggs, const Value& baskets) {
    std::vector<double> out;
    if (!baskets.isTable()) return out;
    for (size_t i = 1; i <= baskets.length(); ++i) {
        const Value b = baskets[static_cast<int>(i)];
        if (!b.isNumber()) continue;
        bool held = false;
        for (const auto& e : eggs) held = held || (e && e->data["slot"].isNumber() && e->data["slot"].toNumber() == b.toNumber());
        if (!held) out.push_back(b.toNumber());
    }
    return out;
}

bool resurrect(const EggPtr& egg, double slot, double price, bool charmsTaken) {
    if (!egg || !egg->data.isTable()) return false;
    auto user = data::models::sessionUser();
    // charmsTaken means the caller has already charged the price; it is then not taken again, but
    // the purchase is still reported below.
    if (!charmsTaken && price > 0) {
        if (!user || user->getCharms() < price) {
            Log::info("resurrect: {} charms needed; nothing is taken", price);
            return false;
        }
        user->adjustCharms(tbl({{"charms", -price}}));
    }
    if (price > 0) purchaseAnalytics("graveyardrevive", price);
    auto house = user ? user->getHouseData() : nullptr;
    if (house) egg->data.set("house_id", house->_id);
    egg->data.set("slot", slot);
    // Clears the epitaph, which belongs to the grave.
    egg->data.set("epitaph", Value());
    if (egg->data["isMultiplayer"].truthy()) {
        // The request must be built before makeSinglePlayer clears the shared id and creator.
        sendSharedDelete(sharedDeleteRequest(*egg));
        makeSinglePlayer(egg);
    }
    bringBack(egg);
    save();
    return true;
}

Value sharedUpdateRequest(const modelEgg& egg) {
    return tbl({{"CEID", egg.data["MultiplayerId"]},
                {"UN", egg.data["MultiplayerCreator"]},
                {"MultiEggData", data::socialData::createMultiplayerSnapshot(egg)},
                {"MultiEggFeed", egg.data["MultiEggFeed"]}});
}

Value sharedDeleteRequest(const modelEgg& egg) {
    return tbl({{"UN", egg.data["MultiplayerCreator"]},
                {"CEID", egg.data["MultiplayerId"]},
                {"localUser", data::models::currentUserName()}});
}

void sendSharedDelete(const Value& request) {
    std::weak_ptr<modelUser> weakUser = data::models::sessionUser();
    online::socialActionDeleteMultiplayerEgg(request, [weakUser, request](const Value& r) {
        // An answer without a code is read as an initialization failure and so is kept in the list
        // below.
        const int code = static_cast<int>(r["resultcode"].toNumber(data::nestara::kResultInvalidInitialization));
        // Both codes settle the request: either the egg is deleted or other users still hold it.
        if (code == data::nestara::kResultUsersStillInList || code == data::nestara::kResultMultiplayerEggDeleted) return;
        if (auto u = weakUser.lock()) {
            // Any other result stores the request with the user and saves. The user is held weakly
            // because the answer may come after the session has changed.
            listOf(u->data, "MultiEggDeleteList").table()->append(request);
            u->dirty = true;
            save();
        }
    });
}

void sendSharedUpdateThenDelete(const Value& update, const Value& del) {
    std::weak_ptr<modelUser> weakUser = data::models::sessionUser();
    // The online client takes one request at a time: the delete goes from the update's answer.
    online::socialActionUpdateMultiplayerEgg(update, [weakUser, update, del](const Value& r) {
        // A missing code counts as a failure, and the update is then kept on the user's list.
        if (r["resultcode"].toNumber(-1) != data::nestara::kResultSuccess)
            if (auto u = weakUser.lock()) {
                listOf(u->data, "MultiEggUpdateList").table()->append(update);
                u->dirty = true;
            }
        // The delete goes out whether or not the update succeeded.
        sendSharedDelete(del);
    });
}

}  // namespace game::death
