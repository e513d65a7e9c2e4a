// The adoption pen's rules and the adoption itself on the started game: candidates, the basket
// choice, money paths in both currencies, shared eggs through the online client's answers and the
// invitation push.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/dialogs/app_fixture.h"
#include "game/online/sharedEggs.h"
#include "game/popups/eggRenaming.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/addons/push.h"
#include "game/views/nursery/vAdoption.h"
#include "game/views/nursery/vAdoptionPen.h"
#include "game/online/addonNestara.h"
#include "game/widgets/button.h"
#include "game/widgets/offLook.h"
#include "game/widgets/infobubble.h"
#include "game/comps/actor/zaririactor.h"
#include "platform/value/json.h"
#include "platform/widgets/button.h"
#include "support/online_test_library.h"

namespace {

using game::views::vAdoptionPen;
namespace pen = game::views::pen;
using platform::tbl;
using platform::Value;

// Checks the pen's rules first as plain functions whose random draws are passed in, then whole
// adoptions and renamings in a running app through PenFixture. There a test sets the purse and the
// session's basket, opens the view, picks an egg and accepts a name, then reads the result from
// the user record, the manager's eggs, the posted pushes and the active popup. User, session and
// manager live on from row to row within a test, so the table loops reset balances, clear out made
// eggs or popups, and leave the pen before the next row opens it. The online world is played by a
// function given to testonline::answer, which has to be taken out again at the end of each row.
TEST(AdoptionPenRules, ThreeCandidatesShowTwelveDifferentLikesAndThreeMoods) {
    std::vector<std::string> pool;
    // The "pref " prefix is how the loop below tells a generic text from a food line. Three
    // candidates with two generic texts each need six different ones, so thirty leave room.
    for (int i = 1; i <= 30; ++i) pool.push_back("pref " + std::to_string(i));
    std::vector<std::string> moods = {"happy", "happy2", "excited"};
    Value prefs = tbl({{"like", tbl({{"red", true}})}, {"dislike", tbl({{"dairy", true}})}, {"indifferent", tbl()}});
    std::set<std::string> generic, seenMoods;
    int n = 0;
    auto draw = [&n](int a, int b) { return a + (n++ * 7) % (b - a + 1); };
    for (int c = 0; c < 3; ++c) {
        auto t = pen::makeTraits("normal", pool, moods, prefs, draw);
        ASSERT_EQ(t.likes.size(), 4u);
        int likeFood = 0, dislikeFood = 0;
        for (size_t i = 0; i < 4; ++i) {
            // rfind with position 0 can only match at the start of the text, so this is a prefix
            // test: whatever lacks the prefix came from prefs, not from the pool.
            const bool food = t.likes[i].rfind("pref ", 0) != 0;
            // The order within likes carries meaning: the first two entries are things the egg
            // likes, the last two things it dislikes. Each half has to hold one food line and one
            // generic text.
            if (food) (i < 2 ? likeFood : dislikeFood)++;
            else EXPECT_TRUE(generic.insert(t.likes[i]).second) << "a generic text shown twice";
        }
        EXPECT_EQ(likeFood, 1);
        EXPECT_EQ(dislikeFood, 1);
        // The set outlives the loop, so this fails when a later candidate repeats an earlier mood.
        // With three moods for three candidates, each has to be used once.
        EXPECT_TRUE(seenMoods.insert(t.mood).second);
        // The normal type: dominant 200, the others between 40 and 120.
        for (const auto& p : pen::personalities()) {
            const double v = t.perst[p].toNumber();
            if (p == t.dominant) EXPECT_EQ(v, 200);
            else {
                EXPECT_GE(v, 40);
                EXPECT_LE(v, 120);
            }
        }
    }
    EXPECT_EQ(seenMoods.size(), 3u);
}

// The weights are laid end to end as normal, cute, pretty, and the draw picks a point on that
// line. With 500, 50 and 300, points 1 to 500 are normal, 501 to 550 cute and 551 to 850 pretty,
// so the rows sit on both ends of each stretch.
TEST(AdoptionPenRules, DominantPersonalityFollowsTheWeights) {
    Value body = tbl({{"startingPersonWeights", tbl({{"normal", 500}, {"cute", 50}, {"pretty", 300}})}});
    struct Case {
        int r;
        const char* expect;
    } cases[] = {{1, "normal"}, {500, "normal"}, {501, "cute"}, {550, "cute"}, {551, "pretty"}, {850, "pretty"}};
    // The draw ignores the range it is asked for and returns the row's number, which puts each
    // case exactly on a border.
    for (const auto& c : cases)
        EXPECT_EQ(pen::dominantPersonality(body, [&c](int, int) { return c.r; }), c.expect) << c.r;
    // Without weights: the uniform draw over the six.
    EXPECT_EQ(pen::dominantPersonality(tbl(), [](int, int) { return 4; }), "nerdy");
}

// The session's basket wins when it is owned and free; otherwise the owned baskets are searched in
// order for the first free one. A session basket of 5 with 1, 2 and 3 owned and 1 occupied gives
// 2. With no free basket the result is empty, which callers must handle before making an egg.
TEST(AdoptionPenRules, BasketChoice) {
    using B = std::optional<int>;
    struct Case {
        const char* what;
        B session;
        std::vector<int> owned, occupied;
        // Lifts the ownership demand from the session's basket: 5 is kept although only 1 is
        // owned.
        bool referral;
        B expect;
    } cases[] = {
        {"the session's basket, owned and free", 2, {1, 2}, {}, false, 2},
        {"not owned: the first free owned one", 5, {1, 2, 3}, {1}, false, 2},
        {"occupied: the first free owned one", 1, {1, 2, 3}, {1, 2}, false, 3},
        {"a referral egg's basket need not be owned", 5, {1}, {1}, true, 5},
        {"no session basket", std::nullopt, {1, 2}, {1}, false, 2},
        {"every owned basket full: none", 1, {1, 2}, {1, 2}, false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pen::settleBasket(c.session, c.owned, c.occupied, c.referral), c.expect) << c.what;
}

TEST(AdoptionPenRules, InvitationTagsAndPayForFriends) {
    const Value tags = pen::inviteTags({"ann", "bob"});
    // The list counts from 1. Two names give four entries: the notifMulti filter, ann, an OR, bob.
    // The OR stands only between names, so a single name gives two.
    ASSERT_EQ(tags.length(), 4u);
    EXPECT_EQ(tags[1]["key"].str(), "notifMulti");
    EXPECT_EQ(tags[1]["value"].toNumber(), 1);
    EXPECT_EQ(tags[2]["key"].str(), "NRUN");
    EXPECT_EQ(tags[2]["value"].str(), "ann");
    EXPECT_EQ(tags[3]["operator"].str(), "OR");
    EXPECT_EQ(tags[4]["value"].str(), "bob");
    EXPECT_EQ(pen::inviteTags({"ann"}).length(), 2u) << "no OR after a single name";
    struct Case {
        bool on;
        size_t owners;
        double expect;
    } cases[] = {{false, 1, 100}, {true, 1, 200}, {true, 2, 300}, {false, 2, 100}};
    // The owners counted here are the friends, without the player. Paying for them costs the price
    // once for the player and once per friend: 100 with two friends is 300. Switched off, the
    // number of friends does not matter.
    for (const auto& c : cases) EXPECT_EQ(pen::priceWithFriends(100, c.on, c.owners), c.expect);
}

// ---- On the started game ----

struct PenFixture : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    // Gives the view half a second to come up before looking at it. If another view is current the
    // result is null; the expectation only records that, so callers assert before they use the
    // pointer.
    std::shared_ptr<vAdoptionPen> openPen(const Value& options) {
        app->gotoView("views.vAdoptionPen", options);
        run(500);
        auto v = std::dynamic_pointer_cast<vAdoptionPen>(app->getCurrentView());
        EXPECT_TRUE(v);
        return v;
    }
    void owns(std::vector<int> baskets) {
        for (int b : baskets) user()->unlockBasket(b);
    }
    // Counts only eggs the manager has loaded. An egg without a slot reads as 0 and so matches no
    // basket numbered from 1.
    size_t eggsIn(int basket) {
        size_t n = 0;
        for (const auto& [id, e] : app->manager->eggs)
            if (e && e->data["slot"].toNumber(0) == basket) ++n;
        return n;
    }
    // Gives the short name, such as "vGame", while gotoView takes it with "views." in front.
    std::string viewName() {
        auto v = app->getCurrentView();
        return v ? v->name : "";
    }
    // A normal egg named Pip in the first basket of the session's house.
    std::shared_ptr<data::models::modelEgg> pip() {
        // The egg reaches the caller through the callback, which writes to a local variable. So
        // this works only when createEgg calls back before it returns; otherwise the result is
        // null, and the tests assert on it.
        auto house = data::models::sessionHouse();
        std::shared_ptr<data::models::modelEgg> egg;
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}, {"eggtype", "normal"}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    egg = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                                });
        return egg;
    }
};

