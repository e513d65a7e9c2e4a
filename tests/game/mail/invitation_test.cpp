// A shared-egg invitation in the message scene on the running game: what its body offers by the
// clock, the wallet and the inviter's payment, and the acceptance's money: charged once, only
// after the online world said yes, with a rental recorded only then; every refusal leaves the
// message, the wallet and the nursery as they were. Every change is in the saved file at once.
#include "game/mail/mail_fixture.h"

#include "framework/qvl1100/utils/qvUTable.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogAcceptMultiplayer.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelHouse.h"
#include "game/online/mailRules.h"
#include "game/data/models/modelSession.h"
#include "game/util/textBox.h"
#include "game/views/online/vMailboxMessage.h"
#include "game/widgets/button.h"

namespace {

using namespace testmail;
using game::views::vMailboxMessage;

// Plays the acceptance of a shared egg from the opened message to the nursery. The fixture answers
// the online world's requests in memory; a test fills the wallet, puts one invitation among the
// user's messages, opens it and, where the acceptance is meant, taps the button and lets the game
// run. It then reads the popup, the requests sent, the live data and the saved file. Wallet,
// connection and answers have to be set before the step that reads them. Rounds of one test share
// a running game, so what an earlier round made is cleared first.
struct Invitation : MailFixture {
    // The result code the acceptance gets: 0 is the yes, a negative one such as -9 a refusal. It
    // is read when the request arrives, so setting it any time before the tap is early enough.
    int acceptAnswer = 0;
    // Who the online world says holds the egg. Rowan is the player here, so the lock check passes
    // unless a test puts another name in.
    std::string lockHolder = "Rowan";
    void SetUp() override {
        MailFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function only. Without this question
        // the lines below would go on with a game that did not start.
        if (HasFatalFailure()) return;
        reply = [this](const std::string& kind, const Value&) -> Value {
            // By the server's own clock the lock is 10 old, 110 less 100. The holder is read
            // through the fixture at the time of the request, so a test can change it after SetUp.
            if (kind == "checkmultiplayerlock")
                return tbl({{"resultcode", 0},
                            {"resultdata", tbl({{"eggLock", lockHolder}, {"locktimestamp", 100}, {"currServerTime", 110}})}});
            if (kind == "acceptmultiplayerinvite") return tbl({{"resultcode", acceptAnswer}});
            return tbl({{"resultcode", 0}});
        };
    }
    // Leaves exactly one invitation in the messages and returns the very table kept there: a field
    // that a test sets on it afterwards is seen by the scene and by the save.
    Value invite(const char* type, Value payFor, double secondsLeft = 3600) {
        user()->data.set("messages", platform::arr({}));
        // A basket is given only when there is none, so a test that has set its own baskets keeps
        // them.
        if (user()->data["baskets"].length() == 0) user()->data.set("baskets", platform::arr({1}));
        Value egg = tbl({{"_id", "e7"},
                         {"name", "Sprinkles"},
                         {"eggtype", type},
                         {"status", "idle"},
                         {"owners", platform::arr({"Hollyhock", "Rowan"})},
                         {"bodyTextureId", 1},
                         {"lastMultiplayerTransfer", 1},
                         {"person", tbl()}});
        // A nil payment leaves the mark out of the egg altogether, which is a different record
        // from one that says false.
        if (!payFor.isNil()) egg.set("payForFriends", payFor);
        user()->generateInvitation(tbl({{"egg", egg},
                                        {"username", "Hollyhock"},
                                        {"multiplayerId", 7},
                                        {"activityFeed", platform::arr({})},
                                        {"currentUser", "Hollyhock"}}));
        // Lists count from 1, so this is the first message and, as the list was emptied above, the
        // only one.
        Value m = user()->data["messages"][1];
        // A fatal assertion cannot stand in a function that returns a value, so the check is
        // repeated as a plain condition before the table is touched.
        EXPECT_TRUE(m.isTable());
        // The expiry is replaced by one counted from now, so a test chooses the time left: 0 has
        // expired by the time the scene opens, 3600 leaves an hour.
        if (m.isTable()) m.set("expiry", now() + secondsLeft);
        return m;
    }
    std::shared_ptr<vMailboxMessage> openMessage(const Value& m) {
        open("views.vMailbox");
        open("views.vMailboxMessage", tbl({{"message", m}}));
        return scene<vMailboxMessage>();
    }
    // A missing object or one without formatted text gives an empty string, so a wrong scene fails
    // a comparison instead of ending the run.
    static std::string textOf(const platform::DisplayObjectPtr& d) {
        auto f = d ? util::textBox::formattedTextOf(*d) : nullptr;
        return f ? f->text : "";
    }
    // Knows the shared egg by its creator and takes the first that matches. Only one may be loaded
    // at a time, or a test could read the egg of an earlier round.
    std::shared_ptr<data::models::modelEgg> sharedEgg() {
        for (const auto& [id, e] : app->manager->eggs)
            if (e && e->data["MultiplayerCreator"].toString("") == "Hollyhock") return e;
        return nullptr;
    }
    void wallet(double coins, double charms) {
        user()->data.set("coins", coins);
        user()->data.set("charms", charms);
        // Saved at once, so that the file starts from these amounts and a later reading of it
        // shows what the acceptance did.
        user()->save(true);
    }
};

TEST_F(Invitation, TheBodyOffersWhatTheClockTheWalletAndThePaymentAllow) {
    struct Case {
        const char* what;
        const char* type;
        Value payFor;
        // 3630 s lies halfway between 60 and 61 minutes, so opening the scene has 30 s to spare on
        // either side before the minutes shown would change.
        double left, coins, charms;
        // An empty name means the body offers no way to accept.
        const char* control;
        const char* expiryKeyOrText;  // "" when the time left is shown
    } cases[] = {
        {"30 s left reads 0 h 1 min", "sprout", false, 30, 5000, 0, "ok", ""},
        {"at the expiry second: expired, no control", "sprout", false, 0, 5000, 0, "", "MESSAGE_INVITATION_EXPIRED"},
        {"a free egg: the OK button with an empty wallet", "normal", false, 3630, 0, 0, "ok", ""},
        {"paid by the inviter: OK whatever the wallet", "golden", true, 3630, 0, 0, "ok", ""},
        {"999 charms for 1000: the red charm button", "golden", false, 3630, 0, 999, "charm_red", ""},
        {"1000 charms for 1000: OK", "golden", false, 3630, 0, 1000, "ok", ""},
        {"999 coins for 1000: the red coin button", "sprout", false, 3630, 999, 5000, "coin_red", ""},
        // The body reads a missing payment mark as the charge does: not paid.
        {"no payment mark, 999 charms for 1000: the red charm button", "golden", Value(), 3630, 0, 999, "charm_red", ""},
    };
    for (const auto& c : cases) {
        // The wallet comes before the scene, because the control is compared as the body chose it
        // on opening, without another look at the wallet.
        wallet(c.coins, c.charms);
        Value m = invite(c.type, c.payFor, c.left);
        auto v = openMessage(m);
        ASSERT_TRUE(v) << c.what;
        EXPECT_EQ(v->acceptControl, c.control) << c.what;
        EXPECT_TRUE(v->eggActor) << c.what;
        // The expected text goes through the same time rule as the game, so this proves the
        // wording and the choice of text, not the rounding itself.
        if (std::string(c.expiryKeyOrText).empty()) {
            // The few game seconds the scene takes to open never cross a minute here.
            const auto t = online::mail::timeLeft(c.left, 0);
            EXPECT_EQ(textOf(v->expiryText), util::formatv(L("MESSAGE_INVITATION_EXPIRY"), t.hours, t.minutes)) << c.what;
        } else {
            EXPECT_NE(textOf(v->expiryText).find(L(c.expiryKeyOrText)), std::string::npos) << c.what;
            // The button has to be absent as well: an empty control name alone would not show that
            // nothing can be tapped.
            EXPECT_FALSE(v->baccept) << c.what;
        }
        // The rounding is held to a written value here: 30 s is no full minute, yet it reads as 1,
        // so an invitation that is still open never shows 0 h 0 min.
        if (std::string(c.what).rfind("30 s", 0) == 0) {
            EXPECT_NE(textOf(v->expiryText).find("0 h 1 min"), std::string::npos) << textOf(v->expiryText);
        }
        // The free egg names its price in words, drawn by a plain text object; a failed cast would
        // mean another kind of object stands in the price's place.
        if (std::string(c.type) == "normal") {
            auto t = std::dynamic_pointer_cast<platform::TextObject>(v->priceText);
            ASSERT_TRUE(t) << c.what;
            EXPECT_EQ(t->text(), L("FREE_PRICE")) << c.what;
        }
    }
}

// The egg wears what its owner dressed it in; entries of another shape are dropped, never read.
TEST_F(Invitation, TheEggWearsItsOutfitAndDamagedEntriesAreDropped) {
    // Each damaged entry breaks the shape in its own way: bare text, text in place of the number,
    // a keyed table, a negative number, a fraction. The last row is no list at all.
    struct Case {
        const char* what;
        Value visuals;
        bool dressed;
    } cases[] = {
        {"a party hat and star shades", platform::arr({platform::arr({1001, 0, 0, 0, 1}), platform::arr({1003, 0, 0, 0, 1})}), true},
        {"damaged entries only", platform::arr({"1001", platform::arr({"x"}), tbl({{"id", 1001}}), platform::arr({-1, 0, 0, 0, 1}), platform::arr({1001.5, 0, 0, 0, 1})}), false},
        {"no list", Value("hat"), false},
    };
    // Opens a message with this outfit and returns how many display objects the egg is built of,
    // itself included. Clothing adds objects, so the count tells a dressed egg from a bare one
    // without naming a picture.
    auto worn = [this](const Value& visuals) -> size_t {
        Value m = invite("sugar", false);
        m["egg"].set("visuals", visuals);
        auto v = openMessage(m);
        EXPECT_TRUE(v && v->eggActor);
        // A std::function, because the lambda calls itself for the children and so needs a name it
        // can capture.
        std::function<size_t(const platform::DisplayObjectPtr&)> count = [&](const platform::DisplayObjectPtr& d) -> size_t {
            size_t n = 1;
            if (auto g = std::dynamic_pointer_cast<platform::Group>(d))
                for (const auto& c : g->children()) n += count(c);
            return n;
        };
        // Without an egg the count is 0, which would pass for undressed below; the expectation
        // above has by then recorded the failure.
        return v && v->eggActor ? count(v->eggActor->group()) : 0;
    };
    // The face alone, as an egg without an outfit wears it.
    const size_t face = worn(platform::arr({}));
    for (const auto& c : cases) {
        // Compared with the bare egg rather than a fixed number, so a change to how the face is
        // built does not upset the test.
        EXPECT_EQ(worn(c.visuals) > face, c.dressed) << c.what;
    }
}

TEST_F(Invitation, ACancelledInvitationSaysSoWithTheInvitersNameAsTyped) {
    Value m = invite("sugar", false);
    // Sender and cancellation are written after the invitation was generated, so the text expected
    // below can only come from opening the message.
    m.set("sender", "Holly*hock");
    m.set("inviteCanceled", true);
    auto v = openMessage(m);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->acceptControl, "");
    EXPECT_FALSE(v->baccept);
    EXPECT_TRUE(v->bdelete);
    EXPECT_TRUE(v->bback);
    // The name's mark-up character stays a character: no bold starts.
    EXPECT_EQ(util::textBox::unescapeMarkup(m["content"].str()), util::formatv(L("MESSAGE_INVITATION_CANCELED"), "Holly*hock"));
    // The rewritten text is in the file too, so the message reads the same after a restart.
    EXPECT_EQ(saved()["user"]["messages"][1]["content"].str(), m["content"].str());
}

