/*
 * Answers the mailbox's questions about icons, expiry, prices and baskets by reading message
 * records, data tables and the session, without changing the player's data. For a shared egg,
 * factsFor() gathers the session's state into a BasketFacts, and chooseBasket() decides from that
 * struct alone. The icon rules are the one piece of state kept between calls: they load on first
 * use and stay until reset().
 */
#include "game/online/mailRules.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/dbmanager.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/data/store/storedata.h"
#include "game/data/nurseryCarousel.h"
#include "game/util/datatable.h"
#include "game/util/l10n.h"

namespace online::mail {

using platform::Value;

namespace {

// Nil means not loaded yet, which is the state reset() restores.
Value& cachedRules() {
    static Value t;
    return t;
}

const Value& rules() {
    Value& t = cachedRules();
    if (t.isNil()) {
        util::DataTableResult r = util::loadDataTable("data.mailicons");
        t = r.data.isTable() ? r.data["rules"] : Value();
        if (!t.isTable()) {
            Log::error("mailbox: the table data.mailicons cannot be read: " + r.error);
            // An empty table is not nil, so a failed load is logged once and not tried again until
            // reset(); meanwhile iconFrame() falls through to its default frame.
            t = Value(platform::Table::make());
        }
    }
    return t;
}

bool holds(const std::vector<int>& list, int n) { return std::find(list.begin(), list.end(), n) != list.end(); }

}  // namespace

void reset() { cachedRules() = Value(); }

std::string iconFrame(bool read, bool pinned, const std::string& type) {
    const Value& list = rules();
    // Indexes start at 1 and the first match wins, so a line for one type must stand before an
    // "any" line with the same flags.
    for (size_t i = 1; i <= list.length(); ++i) {
        const Value r = list[static_cast<int>(i)];
        if (r["read"].truthy() != read || r["pinned"].truthy() != pinned) continue;
        const std::string t = r["type"].toString("any");
        if (t == "any" || t == type) return r["frame"].toString("icon_mail_general");
    }
    return "icon_mail_general";
}

bool isRead(const Value& m) { return m["viewed"].toNumber(0) > 0; }
bool isPinned(const Value& m) { return m["stickied"].toNumber(0) != 0 || m["stickied"] == Value(true); }

std::string iconFrame(const Value& m) { return iconFrame(isRead(m), isPinned(m), m["type"].toString("")); }

// A message without a numeric expiry never expires.
bool isExpired(const Value& m, double now) { return m["expiry"].isNumber() && m["expiry"].toNumber() <= now; }

TimeLeft timeLeft(double expiry, double now) {
    TimeLeft t;
    t.seconds = expiry - now;
    // Written as a negation so that a NaN difference also counts as expired and never reaches the
    // integer casts below.
    t.expired = !(t.seconds > 0);
    if (t.expired) return t;
    t.hours = static_cast<int>(std::floor(t.seconds / 3600));
    // With 5430 seconds left, hours is 1 and the remaining 1830 seconds give 30 minutes.
    t.minutes = static_cast<int>(std::floor((t.seconds - t.hours * 3600.0) / 60));
    if (t.hours == 0 && t.minutes == 0) t.minutes = 1;
    return t;
}

Price eggPrice(const std::string& eggType) {
    Price p;
    const std::string product = data::stats::stattables::eggCosts()[eggType.c_str()]["product"].toString("");
    auto db = comps::dbmanager::instance();
    if (product.empty() || !db) return p;
    // The store table is loaded on demand and left loaded.
    if (!db->isLoaded("store")) db->load(Value("store"));
    const Value rec = db->getRecord(product, "store");
    p.charms = !rec["charms"].isNil();
    p.amount = std::max(0.0, p.charms ? rec["charms"].toNumber(0) : rec["cost"].toNumber(0));
    return p;
}

bool affordable(const Price& price, const Wallet& w, bool paid) {
    return paid || (price.charms ? w.charms : w.coins) >= price.amount;
}

bool affordableWithBasket(const Price& egg, const Price& basket, const Wallet& w, bool paid) {
    const double eggAmount = paid ? 0 : egg.amount;
    // The egg joins the basket's sum only when both use one currency. With 700 coins, an egg at
    // 300 coins and a basket at 500 fail (800 > 700); an egg at 300 charms leaves the basket alone
    // against the coins and is tested against the charms separately.
    const double sameCurrency = egg.charms == basket.charms ? eggAmount : 0;
    return basket.amount + sameCurrency <= (basket.charms ? w.charms : w.coins) &&
           (egg.charms == basket.charms || eggAmount <= (egg.charms ? w.charms : w.coins));
}

// With 1 and 2 owned and 3 rented, the result is 4.
int rentalBasket(const std::vector<int>& owned, const std::vector<int>& rented) {
    for (int b = 1; b <= 6; ++b)
        if (!holds(owned, b) && !holds(rented, b)) return b;
    return 0;
}

// The roads are tried in a fixed order: a free owned basket, buying the next one, then renting. A
// rental is therefore offered only when the purchase cannot be paid or has no known price.
BasketChoice chooseBasket(const BasketFacts& f) {
    for (int b : f.owned)
        if (b >= 1 && b <= 6 && !holds(f.taken, b)) return {BasketRoad::Owned, b};
    // With six owned there is no next basket to sell, so the choice carries 0 as its number.
    if (f.owned.size() >= 6) return {BasketRoad::BuyInNursery, 0};
    const int n = static_cast<int>(f.owned.size()) + 1;
    Price basket;
    if (f.basketPrice && f.basketPrice(n, basket) && affordableWithBasket(f.egg, basket, f.wallet, f.paidByInviter))
        return {BasketRoad::BuyInNursery, n};
    if (static_cast<int>(f.rented.size()) >= f.maxRentals) return {BasketRoad::RentalMax, 0};
    return {BasketRoad::RentalOffer, rentalBasket(f.owned, f.rented)};
}

// Anything but a table gives an empty list, and entries that are not numbers from 1 to 6 are
// dropped, so callers can use the results as basket numbers.
std::vector<int> numbers(const Value& list) {
    std::vector<int> out;
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) {
        const Value v = list[static_cast<int>(i)];
        if (v.isNumber() && v.toNumber() >= 1 && v.toNumber() <= 6) out.push_back(v.toInt(0));
    }
    return out;
}

