// The test online world (tests/support/online_world) through the game's own client and native
// library, as the journeys use it: what a run changes stays for the next request (sign-up,
// avatar, shared house, invitations accepted, locks on the server's own clock), and the seeded
// lists come in the wire form the game reads.
#include "online_fixture.h"
#include "support/online_world.h"

#include <optional>
#include <set>

#include "game/online/invitationAccept.h"
#include "game/online/invitations.h"
#include "game/online/referralAccept.h"
#include "support/real_time.h"

using namespace testonline;

namespace {

struct WorldTest : testdialogs::AppFixture {
    World world;

    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(world.seeded());
        ASSERT_TRUE(world.start());
        util::setOnlineSettings({world.address(), "", ""});
        app->matLibrary = util::loadNativeLibrary();
        ASSERT_TRUE(app->matLibrary);
        app->nestara->socialSetCallback(app->nestara->callback);
        online::socialActionSetClientVersion();
    }
    void TearDown() override {
        world.stop();
        app->matLibrary = nullptr;
        util::setOnlineSettings({});
        AppFixture::TearDown();
    }
    // Sends one request through the client and returns the record its listener got.
    Value ask(const std::function<void(online::ResultFn)>& send) {
        Value got;
        send([&got](const Value& r) { got = r; });
        pollUntil([this] { return app->matLibrary->nestaraResultDataAvailable(); });
        run(1100);
        return got;
    }
    // Polls the HTTP client until done() holds (a generous bound of real time).
    static void pollUntil(const std::function<bool()>& done) { testsupport::waitFor(done, [] { platform::net::http().poll(); }); }
    static double code(const Value& r) { return r["resultcode"].toNumber(99); }
};

TEST_F(WorldTest, ASignUpIsKeptWithItsAvatarAndHouseAndNamesAndAddressesStayUnique) {
    auto reg = [this](const char* name, const char* mail) {
        return ask([&](online::ResultFn fn) {
            online::socialActionRegister(tbl({{"E", mail}, {"UN", name}, {"AI", 3}, {"P", "pw"}, {"BDM", 4}, {"BDD", 9}, {"ME", "parent@x.example"}}), fn);
        });
    };
    struct Case {
        const char* name;
        const char* mail;
        double code;
    } cases[] = {{"Tansy", "tansy@x.example", nr::kResultSuccess},
                 {"Tansy", "other@x.example", nr::kResultProfileAlreadyInUse},
                 {"Marigold", "new@x.example", nr::kResultProfileAlreadyInUse},  // a seeded player
                 {"Tansy2", "TANSY@x.example", nr::kResultEmailAlreadyInUse}};
    for (const Case& c : cases) EXPECT_EQ(code(reg(c.name, c.mail)), c.code) << c.name << " " << c.mail;

    EXPECT_EQ(code(ask([](online::ResultFn fn) { online::socialActionConfigure(tbl({{"UN", "Tansy"}, {"AI", 7}}), fn); })), 0);
    EXPECT_EQ(code(ask([](online::ResultFn fn) { online::socialActionConfigure(tbl({{"UN", "Nobody"}, {"AI", 7}}), fn); })),
              nr::kResultProfileNotFound);
    const json s = world.state();
    int tansies = 0;
    for (const auto& p : s["players"])
        if (p["UN"] == "Tansy") {
            ++tansies;
            EXPECT_EQ(p["AI"], 7) << "the avatar chosen later";
            EXPECT_TRUE(p["house"].is_object()) << "the house sent with the sign-up";
        }
    EXPECT_EQ(tansies, 1);

    // A visit of the new player brings back the house it sent; the visit is counted.
    const Value visit = ask([](online::ResultFn fn) { online::socialActionVisit(tbl({{"UN", "Tansy"}}), fn); });
    EXPECT_EQ(code(visit), 0);
    EXPECT_EQ(visit["resultdata"]["UN"].toString(), "Tansy");
    EXPECT_TRUE(visit["resultdata"]["sharedData"].isTable());
    EXPECT_EQ(world.state()["visits"].size(), 1u);
    EXPECT_EQ(code(ask([](online::ResultFn fn) { online::socialActionVisit(tbl({{"UN", "Nobody"}}), fn); })), nr::kResultProfileNotFound);
}

