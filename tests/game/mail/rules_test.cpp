// The mailbox's rules as tables: the shipped mail icon table, the time left of an invitation, the
// basket an accepted egg goes to, and the hearts of the invite list.
#include <gtest/gtest.h>

#include "game/dialogs/app_fixture.h"
#include "game/online/mailRules.h"
#include "game/util/l10n.h"

namespace {

namespace mail = online::mail;

// Shared by the icon and heart tests. The time, basket and money tests use plain TEST, because
// they hand every input to the rule as an argument.
struct MailRules : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
};

// The rows pin the order of the checks: read and pinned are decided before the type. An unread
// pinned invitation shows the pinned icon, not the multiplayer one, and the type counts only for a
// row neither read nor pinned. An unknown type falls through to the general icon.
TEST_F(MailRules, TheIconOfARowIsTheFirstMatchingLineOfTheShippedTable) {
    struct Case {
        bool read, pinned;
        const char* type;
        const char* frame;
    } cases[] = {
        {true, true, "invitation", "icon_vantorel_mail_open"},   {true, false, "transfer", "icon_mail_open"},
        {false, true, "invitation", "icon_mail_vantorel"},       {false, false, "invitation", "icon_mail_multiplayer"},
        {false, false, "golden egg referral", "icon_mail_golden"}, {false, false, "referral intro", "icon_mail_referral"},
        {false, false, "transfer", "icon_mail_transfer"},        {false, false, "news", "icon_mail_general"},
        {false, false, "creature", "icon_mail_general"},         {false, false, "something new", "icon_mail_general"},
    };
    for (const auto& c : cases) EXPECT_EQ(mail::iconFrame(c.read, c.pinned, c.type), c.frame) << c.read << c.pinned << c.type;
    // Read means viewed above 0; pinned means stickied not 0.
    using platform::tbl;
    // A view count of 2 still reads as read, so the test is above 0 and not equal to 1.
    EXPECT_EQ(mail::iconFrame(tbl({{"type", "transfer"}, {"viewed", 2}, {"stickied", 0}})), "icon_mail_open");
    EXPECT_EQ(mail::iconFrame(tbl({{"type", "transfer"}, {"viewed", 0}, {"stickied", 1}})), "icon_mail_vantorel");
}

// Seconds are cut off, not rounded: 3661 gives 1 hour 1 minute, and 3599 gives 59 minutes. From 59
// seconds down to 1 that cut would give 0 minutes, so a live invitation shows 1 instead. Hours are
// not folded into days, so 86400 stays 24 hours.
TEST(MailTime, TimeLeftReadsWholeHoursAndMinutesAndTheLastMinuteAsOne) {
    struct Case {
        double left;
        bool expired;
        int hours, minutes;
    } cases[] = {
        {86400, false, 24, 0}, {3661, false, 1, 1}, {3600, false, 1, 0}, {3599, false, 0, 59},
        {61, false, 0, 1},     {30, false, 0, 1},   {1, false, 0, 1},    {0, true, 0, 0},
        {-5, true, 0, 0},
    };
    // A fixed instant passed in as an argument keeps the results independent of the machine's
    // clock.
    const double now = 1767225600;
    for (const auto& c : cases) {
        const auto t = mail::timeLeft(now + c.left, now);
        EXPECT_EQ(t.expired, c.expired) << c.left;
        EXPECT_EQ(t.hours, c.hours) << c.left;
        EXPECT_EQ(t.minutes, c.minutes) << c.left;
    }
    // A message at its expiry second has expired; one without an expiry never does.
    EXPECT_TRUE(mail::isExpired(platform::tbl({{"expiry", now}}), now));
    EXPECT_FALSE(mail::isExpired(platform::tbl({{"expiry", now + 1}}), now));
    // A missing expiry must not be read as 0, which would lie in the past and expire every such
    // message.
    EXPECT_FALSE(mail::isExpired(platform::tbl({{"type", "news"}}), now));
}

