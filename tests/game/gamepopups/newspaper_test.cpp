// The online world's newspaper: the friends' feed and the philanthropists as stored, the weather
// report of the UTC dates, the population on the clock, the ring of pages with its cross-fade, and
// its timers however it closes.
#include <gtest/gtest.h>

#include <set>

#include "game/addons/addonEnvEffects.h"
#include "game/popups/nestaraCommon.h"
#include "game/popups/nrNewsLocal.h"
#include "game/util/l10n.h"
#include "game/views/online/nestaraHub.h"
#include "gamepopups_fixture.h"
#include "game/comps/actor/zaririactor.h"
#include "game/widgets/popups/layout.h"
#include "platform/value/json.h"
#include "platform/core/engine.h"

using namespace testgamepopups;
namespace news = popups::nrNewsLocal;

namespace {

// Two logs serve the checks on closing: completions takes the state handed to onComplete, and
// hooks takes the name of each page whose cancel hook ran. Both are filled by closures that open()
// builds around this fixture's own pointer, so they stay empty for a newspaper opened any other
// way.
struct NewsTest : GamePopupsFixture {
    std::vector<std::string> completions, hooks;
    void setOnline(const Value& feed, const Value& phils) {
        // The table is made only when absent, so a second call replaces the feed and the
        // philanthropists but leaves other keys, such as vantorelNews, as they were.
        if (!user()->data["nestara"].isTable()) user()->data.set("nestara", tbl({}));
        user()->data["nestara"].set("friendsFeed", tbl({{"lastUpdate", 1}, {"list", feed}}));
        user()->data["nestara"].set("phils", tbl({{"lastUpdate", 1}, {"list", phils}}));
    }
    popups::PopupPtr open() {
        // A completion without arguments is logged as an empty string, so it still counts as a
        // call in the comparisons.
        Value args = tbl({{"onComplete", platform::fn([this](const platform::Args& a) -> Value {
                               completions.push_back(a.empty() ? "" : a[0]["state"].toString());
                               return {};
                           })}});
        for (const char* pg : news::kPages) {
            const std::string name = pg;
            // The page name is captured as a string copy because the hook runs long after this
            // loop has ended.
            args.set(pg, tbl({{"cancel", tbl({{"onRelease", platform::fn([this, name](const platform::Args&) -> Value {
                                                   hooks.push_back(name);
                                                   return {};
                                               })}})}}));
        }
        auto p = news::create(args);
        run(600);
        return p;
    }
    // Gives null when no newspaper is open or the page is not found. The tests dereference the
    // result directly, so call it only while the newspaper is up and with a part that the page
    // has.
    platform::DisplayObjectPtr part(const std::string& page, const std::string& name) {
        auto p = news::current();
        auto pg = p ? p->childNamed(page) : nullptr;
        return pg ? popups::child(*pg, name) : nullptr;
    }
};

TEST_F(NewsTest, TheFeedKeepsItsOrderSkipsUnknownCodesAndShowsNamesAsPlainText) {
    Value feed = arr({tbl({{"UN", "Rosa"}, {"TS", 1}, {"ACT", "adopted"}}), tbl({{"UN", "Ines"}, {"TS", 2}, {"ACT", "dance"}}),
                      tbl({{"UN", "*Bo<b>{x}"}, {"TS", 3}, {"ACT", "gold"}}), tbl({{"UN", "Kai"}, {"TS", 4}}),
                      tbl({{"UN", "Tomo"}, {"TS", 5}, {"ACT", "gift"}})});
    // Five entries go in and three come out: "dance" is not a known activity and Kai's entry has
    // no ACT at all.
    auto lines = news::friendLines(feed);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], popups::nestara::fillPlaces(L("NESTARA_LOCAL_FRIEND_ADOPTED"), {"Rosa"}));
    // The stored name is "*Bo<b>{x}". The star, the angle brackets and the braces are dropped
    // while the letters between them stay, which leaves "Bobx".
    EXPECT_EQ(lines[1], popups::nestara::fillPlaces(L("NESTARA_LOCAL_FRIEND_GOLD"), {"Bobx"})) << "a name cannot restyle its line";
    EXPECT_EQ(lines[2], popups::nestara::fillPlaces(L("NESTARA_LOCAL_FRIEND_GIFT"), {"Tomo"}));
    Value phils = arr({});
    // Script tables count from 1. Nine entries are one more than the page lists, and since the
    // time stamp equals the index, P9 is the newest and the one left out.
    for (int i = 1; i <= 9; ++i) phils.set(i, tbl({{"UN", "P" + std::to_string(i)}, {"TS", i}}));
    auto names = news::philNames(phils);
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"})) << "the oldest eight";
    EXPECT_TRUE(news::friendLines(arr({})).empty());
    // A value that is no table at all gives an empty list, just like an empty table.
    EXPECT_TRUE(news::philNames(Value()).empty());

    // The data is stored before opening, so the popup's own lists can be compared with what the
    // two functions returned for the same input.
    setOnline(feed, phils);
    ASSERT_TRUE(open());
    EXPECT_EQ(news::listedFriends(), lines);
    EXPECT_EQ(news::listedPhils(), names);
    EXPECT_FALSE(part("lnews", "friendActivityBounds")->isVisible());
    EXPECT_FALSE(part("inews", "philsBounds")->isVisible());
}