TEST_F(WorldTest, TheSeededListsComeFlatAndTheSearchInPagesWithoutRepeats) {
    const Value top = ask([](online::ResultFn fn) { online::socialActionGetTopLists(fn); });
    ASSERT_EQ(code(top), 0);
    const Value t = top["resultdata"];
    EXPECT_EQ(t["TU1UN"].toString(), "Marigold");
    EXPECT_TRUE(t["TU5UN"].isString());
    EXPECT_TRUE(t["TU6UN"].isNil()) << "five top players";
    EXPECT_TRUE(t["RU25UN"].isString());
    EXPECT_TRUE(t["RU26UN"].isNil()) << "twenty-five random players";
    EXPECT_TRUE(t["TE3EID"].isString());
    EXPECT_TRUE(t["TE3EN"].isNil()) << "the third top egg has no name (the reader shows its stand-in name)";

    // "in" matches several names: pages of three, cancontinue until the last, each name once.
    std::set<std::string> names;
    Value page = ask([](online::ResultFn fn) { online::socialActionFindUser(tbl({{"UN", "in"}}), fn); });
    int pages = 1;
    while (true) {
        ASSERT_EQ(code(page), 0);
        for (size_t i = 1; i <= page["resultdata"].length(); ++i)
            EXPECT_TRUE(names.insert(page["resultdata"][static_cast<int>(i)]["UN"].toString()).second);
        if (page["cancontinue"].toNumber(0) != 1) break;
        ASSERT_LT(++pages, 20);
        page = ask([](online::ResultFn fn) { online::socialActionFindUser(tbl({{"UN", "in"}, {"continueScan", 1}}), fn); });
    }
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(names.count("Pipkin") && names.count("Linnet") && names.count("Quince"));
    const Value mail = ask([](online::ResultFn fn) { online::socialActionFindUser(tbl({{"E", "juniper@hatchwell.example"}}), fn); });
    ASSERT_EQ(mail["resultdata"].length(), 1u);
    EXPECT_EQ(mail["resultdata"][1]["UN"].toString(), "Juniper");
}

TEST_F(WorldTest, TheInvitationIsListedUntilAcceptedAndItsLockFollowsTheServerClock) {
    auto invites = [this] {
        return ask([](online::ResultFn fn) { online::socialActionGetMultiplayerInvites(tbl({{"UN", "Tansy"}}), fn); });
    };
    const Value before = invites();
    ASSERT_EQ(code(before), 0);
    const Value list = before["resultdata"];
    ASSERT_EQ(list.length(), 2u) << "the seeded invitation, then the server time";
    EXPECT_EQ(list[1]["UN"].toString(), "Hollyhock");
    EXPECT_TRUE(list[2]["currServerTime"].isNumber());
    // The game's own intake files it as a mailbox invitation.
    user()->data["nestara"].set("userName", "Tansy");
    app->session.set("lastMPInviteUpdate", -1e6);
    bool done = false;
    ask([&](online::ResultFn) { online::updateGetMultiplayerInvites([&done] { done = true; }); });
    EXPECT_TRUE(done);
    const Value messages = user()->data["messages"];
    bool filed = false;
    for (size_t i = 1; messages.isTable() && i <= messages.length(); ++i)
        filed = filed || (messages[static_cast<int>(i)]["type"].toString() == "invitation" &&
                          messages[static_cast<int>(i)]["sender"].toString() == "Hollyhock");
    EXPECT_TRUE(filed) << "the seeded egg is one the game files";

    auto lock = [this](const char* request, const char* who) {
        return ask([&](online::ResultFn fn) {
            Value f = tbl({{"UN", "Hollyhock"}, {"CEID", 7}, {"localUser", who}});
            if (std::string(request) == "request") online::socialActionRequestMultiplayerLock(f, fn);
            else if (std::string(request) == "update") online::socialActionUpdateLockTimeStamp(f, fn);
            else online::socialActionCheckMultiplayerLock(f, fn);
        });
    };
    world.holdClock(2000000000);
    lock("request", "Tansy");
    EXPECT_EQ(lock("check", "Tansy")["resultdata"]["eggLock"].toString(), "Tansy");
    // Another owner waits out the stale time of the server's clock, not the device's.
    lock("request", "Hollyhock");
    EXPECT_EQ(lock("check", "Hollyhock")["resultdata"]["eggLock"].toString(), "Tansy");
    world.holdClock(2000000000 + 100);
    lock("update", "Tansy");
    world.holdClock(2000000000 + 250);
    lock("request", "Hollyhock");
    EXPECT_EQ(lock("check", "Hollyhock")["resultdata"]["eggLock"].toString(), "Tansy") << "refreshed at 100 s";
    world.holdClock(2000000000 + 281);
    lock("request", "Hollyhock");
    const Value taken = lock("check", "Hollyhock")["resultdata"];
    EXPECT_EQ(taken["eggLock"].toString(), "Hollyhock");
    EXPECT_EQ(taken["locktimestamp"].toNumber(), 2000000000 + 281);
    EXPECT_EQ(taken["currServerTime"].toNumber(), 2000000000 + 281);

    auto accept = [this] {
        return ask([](online::ResultFn fn) {
            online::socialActionAcceptMultiplayerInvite(tbl({{"UN", "Hollyhock"}, {"CEID", 7}, {"localUser", "Tansy"}, {"accept", "true"}}), fn);
        });
    };
    EXPECT_EQ(code(accept()), 0);
    EXPECT_EQ(code(accept()), nr::kResultUserAlreadyAccepted) << "accepted once";
    EXPECT_EQ(invites()["resultdata"].length(), 1u) << "only the time record is left";
    const Value mine = ask([](online::ResultFn fn) { online::socialActionGetMultiplayerEggList(tbl({{"UN", "Tansy"}, {"isReferral", true}}), fn); });
    ASSERT_EQ(mine["resultdata"].length(), 2u);
    EXPECT_EQ(mine["resultdata"][1]["CEID"].toNumber(), 7);
    // The game's own sync names the eggs it holds; an egg it does not know is not answered.
    auto named = [this](const Value& ceid) {
        return ask([&](online::ResultFn fn) {
            online::socialActionGetMultiplayerEggList(tbl({{"UN_1", "Hollyhock"}, {"CEID_1", ceid}, {"isReferral", true}}), fn);
        })["resultdata"];
    };
    EXPECT_EQ(named(Value(7)).length(), 2u);
    EXPECT_EQ(named(Value(8)).length(), 1u) << "only the time record";
}