TEST_F(PenFixture, MoneyPathsInBothCurrencies) {
    owns({1, 2});
    // Basket 1 is owned and empty at the start of each row, so the session's choice stands and the
    // cleanup below knows where to find the egg.
    app->session.set("basketid", 1);
    struct Case {
        const char* currency;
        double balance, price;
        bool adopts;
    } cases[] = {
        {"coins", 99, 100, false}, {"coins", 100, 100, true}, {"coins", 101, 100, true},
        {"charms", 24, 25, false}, {"charms", 25, 25, true}, {"charms", 26, 25, true},
    };
    for (const auto& c : cases) {
        const bool coins = std::string(c.currency) == "coins";
        // The currency not under test is filled to 1000. If the pen looked at the wrong purse, the
        // row with 24 charms against a price of 25 would pass as affordable and fail here.
        user()->data.set("coins", coins ? c.balance : 1000);
        user()->data.set("charms", coins ? 1000 : c.balance);
        // Taken anew for each row, because the total goes on growing through the table.
        const double eggsBefore = user()->data["totaleggs"].toNumber(0);
        auto pen = openPen(tbl({{"eggType", "normal"}, {"cost", c.price}, {"costType", c.currency}}));
        ASSERT_TRUE(pen);
        pen->selectEgg(2);
        EXPECT_EQ(pen->adoptButton->isVisible(), c.adopts) << c.currency << " " << c.balance;
        // The red price stands in for the adopt button when the purse falls short, and only in the
        // egg's own currency.
        EXPECT_EQ((coins ? pen->redCoins : pen->redCharms)->isVisible(), !c.adopts) << c.currency << " " << c.balance;
        EXPECT_FALSE((coins ? pen->redCharms : pen->redCoins)->isVisible());
        // Accepting a name anyway (a stale button) never takes money the player does not have.
        EXPECT_TRUE(pen->acceptName("Pip"));
        pen->acceptName("Pip");  // a second accept does nothing
        run(100);
        const double after = coins ? user()->getCoins() : user()->getCharms();
        // A purse of 101 ends at 1 and one of exactly 100 at 0, while 99 stays untouched. Since
        // the name was accepted twice, a second charge would show here too.
        EXPECT_EQ(after, c.adopts ? c.balance - c.price : c.balance) << c.currency << " " << c.balance;
        EXPECT_EQ(user()->data["totaleggs"].toNumber(0), eggsBefore + (c.adopts ? 1 : 0));
        // Four rows adopt but only two baskets are owned. Without unloading the egg from basket 1,
        // later rows would move to basket 2 and then find the nursery full.
        if (c.adopts) {
            run(1500);
            EXPECT_EQ(viewName(), "vGame");
            // Saved at once: the user record on disk already holds the new balance.
            app->manager->waitForSaves();
            for (auto& [id, e] : app->manager->eggs)
                if (e && e->data["slot"].toNumber(0) == 1) app->manager->unloadEgg(id);
        }
        app->gotoView("views.vNhood");
        run(300);
    }
}