TEST_F(NewsTest, ThePopulationGrowsByOneEveryTwoSecondsFromNoonOfTheStartDate) {
    const double start = news::startSeconds();
    const double initial = data::models::tuning("NESTARA_NEWS_INITIAL_POPULATION", 0);
    // Stops here unless the tuning gives a positive count, since the comparisons below would say
    // little with a starting population of zero.
    ASSERT_GT(initial, 0);
    EXPECT_EQ(news::getCurrentPopulation(start), initial);
    // Only whole steps count: one second is half a step and adds nobody, two seconds add one.
    EXPECT_EQ(news::getCurrentPopulation(start + 1), initial);
    EXPECT_EQ(news::getCurrentPopulation(start + 2), initial + 1);
    // 1000 seconds make 500 steps and 990 make 495, so the difference is 5 whatever the initial
    // population is.
    EXPECT_EQ(news::getCurrentPopulation(start + 1000) - news::getCurrentPopulation(start + 990), 5);
    EXPECT_LT(news::getCurrentPopulation(start - 86400), initial) << "a clock before the start gives fewer, no failure";
    // Noon is meant in local time, unlike the weather report, which goes by UTC dates.
    const platform::DateRecord noon = platform::localDate(start);
    EXPECT_EQ(noon.hour, 12);
}

TEST_F(NewsTest, TheWeatherReportShowsTheNextThreeUtcDays) {
    // Thursday 31 December 2026, 23:30 UTC: today, then Friday and Saturday.
    platform::engine().clock.setWallSeconds(1798759800);
    // forecast() takes no date and reads the clock, so the clock has to be set first. Half an hour
    // before midnight UTC, a zone ahead of UTC is already on Friday, so labels made from local
    // time would differ there.
    auto days = news::forecast();
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].label, "Thu");
    EXPECT_EQ(days[1].label, "Fri");
    EXPECT_EQ(days[2].label, "Sat");
    for (int i = 0; i < 3; ++i) {
        // Adding 86400 seconds moves one UTC day on at the same hour; the second day already falls
        // in the new year.
        const auto date = platform::utcDate(1798759800 + 86400.0 * i);
        EXPECT_EQ(days[i].weather, addons::addonEnvEffects::getWeatherOfDate(date).first);
        EXPECT_FALSE(days[i].icon.empty()) << days[i].weather;
    }
    struct Case {
        const char* weather;
        const char* icon;
    };
    // Icon names cannot be derived from the weather names, as spring with icon_polen shows. A
    // weather without an icon, here hail, gives an empty string.
    for (const Case& c : {Case{"sunny", "icon_sunny"}, Case{"spring", "icon_polen"}, Case{"thunderstorm", "icon_thunder"},
                          Case{"spooky", "icon_spooky"}, Case{"hail", ""}})
        EXPECT_EQ(news::iconOf(c.weather), c.icon);
}