// In these rows a golden egg costs 1000 charms and a sprout 1000 coins. With 1001 coins and 7
// charms, a yes leaves 1 and 7: the other currency is not touched.
TEST_F(Invitation, AnAcceptanceChargesOnceAndOnlyOnTheOnlineWorldsYes) {
    struct Case {
        const char* what;
        const char* type;
        Value payFor;
        double coins, charms;
        int answer;
        bool accepted;
        double coinsAfter, charmsAfter;
    } cases[] = {
        {"charms at the price", "golden", false, 0, 1000, 0, true, 0, 0},
        {"charms above the price", "golden", false, 0, 1001, 0, true, 0, 1},
        {"coins at the price", "sprout", false, 1000, 0, 0, true, 0, 0},
        {"coins above the price", "sprout", false, 1001, 7, 0, true, 1, 7},
        {"paid by the inviter: nothing charged", "golden", true, 3, 4, 0, true, 3, 4},
        {"refused: nothing charged, nothing made", "golden", false, 0, 1000, -9, false, 0, 1000},
        {"flood protection: nothing charged", "sprout", false, 1000, 0, -6, false, 1000, 0},
        {"an outdated client: nothing charged", "sprout", false, 1000, 0, -5, false, 1000, 0},
    };
    for (const auto& c : cases) {
        closePopups();
        // The walk goes over a copy of the map, since unloading an egg may take it out of the
        // manager's own map and upset a loop running over that.
        for (auto& [id, e] : std::map(app->manager->eggs)) app->manager->unloadEgg(id);
        user()->data.set("eggs", platform::arr({}));
        user()->data.set("baskets", platform::arr({1}));
        user()->data.set("rentedBaskets", platform::arr({}));
        // Emptied because a golden round gilds basket 1, and the sprout round after it expects
        // that basket to be plain.
        user()->data.set("goldenBaskets", platform::arr({}));
        wallet(c.coins, c.charms);
        acceptAnswer = c.answer;
        Value m = invite(c.type, c.payFor);
        auto v = openMessage(m);
        ASSERT_TRUE(v && v->baccept) << c.what;
        // The list of requests grows from round to round, so the acceptance is counted from here.
        const size_t accepts = count("acceptmultiplayerinvite");
        tapOn(*v->baccept);
        run(3000);
        EXPECT_EQ(count("acceptmultiplayerinvite"), accepts + 1) << c.what;
        // The yes travels as text, not as a boolean.
        EXPECT_EQ(lastSent("acceptmultiplayerinvite")["accept"].toString(""), "true") << c.what;
        EXPECT_EQ(user()->getCoins(), c.coinsAfter) << c.what;
        EXPECT_EQ(user()->getCharms(), c.charmsAfter) << c.what;
        const Value file = saved();
        // The fallback of -1 makes a missing amount fail; with 0 it would pass in the rows that
        // expect an empty wallet.
        EXPECT_EQ(file["user"]["coins"].toNumber(-1), c.coinsAfter) << c.what;
        EXPECT_EQ(file["user"]["charms"].toNumber(-1), c.charmsAfter) << c.what;
        auto egg = sharedEgg();
        if (c.accepted) {
            ASSERT_TRUE(egg) << c.what;
            EXPECT_EQ(egg->data["MultiplayerId"].toString(""), "7") << c.what;
            // The file keeps its eggs under their ids, apart from the user's record.
            EXPECT_EQ(file["eggs"][egg->_id.c_str()]["MultiplayerCreator"].toString(""), "Hollyhock") << c.what;
            EXPECT_EQ(user()->data["messages"].length(), 0u) << c.what;
            // Basket 1 is owned and empty, so the egg goes there and no rental is involved.
            EXPECT_EQ(file["user"]["rentedBaskets"].length(), 0u) << c.what;
            EXPECT_EQ(app->getCurrentView()->name, "vNursery") << c.what;
            // A golden egg gilds the basket it went to.
            EXPECT_EQ(user()->isBasketGilded(1), std::string(c.type) == "golden") << c.what;
        } else {
            // The refusal leaves no egg behind in the manager, not even for the player to see
            // until the next start.
            EXPECT_FALSE(egg) << c.what;
            EXPECT_EQ(user()->data["messages"].length(), 1u) << c.what;
            EXPECT_FALSE(app->isLoading()) << c.what << ": the overlay is hidden";
        }
    }
}