// A tap on each egg in turn shows its likes in a bubble whose tail points at the info button on
// the panel below, not at the left egg: the button stands in the panel's group, the bubble in
// the scene's.
TEST_F(PenFixture, TheLikesBubblePointsAtTheInfoButtonWhicheverEggIsChosen) {
    owns({1});
    app->session.set("basketid", 1);
    auto pen = openPen(tbl({{"eggType", "normal"}, {"cost", 100}, {"costType", "coins"}}));
    ASSERT_TRUE(pen && pen->likes && pen->infoButton);
    ASSERT_EQ(pen->candidates.size(), 3u);
    // contentBounds gives positions in one shared space, so centres of objects from different
    // groups can be compared directly.
    auto centre = [](const platform::Bounds& b) { return platform::Point{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2}; };
    for (int index : {2, 1, 3}) {
        SCOPED_TRACE(index);
        // The pen numbers its eggs from 1, the vector from 0.
        auto& c = pen->candidates[static_cast<size_t>(index) - 1];
        ASSERT_TRUE(c.actor && c.actor->ui);
        tapOn(*c.actor->ui);
        run(300);
        ASSERT_EQ(pen->selected, index);
        ASSERT_TRUE(pen->likes->ui()->isVisible());
        const auto tip = centre(pen->likes->tip->contentBounds());
        const auto button = centre(pen->infoButton->contentBounds());
        // The bubble's body without its tail, so its centre serves as a yardstick for where the
        // tail should be.
        const auto bg = pen->likes->bg->contentBounds();
        // The tail leaves the bubble's edge nearest the button, toward it.
        const double toButton = std::hypot(tip.x - button.x, tip.y - button.y);
        // A tail on the wrong side of the bubble would be farther from the button than the
        // bubble's own centre is.
        EXPECT_LT(toButton, std::hypot(centre(bg).x - button.x, centre(bg).y - button.y));
        for (const auto& other : pen->candidates) {
            const auto egg = centre(other.actor->ui->contentBounds());
            EXPECT_LT(toButton, std::hypot(tip.x - egg.x, tip.y - egg.y)) << "the tail is nearer an egg than the info button";
        }
        // y grows downward, so yMax is the lower edge. One unit of slack allows the tail to
        // overlap the body a little.
        EXPECT_GE(tip.y, bg.yMax - 1) << "the button is below the bubble";
    }
}