// The referral egg: asked for by its code (the mailbox's referral-egg code, its second owner), never
// listed as a plain invitation, and taken by the game's own road (the accept names the code, not
// the egg's keys) into a basket, its maker a friend with her hearts and house type.
TEST_F(WorldTest, TheReferralEggIsAskedForByItsCodeAndTheRoadEndsWithTheEggInTheNursery) {
    const Value asked = ask([](online::ResultFn fn) {
        online::socialActionGetMultiplayerInvites(tbl({{"UN", "marigold_egg_40517"}, {"isReferral", true}}), fn);
    });
    ASSERT_EQ(code(asked), 0);
    ASSERT_EQ(asked["resultdata"].length(), 2u) << "the referral egg, then the server time";
    const Value first = asked["resultdata"][1];
    EXPECT_TRUE(first["isReferral"].truthy());
    EXPECT_TRUE(first["MultiEggData"].isTable());
    EXPECT_EQ(first["UN"].toString(), "Marigold");
    const Value plain = ask([](online::ResultFn fn) { online::socialActionGetMultiplayerInvites(tbl({{"UN", "Tansy"}}), fn); });
    for (size_t i = 1; i <= plain["resultdata"].length(); ++i)
        EXPECT_NE(plain["resultdata"][static_cast<int>(i)]["UN"].toString(), "Marigold") << "no plain invitation";

    // The mailbox's code check stored the egg's keys; the nursery's acceptance runs the road.
    auto u = user();
    u->data["nestara"].set("userName", "Tansy");
    u->data["nestara"].set("friends", platform::arr({}));
    u->data.set("referralEggInvitedCode", "marigold_egg_40517");
    u->data.set("referralKey_UN", first["UN"]);
    u->data.set("referralKey_CEID", first["CEID"]);
    std::optional<online::referralAccept::Done> done;
    online::referralAccept::run(data::models::sessionHouse(), [&](const online::referralAccept::Done& d) { done = d; });
    for (int i = 0; i < 40 && !done; ++i) {
        pollUntil([this] { return app->matLibrary->nestaraResultDataAvailable(); });
        run(300);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(done->ending, online::referralAccept::Ending::Adopted) << "code " << done->resultCode;
    ASSERT_TRUE(done->egg);
    EXPECT_GT(done->basket, 0);
    EXPECT_EQ(done->egg->data["MultiplayerCreator"].toString(), "Marigold");
    const Value friends = u->data["nestara"]["friends"];
    ASSERT_EQ(friends.length(), 1u);
    EXPECT_EQ(friends[1]["UN"].toString(), "Marigold");
    EXPECT_TRUE(friends[1]["H"].isNumber() && friends[1]["H"].toNumber() > 0) << "her hearts, as finduser sends them";
    EXPECT_EQ(friends[1]["HT"].toNumber(), 1);
}

// Every road's connection check asks the online world the settings name, not the web service's
// address: the nursery's shared eggs, the hub and the mailbox read the same answer.
TEST_F(WorldTest, EveryRoadsProbeAsksTheOnlineWorldItself) {
    auto probe = [](const std::function<void(std::function<void(bool)>)>& ask) {
        std::optional<bool> got;
        ask([&got](bool connected) { got = connected; });
        pollUntil([&got] { return got.has_value(); });
        return got;
    };
    auto application = [this](std::function<void(bool)> done) { app->nestara->checkInternetConnection(std::move(done)); };
    auto roads = [](std::function<void(bool)> done) { online::invitationAccept::probeConnection(std::move(done)); };
    EXPECT_EQ(probe(application), std::optional<bool>(true));
    EXPECT_EQ(probe(roads), std::optional<bool>(true));
    world.stop();
    EXPECT_EQ(probe(application), std::optional<bool>(false)) << "the world gone";
    EXPECT_EQ(probe(roads), std::optional<bool>(false));
}

}  // namespace
