// The start-up chain over the real client core and dispatch, with a test library playing the
// online world: the order of its requests, what each answer changes in the saved record, what an
// answer may not change, and the wait while another request holds the slot.
#include <gtest/gtest.h>

#include <cmath>

#include "game/online/addonNestara.h"
#include "game/data/models/modelEgg.h"
#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"
#include "game/online/requests.h"
#include "game/online/startupChain.h"
#include "platform/core/runtime.h"
#include "platform/value/json.h"
#include "support/online_test_library.h"

namespace {

namespace nr = data::nestara;
using platform::arr;
using platform::tbl;
using platform::Value;

struct StartupChainTest : testdialogs::AppFixture {
    std::shared_ptr<testonline::TestLibrary> lib;
    std::map<std::string, Value> answers;  // request -> resultdata (code 0), or a whole record
    std::vector<std::string> requests;
    int hooks = 0;
    std::vector<Value> hearted;
    int heartListener = 0;

    void SetUp() override {
        AppFixture::SetUp();
        lib = testonline::answer([this](const char* request, const Value&) {
            requests.push_back(request);
            auto it = answers.find(request);
            if (it == answers.end()) return tbl({{"resultcode", 0}});
            if (!it->second["resultcode"].isNil()) return it->second;
            return tbl({{"resultcode", 0}, {"resultdata", it->second}});
        });
        user()->data["nestara"].set("userName", "me");
        // A chain of its own: the title's may still be under way.
        app->nestara->chain = nullptr;
        user()->data.set("friendCode", tbl({{"code", "RCODE"}}));
        app->finishedInitializingUpdate = [this] { ++hooks; };
        heartListener = platform::runtime().addEventListener("evtEggHearted", [this](const Value& e) -> Value {
            hearted.push_back(e);
            return {};
        });
    }
    void TearDown() override {
        platform::runtime().removeEventListener(heartListener);
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    std::string eggId() { return app->session["egg"].as<data::models::modelEgg>()->_id; }
    Value spell(const char* sender, double ts) {
        return tbl({{"RU", "me"}, {"SU", sender}, {"TS", ts}, {"EID", nr::kEventIdSendSpell}, {"EP1", "spsparklesurprise"},
                    {"EP2", 4}, {"EP3", 5}, {"EP4", eggId()}});
    }
    Value sent(const std::string& request) {
        for (size_t i = 0; i < lib->operations.size(); ++i)
            if (nr::requestOfOperation(lib->operations[i]) == request) return lib->sentRecords[i];
        return {};
    }
};

TEST_F(StartupChainTest, ANamedPlayerRunsEveryStepInOrderAndTheAnswersReachTheSavedRecord) {
    Value n = user()->data["nestara"];
    n.set("hearts", 10);
    n.set("friends", arr({tbl({{"UN", "pal"}})}));
    n.set("eventFilters", tbl({{"spells", nr::kSpellEventFilterAllowFriends}, {"mpInvites", 0}, {"spellsDirty", true}}));
    user()->data.set("friendCode", tbl({{"code", "RCODE"}, {"lastUseCount", 1}}));
    Value stored = arr({spell("pal", 100)});
    n.set("spellEvents", tbl({{"spells", stored}, {"lastUpdate", 0}}));
    answers["syncreferralcode"] = tbl({{"RUC", 3}});
    answers["share"] = tbl({{"H", 7}, {"B6EID", eggId()}, {"B6H", 4}, {"TT", 2}});
    answers["checkgiveaway"] = tbl({{"GID", data::models::tuning("GIVEAWAY_ID", 1)}, {"SS", 1}});
    answers["queryevents"] = arr({spell("pal", 100),       // the stored one again
                                  spell("stranger", 150),  // friends only: removed, never stored
                                  spell("pal", 50)});      // kept, before the stored one
    const size_t mails = user()->data["messages"].length();

    app->nestara->sendSharedData();
    run(500);

    EXPECT_EQ(requests, (std::vector<std::string>{"syncreferralcode", "share", "checkgiveaway", "queryevents", "removeevents",
                                                  "changepublicsettings"}));
    EXPECT_EQ(hooks, 1);
    // Referral: two more uses, one message with both rewards.
    EXPECT_EQ(sent("syncreferralcode")["UN"].str(), "me");
    EXPECT_TRUE(sent("syncreferralcode")["UID"].isNil());
    Value code = user()->data["friendCode"];
    EXPECT_EQ(code["lastUseCount"].toNumber(), 3);
    EXPECT_TRUE(code["codeSaved"].truthy());
    EXPECT_TRUE(code["codeLinked"].truthy());
    ASSERT_EQ(user()->data["messages"].length(), mails + 1);
    Value reward;
    for (size_t i = 1; i <= user()->data["messages"].length(); ++i)
        if (user()->data["messages"][static_cast<int>(i)]["type"] == Value("referral reward")) reward = user()->data["messages"][static_cast<int>(i)];
    ASSERT_TRUE(reward.isTable());
    EXPECT_EQ(reward["items"][1]["quantity"].toNumber(), 2 * data::models::tuning("REFERRAL_REFERREE_REWARD", 0));
    // Share: fewer hearts than stored is a negative change; the basket egg's own count.
    EXPECT_EQ(sent("share")["FL"][1].str(), "pal");
    ASSERT_EQ(hearted.size(), 1u);
    EXPECT_EQ(hearted[0]["numHearts"].toNumber(), -3);
    EXPECT_EQ(n["hearts"].toNumber(), 7);
    EXPECT_EQ(app->session["egg"].as<data::models::modelEgg>()->data["hearts"].toNumber(), 4);
    EXPECT_EQ(n["trickOrTreated"].toNumber(), 2);
    EXPECT_FALSE(user()->isShareRequired());
    // Giveaway answered for this giveaway.
    EXPECT_EQ(app->manager->getLSItem("flag" + std::to_string(static_cast<int>(data::models::tuning("GIVEAWAY_ID", 1)))).toNumber(), 1);
    // Spells: every received one goes back for removal; one new one stored in time order.
    EXPECT_EQ(sent("removeevents").length(), 3u);
    Value spells = n["spellEvents"]["spells"];
    ASSERT_EQ(spells.length(), 2u);
    EXPECT_EQ(spells[1]["TS"].toNumber(), 50);
    EXPECT_EQ(spells[2]["TS"].toNumber(), 100);
    // Filters sent and clean again.
    EXPECT_EQ(sent("changepublicsettings")["SEF"].toNumber(), nr::kSpellEventFilterAllowFriends);
    EXPECT_FALSE(n["eventFilters"]["spellsDirty"].truthy());

    // The next start within the sync period leaves the referral code and the spells alone.
    requests.clear();
    app->finishedInitializingUpdate = [this] { ++hooks; };
    app->nestara->sendSharedData();
    run(500);
    EXPECT_EQ(requests, (std::vector<std::string>{"share"}));
    EXPECT_EQ(hooks, 2);
}

TEST_F(StartupChainTest, WithoutAnOnlineNameOnlyTheReferralCodeIsSyncedByTheDevice) {
    user()->data["nestara"].set("userName", "");
    user()->setShareRequired(true);
    app->nestara->sendSharedData();
    run(500);
    EXPECT_EQ(requests, (std::vector<std::string>{"syncreferralcode", "checkgiveaway"}));
    EXPECT_EQ(sent("syncreferralcode")["UID"], app->manager->getLSItem("deviceid"));
    EXPECT_TRUE(sent("syncreferralcode")["UN"].isNil());
    EXPECT_FALSE(user()->isShareRequired());
    EXPECT_EQ(hooks, 1);
}

TEST_F(StartupChainTest, AnswersOutOfBoundsChangeNothing) {
    struct Case {
        const char* what;
        Value ruc, h, spellEgg;
    } cases[] = {
        {"a count as text", "9", "9", "mine"},
        {"a negative count", -4, -4, "mine"},
        {"a fraction", 2.5, 12.5, "mine"},
        {"a count beyond reason", 1e15, 1e15, "mine"},
        {"a spell on an egg of someone else's", 1, Value(), "Zz9Yy8Xx7Ww6Vv5Uu4Tt3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        requests.clear();
        hearted.clear();
        hooks = 0;
        app->finishedInitializingUpdate = [this] { ++hooks; };
        Value n = user()->data["nestara"];
        n.set("hearts", 10);
        n.set("spellEvents", tbl({{"spells", arr({})}, {"lastUpdate", 0}}));
        user()->data.set("friendCode", tbl({{"code", "RCODE"}, {"lastUseCount", 1}}));
        const size_t mails = user()->data["messages"].length();
        Value s = spell("pal", 100);
        if (c.spellEgg != Value("mine")) s.set("EP4", c.spellEgg);
        answers["syncreferralcode"] = tbl({{"RUC", c.ruc}});
        answers["share"] = tbl({{"H", c.h}});
        answers["queryevents"] = arr({s});
        app->nestara->sendSharedData();
        run(500);
        EXPECT_EQ(hooks, 1);
        EXPECT_EQ(user()->data["messages"].length(), mails);
        EXPECT_EQ(user()->data["friendCode"]["lastUseCount"].toNumber(), 1);
        EXPECT_EQ(n["hearts"].toNumber(), 10);
        EXPECT_TRUE(hearted.empty());
        EXPECT_EQ(n["spellEvents"]["spells"].length(), c.spellEgg == Value("mine") ? 1u : 0u);
        EXPECT_EQ(sent("removeevents").length(), 1u) << "what the server handed over still goes back";
        lib->operations.clear();
        lib->sentRecords.clear();
    }
}

// A use count beyond what one message may pay (500 charms) is paid as far as one message goes;
// lastUseCount stops at the last use paid, and the next syncs pay the rest, never past the count.
TEST_F(StartupChainTest, AUseCountBeyondOneMessagesPayIsPaidInPartsAndNeverSkipped) {
    const double each = data::models::tuning("REFERRAL_REFERREE_REWARD", 5);
    ASSERT_GT(each, 0);
    const double most = std::max(1.0, std::floor(online::StartupChain::kMaxReferralMessageCharms / each));
    const double count = 1 + most + 3;  // one known, then one message's most and three more
    user()->data.set("friendCode", tbl({{"code", "RCODE"}, {"lastUseCount", 1}}));
    double paid = 0;
    for (const double wantKnown : {1 + most, count, count}) {
        SCOPED_TRACE(wantKnown);
        const size_t mails = user()->data["messages"].length();
        user()->data["friendCode"].set("lastSyncTimestamp", Value());
        answers["syncreferralcode"] = tbl({{"RUC", count}});
        app->nestara->sendSharedData();
        run(500);
        const double before = paid;
        paid = 0;
        for (size_t i = 1; i <= user()->data["messages"].length(); ++i) {
            const Value m = user()->data["messages"][static_cast<int>(i)];
            if (m["type"] != Value("referral reward")) continue;
            const double q = m["items"][1]["quantity"].toNumber(0);
            EXPECT_GT(q, 0) << "a thank-you with no charms";
            EXPECT_LE(q, std::max(each, online::StartupChain::kMaxReferralMessageCharms));
            paid += q;
        }
        EXPECT_EQ(user()->data["friendCode"]["lastUseCount"].toNumber(), wantKnown);
        EXPECT_EQ(paid, each * (wantKnown - 1)) << "every use counted is paid, once";
        if (before == paid) {
            EXPECT_EQ(wantKnown, count) << "a sync that paid nothing had nothing to pay";
            EXPECT_EQ(user()->data["messages"].length(), mails);
        }
        lib->operations.clear();
        lib->sentRecords.clear();
    }
}

// The giveaway's answer as text counts as its number: the check is not asked again on the next
// start of this run (state 0), or ever (state 1 or 2, kept in the local settings).
TEST_F(StartupChainTest, AGiveawayAnsweredInTextOrNamingAnotherIsNotAskedAgain) {
    const double id = data::models::tuning("GIVEAWAY_ID", 1);
    const std::string flag = "flag" + std::to_string(static_cast<int>(id));
    struct Case {
        Value gid, state;
        double flagged;  // the local setting after the answer
    };
    const std::string ours = std::to_string(static_cast<int>(id));
    // Ours in text, not running and running; another giveaway named by a word.
    const Case cases[] = {{Value(ours), Value("0"), 0}, {Value(ours), Value("1"), 1}, {Value("FWG"), Value(0), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gid.toString("") + " " + c.state.toString(""));
        app->session.set("checkedGiveaway", Value());
        app->manager->setLSItem(flag, Value());
        answers["checkgiveaway"] = tbl({{"GID", c.gid}, {"SS", c.state}});
        for (int start = 0; start < 2; ++start) {
            requests.clear();
            app->finishedInitializingUpdate = [this] { ++hooks; };
            app->nestara->sendSharedData(true);
            run(500);
            const bool asked = std::find(requests.begin(), requests.end(), "checkgiveaway") != requests.end();
            EXPECT_EQ(asked, start == 0) << "start " << start;
        }
        EXPECT_EQ(app->manager->getLSItem(flag).toNumber(0), c.flagged);
    }
}

// The house snapshot of the share carries each worn item in its wire form, positions 1 to 6: a
// shared egg's owner and house-type marks stay at home.
TEST_F(StartupChainTest, TheSharedHouseCarriesWornItemsInTheirWireForm) {
    auto egg = app->session["egg"].as<data::models::modelEgg>();
    ASSERT_TRUE(egg);
    egg->data.set("visuals", arr({arr({"htpartyhat", 3, -4, 10, 1.2, true, "bob", "haunted"}), arr({"htpartyhat", 1, 2})}));
    app->nestara->sendSharedData(true);
    run(500);
    const Value eggs = sent("share")["sharedData"]["user"]["eggs"];
    Value mine;
    for (size_t i = 1; i <= eggs.length(); ++i)
        if (eggs[static_cast<int>(i)]["_id"].toString("") == egg->_id) mine = eggs[static_cast<int>(i)];
    ASSERT_TRUE(mine.isTable());
    EXPECT_EQ(platform::jsonEncode(mine["visuals"]), R"([[1001,3,-4,10,1.2,true],[1001,1,2]])");
}

// The rating page comes from the tuning table by the device's app store.
TEST_F(StartupChainTest, TheRatingPageIsTheTuningTablesForTheDevicesStore) {
    struct Case {
        std::vector<std::string> stores;
        bool windows;
        const char* key;
    } cases[] = {
        {{"amazon", "google"}, false, "rateUsURLAmazon"},
        {{"apple"}, false, "rateUsURLiOS"},
        {{}, true, "rateUsURLWinPhone"},
        {{"google"}, false, "rateUsURLSimulator"},
        {{}, false, "rateUsURLSimulator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string url = online::rateUsURLFor(c.stores, c.windows);
        EXPECT_FALSE(url.empty());
        EXPECT_EQ(url, data::models::tuningValue(c.key).toString(""));
    }
    EXPECT_EQ(online::getRateUsURL(), data::models::tuningValue("rateUsURLSimulator").toString("")) << "the desktop has no app store";
}

// One chain at a time: a start while a chain runs (the neighbourhood's after the title's) waits for
// its end and then runs once, instead of sending its share into the other's request and failing.
TEST_F(StartupChainTest, AStartWhileAChainRunsWaitsAndRunsOnceAfterIt) {
    lib->mode = testonline::TestLibrary::Mode::Held;
    lib->heldChecks = 1;
    user()->data.set("friendCode", tbl({{"code", "RCODE"}, {"lastSyncTimestamp", data::models::modelBase::now()}}));
    user()->data["nestara"].set("spellEvents", tbl({{"spells", arr({})}, {"lastUpdate", data::models::modelBase::now()}}));
    user()->data["nestara"].set("eventFilters", tbl({{"spells", 0}, {"mpInvites", 0}}));
    answers["checkgiveaway"] = tbl({{"GID", data::models::tuning("GIVEAWAY_ID", 1)}, {"SS", 0}});
    int hooked = 0;
    app->finishedInitializingUpdate = [&hooked] { ++hooked; };
    app->nestara->sendSharedData();
    for (int i = 0; i < 400 && std::find(requests.begin(), requests.end(), "checkgiveaway") == requests.end(); ++i) run(50);
    ASSERT_EQ(requests, (std::vector<std::string>{"share", "checkgiveaway"}));
    app->nestara->sendSharedData(true);  // the neighbourhood's, while the giveaway is asked
    app->nestara->sendSharedData(true);
    run(20000);
    EXPECT_EQ(requests, (std::vector<std::string>{"share", "checkgiveaway", "share"}))
        << "the kept start's share after the first chain, once; the giveaway is not asked again";
    EXPECT_EQ(hooked, 1) << "the hook once, at the first chain's end";
    EXPECT_FALSE(online::startupChain()->running());
}

TEST_F(StartupChainTest, AStepWaitsWhileAnotherRequestHoldsTheSlot) {
    lib->mode = testonline::TestLibrary::Mode::Held;
    lib->heldChecks = 4;  // the news take about five seconds
    online::socialActionGetNews(tbl({{"UN", "me"}}), [](const Value&) {});
    ASSERT_TRUE(online::socialActionIsPending());
    lib->heldChecks = 0;
    app->nestara->sendSharedData();
    run(2000);
    EXPECT_EQ(requests, (std::vector<std::string>{"getnews"})) << "nothing else while the news are under way";
    EXPECT_TRUE(online::startupChain()->waiting());
    run(15000);
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[1], "syncreferralcode");
    EXPECT_EQ(requests[2], "share");
    EXPECT_EQ(hooks, 1);
}

}  // namespace