TEST_F(NewsTest, PagesTurnInARingAndASecondTapDuringTheFadeDoesNothing) {
    struct Case {
        const char* page;
        const char* next;
        const char* prev;
    };
    // Each row holds a page with both neighbours. Next runs lnews, inews, vtnews and back to
    // lnews, and previous runs the same ring backwards.
    for (const Case& c : {Case{"lnews", "inews", "vtnews"}, Case{"inews", "vtnews", "lnews"}, Case{"vtnews", "lnews", "inews"}}) {
        EXPECT_EQ(news::toPage(c.page, true), c.next);
        EXPECT_EQ(news::toPage(c.page, false), c.prev);
    }
    ASSERT_TRUE(open());
    EXPECT_EQ(news::visiblePage(), "lnews");
    EXPECT_FALSE(news::current()->childNamed("inews")->isVisible());
    tapOn(*part("lnews", "nextPage"));
    // Short enough to land inside the cross-fade; the 800 further down outlasts it.
    run(50);
    EXPECT_TRUE(news::paging());
    // The refused call is dropped, not queued: once the fade is over the page is inews, not
    // vtnews.
    EXPECT_FALSE(news::changePage("vtnews")) << "ignored while the fade runs";
    run(800);
    EXPECT_FALSE(news::paging());
    EXPECT_EQ(news::visiblePage(), "inews");
    EXPECT_FALSE(news::current()->childNamed("lnews")->isVisible());
    EXPECT_TRUE(news::current()) << "the arrows never close it";
    tapOn(*part("inews", "nextPage"));
    run(800);
    tapOn(*part("vtnews", "nextPage"));
    run(800);
    EXPECT_EQ(news::visiblePage(), "lnews") << "next from the maker's page comes back to the local news";
}

TEST_F(NewsTest, TheTickRenewsThePopulationAndLightsAContinent) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(news::timerArmed());
    const std::string before = news::populationText();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the label.
    EXPECT_EQ(before.rfind(L("NESTARA_INT_POP"), 0), 0u) << before;
    // At one person per two seconds, 600 seconds are worth 300 people, so the text must differ
    // once the timer has renewed it during the run below.
    platform::engine().clock.setWallSeconds(platform::engine().clock.wallSeconds() + 600);
    run(5200);
    EXPECT_NE(news::populationText(), before);
    int lit = 0;
    for (const char* c : news::kContinents)
        if (part("inews", c)->alpha() > 0) ++lit;
    // None lit is accepted as well, because the moment checked may fall between two fades.
    EXPECT_LE(lit, 1) << "one continent fade at a time";
    std::set<int> drawn;
    // With even draws, the chance that 300 of them miss one of six numbers is negligible.
    // Comparing whole sets also catches a number outside 1 to 6.
    for (int i = 0; i < 300; ++i) drawn.insert(news::pickRandomContinent());
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(NewsTest, OnlyTheCloseButtonOrTheBackKeyCloseItAndBothStopTheTimer) {
    ASSERT_TRUE(open());
    tap(3, 3);
    run(600);
    EXPECT_TRUE(news::current()) << "a tap outside leaves it open";
    // Moves off the opening page first, so the hook log can show that the close button runs the
    // hook of the page on view and not that of lnews.
    news::changePage("inews");
    run(800);
    tapOn(*part("inews", "cancel"));
    run(600);
    EXPECT_FALSE(news::current());
    EXPECT_FALSE(news::timerArmed());
    EXPECT_EQ(hooks, (std::vector<std::string>{"inews"})) << "the shown page's close hook";
    EXPECT_EQ(completions, (std::vector<std::string>{"cancelled"}));
    // This second opening goes through the hub's building row and not through open(), so the
    // fixture's hooks are not passed in and only the popup and its timer are checked afterwards.
    ASSERT_TRUE(game::views::nestaraHub::openBuildingPopup(game::views::nestaraHub::buildingRow("btn_newsstand")));
    run(600);
    EXPECT_TRUE(news::timerArmed());
    backKey();
    run(600);
    EXPECT_FALSE(news::current());
    EXPECT_FALSE(news::timerArmed());
    // Longer than the 5200 the tick test waits, so a timer still running after the close would
    // have time to fire and leave an error in the log.
    run(6000);
    EXPECT_FALSE(log.has("ERROR"));
}

}  // namespace