// The wallet is read again where the price is taken: spent meanwhile (before the acceptance is
// sent, or while the world answers), the price is refused, never cut to what is left; nothing is
// made or taken, the message stays, and a yes already given is withdrawn.
TEST_F(Invitation, APriceTheWalletNoLongerCoversIsRefusedNotCut) {
    // The two moments lie on either side of the request that says yes: in the first round the
    // wallet shrinks before it goes out, in the second while its answer is being made.
    for (const char* spentAt : {"updatelocktimestamp", "acceptmultiplayerinvite"}) {
        SCOPED_TRACE(spentAt);
        closePopups();
        for (auto& [id, e] : std::map(app->manager->eggs)) app->manager->unloadEgg(id);
        user()->data.set("eggs", platform::arr({}));
        user()->data.set("baskets", platform::arr({1}));
        wallet(0, 1000);
        const std::string when = spentAt;
        // The fixture's own reply is kept, so the wrapper changes only the wallet and still gives
        // the usual answers.
        auto base = reply;
        reply = [this, base, when](const std::string& kind, const Value& req) -> Value {
            if (kind == when) wallet(0, 10);  // spent elsewhere while the request was out
            return base(kind, req);
        };
        Value m = invite("golden", false);
        auto v = openMessage(m);
        ASSERT_TRUE(v && v->baccept);
        // The button offered the plain acceptance while the 1000 charms were there, so the refusal
        // has to come from a later reading of the wallet.
        ASSERT_EQ(v->acceptControl, "ok");
        // Marks where this round's requests begin, since the earlier round's are still in the
        // list.
        const size_t before = sent.size();
        tapOn(*v->baccept);
        run(3000);
        // Put back before the next round; otherwise that round would wrap this wrapper and the
        // wallet would shrink at both moments.
        reply = base;
        EXPECT_EQ(activeTitle(), L("adoptionErrorTitle"));
        EXPECT_FALSE(app->isLoading());
        EXPECT_FALSE(sharedEgg());
        EXPECT_EQ(user()->getCharms(), 10);
        const Value file = saved();
        EXPECT_EQ(file["user"]["charms"].toNumber(-1), 10) << "nothing taken from what is left";
        EXPECT_EQ(file["user"]["messages"].length(), 1u);
        std::vector<std::string> accepts;
        for (size_t i = before; i < sent.size(); ++i)
            if (sent[i].first == "acceptmultiplayerinvite") accepts.push_back(sent[i].second["accept"].toString(""));
        // Spent early, nothing is asked. Spent while the world answers, the yes has already gone
        // out, so a second request with false has to follow it, in that order.
        const std::vector<std::string> expected =
            when == "updatelocktimestamp" ? std::vector<std::string>{} : std::vector<std::string>{"true", "false"};
        EXPECT_EQ(accepts, expected) << "nothing asked of the world before; a yes given is withdrawn";
    }
}