TEST_F(PenFixture, ANameTooShortKeepsThePopupAndAFullNurseryIsRefusedBeforeAnythingIsMade) {
    owns({1});
    user()->data.set("coins", 500);
    auto house = data::models::sessionHouse();
    // Fills the only owned basket. The session still points at it, so the pen finds no free basket
    // and has to refuse.
    app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Bo"}, {"eggtype", "normal"}}),
                            [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
    app->session.set("basketid", 1);
    auto pen = openPen(tbl({{"eggType", "normal"}, {"cost", 100}, {"costType", "coins"}}));
    ASSERT_TRUE(pen);
    pen->selectEgg(1);
    // False tells the naming popup to stay open for another try. The accepts further on return
    // true even when no adoption follows, because by then the name is settled and the refusal
    // comes in a popup of its own.
    EXPECT_FALSE(pen->acceptName("P"));
    // Counted after basket 1 was filled, so any further egg made by the accept shows as a
    // difference.
    const size_t eggs = app->manager->eggs.size();
    EXPECT_TRUE(pen->acceptName("Pip"));
    run(100);
    EXPECT_EQ(app->manager->eggs.size(), eggs) << "no egg shares basket 1";
    EXPECT_EQ(user()->getCoins(), 500);
    EXPECT_EQ(eggsIn(1), 1u);
    EXPECT_TRUE(popups::getActivePopup()) << "the full-nursery popup";
}

TEST_F(PenFixture, SharedEggIsPaidOnlyWhenTheOnlineWorldConfirmsAndPushesItsInvitation) {
    owns({1, 2});
    user()->data["nestara"].set("userName", "me");
    user()->sess("tutAll", "done");  // the shared-egg timers wait for the tutorial
    app->session.set("basketid", 2);
    struct Case {
        const char* what;
        // Answers are used in order and the last one repeats. The row of endless -601 lists seven
        // although five requests are expected, so the stop comes from the pen's own limit and not
        // from running out of answers.
        std::vector<int> createAnswers;  // one per create request
        bool payFor;
        bool confirmed;
        double paid;
        int requests;
        // Lets the purse shrink between the request and its answer. At 50 against a price of 100
        // the world has already confirmed an egg that can no longer be paid for.
        double coinsAtAnswer = 1000;  // the purse when the world answers
    } cases[] = {
        {"confirmed, one friend", {0}, false, true, 100, 1},
        {"confirmed with pay for friends", {0}, true, true, 200, 1},
        {"id taken once, then confirmed", {-601, 0}, false, true, 100, 2},
        {"id taken for ever: bounded, nothing paid", {-601, -601, -601, -601, -601, -601, -601}, false, false, 0, 5},
        {"flood protection: nothing paid", {-6}, false, false, 0, 1},
        {"server failure: nothing paid", {-9}, false, false, 0, 1},
        {"confirmed, but the purse emptied meanwhile: no egg, nothing paid", {0}, false, false, 0, 1, 50},
    };
    for (const auto& c : cases) {
        user()->data.set("coins", 1000);
        int creates = 0, deletes = 0;
        std::vector<Value> sent;
        // Plays the online world, telling requests apart by kind. It captures the row's variables
        // by reference, so it may not stay installed beyond the row.
        testonline::answer([&](const char* kind, const Value& request) -> Value {
            if (std::string(kind) == "getmultiplayerpermissions")
                return tbl({{"resultcode", 0}, {"resultdata", tbl({{"inviteAllowed", 1}})}});
            if (std::string(kind) == "deletemultiplayeregg") {
                ++deletes;
                return tbl({{"resultcode", -9}});  // refused: kept for the retry
            }
            if (std::string(kind) == "createmultiplayeregg") {
                sent.push_back(request);
                // Set on arrival of the create request, before the pen sees the result. A pen that
                // trusted the balance it read before asking would adopt in the last row.
                user()->data.set("coins", c.coinsAtAnswer);
                // Counts the request and picks its answer in one step, held to the last index so
                // that extra requests cannot read past the end of the list.
                const int at = std::min(creates++, static_cast<int>(c.createAnswers.size()) - 1);
                return tbl({{"resultcode", c.createAnswers[static_cast<size_t>(at)]}});
            }
            return tbl({{"resultcode", -2}});
        });
        auto pen = openPen(tbl({{"eggType", "normal"}, {"cost", 100}, {"costType", "coins"}, {"isMultiplayer", true},
                                {"ownerList", platform::arr({"ann"})}}));
        ASSERT_TRUE(pen);
        if (app->nestara) app->nestara->connected = true;
        pen->selectEgg(1);
        pen->setPayForFriends(c.payFor);
        // Pushes pile up over the rows, so only the difference from this count belongs to the row.
        const size_t posts = app->push->posted.size();
        // The connection probe answers through the test hook below.
        pen->adopting = true;
        // createEgg is called directly here, past acceptName and its checks, so the state it
        // relies on, the adopting mark and the chosen basket, is set by hand.
        pen->basket = 2;
        pen->createEgg("Pip");
        // Long enough for the whole chain, including the row with five requests in turn.
        run(3000);
        EXPECT_EQ(creates, c.requests) << c.what;
        // Measured from the purse at the answer, not from the 1000 at the start: the last row
        // keeps its 50, and paying for one friend leaves 800.
        EXPECT_EQ(user()->getCoins(), c.coinsAtAnswer - c.paid) << c.what;
        EXPECT_EQ(app->push->posted.size(), posts + (c.confirmed ? 1 : 0)) << c.what;
        bool registered = false;
        for (const auto& [id, e] : app->manager->eggs)
            if (e && e->data["slot"].toNumber(0) == 2) {
                registered = true;
                EXPECT_EQ(platform::jsonEncode(e->data["owners"]), R"(["ann","me"])") << "the player is an owner too: " << c.what;
            }
        EXPECT_EQ(registered, c.confirmed) << c.what;
        // Only the last row needs this: the world confirmed the egg before the purse proved too
        // small, so it would otherwise stay there with no egg on the player's side.
        EXPECT_EQ(deletes, c.coinsAtAnswer < 100 ? 1 : 0) << "the unpaid egg leaves the world again: " << c.what;
        EXPECT_EQ(user()->data["MultiEggDeleteList"].length(), c.coinsAtAnswer < 100 ? 1u : 0u) << "a refused delete waits: " << c.what;
        // The refused delete would otherwise carry over into the next row's count.
        user()->data.set("MultiEggDeleteList", Value());
        if (c.confirmed) {
            const Value post = app->push->posted.back();
            EXPECT_EQ(post["tags"][2]["value"].str(), "ann") << c.what;
            EXPECT_EQ(post["tags"].length(), 2u) << "the push goes to the friend only";
        }
        // Each request names the player once, carries the egg's snapshot, and a retry sends the next id.
        for (size_t i = 0; i < sent.size(); ++i) {
            size_t me = 0;
            // Adds 1 for each entry equal to "me", so both a missing player and one listed twice
            // fail the check.
            for (size_t k = 1; k <= sent[i]["eggUserList"].length(); ++k) me += sent[i]["eggUserList"][static_cast<int>(k)].str() == "me";
            EXPECT_EQ(me, 1u) << c.what;
            EXPECT_EQ(sent[i]["UN"], Value("me")) << c.what;
            EXPECT_EQ(sent[i]["MultiEggData"]["typeicon"], Value(1)) << "the snapshot's form: " << c.what;
            EXPECT_TRUE(sent[i]["MultiEggData"]["request"].isNil()) << "not the whole record: " << c.what;
            EXPECT_TRUE(sent[i]["egg"].isNil()) << c.what;
            if (i > 0) {
                // The answer -601 means the id is taken, so sending the same one again could not
                // succeed: an egg first sent with id n goes out next with n + 1.
                EXPECT_EQ(sent[i]["CEID"].toNumber(), sent[i - 1]["CEID"].toNumber() + 1) << c.what;
            }
        }
        EXPECT_TRUE(online::multiplayerUpdateTimersActive()) << "the timers run again: " << c.what;
        // Taken out before the row ends, because the function refers to locals of this loop pass
        // that are about to disappear.
        testonline::answer(nullptr);
        // Walks a copy of the map, so unloading an egg can change the manager's own map without
        // upsetting the loop. Basket 2 has to be free again, as each row expects its egg there.
        for (auto& [id, e] : std::map(app->manager->eggs))
            if (e && e->data["slot"].toNumber(0) == 2) app->manager->unloadEgg(id);
        app->gotoView("views.vNhood");
        run(300);
    }
}

}  // namespace

