// The hub's background refresh: which request is due for a record on the injected clock (in a
// time zone of the test's own), the top lists read from their flat answer up to the first gap and
// checked as outside input, and the chain on the running game with the hub on top: one request at
// a time, each success running the next, until nothing is due.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/dialogs/app_fixture.h"
#include "game/online/client.h"
#include "game/views/online/nestaraHub.h"
#include "game/views/online/nestaraRefresh.h"
#include "game/views/online/nestaraBrowser.h"
#include "game/views/online/vNestaraOnline.h"
#include "game/widgets/popups/base.h"
#include "platform/value/json.h"
#include "support/online_test_library.h"

namespace {

namespace hub = game::views::nestaraHub;
using hub::Due;
using platform::arr;
using platform::tbl;
using platform::Value;

constexpr double kNow = 1800000000;  // the injected wall clock of the table

TEST(HubRefresh, TheStepsComeInOrderEachWhenItsTimeHasCome) {
    const char* old = std::getenv("TZ");
    const std::string oldTz = old ? old : "";
    setenv("TZ", "Pacific/Auckland", 1);
    tzset();
    const std::string v = "12556";
    // A record fresh in everything: named, with friends, an empty own feed, all lists just fetched.
    auto fresh = [&] {
        return tbl({{"userName", "Tansy"}, {"serverVersion", 5}, {"lastRefresh", kNow}, {"lastVersion", v},
                    {"friends", arr({tbl({{"UN", "Pipkin"}})})}, {"myFeed", arr({})},
                    {"friendsFeed", tbl({{"lastUpdate", kNow}})}, {"phils", tbl({{"lastUpdate", kNow}})},
                    {"vantorelNews", tbl({{"lastUpdate", kNow}})}});
    };
    struct Case {
        const char* what;
        std::function<void(Value)> change;
        double now;
        Due due;
    } cases[] = {
        {"nothing due", [](Value) {}, kNow, Due::Nothing},
        {"first time on the hub", [](Value n) { n.set("lastRefresh", 0); n.set("lastVersion", Value()); }, kNow, Due::TopLists},
        {"after an update of the game", [](Value n) { n.set("lastVersion", "12000"); }, kNow, Due::TopLists},
        {"the refresh delay at its second", [](Value) {}, kNow + 300, Due::TopLists},
        {"one second before it", [](Value) {}, kNow + 299, Due::Nothing},
        {"an own activity to push", [](Value n) { n.set("myFeed", arr({tbl({{"TS", 1}, {"ACT", "adopted"}})})); }, kNow, Due::PushFeed},
        {"no push without a name", [](Value n) { n.set("userName", ""); n.set("myFeed", arr({tbl({{"ACT", "adopted"}})})); }, kNow, Due::Nothing},
        {"the friends' feed after its delay", [](Value) {}, kNow + 299, Due::Nothing},
        {"the friends' feed is due", [](Value n) { n["friendsFeed"].set("lastUpdate", kNow - 600); }, kNow, Due::Feed},
        {"no feed without friends", [](Value n) { n.set("friends", arr({})); n["friendsFeed"].set("lastUpdate", 0); }, kNow, Due::Nothing},
        {"no feed without a name", [](Value n) { n.set("userName", ""); n["friendsFeed"].set("lastUpdate", 0); }, kNow, Due::Nothing},
        {"philanthropists without a name", [](Value n) { n.set("userName", ""); n["phils"].set("lastUpdate", kNow - 3600); }, kNow, Due::Philanthropists},
        {"the news without a name", [](Value n) { n.set("userName", ""); n["vantorelNews"].set("lastUpdate", 0); }, kNow, Due::News},
        {"the feed before the philanthropists", [](Value n) { n["friendsFeed"].set("lastUpdate", 0); n["phils"].set("lastUpdate", 0); }, kNow, Due::Feed},
        {"an outdated client sends nothing", [](Value n) { n.set("serverVersion", 6); n.set("lastRefresh", 0); }, kNow, Due::Nothing},
    };
    for (const Case& c : cases) {
        Value n = fresh();
        c.change(n);
        EXPECT_EQ(hub::dueStep(n, c.now, v), c.due) << c.what;
    }
    if (oldTz.empty()) unsetenv("TZ");
    else setenv("TZ", oldTz.c_str(), 1);
    tzset();
}

std::string names(const Value& list) {
    std::string s;
    for (size_t i = 1; i <= list.length(); ++i) s += (s.empty() ? "" : ",") + list[static_cast<int>(i)]["UN"].toString("?");
    return s;
}

TEST(HubRefresh, TopListsEndAtTheirFirstGapAndRefuseWhatIsNotTheOnlineWorlds) {
    Value a = tbl({});
    auto player = [&a](const std::string& k, const Value& un, const Value& ht) {
        a.set(k + "UN", un);
        a.set(k + "AI", 3);
        a.set(k + "H", 12);
        a.set(k + "HT", ht);
    };
    for (int i = 1; i <= 5; ++i) player("TU" + std::to_string(i), Value("T" + std::to_string(i)), Value(1));
    for (int i = 1; i <= 3; ++i) player("RU" + std::to_string(i), Value("R" + std::to_string(i)), Value(2));
    player("RU5", Value("late"), Value(1));  // after a gap at 4
    Value lists = hub::readTopLists(a);
    EXPECT_EQ(names(lists["topUsers"]), "T1,T2,T3,T4,T5");
    EXPECT_EQ(names(lists["randomUsers"]), "R1,R2,R3") << "readers stop at the first gap";
    EXPECT_EQ(lists["topEggs"].length(), 0u);

    // Outside input: a name too long or not text ends the list there; odd numbers are mended.
    Value b = tbl({});
    struct Row {
        const char* key;
        Value un, ht, ai;
    } rows[] = {{"TU1", Value("Ok"), Value(3), Value(7)},
                {"TU2", Value("HouseFour"), Value(4), Value(2.5)},
                {"TU3", Value(std::string(33, 'x')), Value(1), Value(1)},
                {"TU4", Value("after"), Value(1), Value(1)}};
    for (const Row& r : rows) {
        b.set(std::string(r.key) + "UN", r.un);
        b.set(std::string(r.key) + "HT", r.ht);
        b.set(std::string(r.key) + "AI", r.ai);
    }
    b.set("TE1UN", "Marigold");
    b.set("TE1EID", "DEM01");
    b.set("TE1H", -4);
    b.set("TE1EWR", arr({arr({"htpartyhat", 1}), arr({"nosuchhat", 1}), arr({7, 1})}));
    b.set("TE2UN", "NoEgg");  // no egg id: refused
    lists = hub::readTopLists(b);
    const Value top = lists["topUsers"];
    ASSERT_EQ(names(top), "Ok,HouseFour");
    EXPECT_EQ(top[1]["HT"].toNumber(), 3);
    EXPECT_EQ(top[1]["AI"].toNumber(), 7);
    EXPECT_EQ(top[2]["HT"].toNumber(), 1) << "a house type beyond 1-3 shows the standard house";
    EXPECT_EQ(top[2]["AI"].toNumber(), 1) << "an avatar that is no whole number";
    const Value eggs = lists["topEggs"];
    ASSERT_EQ(eggs.length(), 1u);
    EXPECT_EQ(eggs[1]["EN"].toString(), "???");
    EXPECT_EQ(eggs[1]["H"].toNumber(), 0);
    ASSERT_EQ(eggs[1]["EWR"].length(), 1u) << "only clothes the clothes table knows";
    EXPECT_EQ(eggs[1]["EWR"][1][1]["id"].toString(), "htpartyhat") << "the key becomes the clothes record";

    // An empty answer empties all three lists.
    Value online = tbl({{"toplists", lists}});
    hub::takeTopLists(online, tbl({}), kNow, "12556");
    for (const char* k : {"topUsers", "randomUsers", "topEggs"}) EXPECT_EQ(online["toplists"][k].length(), 0u) << k;
    EXPECT_EQ(online["lastRefresh"].toNumber(), kNow);
    EXPECT_EQ(online["lastVersion"].toString(), "12556");
}

TEST(HubRefresh, FeedEntriesFromOutsideAreCheckedBeforeTheyAreKept) {
    Value online = tbl({});
    const Value feed = arr({tbl({{"UN", "ok"}, {"TS", 10}, {"ACT", "hatched"}}),
                            tbl({{"UN", "odd"}, {"TS", 11}, {"ACT", "exploded"}}),           // unknown activity
                            tbl({{"UN", std::string(40, 'n')}, {"TS", 12}, {"ACT", "gift"}}),  // name too long
                            tbl({{"UN", "half"}, {"TS", 12.5}, {"ACT", "gift"}}),              // no whole second
                            tbl({{"UN", ""}, {"TS", 13}, {"ACT", "gift"}})});
    hub::takeFriendsFeed(online, tbl({{"FEED", feed}}), 100);
    EXPECT_EQ(names(online["friendsFeed"]["list"]), "ok");
    hub::takeNews(online, tbl({{"NT", 1}, {"popularEgg", std::string(200, 'e')}, {"popularItem1", 42}, {"popularItem2", "fdcakepop"}}), 100);
    EXPECT_EQ(online["vantorelNews"]["popularEgg"].toString(), "normal") << "an overlong egg type is not kept";
    EXPECT_EQ(platform::jsonEncode(online["vantorelNews"]["popularItems"]), "[\"fdcakepop\"]");
}

// The chain on the running game: the hub on top, a named player with friends and an own activity.
struct HubChain : testdialogs::AppFixture {
    std::vector<std::string> sent;
    void TearDown() override {
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
};

TEST_F(HubChain, OneRequestAtATimeUntilNothingIsDueThenQuiet) {
    Value n = user()->data["nestara"];
    n.set("userName", "Tansy");
    n.set("friends", arr({tbl({{"UN", "Pipkin"}, {"AI", 1}, {"H", 0}, {"HT", 1}})}));
    n.set("myFeed", arr({tbl({{"TS", 5}, {"ACT", "adopted"}})}));
    testonline::answer([this](const char* request, const Value&) -> Value {
        sent.push_back(request);
        const std::string r = request;
        Value data = tbl({});
        if (r == "toplists") data = tbl({{"TU1UN", "Marigold"}, {"TU1HT", 2}, {"RU1UN", "Pipkin"}});
        if (r == "getfeed") data = tbl({{"FEED", arr({tbl({{"UN", "Pipkin"}, {"TS", 20}, {"ACT", "hatched"}})})}});
        if (r == "getphils") data = tbl({{"PHILS", arr({tbl({{"UN", "Juniper"}, {"TS", 30}})})}});
        if (r == "getnews") data = tbl({{"NT", 1}, {"popularEgg", "ember"}});
        return tbl({{"resultcode", 0}, {"resultdata", data}});
    });
    app->gotoView("views.vNestaraCentral", tbl({{"noRegister", true}}));
    run(400);
    ASSERT_EQ(app->getCurrentView() ? app->getCurrentView()->name : "", "vNestaraCentral");
    sent.clear();
    hub::checkForOnlineUpdates();
    run(3000);
    const std::vector<std::string> order = {"toplists", "pushfeed", "getfeed", "getphils", "getnews"};
    EXPECT_EQ(sent, order);
    EXPECT_EQ(names(n["toplists"]["topUsers"]), "Marigold");
    EXPECT_EQ(n["myFeed"].length(), 0u) << "pushed, then emptied";
    EXPECT_EQ(names(n["friendsFeed"]["list"]), "Pipkin");
    EXPECT_EQ(names(n["phils"]["list"]), "Juniper");
    EXPECT_EQ(n["vantorelNews"]["popularEgg"].toString(), "ember");

    // Nothing is due now; the station's cancel stops the next step once.
    sent.clear();
    hub::checkForOnlineUpdates();
    run(500);
    EXPECT_TRUE(sent.empty());
    n.set("lastRefresh", 0);
    hub::setCancelBackgroundRequests(true);
    hub::checkForOnlineUpdates();
    run(500);
    EXPECT_TRUE(sent.empty()) << "the station asked to stop";
    EXPECT_FALSE(hub::cancelBackgroundRequests());
    hub::checkForOnlineUpdates();
    run(500);
    EXPECT_EQ(sent, std::vector<std::string>{"toplists"});

    // Entered for the sign-up, the hub runs a step at once (no connection probe first).
    n.set("lastRefresh", 0);
    app->gotoView("views.vNhood");
    run(600);
    sent.clear();
    app->gotoView("views.vNestaraCentral", tbl({{"register", true}}));
    run(400);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "toplists");

