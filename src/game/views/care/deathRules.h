#pragma once
// What the death screen and the graveyard do to the saved game, apart from their scenes: recording
// a death once, the revive offer and its payment, bringing an egg back, leaving it to the dead
// eggs, the basket lists, the open baskets and the shared-egg requests.
//
// Money rule: a paid return takes its charms (or its life potion) only when they cover the price,
// and the payment and the egg's return reach the session file in one write, never one without
// the other.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace data::models {
class modelEgg;
class modelUser;
}  // namespace data::models

namespace game::death {

using EggPtr = std::shared_ptr<data::models::modelEgg>;

constexpr const char* kReviveProduct = "PZ_PID_Revive";
constexpr const char* kResurrectProduct = "PZ_PID_Resurrection";
constexpr const char* kElixirIcon = "art/global_assets/iap_icons/icon_cosmic_life_elixir.png";

// The epitaph keys; a record's `epitaph` is the 1-based index into this list (saved, so the order
// is part of the saved game).
extern const std::array<const char*, 12> kEpitaphs;
// The key of a stored index; empty for anything but a whole number from 1 to 12.
std::string epitaphKey(const platform::Value& index);

// The session's `died` map holds at least one egg (the backyard's fountain leads to the graveyard).
bool graveyardHasEggs();

// The store row's charm price of a product; nothing (and an error line) when the row or its price
// is missing.
std::optional<double> productCharms(const char* productId);
// The user's house type is the haunted one (free returns).
bool inHauntedHouse();

// How a revive is paid.
enum class Payment { Haunted, Potion, Charms };
struct Offer {
    Payment payment = Payment::Charms;
    double price = 0;  // charms; 0 unless paid in charms
};
// The offer for the egg on the death screen; nothing when the store lacks the product.
std::optional<Offer> reviveOffer();

// The death's bookkeeping, once per death: the revive list, the death itself, the report card's
// count, the house lets the egg go into `died`, the session's egg cleared, the shared egg's feed,
// "evtEggDied" and the share flag.
void recordDeath(const EggPtr& egg);

// Pays and brings the egg back into its basket; false, with nothing taken or changed, when the
// offer is in charms and the purse is short. Saves the session at once.
bool revive(const EggPtr& egg, const Offer& offer);
// Leaves the egg among the dead: "evtDeclineResurrect", a shared egg settled with the online
// world, the rented or referral basket given back. Saves the session.
void decline(const EggPtr& egg);
// The basket lists after an egg in `slot` was left to the dead (rented and referral baskets go
// with their egg; an ordinary basket stays).
void cleanBaskets(const std::shared_ptr<data::models::modelUser>& user, const platform::Value& slot);

// The owned basket slots, in their order, that none of the eggs' records holds.
std::vector<double> openBaskets(const std::vector<EggPtr>& eggs, const platform::Value& baskets);
// The graveyard's return into `slot` for `price` charms (0 in the haunted house); false, with
// nothing taken or changed, when the purse is short. `charmsTaken`: the charm button already took
// the price. Saves the session at once.
bool resurrect(const EggPtr& egg, double slot, double price, bool charmsTaken);

// The shared-egg requests; a failure lands in the user's retry lists.
// Sends the delete; any answer but done (-605, -606) queues it in MultiEggDeleteList.
void sendSharedDelete(const platform::Value& request);
// Sends the update, queues it in MultiEggUpdateList when it fails, then sends the delete.
void sendSharedUpdateThenDelete(const platform::Value& update, const platform::Value& del);
// The requests' fields for an egg.
platform::Value sharedUpdateRequest(const data::models::modelEgg& egg);
platform::Value sharedDeleteRequest(const data::models::modelEgg& egg);

}  // namespace game::death