namespace {

// Renaming in care: two taps on the charm button pay once; the same name still pays, changes
// nothing else; too few charms offer only the store.
TEST_F(PenFixture, RenamingPaysOnceAndKeepsTwoFormerNames) {
    auto egg = pip();
    ASSERT_TRUE(egg);
    // The price comes from the tuning data, with 5 as the fallback, so the expectations below are
    // worked out from cost and not from fixed numbers.
    const double cost = data::models::tuning("RENAME_CHARM_COST", 5);
    int renamedEvents = 0;
    // The listener counts into a local variable, so it has to be removed before the test returns.
    auto id = platform::runtime().addEventListener("evtEggRenamed", [&](const Value&) -> Value {
        ++renamedEvents;
        return {};
    });
    struct Case {
        const char* name;
        // False where the new name equals the present one: the charms are still taken, but no
        // rename event is sent.
        bool changes;
    } cases[] = {{"Pippa", true}, {"Pippa", false}, {"Pepe", true}, {"Polly", true}};
    user()->data.set("charms", 100);
    // Runs along with the purse through all rows. At a cost of 5 it goes 95, 90, 85, 80, the
    // repeated "Pippa" included.
    double charms = 100;
    int events = 0;
    for (const auto& c : cases) {
        auto r = popups::EggRenaming::create(tbl({{"egg", Value(egg)}}));
        ASSERT_TRUE(r);
        run(400);
        ASSERT_TRUE(r->field);
        // The purse decides which of the two buttons is offered, and exactly one of them shows.
        EXPECT_TRUE(r->part("charmNext")->isVisible());
        EXPECT_FALSE(r->part("buyCharms")->isVisible());
        r->field->setText("P");
        r->judge();
        EXPECT_TRUE(r->part("tooShort")->isVisible());
        r->field->setText(c.name);
        // Setting the text from code does not refresh the popup; judge has to run before the hint
        // and the buttons match the new text.
        r->judge();
        EXPECT_FALSE(r->part("tooShort")->isVisible());
        r->payAndRename();
        charms -= cost;
        if (c.changes) ++events;
        EXPECT_EQ(user()->getCharms(), charms) << c.name;
        EXPECT_EQ(egg->data["name"].str(), c.name);
        EXPECT_EQ(renamedEvents, events) << c.name;
        r->popup->close(Value());
        run(400);
    }
    // Three changes: the egg keeps its last two former names.
    ASSERT_TRUE(egg->data["pastNames"].isTable());
    // The changes left three former names, Pip, Pippa and Pepe, so a length of two shows that the
    // list is capped.
    EXPECT_EQ(egg->data["pastNames"].length(), 2u);
    platform::runtime().removeEventListener(id);

    // One charm short is the nearest miss.
    user()->data.set("charms", cost - 1);
    auto poor = popups::EggRenaming::create(tbl({{"egg", Value(egg)}}));
    ASSERT_TRUE(poor);
    run(400);
    EXPECT_TRUE(poor->part("buyCharms")->isVisible());
    EXPECT_FALSE(poor->part("charmNext")->isVisible());
    poor->field->setText("Zed");
    // Called directly although its button is hidden, to show that the payment checks the purse
    // itself and does not rely on the button.
    poor->payAndRename();
    EXPECT_EQ(user()->getCharms(), cost - 1) << "nothing taken";
    EXPECT_EQ(egg->data["name"].str(), "Polly");
}

// Fault mended: the naming popup's accept with an empty name did nothing and said nothing. It
// looks off until a name may stand; a tap on it then names the reason and keeps the popup.
TEST_F(PenFixture, AnEmptyNameIsRefusedWithTheReason) {
    int accepted = 0;
    // In adoption mode the popup renames nothing itself; it hands the accept to the onRelease
    // function passed in, which here only counts.
    auto r = popups::EggRenaming::create(
        tbl({{"adoption", true}, {"accept", tbl({{"onRelease", platform::fn([&accepted](const platform::Args&) -> Value {
                                                       ++accepted;
                                                       return {};
                                                   })}})}}));
    ASSERT_TRUE(r);
    run(400);
    auto accept = r->part("accept");
    ASSERT_TRUE(accept && r->field && r->part("tooShort"));
    // The button looks off but still takes taps. A truly disabled one would swallow the tap and
    // the player would never learn the reason.
    EXPECT_TRUE(widgets::looksOff(*accept));
    EXPECT_FALSE(r->part("tooShort")->isVisible()) << "nothing said before the tap";
    tapOn(*accept);
    run(100);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(popups::getActivePopup(), r->popup) << "the popup stays";
    EXPECT_TRUE(r->part("tooShort")->isVisible());
    EXPECT_EQ(popups::kit::textOf(*r->part("tooShort")), L("nameTooShort"));
    r->field->setText("Dot");
    r->judge();
    EXPECT_FALSE(widgets::looksOff(*accept));
    run(1000);  // past the button's lockout after a release
    tapOn(*accept);
    run(100);
    // Exactly one accept over both taps: the refused one never reached the caller.
    EXPECT_EQ(accepted, 1);
}

// A name of blanks or with a character the fonts lack: the line under the field says why, and a
// pay tap before the edit was judged takes nothing and renames nothing.
TEST_F(PenFixture, ARenameToABlankOrUndrawableNameSaysWhyAndTakesNothing) {
    auto egg = pip();
    ASSERT_TRUE(egg);
    user()->data.set("charms", 100);
    auto r = popups::EggRenaming::create(tbl({{"egg", Value(egg)}}));
    ASSERT_TRUE(r);
    run(400);
    ASSERT_TRUE(r->field && r->part("tooShort"));
    // Only the first entry spells out std::pair; the type of the list follows from it, and the
    // second entry is converted to match.
    for (auto [typed, why] : {std::pair{"   ", "nameTooShort"}, {"Pi\xF0\x9F\x90\xA3", "nameUnsupportedCharacters"}}) {
        r->field->setText(typed);
        // Paying comes before judge on purpose: payAndRename has to test the text itself, since a
        // tap may arrive before the last edit was looked at.
        r->payAndRename();
        EXPECT_EQ(user()->getCharms(), 100) << typed;
        EXPECT_EQ(egg->data["name"].str(), "Pip") << typed;
        EXPECT_TRUE(r->part("tooShort")->isVisible()) << typed;
        EXPECT_EQ(popups::kit::textOf(*r->part("tooShort")), L(why)) << typed;
        r->judge();
        // 0xF0 is the lead byte of the four-byte emoji, so its absence shows the whole character
        // was dropped and "Pi" remains.
        EXPECT_EQ(r->field->text().find('\xF0'), std::string::npos) << "the field keeps no character it cannot show";
    }
    // The refused pay button looks off, and its tap says why instead of asking to pay.
    r->field->setText("   ");
    r->judge();
    auto pay = std::dynamic_pointer_cast<platform::widgets::Button>(r->part("charmNext"));
    ASSERT_TRUE(pay && pay->defaultView());
    EXPECT_TRUE(widgets::looksOff(*pay));
    // The line is already showing from the judgement above. Hiding it first makes its return proof
    // that the tap brought it up.
    r->part("tooShort")->setVisible(false);
    tapOn(*pay);
    run(100);
    EXPECT_TRUE(r->part("tooShort")->isVisible());
    // Paying takes two steps, charmNext and then charmConfirm. A refused name has to stop at the
    // first, or the player would be asked to confirm a payment that cannot happen.
    EXPECT_FALSE(r->part("charmConfirm")->isVisible()) << "no pay step for a name that may not stand";
    EXPECT_EQ(user()->getCharms(), 100);
    r->field->setText("Pippa");
    r->judge();
    EXPECT_FALSE(r->part("tooShort")->isVisible());
    // A good name has to undo all of the refusal: the hint, the enabled state and the faded look.
    EXPECT_TRUE(pay->isEnabled());
    EXPECT_FALSE(widgets::looksOff(*pay));
    EXPECT_EQ(pay->fill().color.r, 1);
    r->popup->close(Value());
    run(400);
}

}  // namespace