namespace {

// The popular-now line needs three known items and texts for both names; the spotlight shows one
// small egg per playable type, spread about the area's centre, and they go with the newspaper.
TEST_F(NewsTest, PopularNowAndTheSpotlightEggsFollowTheStoredNews) {
    struct Case {
        const char* label;
        Value news;
        bool shown;
    };
    const Value three = arr({"bkcosmic", "bkborelog", "acbatwings"});
    // The rows that expect no line each fail differently. The fourth still has three items, so it
    // is refused for the missing texts and not for the count.
    for (const Case& c : {Case{"three items", tbl({{"popularEgg", "coral"}, {"popularItems", three}}), true},
                          Case{"two items", tbl({{"popularEgg", "coral"}, {"popularItems", arr({"bkcosmic", "bkborelog"})}}), false},
                          Case{"an egg type without a text", tbl({{"popularEgg", "nosuch"}, {"popularItems", three}}), false},
                          Case{"an item without a text", tbl({{"popularEgg", "coral"}, {"popularItems", arr({"nosuch", "a", "b"})}}), false},
                          Case{"no news", Value(), false}}) {
        const std::string line = news::popularLine(c.news);
        // An empty string is how popularLine says that there is nothing to show.
        EXPECT_EQ(!line.empty(), c.shown) << c.label;
        if (c.shown) {
            // Three items are required, yet the line names only the first, bkcosmic.
            EXPECT_EQ(line, popups::nestara::fillPlaces(L("NESTARA_INT_POPULAR_BODY"), {L("coralEggType"), L("itm_bkcosmic")}));
        }
    }
    // Places: one at the centre, two a quarter out, three at 0.57 of the width apart.
    EXPECT_EQ(news::spotlightOffset(0, 1), 0);
    // The arguments are a zero-based place and the number of eggs. The result is a fraction of the
    // area's width, negative to the left of the centre.
    EXPECT_EQ(news::spotlightOffset(0, 2), -0.25);
    EXPECT_EQ(news::spotlightOffset(1, 2), 0.25);
    EXPECT_EQ(news::spotlightOffset(0, 3), -0.57);
    EXPECT_EQ(news::spotlightOffset(2, 3), 0.57);
    const auto types = news::spotlightTypes(
        tbl({{"spotlight", arr({tbl({{"eggtype", "coral"}}), tbl({{"eggtype", "nosuch"}}), tbl({{"eggtype", "normal"}}),
                                 tbl({{"eggtype", "ember"}}), tbl({{"eggtype", "fossil"}})})}}));
    // Unknown types are dropped before the limit applies: ember is the fourth entry, but nosuch
    // takes up no place, so it still gets in.
    EXPECT_EQ(types, (std::vector<std::string>{"coral", "normal", "ember"})) << "unknown types left out, three at most";

    // Has to come first, because it makes sure the nestara table exists before vantorelNews is set
    // in it.
    setOnline(arr({}), arr({}));
    user()->data["nestara"].set("vantorelNews", tbl({{"popularEgg", "coral"}, {"popularItems", three},
                                                    {"spotlight", arr({tbl({{"eggtype", "coral"}}), tbl({{"eggtype", "normal"}})})}}));
    auto p = open();
    ASSERT_TRUE(p);
    EXPECT_FALSE(news::popularShown().empty());
    auto eggs = news::spotlightActors();
    ASSERT_EQ(eggs.size(), 2u);
    auto centre = part("vtnews", "spotlightCenter");
    ASSERT_TRUE(centre);
    EXPECT_LT(eggs[0]->x, centre->x());
    EXPECT_GT(eggs[1]->x, centre->x());
    // Two eggs sit at -0.25 and 0.25 of the width, so they are half a width apart.
    EXPECT_NEAR(eggs[1]->x - eggs[0]->x, 0.5 * popups::layoutBox(*centre).width(), 1e-6);
    // A weak pointer watches the egg without owning it. The test's own strong references are
    // cleared next, as they would otherwise keep the egg alive after the close.
    std::weak_ptr<comps::zaririactor> first = eggs[0];
    eggs.clear();
    backKey();
    run(600);
    EXPECT_TRUE(first.expired() || first.lock()->destroyed()) << "the eggs go with the newspaper";
}

// The hub's answers as the user's online record keeps them.
TEST(HubAnswers, FeedsMergeByTimeWithoutDuplicatesAndTheNewsNeedsItsType) {
    namespace hub = game::views::nestaraHub;
    // A bare table is enough here: the take functions work on the record they are given, and their
    // last argument is the time stored as lastUpdate.
    Value online = tbl({});
    auto entry = [](const char* un, double ts, const char* act) { return tbl({{"UN", un}, {"TS", ts}, {"ACT", act}}); };
    hub::takeFriendsFeed(online, tbl({{"FEED", arr({entry("b", 20, "gold"), entry("a", 10, "gift"), entry("c", 20, "gift")})}}), 100);
    // Joins the UN fields of a stored list into one string. The record is captured by reference,
    // so each call sees the result of the latest answer.
    auto names = [&online](const char* key) {
        std::string s;
        const Value l = online[key]["list"];
        for (size_t i = 1; i <= l.length(); ++i) s += l[static_cast<int>(i)]["UN"].toString();
        return s;
    };
    EXPECT_EQ(names("friendsFeed"), "abc") << "ascending time stamps, equal ones in answer order";
    EXPECT_EQ(online["friendsFeed"]["lastUpdate"].toNumber(), 100);
    hub::takeFriendsFeed(online, tbl({{"FEED", arr({entry("a", 10, "gift"), entry("b", 20, "gold")})}}), 200);
    EXPECT_EQ(names("friendsFeed"), "abc") << "a repeated answer adds nothing";
    EXPECT_EQ(online["friendsFeed"]["lastUpdate"].toNumber(), 200);
    // The first entry shares name and time with a stored one but not the activity, so it counts as
    // new. The other two have a number as the name and a text as the time, and both are skipped.
    hub::takeFriendsFeed(online, tbl({{"FEED", arr({entry("a", 10, "adopted"), tbl({{"UN", 5}, {"TS", 1}}),
                                                     tbl({{"UN", "x"}, {"TS", "soon"}})})}}), 300);
    EXPECT_EQ(names("friendsFeed"), "aabc") << "another activity is another entry; malformed ones are skipped";
    Value more = arr({});
    // Five entries join the four stored ones, which makes nine. One has to go, and it is one of
    // the two oldest, both named a.
    for (int i = 0; i < 5; ++i) more.table()->append(entry("z", 30 + i, "gift"));
    hub::takeFriendsFeed(online, tbl({{"FEED", more}}), 400);
    EXPECT_EQ(names("friendsFeed").size(), hub::kMaxFeed);
    EXPECT_EQ(names("friendsFeed"), "abczzzzz") << "the oldest go past eight";
    hub::takeFriendsFeed(online, tbl({}), 500);
    EXPECT_EQ(online["friendsFeed"]["lastUpdate"].toNumber(), 500) << "an answer without a feed still counts";

    hub::takePhilanthropists(online, tbl({{"PHILS", arr({tbl({{"UN", "p"}, {"TS", 5}}), tbl({{"UN", "q"}, {"TS", 1}}),
                                                         tbl({{"UN", "p"}, {"TS", 5}})})}}), 600);
    // The second p has the same name and time and is dropped; q, stamped 1, sorts before p,
    // stamped 5.
    EXPECT_EQ(names("phils"), "qp");

    hub::takeNews(online, tbl({{"popularEgg", "ember"}, {"popularItem1", "tangelo"}}), 700);
    EXPECT_EQ(online["vantorelNews"]["popularEgg"].toString(), "normal") << "without NT only the time changes";
    EXPECT_EQ(online["vantorelNews"]["lastUpdate"].toNumber(), 700);
    // The numbered fields are gathered into lists without gaps: items 1 and 3 become two
    // neighbouring entries, and spotlight2 alone becomes the first and only spotlight.
    hub::takeNews(online, tbl({{"NT", 1}, {"popularEgg", "ember"}, {"popularItem1", "tangelo"}, {"popularItem3", "bk_002"},
                               {"spotlight2", "coral"}}), 800);
    const Value n = online["vantorelNews"];
    EXPECT_EQ(n["popularEgg"].toString(), "ember");
    EXPECT_EQ(platform::jsonEncode(n["popularItems"]), "[\"tangelo\",\"bk_002\"]");
    EXPECT_EQ(platform::jsonEncode(n["spotlight"]), "[{\"eggtype\":\"coral\"}]");
    // NT is present this time, so the answer counts as news, but a field it lacks does not fall
    // back to "normal".
    hub::takeNews(online, tbl({{"NT", 2}}), 900);
    EXPECT_EQ(online["vantorelNews"]["popularEgg"].toString(), "ember") << "kept when the answer has none";
}

}  // namespace