// Without a session user the lists stay empty and the wallet holds 0.
BasketFacts factsFor(const Value& egg) {
    BasketFacts f;
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    if (user) {
        f.owned = numbers(user->data["baskets"]);
        f.rented = numbers(user->data["rentedBaskets"]);
        f.wallet = {user->getCoins(), user->getCharms()};
    }
    if (house)
        for (const auto& e : house->getEggs())
            if (e) f.taken.push_back(game::views::nursery::storedSlot(e->data["slot"]));
    f.egg = eggPrice(egg["eggtype"].toString(""));
    f.paidByInviter = paidByInviter(egg);
    f.maxRentals = static_cast<int>(data::balancing::number("MAX_BASKET_RENTALS", 2));
    f.basketPrice = [](int n, Price& out) {
        auto p = data::storedata::basketPrice(n);
        if (!p) return false;
        out = {p->amount, p->currency == "charms"};
        return true;
    };
    return f;
}

bool paidByInviter(const Value& egg) {
    const Value p = egg["payForFriends"];
    // Any other present value, a text included, counts as paid.
    return !p.isNil() && !(p == Value(false) || (p.isNumber() && p.toNumber() == 0));
}

std::string heartsText(double hearts) {
    if (hearts == 0) return "0 ";
    int divisions = 0;
    // The comparison is strict, so 1000 stays whole and 1000000 reads as 1000 thousands, while
    // 2500000 is divided twice and reads as 2 millions. Two divisions are the limit, as there is
    // no larger unit.
    while (hearts > 1000 && divisions < 2) {
        hearts /= 1000;
        ++divisions;
    }
    std::string whole = std::to_string(static_cast<long long>(std::floor(hearts))) + " ";
    if (divisions == 1) whole += L("HEARTCOUNT_THOUSANDS");
    if (divisions == 2) whole += L("HEARTCOUNT_MILLIONS");
    return whole;
}

}  // namespace online::mail