namespace {

// The checks before a shared egg is made: offline, blocked by the friend, refused; none pays or
// makes anything, and the update timers run again after each.
TEST_F(PenFixture, SharedEggChecksThatFailChargeNothing) {
    owns({1, 2});
    user()->data["nestara"].set("userName", "me");
    user()->sess("tutAll", "done");  // the shared-egg timers wait for the tutorial
    app->session.set("basketid", 2);
    struct Case {
        const char* what;
        bool connected;
        // Given as the answer to every kind of request, not just the permission one. Offline it
        // stays empty, since the probe ends the attempt first.
        Value permission;
        std::string popupText;
    } cases[] = {
        {"offline", false, Value(), L("EGG_REFERRAL_CONNECTION_ERROR_BODY")},
        {"blocked", true, tbl({{"resultcode", 0}, {"resultdata", tbl({{"inviteAllowed", 0}})}}),
         util::formatv(L("MP_INVITE_BLOCKED_BODY"), "ann")},
        {"refused", true, tbl({{"resultcode", -9}}), L("EGG_REFERRAL_CONNECTION_ERROR_BODY")},
    };
    for (const auto& c : cases) {
        user()->data.set("coins", 1000);
        int creates = 0;
        testonline::answer([&](const char* kind, const Value&) -> Value {
            // Counts create requests whatever the answer, so one sent despite a failed check is
            // noticed.
            if (std::string(kind) == "createmultiplayeregg") ++creates;
            return c.permission;
        });
        auto pen = openPen(tbl({{"eggType", "normal"}, {"cost", 100}, {"costType", "coins"}, {"isMultiplayer", true},
                                {"ownerList", platform::arr({"ann"})}}));
        ASSERT_TRUE(pen);
        // Replaces the real connection test with an immediate answer, so the row alone decides
        // between online and offline.
        pen->probeConnection = [&c](std::function<void(bool)> answer) { answer(c.connected); };
        pen->selectEgg(1);
        const size_t eggs = app->manager->eggs.size();
        // True again: the name is fine and the naming popup is finished, while the checks on
        // connection and permission go on after it.
        EXPECT_TRUE(pen->acceptName("Pip"));
        run(1500);
        EXPECT_EQ(creates, 0) << c.what;
        EXPECT_EQ(user()->getCoins(), 1000) << c.what;
        EXPECT_EQ(app->manager->eggs.size(), eggs) << c.what;
        // The mark has to be cleared after a failure; left on, it would make the next accept look
        // like a repeat and do nothing.
        EXPECT_FALSE(pen->adopting) << c.what;
        EXPECT_TRUE(online::multiplayerUpdateTimersActive()) << c.what;
        auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        ASSERT_TRUE(p) << c.what;
        // The body is searched as JSON text, so a match inside a longer structure counts. This
        // works as long as the expected message has no characters that JSON escapes.
        EXPECT_NE(platform::jsonEncode(p->args["body"]).find(c.popupText), std::string::npos) << c.what;
        testonline::answer(nullptr);
        // Closes popups until none is active, with time for each to go, so the next row cannot
        // mistake an old message for its own.
        while (auto q = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup())) {
            q->close(Value());
            run(400);
        }
        app->gotoView("views.vNhood");
        run(300);
    }
}

}  // namespace
