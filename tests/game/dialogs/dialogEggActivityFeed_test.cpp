// The shared egg's activity report: which entries become lines (newer than the last look, newest
// first), the made-up lines that fill it to five, the peers' values shown as plain text, the take
// button only with the general subtitle, the hatch dialog after an egg hatched elsewhere, and the
// take button's connection probe against a server of the test's own on 127.0.0.1.
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/dialogs/app_fixture.h"

#include <chrono>
#include <set>
#include <thread>

#include "game/online/addonNestara.h"
#include "game/comps/dialogs/dialogEggActivityFeed.h"
#include "game/hatch/dialogHatch.h"
#include "game/online/sharedEggs.h"
#include "game/util/textBox.h"
#include "platform/net/http.h"
#include "platform/net/net.h"
#include "platform/value/format.h"
#include "platform/net/socket.h"
#include "support/real_time.h"

using namespace testdialogs;
using comps::dialogEggActivityFeed;

namespace {

struct FeedTest : AppFixture {
    std::shared_ptr<data::models::modelEgg> egg;
    double now = 0;
    void SetUp() override {
        AppFixture::SetUp();
        egg = watchedEgg("galaxy");
        ASSERT_TRUE(egg);
        now = std::floor(platform::engine().clock.wallSeconds());
        egg->data.set("isMultiplayer", true);
        egg->data.set("MultiplayerCreator", "Rosa");
        egg->data.set("MultiplayerId", "egg42");
        egg->data.set("currentOwner", "Rosa");
        egg->data.set("lastFeedCheck", 0);
        egg->data.set("MultiEggFeed", platform::arr({}));
    }
    // n entries, one second apart, oldest first as they arrive.
    void feedOf(int n, double kind = 8) {
        Value feed = platform::arr({});
        for (int i = 0; i < n; ++i)
            feed.set(i + 1, tbl({{"user", "Rosa"}, {"activityId", kind}, {"timestamp", now - 100 + i}}));
        egg->data.set("MultiEggFeed", feed);
    }
    static bool isFake(const std::string& line) {
        for (int i = 1; i <= 20; ++i) {
            char key[40];
            std::snprintf(key, sizeof key, "MULTIPLAYER_FAKE_ACTIVITY_%02d", i);
            if (line == platform::format(L(key), {Value("Pip")})) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(FeedTest, NewEntriesBecomeLinesAndMadeUpOnesFillTheReportToFive) {
    struct Case {
        int entries, lines, fakes;
    };
    for (const Case& c : {Case{0, 5, 5}, Case{3, 5, 2}, Case{7, 7, 0}}) {
        SCOPED_TRACE(c.entries);
        egg->data.set("lastFeedCheck", 0);
        feedOf(c.entries);
        auto d = dialogEggActivityFeed::open(egg);
        ASSERT_TRUE(d && d->built);
        ASSERT_EQ(static_cast<int>(d->lines.size()), c.lines);
        EXPECT_EQ(d->fakeLines, c.fakes);
        std::set<std::string> distinct(d->lines.begin(), d->lines.end());
        int fakes = 0;
        for (const auto& l : d->lines) fakes += isFake(l);
        EXPECT_EQ(fakes, c.fakes);
        if (c.entries == 0) {
            EXPECT_EQ(distinct.size(), 5u) << "the made-up lines are all different";
        }
        ASSERT_TRUE(d->list);
        EXPECT_EQ(d->list->view()->numChildren(), c.lines);
        d->destroy();
    }
    // The feed stays stored newest first; the look is noted, so a second report only makes up lines.
    Value feed = egg->data["MultiEggFeed"];
    EXPECT_GT(feed[1]["timestamp"].toNumber(), feed[2]["timestamp"].toNumber());
    EXPECT_EQ(egg->data["lastFeedCheck"].toNumber(), std::floor(platform::engine().clock.wallSeconds()));
    auto again = dialogEggActivityFeed::open(egg);
    EXPECT_EQ(again->fakeLines, 5);
    again->destroy();
}

TEST_F(FeedTest, EachKindOfEntryReadsAsItsTextWithThePeersValuesAsPlainText) {
    struct Case {
        double kind;
        Value extra;
        std::string expected;
    };
    const std::string mark = "{Zip*} <3";
    const Case cases[] = {
        {2, Value(), platform::format(L("MP_ACTIVITY_DIED"), {Value("Pip")})},
        {16, platform::arr({"Pip", mark}), platform::format(L("MP_ACTIVITY_RENAME"), {Value("Rosa"), Value("Pip"), Value(mark)})},
        {5, platform::arr({"no_such_food"}), platform::format(L("MP_ACTIVITY_FED"), {Value("Rosa"), Value("Pip"), Value(L("MYSTERY_FOOD"))})},
        {13, Value(), L("MP_ACTIVITY_SPOILED")},
        {99, Value(), "UNKNOWN ACTIVITY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string line = dialogEggActivityFeed::setUpActivityText(Value(c.kind), Value("Rosa"), Value("Pip"), c.extra);
        EXPECT_EQ(util::textBox::unescapeMarkup(line), c.expected);
        // Drawn, the peer's marks are characters of the text, never mark-up.
        auto ft = util::textBox::createFormattedText(tbl({{"text", line}, {"width", 600}}));
        std::string drawn;
        auto g = ft->group();
        for (int i = 2; i <= g->numChildren(); ++i) {
            auto piece = std::dynamic_pointer_cast<platform::Group>(g->child(i));
            auto t = std::dynamic_pointer_cast<platform::TextObject>(piece->child(piece->numChildren()));
            drawn += t->text();
        }
        EXPECT_EQ(drawn, c.expected);
        g->removeSelf();
    }
}

TEST_F(FeedTest, TheTakeButtonComesWithTheGeneralSubtitleAndAHatchedEggOpensTheHatchDialog) {
    for (bool back : {true, false}) {
        SCOPED_TRACE(back);
        egg->data.set("playerNotSeenFeed", back);
        auto d = dialogEggActivityFeed::open(egg);
        ASSERT_TRUE(d->built);
        EXPECT_EQ(d->takeButton != nullptr, !back);
        EXPECT_FALSE(egg->data["playerNotSeenFeed"].truthy()) << "the flag is cleared";
        if (d->takeButton) {
            // Fault mended: on the frame's corner the button lay over the report; it stands under
            // the frame, on the screen, at its right end.
            const auto t = d->takeButton->contentBounds(), f = d->background->contentBounds();
            EXPECT_GE(t.yMin, f.yMax) << "under the report's frame";
            EXPECT_LE(t.yMax, AS().screen.bottom);
            EXPECT_LE(t.xMax, f.xMax);
            EXPECT_GT(t.xMin, (f.xMin + f.xMax) / 2) << "at its right end";
        }
        d->destroy();
    }
    // Closed by a tap on the dimming rectangle (away from the list and the picture) or by the back
    // key: the report is outside the dialog stack, and the key must not pass it to the scene under it.
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "tap on the dimming");
        egg->data.set("MultiplayerHatch", true);
        auto d = dialogEggActivityFeed::open(egg);
        run(100);
        const auto view = app->currentView;
        if (byBackKey) backKey();
        else tap(40, 600);
        run(100);
        EXPECT_TRUE(d->destroyed());
        EXPECT_EQ(app->currentView, view) << "the scene under the report stays";
        auto hatch = std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog());
        EXPECT_TRUE(hatch) << "closing the report of an egg hatched elsewhere opens the hatch dialog";
        if (hatch) addons::addonDialog::closeDialog(Value(hatch->id));
        run(200);
    }
}

namespace {

// The take button's probe against a local server: answering, refusing or never answering.
struct TakeProbeTest : FeedTest {
    std::vector<std::shared_ptr<platform::net::TcpSocket>> peers;
    std::shared_ptr<platform::net::TcpServer> server;
    void SetUp() override {
        FeedTest::SetUp();
        platform::net::setNetworkStatusOverride(platform::net::NetworkStatus{true, false, "test"});
    }
    void TearDown() override {
        platform::net::setNetworkStatusOverride(std::nullopt);
        if (server) server->close();
        peers.clear();
        FeedTest::TearDown();
    }
    // Frames (at the server's pace while it is asked) until the overlay is down (a generous bound).
    void runUntilLoaded() {
        testsupport::waitFor([&] { return !app->isLoading(); }, [] {
            // The network's poller, as the runner's frame step drives it.
            platform::net::http().poll();
            platform::net::sockets().step();
            testsupport::runPaced(20);
        });
    }
};

}  // namespace

TEST_F(TakeProbeTest, EveryAnswerOfTheProbeHidesTheOverlay) {
    enum class Server { Answers, Refuses, Silent };
    struct Case {
        Server server;
        bool connectionPopup;
    };
    for (const Case& c : {Case{Server::Answers, false}, Case{Server::Refuses, true}, Case{Server::Silent, true}}) {
        SCOPED_TRACE(static_cast<int>(c.server));
        peers.clear();
        server = platform::net::TcpServer::create({}, [&](platform::net::TcpServer&, std::shared_ptr<platform::net::TcpSocket> s) {
            if (c.server == Server::Answers) s->send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            peers.push_back(s);
        });
        ASSERT_TRUE(server->listen());
        app->nestara->probeUrl = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
        if (c.server == Server::Refuses) server->close();
        egg->data.set("playerNotSeenFeed", false);
        auto d = dialogEggActivityFeed::open(egg);
        ASSERT_TRUE(d->takeButton);
        run(300);
        tapOn(*d->takeButton);
        run(20);
        EXPECT_TRUE(d->destroyed()) << "the report closes before the probe answers";
        // real time: the probe's time-out is the network's, so the wait is real
        const auto start = std::chrono::steady_clock::now();
        runUntilLoaded();
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();  // real time: as above
        EXPECT_FALSE(app->isLoading());
        if (c.server == Server::Silent) {
            EXPECT_GE(waited, 4.5) << "not connected only after the 5 s time-out";
        }
        auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        if (c.connectionPopup) {
            ASSERT_TRUE(p);
            EXPECT_EQ(p->args["title"]["text"].toString(""), L("MP_EGG_CONNECTION_ERROR"));
        } else {
            // Connected: the take went to the online world, which refuses without the library; the
            // lock's check explains that, and the take adds no second message.
            ASSERT_TRUE(p);
            EXPECT_EQ(p->args["title"]["text"].toString(""), L("MP_EGG_CONNECTION_ERROR"));
        }
        if (p) p->close(tbl({{"force", true}}));
        run(600);
        server->close();
    }
}

namespace {

// While the shared eggs' refresh waits (a resume without a connection left its code -2), the
// report card's take answers as every road that waits on it does (online::explainRefreshWait): the
// result dialog says why, and its OK starts the refresh (it said "Updating eggs" and started
// nothing, so it said so for good until the player left the nursery).
TEST_F(TakeProbeTest, WhileTheRefreshWaitsTheTakeSaysWhy) {
    server = platform::net::TcpServer::create({}, [&](platform::net::TcpServer&, std::shared_ptr<platform::net::TcpSocket> s) {
        s->send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        peers.push_back(s);
    });
    ASSERT_TRUE(server->listen());
    app->nestara->probeUrl = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
    user()->data["nestara"].set("userName", "Pip");
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    app->waitForMPEggUpdate = true;
    app->session.set("MPUpdateResultCode", -2);
    egg->data.set("playerNotSeenFeed", false);
    auto d = dialogEggActivityFeed::open(egg);
    ASSERT_TRUE(d && d->takeButton);
    run(300);
    tapOn(*d->takeButton);
    runUntilLoaded();
    run(200);
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p) << "a dialog says why";
    EXPECT_EQ(p->args["title"]["text"].toString(""), L("nestaraUnavailableUnreachableDialogTitle"));
    EXPECT_FALSE(app->isLoading());
    tapOn(*p->button("ok"));
    run(600);
    EXPECT_FALSE(app->isLoading());
    app->waitForMPEggUpdate = false;
}

}  // namespace