    // Away from the hub nothing is sent.
    n.set("lastRefresh", 0);
    app->gotoView("views.vNhood");
    run(600);
    sent.clear();
    hub::checkForOnlineUpdates();
    run(500);
    EXPECT_TRUE(sent.empty());
}

// Fault mended: a failed top list whose answer came once the player had left the hub led "back"
// from wherever the player stood, under a load that nothing ended: the neighbourhood sat dimmed
// for good (the exerciser's seed 4242033). The dialog now says so and leaves the player there.
TEST_F(HubChain, AFailedRefreshAnsweredAfterLeavingTheHubLeavesThePlayerFree) {
    user()->data["nestara"].set("userName", "Tansy");
    auto lib = testonline::answer([](const char*, const Value&) -> Value { return tbl({{"resultcode", -2}}); },
                                  testonline::TestLibrary::Mode::Held);
    lib->heldChecks = 3;
    app->gotoView("views.vNhood");
    run(1000);
    app->gotoView("views.vNestaraCentral", tbl({{"noRegister", true}}));
    run(400);
    ASSERT_EQ(app->getCurrentViewName(), "vNestaraCentral");
    for (int i = 0; i < 100 && online::socialActionIsPending(); ++i) run(100);  // the start's own requests
    lib->operations.clear();
    hub::checkForOnlineUpdates();
    run(100);
    ASSERT_EQ(lib->operations, std::vector<std::string>{"nestaraGetTopLists"});
    backKey();  // the player leaves while the world has not answered
    run(3000);
    ASSERT_EQ(app->getCurrentViewName(), "vNhood");
    run(3000);
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p) << "the failure is told";
    auto ok = p->button("ok");
    ASSERT_TRUE(ok);
    tapOn(*ok);
    run(1000);
    EXPECT_EQ(app->getCurrentViewName(), "vNhood");
    EXPECT_FALSE(app->isLoading()) << "no load left over the neighbourhood";
}


