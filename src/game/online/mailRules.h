#pragma once
// The mailbox's rules, apart from its scenes: the mail icon of a row (the table data.mailicons,
// first matching line), the time left of an invitation, an egg type's price, and where an
// accepted shared egg goes (a free owned basket, the nursery to buy the next, a rental, or none).

#include <functional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace online::mail {

// The icon sheet's frame for a message: read when viewed > 0, pinned when stickied is not 0.
std::string iconFrame(bool read, bool pinned, const std::string& type);
std::string iconFrame(const platform::Value& message);
bool isRead(const platform::Value& message);
bool isPinned(const platform::Value& message);
// Whether the message has an expiry at or before `now` (seconds).
bool isExpired(const platform::Value& message, double now);

struct TimeLeft {
    double seconds = 0;
    int hours = 0, minutes = 0;
    bool expired = true;  // no time left
};
// Hours and minutes until `expiry`; a last minute that has begun reads 0 h 1 min.
TimeLeft timeLeft(double expiry, double now);

struct Price {
    double amount = 0;
    bool charms = false;
};
// The egg type's store product: its `charms` price when it has one, else its `cost` in coins.
Price eggPrice(const std::string& eggType);

struct Wallet {
    double coins = 0, charms = 0;
};
// Whether the wallet pays the price (a paid invitation always is).
bool affordable(const Price& price, const Wallet& wallet, bool paidByInviter);
// The egg and basket n bought together (the egg counts nothing when the inviter paid).
bool affordableWithBasket(const Price& egg, const Price& basket, const Wallet& wallet, bool paidByInviter);

enum class BasketRoad {
    Owned,        // `basket` is an owned free basket
    BuyInNursery, // the full-nursery popup, then the nursery offers the next basket
    RentalMax,    // too many rentals already
    RentalOffer,  // the rental popup; its OK rents rentalBasket()
};
struct BasketChoice {
    BasketRoad road = BasketRoad::Owned;
    int basket = 0;
};
struct BasketFacts {
    std::vector<int> owned;   // in the order bought
    std::vector<int> rented;
    std::vector<int> taken;   // slots of the current house's eggs
    Price egg;
    bool paidByInviter = false;
    Wallet wallet;
    int maxRentals = 2;
    // The price of basket n (none: no price known, counted as not affordable).
    std::function<bool(int n, Price& out)> basketPrice;
};
BasketChoice chooseBasket(const BasketFacts& facts);
// The lowest basket 1..6 neither owned nor rented; 0 when none.
int rentalBasket(const std::vector<int>& owned, const std::vector<int>& rented);
// The facts of the session's user and house for an invitation's egg.
BasketFacts factsFor(const platform::Value& egg);
std::vector<int> numbers(const platform::Value& list);

// Whether the inviter has paid: `payForFriends` present and neither false nor 0. The body and the
// charge read it the same way: a record without the mark is not paid (the game's own records
// always carry it), so the body never promises what the charge then takes.
bool paidByInviter(const platform::Value& egg);

// Hearts as the invite list shows them: "0 ", "1000 ", "1 thousand".
std::string heartsText(double hearts);

// Tests: forget the loaded icon table.
void reset();

}  // namespace online::mail