TEST_F(Invitation, ARentedBasketIsRecordedOnlyWhenTheAcceptanceSucceeds) {
    // The refusal comes first, so its round cannot find a rental that a success left in the list.
    for (int answer : {-9, 0}) {
        closePopups();
        for (auto& [id, e] : std::map(app->manager->eggs)) app->manager->unloadEgg(id);
        auto house = data::models::sessionHouse();
        // The egg made below needs the house's id.
        ASSERT_TRUE(house);
        // Basket 1, the only one owned, holds an egg; basket 2 is beyond the wallet.
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Dot"}, {"eggtype", "normal"}}),
                                [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
        user()->data.set("baskets", platform::arr({1}));
        user()->data.set("rentedBaskets", platform::arr({}));
        // With nothing in the wallet and a free egg, the only question left is where to put it,
        // which brings the rental offer.
        wallet(0, 0);
        acceptAnswer = answer;
        auto v = openMessage(invite("normal", false));
        ASSERT_TRUE(v && v->baccept);
        tapOn(*v->baccept);
        // Long enough for the offer to appear, and no longer: the test has to answer it before the
        // acceptance can go on.
        run(800);
        auto offer = active();
        ASSERT_TRUE(offer) << answer;
        EXPECT_EQ(activeTitle(), L("basket_rental_title"));
        // Agreeing to the rental does not record it yet; the online world is asked after this tap,
        // and its answer decides.
        tapOn(*offer->button("ok"));
        run(3000);
        // Read from the file, so a rental noted in memory and taken back later would not hide one
        // that had been written.
        const Value rented = saved()["user"]["rentedBaskets"];
        if (answer == 0) {
            ASSERT_EQ(rented.length(), 1u);
            // The list holds basket numbers: its first and only entry is basket 2, the same number
            // the egg has as its slot.
            EXPECT_EQ(rented[1].toNumber(0), 2);
            ASSERT_TRUE(sharedEgg());
            EXPECT_EQ(sharedEgg()->data["slot"].toNumber(0), 2);
            // In the user's list of eggs, which the nursery shows and the save keeps.
            const auto listed = user()->getEggs();
            EXPECT_NE(std::find(listed.begin(), listed.end(), sharedEgg()), listed.end()) << "the user's eggs hold it";
        } else {
            EXPECT_EQ(rented.length(), 0u);
            EXPECT_FALSE(sharedEgg());
            EXPECT_EQ(user()->data["messages"].length(), 1u);
        }
    }
}

// One charm short, 999 for 1000, the button sells charms instead of accepting. The tap must not
// lock the egg, as the player leaves without having said yes.
TEST_F(Invitation, TheRedCharmButtonLeavesForTheCharmsAndTheStoreReturnsToTheNeighbourhood) {
    wallet(0, 999);
    auto v = openMessage(invite("golden", false));
    ASSERT_TRUE(v && v->baccept);
    ASSERT_EQ(v->acceptControl, "charm_red");
    tapOn(*v->baccept);
    run(1500);
    ASSERT_EQ(app->getCurrentView()->name, "vMrZaruStore");
    ASSERT_GE(app->history.size(), 2u);
    // The last entry is the store itself, so the one before it is where the way back leads: the
    // neighbourhood, not the message left behind.
    EXPECT_NE(app->history[app->history.size() - 2].path.find("vNhood"), std::string::npos);
    EXPECT_EQ(count("requestmultiplayerlock"), 0u);
    EXPECT_EQ(user()->getCharms(), 999);
}

// The charms cover the price, so the lock's holder is the only thing left that can stop the
// acceptance.
TEST_F(Invitation, AnEggHeldByAnotherPlayerIsNotTaken) {
    lockHolder = "Bramblewick";
    wallet(0, 1000);
    auto v = openMessage(invite("golden", false));
    ASSERT_TRUE(v && v->baccept);
    tapOn(*v->baccept);
    run(2000);
    EXPECT_EQ(activeTitle(), L("mp_invite_expd_title_inv"));
    EXPECT_FALSE(app->isLoading());
    EXPECT_EQ(count("acceptmultiplayerinvite"), 0u);
    EXPECT_EQ(user()->getCharms(), 1000);
    EXPECT_FALSE(sharedEgg());
}

TEST_F(Invitation, NoConnectionSendsNothing) {
    // Cut before the message opens: it still shows its button, and the tap is where the connection
    // is missed.
    connected = false;
    wallet(0, 1000);
    auto v = openMessage(invite("golden", false));
    ASSERT_TRUE(v && v->baccept);
    tapOn(*v->baccept);
    run(1000);
    EXPECT_EQ(activeTitle(), L("MULTIPLAYER_NO_INTERNET"));
    EXPECT_FALSE(app->isLoading());
    EXPECT_EQ(count("requestmultiplayerlock"), 0u);
    EXPECT_EQ(user()->getCharms(), 1000);
}

// Every road that stops before the acceptance leaves the loading overlay down and the message, the
// wallet and the nursery as they were, on disk too.
TEST_F(Invitation, EachRoadThatStopsEarlyLeavesEverythingAsItWas) {
    // The last number tells how far the road went: 0 stops before the lock is asked for, 1 stops
    // on what the lock check answered.
    struct Case {
        const char* what;
        double serverVersion;
        int lockCode;
        const char* holder;
        bool connected;
        const char* title;
        size_t lockRequests;
    } cases[] = {
        {"a newer server", 6, 0, "Rowan", true, "nestaraIncompatibleVersionDialogTitle", 0},
        {"the lock says the client is too old", 5, -5, "Rowan", true, "nestaraIncompatibleVersionDialogTitle", 1},
        {"held by another player", 5, 0, "Bramblewick", true, "mp_invite_expd_title_inv", 1},
        {"no connection", 5, 0, "Rowan", false, "MULTIPLAYER_NO_INTERNET", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closePopups();
        wallet(3, 1000);
        user()->data["nestara"].set("serverVersion", c.serverVersion);
        lockHolder = c.holder;
        connected = c.connected;
        // The row is copied into the reply, which is a member of the fixture and outlives the
        // loop.
        reply = [this, c](const std::string& kind, const Value&) -> Value {
            // A refused lock carries only its code, without the holder and the times that a good
            // answer has.
            if (kind == "checkmultiplayerlock")
                return c.lockCode ? tbl({{"resultcode", c.lockCode}})
                                  : tbl({{"resultcode", 0},
                                         {"resultdata", tbl({{"eggLock", lockHolder}, {"locktimestamp", 100}, {"currServerTime", 110}})}});
            return tbl({{"resultcode", 0}});
        };
        // Cleared, so the counts below belong to this row alone and can be compared with its own
        // numbers.
        sent.clear();
        auto v = openMessage(invite("golden", false));
        ASSERT_TRUE(v && v->baccept);
        tapOn(*v->baccept);
        run(2500);
        EXPECT_EQ(activeTitle(), L(c.title));
        EXPECT_FALSE(app->isLoading());
        EXPECT_EQ(count("requestmultiplayerlock"), c.lockRequests);
        EXPECT_EQ(count("acceptmultiplayerinvite"), 0u);
        EXPECT_FALSE(sharedEgg());
        const Value file = saved();
        EXPECT_EQ(file["user"]["messages"].length(), 1u);
        EXPECT_EQ(file["user"]["charms"].toNumber(-1), 1000);
        // The 3 coins are there to be counted: a golden egg costs charms, and a stop must not
        // touch either currency.
        EXPECT_EQ(file["user"]["coins"].toNumber(-1), 3);
        EXPECT_EQ(app->getCurrentView()->name, "vMailboxMessage");
    }
}

// An invitation's egg is another player's record: one that does not pass the shared-egg check is
// never made, and nothing is charged or sent.
TEST_F(Invitation, ADamagedEggIsRefusedBeforeAnythingIsMade) {
    wallet(0, 1000);
    Value m = invite("golden", false);
    // Damaged after the invitation was made, so the record reaches the scene as another player's
    // bad data would. The message still offers its button; the check comes with the tap.
    m["egg"].set("owners", "not a list");
    m["egg"].set("name", std::string(40, 'x'));
    auto v = openMessage(m);
    ASSERT_TRUE(v && v->baccept);
    tapOn(*v->baccept);
    run(2000);
    EXPECT_EQ(activeTitle(), L("adoptionErrorTitle"));
    EXPECT_FALSE(app->isLoading());
    EXPECT_EQ(count("acceptmultiplayerinvite"), 0u);
    EXPECT_EQ(user()->getCharms(), 1000);
    EXPECT_FALSE(sharedEgg());
    EXPECT_EQ(user()->data["messages"].length(), 1u);
}

}  // namespace

namespace {

// The older invitation list (the dialog no scene opens) and the mailbox make their egg through the
// same options: from one offer they make the same shared egg, ids as text, the keeper and owners
// as the online world named them.
TEST_F(Invitation, TheInvitationListAndTheMailboxMakeTheSameEggFromOneOffer) {
    // Two baskets, so both roads have room; the inviter pays, so the empty wallet stops neither.
    user()->data.set("baskets", platform::arr({1, 2}));
    wallet(0, 0);
    Value m = invite("sprout", true);
    // A copy, so that whatever the dialog does to its offer cannot reach the message the mailbox
    // opens later.
    Value egg = qvl1100::qvUTable::deepcopy(m["egg"]);
    // The id is text here and the number 7 in the message; both have to end as the text 7 in the
    // egg.
    Value offer = tbl({{"UN", m["sender"]},
                       {"CEID", "7"},
                       {"currentuser", m["currentUser"]},
                       {"MultiEggFeed", platform::arr({})},
                       {"MultiEggData", egg}});
    auto o = addons::addonDialog::openDialog(Value("dialogAcceptMultiplayer"),
                                             tbl({{"eggList", platform::arr({offer})},
                                                  {"baskets", platform::arr({tbl({{"owns", true}, {"index", 2}})})}}));
    auto d = std::dynamic_pointer_cast<comps::dialogAcceptMultiplayer>(o.dialog);
    ASSERT_TRUE(d && d->rows.size() == 1u);
    tapOn(*d->rows[0].ui);
    run(2000);
    auto fromList = sharedEgg();
    ASSERT_TRUE(fromList);
    // The data is copied before the egg is unloaded, as it is needed once the second egg exists.
    const Value listed = qvl1100::qvUTable::deepcopy(fromList->data);
    // Unloaded so that the search by creator finds the mailbox's egg next and not this one again.
    app->manager->unloadEgg(fromList->_id);

    auto v = openMessage(m);
    ASSERT_TRUE(v && v->baccept);
    tapOn(*v->baccept);
    run(3000);
    auto fromMail = sharedEgg();
    ASSERT_TRUE(fromMail);
    for (const char* k : {"eggtype", "name", "MultiplayerId", "MultiplayerCreator", "currentOwner", "isMultiplayer",
                          "lastMultiplayerTransfer", "owners", "MultiEggFeed"}) {
        SCOPED_TRACE(k);
        // Two missing fields would encode alike, so a field has to be there before its equality
        // means anything.
        EXPECT_FALSE(listed[k].isNil());
        // Encoding compares lists by content and keeps a number apart from the same digits as
        // text.
        EXPECT_EQ(platform::jsonEncode(fromMail->data[k]), platform::jsonEncode(listed[k]));
    }
    EXPECT_EQ(fromMail->data["MultiplayerId"], Value("7"));
    EXPECT_EQ(fromMail->data["currentOwner"], Value("Hollyhock"));
    EXPECT_EQ(fromMail->data["slot"].toNumber(0), 1) << "the mailbox's basket";
    EXPECT_EQ(listed["slot"].toNumber(0), 2) << "the list's basket";
}

}  // namespace