// Fault mended: a junk first entry of a top list drew an empty name plate with no house and no
// words. The refresh's real answer, then the house browser on the list: a junk first entry leaves
// the list empty and worded; a good first entry is shown, a junk one after it left out.
TEST_F(HubChain, AJunkFirstTopListEntryIsWordedNeverAnEmptyPlate) {
    namespace nb = game::views::nestaraBrowser;
    struct Case {
        const char* what;
        Value answer;
        const char* shown;  // the top player on the plate; empty: the list's words
    } cases[] = {
        {"an empty name", tbl({{"TU1UN", ""}, {"TU1HT", 2}, {"TU2UN", "Marigold"}}), ""},
        {"a name too long", tbl({{"TU1UN", std::string(33, 'w')}, {"TU2UN", "Marigold"}}), ""},
        {"a number for a name", tbl({{"TU1UN", 42}, {"TU2UN", "Marigold"}}), ""},
        {"no name at all", tbl({{"TU1HT", 2}, {"TU2UN", "Marigold"}}), ""},
        {"a good first, a junk second", tbl({{"TU1UN", "Marigold"}, {"TU2UN", ""}}), "Marigold"},
    };
    Value n = user()->data["nestara"];
    n.set("userName", "Tansy");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Value answer = c.answer;
        testonline::answer([answer](const char* request, const Value&) -> Value {
            return tbl({{"resultcode", 0}, {"resultdata", std::string(request) == "toplists" ? answer : tbl({})}});
        });
        n.set("lastRefresh", 0);
        app->gotoView("views.vNestaraCentral", tbl({{"noRegister", true}}));
        run(400);
        for (int i = 0; i < 100 && online::socialActionIsPending(); ++i) run(100);  // the start's own requests
        hub::checkForOnlineUpdates();
        run(3000);
        EXPECT_EQ(n["toplists"]["topUsers"].length(), std::string(c.shown).empty() ? 0u : 1u);
        app->gotoView("views.vNestaraOnline", tbl({{"fromView", "vNhood"}}));
        run(600);
        auto b = std::dynamic_pointer_cast<game::views::vNestaraOnline>(app->getCurrentView());
        ASSERT_TRUE(b);
        ASSERT_EQ(b->viewMode, nb::kViewModeTopPlayers);
        if (std::string(c.shown).empty()) {
            EXPECT_TRUE(b->emptyListNotice->isVisible()) << "the list says it is empty";
            EXPECT_FALSE(b->namePanel->isVisible()) << "no empty name plate";
        } else {
            EXPECT_FALSE(b->emptyListNotice->isVisible());
            EXPECT_TRUE(b->namePanel->isVisible());
            EXPECT_EQ(b->nameText->text(), c.shown);
        }
        app->gotoView("views.vNhood");
        run(600);
    }
}

}  // namespace
