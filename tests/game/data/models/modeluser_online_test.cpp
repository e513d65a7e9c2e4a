/*
 * Checks the parts of a user's record that deal with tickets, friends and invites, codes, wizard
 * events, deliveries and stickers. The ticket tests set three numbers, run one operation at a
 * fixed time and compare the numbers afterwards, so the expected values follow from the 600-second
 * period. Side effects are read from the owner, which collects analytics and settings, from
 * recorded events and from the sticker tracker. The last test loads a record with damage in
 * several of these parts and checks what is left of each.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/comps/actor/addonStickerTracker.h"
#include "game/data/models/user_fixture.h"

using namespace platform;
using data::models::modelUser;

namespace {

// Seconds for one ticket to grow back. SetUp passes it to the model as ticketRegenTime, so the
// expected times below can be written as multiples of it.
constexpr double kRegen = 600;
constexpr double T = testdata::kNow;

// The egg manager's local settings, as the sticker operations set them.
struct SettingsOwner : testdata::TestOwner {
    // Keeps the last value written for each key, where the sticker test can look it up.
    std::map<std::string, Value> settings;
    void setLSItem(const std::string& key, const Value& value) override { settings[key] = value; }
};

// Replaces the base fixture's owner with one that also records settings. The user has to exist
// before it can be given to that owner, so the base SetUp runs first.
struct OnlineUserTest : testdata::UserFixture {
    // The same object as owner, kept under its full type because settings is not reachable through
    // the base type.
    std::shared_ptr<SettingsOwner> settingsOwner;
    void SetUp() override {
        UserFixture::SetUp();
        modelUser::B = tbl({{"ticketRegenTime", kRegen}});
        settingsOwner = std::make_shared<SettingsOwner>();
        settingsOwner->currentuser = user;
        owner = settingsOwner;
        data::models::setOwner(owner);
        // Starts without a tracker, so a test that wants unstuck stickers counted has to install
        // its own.
        addons::addonStickerTracker::setInstance(nullptr);
    }
    void TearDown() override {
        addons::addonStickerTracker::setInstance(nullptr);
        // Gives up this fixture's reference before the base class clears away the rest.
        settingsOwner.reset();
        UserFixture::TearDown();
    }
    void tickets(double have, double most, double next) {
        // n refers to the user's own table, so the three writes below change the stored record.
        Value n = user->data["nestara"];
        n.set("tickets", have);
        n.set("maximumTickets", most);
        n.set("nextTicketTime", next);
    }
    double have() const { return nestara("tickets").toNumber(); }
    double next() const { return nestara("nextTicketTime").toNumber(); }
    // Keeps the order of sending, which the ticket test compares as well as the names.
    std::vector<std::string> analyticsNames() const {
        std::vector<std::string> out;
        for (const auto& a : owner->analytics) out.push_back(a["name"].str());
        return out;
    }
};

}  // namespace

// One ticket falls due at the next time and another after each further period, until the maximum
// is reached; the next time moves on one period for each ticket given.
TEST_F(OnlineUserTest, RefreshTickets) {
    struct Case {
        const char* name;
        double have, most, next, at;
        double wantHave, wantNext;
    };
    // In the first case tickets fall due at T, T + 600 and T + 1200, all within 1250 seconds,
    // which gives 3 and a next time of T + 1800. In the filling case only four are missing, so the
    // time moves four periods even though a month has gone by. Starting from 0, five tickets move
    // it to 3000.
    const std::vector<Case> cases = {
        {"two periods and a bit", 0, 5, T, T + 1250, 3, T + 1800},
        {"not yet due", 0, 5, T, T - 1, 0, T},
        {"due exactly", 2, 5, T, T, 3, T + kRegen},
        {"fills up, not beyond", 1, 5, T, T + 30 * 86400.0, 5, T + 4 * kRegen},
        {"next of 0 fills at once", 0, 5, 0, T, 5, 5 * kRegen},
        {"bought ones above the maximum stay", 7, 5, T, T + 5000, 7, T},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tickets(c.have, c.most, c.next);
        user->refreshTickets(c.at);
        EXPECT_EQ(have(), c.wantHave);
        EXPECT_EQ(next(), c.wantNext);
    }
    // Without a time: the wall clock.
    tickets(0, 5, T);
    setWall(T + 700);
    user->refreshTickets();
    // After 700 seconds the tickets due at T and T + 600 have arrived, and the third has not.
    EXPECT_EQ(have(), 2);
}

// A next time more than one period ahead is pulled back to one period from now. Otherwise a player
// whose clock had once run ahead would wait until it caught up.
TEST_F(OnlineUserTest, ASetBackClockWaitsOnePeriodAtMostForTheNextTicket) {
    struct Case {
        const char* name;
        double have, most, next;
        bool moved;
        double wantNext;
    };
    const std::vector<Case> cases = {
        {"far ahead", 1, 5, T + 1e6, true, T + kRegen},
        {"one second beyond a period", 1, 5, T + kRegen + 1, true, T + kRegen},
        {"exactly a period", 1, 5, T + kRegen, false, T + kRegen},
        {"due soon", 1, 5, T + 10, false, T + 10},
        {"full: the time means nothing", 5, 5, T + 1e6, false, T + 1e6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tickets(c.have, c.most, c.next);
        // The result tells whether the time was moved. At exactly one period it is not, one second
        // beyond it is.
        EXPECT_EQ(user->boundTicketWait(T), c.moved);
        EXPECT_EQ(have(), c.have) << "no ticket given";
        EXPECT_EQ(next(), c.wantNext);
    }
}

// Spending refreshes first, then takes one. Spending from a full or overfull stock starts a new
// period: the next time becomes at least now plus 600, and a later one is kept.
TEST_F(OnlineUserTest, UseTicket) {
    struct Case {
        const char* name;
        double have, most, next;
        bool spent;
        double wantHave, wantNext;
        // Set when the spent ticket was one above the maximum, so that a refund can bring back a
        // bought ticket.
        bool refundFlag;
        std::vector<std::string> events;
    };
    // In the fifth case the ticket due at T - 10 arrives first and makes 5, with a next time of T
    // + 590. Spending then leaves 4 and moves the time to T + 600. Below the maximum, spending
    // leaves the time as it is.
    const std::vector<Case> cases = {
        {"full, next 0", 5, 5, 0, true, 4, T + kRegen, false, {"nestaraticket"}},
        {"full, next later kept", 5, 5, T + 5000, true, 4, T + 5000, false, {"nestaraticket"}},
        {"bought ticket", 7, 5, 0, true, 6, T + kRegen, true, {"nestaraticket"}},
        {"below the maximum", 3, 5, T + 100, true, 2, T + 100, false, {"nestaraticket"}},
        {"regenerates to full first", 4, 5, T - 10, true, 4, T + kRegen, false, {"nestaraticket"}},
        {"last ticket", 1, 5, T + 100, true, 0, T + 100, false, {"outoftickets", "nestaraticket"}},
        {"none left", 0, 5, T + 100, false, 0, T + 100, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tickets(c.have, c.most, c.next);
        owner->analytics.clear();
        // The refund flag lives in the app session and not in the user, so the bought-ticket case
        // would pass it on to those after it.
        data::models::resetAppSession();
        EXPECT_EQ(user->useTicket(T), c.spent);
        EXPECT_EQ(have(), c.wantHave);
        EXPECT_EQ(next(), c.wantNext);
        EXPECT_EQ(data::models::appSession()["refundPurchasedTicket"].truthy(), c.refundFlag);
        EXPECT_EQ(analyticsNames(), c.events);
    }
}

TEST_F(OnlineUserTest, RefundTicket) {
    // A bought ticket comes back as it was.
    tickets(7, 5, 0);
    // Spending from 7 sets the refund flag, and that flag lets the refund go back above the
    // maximum and is cleared by it.
    ASSERT_TRUE(user->useTicket(T));
    user->refundTicket();
    EXPECT_EQ(have(), 7);
    EXPECT_FALSE(data::models::appSession()["refundPurchasedTicket"].truthy());

    // One short of the maximum: the next refresh restores it and fills up.
    tickets(4, 5, T + 300);
    user->refundTicket();
    EXPECT_EQ(have(), 4);
    // The count stays at 4 and the next time becomes 0, which a refresh takes as long overdue. At
    // T it fills the stock up to 5.
    EXPECT_EQ(next(), 0);
    user->refreshTickets(T);
    EXPECT_EQ(have(), 5);

    tickets(2, 5, T + 300);
    user->refundTicket();
    // Further below the maximum the ticket is simply added, and the running period goes on
    // undisturbed.
    EXPECT_EQ(have(), 3);
    EXPECT_EQ(next(), T + 300);

    // Full, not bought: nothing to give back.
    tickets(5, 5, 0);
    user->refundTicket();
    EXPECT_EQ(have(), 5);
}

// Gifts may exceed the maximum, but tickets already due are added first.
TEST_F(OnlineUserTest, GiveTickets) {
    tickets(1, 5, 0);
    user->giveTickets(2);
    // refresh first fills (next 0), then 2 more on top.
    EXPECT_EQ(have(), 7);
    tickets(1, 5, T + 10000);
    user->giveTickets(1);
    EXPECT_EQ(have(), 2);
    // Nothing was due, so 1 and 1 make 2. A next time further off than one period is left alone.
    EXPECT_EQ(next(), T + 10000);
    tickets(1, 5, T + 100);
    user->giveTickets(1);
    // A next time only 100 seconds away is put off to a full period from now.
    EXPECT_EQ(next(), T + kRegen);
}

TEST_F(OnlineUserTest, ShareFlagFriendsAndInvites) {
    EXPECT_FALSE(user->isShareRequired());
    user->setShareRequired(true);
    EXPECT_TRUE(user->isShareRequired());
    EXPECT_TRUE(user->dirty);
    user->dirty = false;
    user->setShareRequired(true);
    // Setting the flag to the value it already has is no change and asks for no write.
    EXPECT_FALSE(user->dirty);

    EXPECT_FALSE(user->hasNestaraAccount());
    user->data["nestara"].set("userName", "pal");
    EXPECT_TRUE(user->hasNestaraAccount());
    // A number is no user name, so the account counts as missing.
    user->data["nestara"].set("userName", 5);
    EXPECT_FALSE(user->hasNestaraAccount());

    // Entries of the wrong shape are passed over without ending the search. The number 7 does not
    // match the text "7", and an empty name matches nobody.
    user->data["nestara"].set("friends", arr({Value("junk"), tbl({{"UN", 7}}), tbl({{"UN", "bo"}})}));
    EXPECT_TRUE(user->isUserInFriendsList("bo"));
    EXPECT_FALSE(user->isUserInFriendsList("7"));
    EXPECT_FALSE(user->isUserInFriendsList(""));

    // Only the numbers 1 and 2 count: 0 is not positive, "9" is a text and 3 is no record.
    user->data.set("acceptedInvites", arr({tbl({{"inviteNum", 1}}), tbl({{"inviteNum", 0}}), tbl({{"inviteNum", "9"}}),
                                           Value(3), tbl({{"inviteNum", 2}})}));
    EXPECT_EQ(user->countAcceptedInvites(), 2u);
    user->data.set("acceptedInvites", Value());
    EXPECT_EQ(user->countAcceptedInvites(), 0u);
}

TEST_F(OnlineUserTest, ReferralCodeAndCustomerCodes) {
    std::vector<std::string> kinds;
    // The hook captures the local list by reference, so it must be taken out again before this
    // test ends.
    modelUser::generateRandomID = [&](const std::string& kind) {
        kinds.push_back(kind);
        return std::string("REF123");
    };
    EXPECT_EQ(user->getReferralFriendCode(), "REF123");
    EXPECT_EQ(user->getReferralFriendCode(), "REF123");
    // Two requests but one generated code: the first call stores it and the second reads it back.
    EXPECT_EQ(kinds, std::vector<std::string>{"referralCode"});
    EXPECT_EQ(user->data["friendCode"]["code"].str(), "REF123");
    modelUser::generateRandomID = nullptr;
    user->data["friendCode"].set("code", Value());
    // With the hook gone and the stored code removed, the model makes up a code of eight
    // characters by itself.
    EXPECT_EQ(user->getReferralFriendCode().size(), 8u);

    EXPECT_FALSE(user->isRedeemedCustomerItemCode("ABC"));
    setWall(T + 5);
    user->dirty = false;
    user->redeemCustomerItemCode("ABC");
    EXPECT_TRUE(user->dirty);
    EXPECT_TRUE(user->isRedeemedCustomerItemCode("ABC"));
    EXPECT_EQ(user->data["redeemedCodes"]["ABC"]["timeStamp"].toNumber(), T + 5);
    EXPECT_FALSE(user->isRedeemedCustomerItemCode(""));
    user->redeemCustomerItemCode(std::string(1000, 'x'));
    user->redeemCustomerItemCode(std::string("a\nb"));
    // The overlong code and the one with a line break were refused, so ABC is still the only
    // entry.
    EXPECT_EQ(user->data["redeemedCodes"].table()->size(), 1u);
    user->data.set("redeemedCodes", Value());
    // Redeeming builds the table anew if it is missing, so a record without one loses nothing.
    user->redeemCustomerItemCode("NEW");
    EXPECT_TRUE(user->isRedeemedCustomerItemCode("NEW"));
}

TEST_F(OnlineUserTest, PigWizardQueue) {
    EXPECT_TRUE(user->popPigWizardEvent().isNil());
    user->pushPigWizardEvent("A");
    user->pushPigWizardEvent("B");
    // An empty name is not queued; otherwise the third pop would return it in place of nil.
    user->pushPigWizardEvent("");
    EXPECT_EQ(user->popPigWizardEvent(), Value("A"));
    EXPECT_EQ(user->popPigWizardEvent(), Value("B"));
    EXPECT_TRUE(user->popPigWizardEvent().isNil());

    user->setActivePigWizardEvent(Value("PigWizardRateUs"), Value("triggered"));
    // Changes the state only; the name of the active event stays.
    user->setPigWizardEventState(Value("seen"));
    EXPECT_EQ(user->getActivePigWizardEvent()["name"], Value("PigWizardRateUs"));
    EXPECT_EQ(user->getActivePigWizardEvent()["state"], Value("seen"));
    user->setActivePigWizardEvent(Value(), Value());
    EXPECT_TRUE(user->getActivePigWizardEvent()["name"].isNil());
    EXPECT_TRUE(user->dirty);  // marked: the frame's close writes it
}

// A package needs an item id and a count within limits, and a db, where given, has to be a known
// table.
TEST_F(OnlineUserTest, Deliveries) {
    struct Case {
        const char* name;
        Value package;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"store product", tbl({{"itemID", "PZ_PID_Pack"}, {"db", "store"}, {"count", 1}, {"isStoreItem", true}}), true},
        {"item", tbl({{"itemID", "fdapple"}, {"db", "food"}, {"count", 3}}), true},
        {"none", Value(), false},
        {"no id", tbl({{"count", 1}}), false},
        {"no count", tbl({{"itemID", "fdapple"}}), false},
        {"huge count", tbl({{"itemID", "fdapple"}, {"count", 1e12}}), false},
        {"zero count", tbl({{"itemID", "fdapple"}, {"count", 0}}), false},
        {"unknown table", tbl({{"itemID", "fdapple"}, {"db", "../../x"}, {"count", 1}}), false},
    };
    // Packages stay from case to case, so the expected number grows with each one kept and a
    // refused one must leave it unchanged.
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user->packageItemForDelivery(c.package);
        if (c.kept) ++expected;
        EXPECT_EQ(user->numPackagesForDelivery(), expected);
    }
    EXPECT_EQ(user->getPackageForDelivery(Value(2))["itemID"].str(), "fdapple");
    EXPECT_EQ(user->getPackageForDelivery(Value(1))["isStoreItem"], Value(true));
    EXPECT_TRUE(user->getPackageForDelivery(Value(3)).isNil());
    EXPECT_TRUE(user->getPackageForDelivery(Value(0)).isNil());
    EXPECT_EQ(user->getPackagesForDelivery().length(), 2u);
    // With checkDeliveries an item that is still waiting in a package already counts as unlocked.
    EXPECT_TRUE(user->isItemUnlocked("fdapple", tbl({{"checkDeliveries", true}})));
    user->clearPackagesForDelivery();
    EXPECT_EQ(user->numPackagesForDelivery(), 0u);

    // Visits are counted, not items: two purchases in one visit raise withPurchase by 1, and the
    // two empty visits raise the other counter to 2.
    user->countPurchasesAtRaVudez(2);
    user->countPurchasesAtRaVudez(0);
    user->countPurchasesAtRaVudez(0);
    EXPECT_EQ(user->data["zaruStore"]["visits"]["withPurchase"], Value(1));
    EXPECT_EQ(user->data["zaruStore"]["visits"]["withoutPurchase"], Value(2));
}

// State 2 is a sticker that has been collected but not placed, state 3 one that is placed. The
// tracker's count, the attention icon and the events must follow each change, and every step
// builds on the one before.
TEST_F(OnlineUserTest, StickerStates) {
    auto tracker = addons::addonStickerTracker::create();
    addons::addonStickerTracker::setInstance(tracker);
    testdata::EventRecorder rec({"evtStickerState", "evtStickerCollected"});

    EXPECT_TRUE(user->getStickerState(tbl({{"eggtype", "normal"}})).isNil());
    // Without a personality the state belongs to the egg sticker, stored under the key egg.
    user->setStickerState(tbl({{"eggtype", "normal"}}), Value(2));
    EXPECT_EQ(user->data["stickers"]["normal"]["egg"], Value(2));
    EXPECT_EQ(user->getStickerState(tbl({{"eggtype", "normal"}, {"personality", "egg"}})), Value(2));
    ASSERT_EQ(rec.named("evtStickerState").size(), 1u);
    Value e = rec.named("evtStickerState")[0];
    EXPECT_EQ(e["eggtype"].str(), "normal");
    EXPECT_EQ(e["personality"].str(), "egg");
    EXPECT_EQ(e["state"], Value(2));
    EXPECT_EQ(rec.named("evtStickerCollected").size(), 1u);
    EXPECT_EQ(tracker->unstuck, 1);
    // The icon setting is 3 as long as a sticker waits to be placed and goes to 1 when the last
    // one is.
    EXPECT_EQ(settingsOwner->settings["scrapbookAttIcon"], Value(3));
    EXPECT_EQ(settingsOwner->settings["attIconEggtype"], Value("normal"));
    EXPECT_EQ(user->numUnstuckStickers(), 1u);

    user->setStickerState(tbl({{"eggtype", "sprout"}, {"personality", "dark"}}), Value(2));
    user->setStickerState(tbl({{"eggtype", "sprout"}, {"personality", "dark"}}), Value(2));  // counted once
    EXPECT_EQ(tracker->unstuck, 2);
    EXPECT_EQ(user->numUnstuckStickers(), 2u);

    user->setStickerState(tbl({{"eggtype", "normal"}}), Value(3));
    EXPECT_EQ(tracker->unstuck, 1);
    // normal is placed but sprout dark still waits, so the icon stays on.
    EXPECT_EQ(settingsOwner->settings["scrapbookAttIcon"], Value(3));
    user->setStickerState(tbl({{"eggtype", "sprout"}, {"personality", "dark"}}), Value(3));
    EXPECT_EQ(tracker->unstuck, 0);
    EXPECT_EQ(settingsOwner->settings["scrapbookAttIcon"], Value(1));
    user->setStickerState(tbl({{"eggtype", "sprout"}, {"personality", "dark"}}), Value(3));  // never below 0
    EXPECT_EQ(tracker->unstuck, 0);
    ASSERT_GE(owner->analytics.size(), 2u);
    EXPECT_EQ(owner->analytics[0]["name"].str(), "placesticker");
    // The reported name is the egg type followed by the personality, with egg standing in when
    // none was given.
    EXPECT_EQ(owner->analytics[0]["fields"]["sticker"].str(), "normalegg");
    EXPECT_EQ(owner->analytics[1]["fields"]["sticker"].str(), "sproutdark");

    // An egg type without a book page is stored but never waits to be placed.
    user->setStickerState(tbl({{"eggtype", "cute"}, {"personality", "dark"}}), Value(2));
    EXPECT_EQ(user->data["stickers"]["cute"]["dark"], Value(2));
    EXPECT_EQ(tracker->unstuck, 0);
    EXPECT_EQ(settingsOwner->settings["scrapbookAttIcon"], Value(1));

    EXPECT_TRUE(user->dirty) << "a sticker's change is marked for the frame's write";
    // Cleared so that the refused calls below can be shown to leave the user unmarked.
    user->dirty = false;
    // Unusable stickers and states are refused.
    size_t before = rec.events.size();
    // The three calls fail for different reasons: an egg type that is no id, a state out of range,
    // and a text where the sticker's table is expected.
    user->setStickerState(tbl({{"eggtype", "../x"}}), Value(2));
    user->setStickerState(tbl({{"eggtype", "normal"}}), Value(7));
    user->setStickerState(Value("normal"), Value(1));
    EXPECT_EQ(rec.events.size(), before);
    EXPECT_FALSE(user->dirty);
}

// Loading repairs each part by itself, so damage in one does not cost the user the others.
TEST_F(OnlineUserTest, DamagedStoredSocialDataIsRepaired) {
    Value rec(user->data.table()->deepCopy());
    rec["nestara"].set("friends", arr({tbl({{"UN", "bo"}}), Value(1), tbl({{"AI", 2}})}));
    rec.set("acceptedInvites", arr({tbl({{"inviteNum", 1}}), Value("x")}));
    // The active event is no table and is replaced by one. Of the queue only A stays, since a
    // number and an empty text are not event names.
    rec.set("pigWizardEvents", tbl({{"activeEvent", 5}, {"queue", arr({Value("A"), Value(3), Value("")})}}));
    // cute holds a number where its states belong and is removed, while normal keeps its collected
    // egg, the one unstuck sticker counted at the end.
    rec.set("stickers", tbl({{"normal", tbl({{"egg", 2}})}, {"cute", 4}}));
    rec.set("redeemedCodes", arr({Value(1)}));  // a list where a map belongs: kept as a table
    auto u = modelUser::create(tbl({{"_id", "U9"}}));
    ASSERT_TRUE(u->loadFromTable(tbl({{"data", rec}})));
    EXPECT_EQ(u->data["nestara"]["friends"].length(), 1u);
    EXPECT_EQ(u->countAcceptedInvites(), 1u);
    EXPECT_EQ(u->data["acceptedInvites"].length(), 1u);
    EXPECT_TRUE(u->getActivePigWizardEvent().isTable());
    EXPECT_EQ(u->popPigWizardEvent(), Value("A"));
    EXPECT_TRUE(u->popPigWizardEvent().isNil());
    EXPECT_TRUE(u->data["stickers"]["cute"].isNil());
    EXPECT_EQ(u->numUnstuckStickers(), 1u);
}
