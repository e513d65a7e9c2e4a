#pragma once
// Accepting a referral code: the one service the nursery and the neighbourhood both use, each
// choosing only what follows each ending (popups, the next scene).
//
// The road: the basket (`chooseBasket`), the accept request with the stored code, 100 ms later
// the shared-egg list of the code's egg, the checks of the peer's answers, the egg made by the
// egg manager, then the bookkeeping (count, analytics, grades, the mailbox message, saves), the
// snapshot sent and the referrer looked up for the friend list. Nothing is granted before the
// egg exists: the stored code is cleared and the basket granted only once `createEgg` succeeded,
// so a failure leaves the code for the next try and no basket for nothing. The basket joins
// `referralBaskets` only when it was granted for this egg (not bought before).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "game/data/nestara.h"
#include "platform/value/value.h"

namespace data::models {
class modelUser;
class modelHouse;
class modelEgg;
}  // namespace data::models

namespace online::referralAccept {

enum class Outcome { Accepted, ContentUpdate, Gone, Failed };

// How an acceptance ended.
enum class Ending {
    Adopted,        // the egg is in its basket
    FullNursery,    // no basket: nothing sent
    ContentUpdate,  // -10: newer content first
    Gone,           // -404: the code is unknown or used (the stored code is forgotten at once)
    Failed,         // any other answer code
    MissingData,    // an answer without the keys or data it needs, or a peer record that fails the checks
    CreationError,  // the egg manager could not make the egg
};

struct Done {
    Ending ending = Ending::Failed;
    int resultCode = 0;
    int basket = 0;
    std::shared_ptr<data::models::modelEgg> egg;
};
using DoneFn = std::function<void(const Done&)>;

// The popup of an ending (title and body keys); none for Adopted and ContentUpdate.
struct Message {
    const char* title;
    const char* body;
};
std::optional<Message> messageOf(Ending ending);

using data::nestara::kResultContentUpdateRequired;
// Ours, not the online world's: the referral egg is gone from the list of shared eggs.
constexpr int kResultReferralEggGone = -404;

// The basket for the egg: the first owned basket no egg sits in; else the first of 1..6 neither
// owned nor rented; else 0 (the nursery is full).
int chooseBasket(const platform::Value& baskets, const platform::Value& rentedBaskets, const std::vector<int>& takenSlots);
Outcome outcomeOf(int resultCode);
// Sends {localUser, isReferral "true", accept "true", code} for the user's pending invitation.
void accept(const std::shared_ptr<data::models::modelUser>& user, std::function<void(const platform::Value& result)> done);
// After a successful accept: the list, the checks, the egg in the basket and the bookkeeping.
void adopt(const std::shared_ptr<data::models::modelHouse>& house, int basket, const platform::Value& acceptResult, DoneFn done);
// The whole road from the basket choice; `sent` runs when the accept request has gone out.
void run(const std::shared_ptr<data::models::modelHouse>& house, DoneFn done);

// The list entry of the accepted egg checked for use: the last entry with the answer's UN and
// CEID whose egg is a playable type with a body, a known status, a bounded name and a record
// that passes the peer check, with a keeper of the right form and the accepted code (`code` of the
// accept data, when given) among its owners. Nil when there is none.
platform::Value checkedEntry(const platform::Value& acceptData, const platform::Value& listData);

// Adds the referrer found in a user search to the friend list; true when added.
bool addFriendFrom(const std::shared_ptr<data::models::modelUser>& user, const std::string& referrer,
                   const platform::Value& results);

}  // namespace online::referralAccept
