// The application's dispatch of online results: the server's version kept, only a visit's success
// starting a visit (from a house that passes the checks), the refresh back-dated on a pushed
// maintenance answer, and answers cut or refused before any listener.
#include <gtest/gtest.h>

#include <cmath>

#include "game/online/addonNestara.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"
#include "game/online/requests.h"
#include "platform/core/engine.h"
#include "support/online_test_library.h"

namespace {

namespace nr = data::nestara;
using platform::tbl;
using platform::Value;

// A house the visit checks accept: one egg in basket 2.
Value house() {
    // The empty first entry puts the egg at index 2, matching its slot. The tables are built anew
    // on each call, so a visit that changes its house cannot affect the next case.
    return tbl({{"activeHouse", 1},
                {"_id", "OTHER"},
                {"houses", tbl({{"hHouse1", tbl({{"_id", "hHouse1"}, {"housetype", 1}})}})},
                {"eggs", platform::arr({tbl(), tbl({{"_id", "Eg1__"}, {"slot", 2}, {"eggtype", 1}, {"name", "Visitor"}})})}});
}

// Answers come at once from a test library instead of a server, so the tests read got straight
// after the call without playing any time.
struct DispatchTest : testdialogs::AppFixture {
    std::shared_ptr<testonline::TestLibrary> lib;
    // Read when the library is asked, not when the lambda is installed, so a test must set it
    // before it sends.
    Value next;  // the library's next answer
    std::vector<Value> got;
    std::vector<bool> visitingWhenHeard;
    void SetUp() override {
        AppFixture::SetUp();
        lib = testonline::answer([this](const char*, const Value&) { return next; });
    }
    void TearDown() override {
        // A failed assertion can leave a visit open, so it is closed before the base TearDown.
        if (app->manager->isVisiting()) app->manager->leaveVisitMode();
        // The installed lambda holds this and must not outlive the fixture.
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    // Notes whether a visit is running at the moment the result is heard, which shows the order of
    // the two and not just the end state.
    online::ResultFn listener() {
        return [this](const Value& r) {
            got.push_back(r);
            visitingWhenHeard.push_back(app->manager->isVisiting());
        };
    }
    // The returned Value refers to the user's own table, so set() on it changes the data the
    // application reads.
    Value nestara() { return user()->data["nestara"]; }
};

TEST_F(DispatchTest, OnlyASuccessOfAVisitRequestStartsAVisitAndOnlyWithAHouse) {
    using Send = std::function<void(online::ResultFn)>;
    // code is what the library answers and heard is what the listener gets. They differ for a
    // visit without a house: kResultSuccess goes in and kResultProfileDataError comes out.
    struct Case {
        const char* what;
        Send send;
        int code;
        bool withHouse;
        bool visits;
        int heard;
    };
    const Send visit = [](online::ResultFn l) { online::socialActionVisit(tbl({{"UN", "rosa"}}), l); };
    const Send randomEgg = [](online::ResultFn l) { online::socialActionGetRandomEgg(tbl({{"RID", 3}}), l); };
    const Send heart = [](online::ResultFn l) { online::socialActionHeartEgg(tbl({{"UN", "rosa"}, {"B", 2}}), l); };
    const Send news = [](online::ResultFn l) { online::socialActionGetNews(Value(), l); };
    const Case cases[] = {
        {"a visit with a house", visit, nr::kResultSuccess, true, true, nr::kResultSuccess},
        {"a visit without one", visit, nr::kResultSuccess, false, false, nr::kResultProfileDataError},
        {"a random egg with a house", randomEgg, nr::kResultSuccess, true, true, nr::kResultSuccess},
        {"a failed visit carrying a house", visit, nr::kResultProfileNotFound, true, false, nr::kResultProfileNotFound},
        {"a heart carrying a house", heart, nr::kResultSuccess, true, false, nr::kResultSuccess},
        {"news carrying a house", news, nr::kResultSuccess, true, false, nr::kResultSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        got.clear();
        visitingWhenHeard.clear();
        // All cases carry the same UN and RID, so what decides is the request, the code and the
        // house, not the other fields.
        Value data = tbl({{"UN", "rosa"}, {"RID", 3}});
        if (c.withHouse) data.set("sharedData", house());
        next = tbl({{"resultcode", c.code}, {"resultdata", data}});
        c.send(listener());
        // Stops the test if nothing was heard, since the lines below read the first entry of both
        // vectors.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]["resultcode"].toNumber(), c.heard);
        EXPECT_EQ(visitingWhenHeard[0], c.visits) << "the visit starts before the listener runs";
        EXPECT_EQ(app->manager->isVisiting(), c.visits);
        // A visit left open would make isVisiting() true for the next case, whatever its answer
        // did.
        if (app->manager->isVisiting()) app->manager->leaveVisitMode();
    }
}

TEST_F(DispatchTest, TheServerVersionOnlyRisesAndOnlyWithAWholeNumberInRange) {
    struct Case {
        Value cv;
        double kept;
    } cases[] = {{Value(5), 5}, {Value(4), 5}, {Value(7), 7}, {Value(7.5), 7}, {Value("9"), 7}, {Value(1e9), 7}, {Value(-3), 7}};
    // Set once before the loop, so each row builds on the one before and their order matters: 0
    // rises to 5, 4 leaves 5, 7 raises it, and then 7.5, the text "9", 1e9 and -3 all leave 7.
    nestara().set("serverVersion", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cv.describe());
        got.clear();
        next = tbl({{"resultcode", 0}, {"resultdata", tbl({{"CV", c.cv}})}});
        online::socialActionGetNews(Value(), listener());
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(nestara()["serverVersion"].toNumber(), c.kept);
    }
}

// With a delay of 600 s, a refresh 10 s or 599 s old is moved back to 601 s, one second past the
// delay. One that is 700 s old is already past it and stays.
TEST_F(DispatchTest, APushedMaintenanceAnswerBackDatesOnlyARecentRefresh) {
    data::models::modelUser::B.set("nestaraRefreshDelay", 600);
    const double now = std::floor(platform::engine().clock.wallSeconds());
    struct Case {
        double ago;
        double after;  // seconds before now
    } cases[] = {{10, 601}, {599, 601}, {700, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ago);
        nestara().set("lastRefresh", now - c.ago);
        // Pushed by the library with no request pending, so this path does not depend on a
        // listener.
        lib->push(nr::resultRecord("toplists", nr::kResultUnavailableMaintenance));
        // The tolerance of 1 s allows for rounding and for the clock moving on between the two
        // readings.
        EXPECT_NEAR(now - nestara()["lastRefresh"].toNumber(), c.after, 1);
    }
}

TEST_F(DispatchTest, AnswersAreCutOrRefusedBeforeAnyListener) {
    struct Case {
        const char* what;
        Value answer;
        int code;
    };
    const Case cases[] = {
        {"a code with a fraction", tbl({{"resultcode", 0.5}}), nr::kResultUnavailableUnreachable},
        {"no code", tbl({{"resultdata", tbl()}}), nr::kResultUnavailableUnreachable},
        {"result data a text", tbl({{"resultcode", 0}, {"resultdata", "x"}}), nr::kResultUnavailableUnreachable},
        {"a long text", tbl({{"resultcode", 0}, {"resultdata", tbl({{"NT", std::string(10000, 'n')}})}}), nr::kResultSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        got.clear();
        next = c.answer;
        online::socialActionGetNews(Value(), listener());
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]["resultcode"].toNumber(), c.code);
        // None of the answers here holds a request name, so it is filled in on the way to the
        // listener, for refused answers too.
        EXPECT_EQ(got[0]["request"].str(), "getnews");
        if (c.code == nr::kResultSuccess) {
            // 10000 characters go in and exactly the limit comes out: too long a text is
            // shortened, and the answer still counts as a success.
            EXPECT_EQ(got[0]["resultdata"]["NT"].str().size(), addons::addonNestara::kMaxAnswerText);
        }
    }
    // A long list is cut too.
    got.clear();
    Value feed = platform::arr({});
    // 1000 entries exceed the limit for lists, so the feed is cut to kMaxAnswerEntries and not
    // refused.
    for (int i = 0; i < 1000; ++i) feed.table()->append(tbl({{"UN", "u"}}));
    next = tbl({{"resultcode", 0}, {"resultdata", tbl({{"FEED", feed}})}});
    online::socialActionGetFeed(tbl({{"UN", "me"}, {"UL", platform::arr({"a"})}}), listener());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["resultdata"]["FEED"].length(), addons::addonNestara::kMaxAnswerEntries);
}

}  // namespace