// A free owned basket wins. Otherwise the next basket is bought if the wallet covers it together
// with the egg, and rented if not, as long as the rental limit allows.
TEST(MailBaskets, TheBasketAnAcceptedEggGoesTo) {
    const mail::Price coins10{10, false}, charms10{10, true};
    // The wallet is written coins first, then charms, so {10, 40} pays a 10 coin egg and the 40
    // charm basket exactly.
    auto facts = [](std::vector<int> owned, std::vector<int> taken, mail::Price egg, mail::Wallet w, std::vector<int> rented = {},
                    bool paid = false) {
        mail::BasketFacts f;
        f.owned = std::move(owned);
        f.taken = std::move(taken);
        f.rented = std::move(rented);
        f.egg = egg;
        f.wallet = w;
        // A paid egg drops out of the sum: 50 coins are then enough for basket 2, where an unpaid
        // 10 coin egg needs 60.
        f.paidByInviter = paid;
        // Two rentals reach this limit and give RentalMax. With one rental the offer is still
        // made, even when no basket number is left for it.
        f.maxRentals = 2;
        // Baskets 2 to 5 in coins (50), basket 6 in charms (40).
        f.basketPrice = [](int n, mail::Price& out) {
            out = n == 6 ? mail::Price{40, true} : mail::Price{50, false};
            return true;
        };
        return f;
    };
    using R = mail::BasketRoad;
    struct Case {
        const char* what;
        mail::BasketFacts f;
        R road;
        // 0 means there is no basket number to name.
        int basket;
    } cases[] = {
        {"the first free owned basket in the order bought", facts({3, 1, 2}, {3}, coins10, {0, 0}), R::Owned, 1},
        {"all full, five owned, enough charms for basket 6", facts({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, coins10, {10, 40}), R::BuyInNursery, 6},
        {"one charm short for basket 6: the rental", facts({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, coins10, {10, 39}), R::RentalOffer, 6},
        {"basket 6 rented already: no rental basket left", facts({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, coins10, {10, 0}, {6}), R::RentalOffer, 0},
        {"coins and coins: egg and basket together, at the price", facts({1}, {1}, coins10, {60, 0}), R::BuyInNursery, 2},
        {"coins and coins: one below", facts({1}, {1}, coins10, {59, 0}), R::RentalOffer, 2},
        {"charm egg, coin basket: each in its own purse", facts({1}, {1}, charms10, {50, 10}), R::BuyInNursery, 2},
        {"charm egg, coin basket: the basket one below", facts({1}, {1}, charms10, {49, 100}), R::RentalOffer, 2},
        {"charm egg, coin basket: the egg one below", facts({1}, {1}, charms10, {50, 9}), R::RentalOffer, 2},
        {"paid by the inviter: the basket alone", facts({1}, {1}, coins10, {50, 0}, {}, true), R::BuyInNursery, 2},
        {"too many rentals", facts({1}, {1}, coins10, {0, 0}, {2, 3}), R::RentalMax, 0},
        {"six owned, all full", facts({1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, coins10, {0, 0}), R::BuyInNursery, 0},
    };
    for (const auto& c : cases) {
        const auto got = mail::chooseBasket(c.f);
        // The casts make a mismatch print as plain numbers.
        EXPECT_EQ(static_cast<int>(got.road), static_cast<int>(c.road)) << c.what;
        EXPECT_EQ(got.basket, c.basket) << c.what;
    }
    // The lowest number neither owned nor rented is taken, so 1, 2 and 3 leave 4. With all six in
    // use the answer is 0.
    EXPECT_EQ(mail::rentalBasket({1, 2}, {3}), 4);
    EXPECT_EQ(mail::rentalBasket({1, 2, 3, 4, 5}, {6}), 0);
}

// The price is compared only with the purse of its own currency, and an exact match is enough:
// 5000 coins do not help a 1000 charm price when 999 charms are held. An invitation already paid
// for passes with an empty wallet.
TEST(MailMoney, AnInvitationIsAffordableByItsOwnCurrencyOrWhenPaid) {
    struct Case {
        mail::Price price;
        mail::Wallet wallet;
        bool paid, affordable;
    } cases[] = {
        {{1000, true}, {0, 999}, false, false}, {{1000, true}, {0, 1000}, false, true}, {{1000, true}, {0, 1001}, false, true},
        {{1000, true}, {5000, 999}, false, false}, {{25, false}, {24, 100}, false, false}, {{25, false}, {25, 0}, false, true},
        {{0, false}, {0, 0}, false, true},       {{1000, true}, {0, 0}, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mail::affordable(c.price, c.wallet, c.paid), c.affordable) << c.price.amount << " " << c.wallet.coins << " " << c.wallet.charms;
    // A missing payment mark is unpaid, for the body as for the charge.
    using platform::tbl;
    EXPECT_FALSE(mail::paidByInviter(tbl({{"eggtype", "sugar"}})));
    // The field being present is not enough: a stored 0 counts as unpaid, just like false.
    EXPECT_FALSE(mail::paidByInviter(tbl({{"payForFriends", 0}})));
    EXPECT_FALSE(mail::paidByInviter(tbl({{"payForFriends", false}})));
    EXPECT_TRUE(mail::paidByInviter(tbl({{"payForFriends", 1}})));
    EXPECT_TRUE(mail::paidByInviter(tbl({{"payForFriends", true}})));
}

// Larger counts are cut, not rounded, so 999999 reads as 999 thousands. 1000 itself is still
// written out, and millions are the largest unit, so 5e12 becomes 5000000 of them. The space after
// the number stays even when no unit follows.
TEST_F(MailRules, HeartsReadInThousandsAndMillions) {
    struct Case {
        double hearts;
        // Built with L() so that the expected unit follows the language in use.
        std::string text;
    } cases[] = {
        {0, "0 "}, {7, "7 "}, {1000, "1000 "}, {1500, "1 " + L("HEARTCOUNT_THOUSANDS")}, {999999, "999 " + L("HEARTCOUNT_THOUSANDS")},
        {2500000, "2 " + L("HEARTCOUNT_MILLIONS")}, {5e12, "5000000 " + L("HEARTCOUNT_MILLIONS")},
    };
    for (const auto& c : cases) EXPECT_EQ(mail::heartsText(c.hearts), c.text) << c.hearts;
}

}  // namespace
