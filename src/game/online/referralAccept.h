#pragma once
// Accepting a referral egg from the neighbourhood's house, in its least form until the shared-egg
// service that adopts it is built here: the basket choice, the accept request and the reading of
// its answer. A successful accept hands on to `adopt`, which in this form ends in the nursery
// without an egg (logged): the shared-egg list, the creation and the friend search come with the
// service.

#include <functional>
#include <memory>
#include <vector>

#include "platform/value/value.h"

namespace data::models {
class modelUser;
class modelHouse;
}

namespace online::referralAccept {

enum class Outcome { Accepted, ContentUpdate, Gone, Failed };

constexpr int kResultContentUpdateRequired = -10;
constexpr int kResultReferralEggGone = -404;

// The basket for the egg: the first owned basket no egg sits in; else the first of 1..6 neither
// owned nor rented; else 0 (the nursery is full).
int chooseBasket(const platform::Value& baskets, const platform::Value& rentedBaskets, const std::vector<int>& takenSlots);
Outcome outcomeOf(int resultCode);
// Sends {localUser, isReferral "true", accept "true", code} for the user's pending invitation.
void accept(const std::shared_ptr<data::models::modelUser>& user, std::function<void(const platform::Value& result)> done);
// Adopts the egg of a successful accept into the basket; done(true) once it is in the house.
void adopt(const std::shared_ptr<data::models::modelHouse>& house, int basket, const platform::Value& acceptResult,
           std::function<void(bool adopted)> done);

}  // namespace online::referralAccept
