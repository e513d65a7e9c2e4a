// The hatch meter on the started game: the display rule (full, filling, no health, a stage of no
// growth), the presses and their events, and a shared egg's connection check against a server on
// 127.0.0.1.
#include "game/dialogs/app_fixture.h"

#include <functional>

#include "game/online/addonNestara.h"
#include "platform/app/services.h"
#include "game/comps/meters/meterHatch.h"
#include "game/views/care/vGame.h"
#include "platform/display/textobject.h"
#include "platform/net/http.h"
#include "platform/net/socket.h"
#include "support/display_find.h"
#include "support/real_time.h"

using namespace testdialogs;
using comps::meterHatch;

namespace {

struct MeterHatchTest : AppFixture {
    std::shared_ptr<meterHatch> meter;
    std::vector<std::string> events;  // "forcegrow:<id>" / "forcehatch:<id>"
    std::vector<bool> loadingAtDispatch;
    std::vector<platform::ListenerId> ids;
    void SetUp() override {
        AppFixture::SetUp();
        for (const char* name : {"forcegrow", "forcehatch"})
            ids.push_back(platform::runtime().addEventListener(name, [this, name](const Value& e) -> Value {
                events.push_back(std::string(name) + ":" + e["id"].toString(""));
                loadingAtDispatch.push_back(app->isLoading());
                return {};
            }));
    }
    void TearDown() override {
        for (auto id : ids) platform::runtime().removeEventListener(id);
        if (meter) meter->destroy();
        platform::net::setNetworkStatusOverride(std::nullopt);
        AppFixture::TearDown();
    }
    // An egg in the given stage with the given points, health and stage growth.
    std::shared_ptr<data::models::modelEgg> eggAt(int stage, double points, double hp = 100) {
        auto e = watchedEgg("galaxy");
        e->unwatch();  // the stat engine leaves its events alone
        e->data.set("growthStage", stage);
        e->data.set("growthLevel", points);
        e->data.set("hp", hp);
        return e;
    }
    void show(const std::shared_ptr<data::models::modelEgg>& e) {
        meter = meterHatch::create(tbl({}));
        meter->setEgg(e);
        meter->update();
    }
    // Frames, at the server's pace while it is asked, until cond holds (a generous bound of real time).
    static bool waitFor(const std::function<bool()>& cond) {
        return testsupport::waitFor(cond, [] { testsupport::runPaced(20); });
    }
    static bool shown(const platform::DisplayObjectPtr& o) { return o && o->isVisible(); }
};

// A shown text only.
platform::TextObject* findText(const platform::DisplayObjectPtr& o, const std::string& s) { return testsupport::findText(o, s, true); }

}  // namespace

TEST_F(MeterHatchTest, TheCareSceneShowsItOverItsEgg) {
    auto care = std::dynamic_pointer_cast<game::views::vGame>(app->currentView);
    ASSERT_TRUE(care && care->hatchMeter);
    EXPECT_EQ(care->hatchMeter->egg, care->egg);
    EXPECT_TRUE(care->hatchMeter->ui->isVisible());
    EXPECT_TRUE(shown(care->hatchMeter->bg));  // a new egg: the fill, no button
}

TEST_F(MeterHatchTest, TheDisplayRuleShowsTheFillOrTheRightButton) {
    auto probe = watchedEgg("galaxy");
    Value stages = probe->bodydata["stages"];
    const int last = static_cast<int>(stages.length());
    ASSERT_GE(last, 2);
    const double growth1 = stages[1]["growth"].toNumber(), growthLast = stages[last]["growth"].toNumber();
    struct Case {
        int stage;
        double points, hp;
        bool fill, grow, hatch;
    };
    const Case cases[] = {
        {1, growth1 - 1, 100, true, false, false},   // one point short: the fill
        {1, growth1, 100, false, true, false},       // full, stages remain: grow
        {last, growthLast, 100, false, false, true}, // the last full: hatch
        {last, growthLast, 0, false, false, false},  // no health: no button even when full
        {last, growthLast + 500, 100, false, false, true},
    };
    for (const auto& c : cases) {
        show(eggAt(c.stage, c.points, c.hp));
        EXPECT_EQ(shown(meter->bg), c.fill) << c.stage << " " << c.points;
        EXPECT_EQ(shown(meter->growAnimation), c.grow) << c.stage << " " << c.points;
        EXPECT_EQ(shown(meter->hatchEggAnimation), c.hatch) << c.stage << " " << c.points << " " << c.hp;
        EXPECT_GE(meter->fill, 0);
        EXPECT_LE(meter->fill, 1);
        meter->destroy();
    }
    // A stage that needs no growth counts as full (no division by zero, the fill stays in 0..1).
    auto e = eggAt(1, 0);
    Value body = Value(e->bodydata.table()->deepCopy());
    body["stages"][1].set("growth", 0);
    e->bodydata = body;
    show(e);
    EXPECT_TRUE(shown(meter->growAnimation));
    EXPECT_DOUBLE_EQ(meter->fill, 1);
    // Forced, the hatch button shows in the last stage before it is full.
    auto f = eggAt(last, 0);
    show(f);
    EXPECT_FALSE(shown(meter->hatchEggAnimation));
    meter->forceButton(true);
    meter->update();
    EXPECT_TRUE(shown(meter->hatchEggAnimation));
}

// A forced timer counts from the wall clock, as the egg's creation time does: the egg is due at once,
// however long the program has run.
TEST_F(MeterHatchTest, AForcedTimerIsDueNowByTheWallClock) {
    auto e = eggAt(1, 0);
    show(e);
    const double wall = 1.8e9;
    platform::engine().clock.setWallSeconds(wall);
    meter->enableTimer(Value(600), true);
    EXPECT_TRUE(meter->forcedtime);
    ASSERT_TRUE(meter->createtime.isNumber());
    EXPECT_NEAR(meter->createtime.toNumber() + meter->hatchtime.toNumber(), wall, 1);
    // Not forced: the egg's own creation time.
    e->data.set("created", wall - 50);
    meter->enableTimer(Value(600), false);
    EXPECT_FALSE(meter->forcedtime);
    EXPECT_DOUBLE_EQ(meter->createtime.toNumber(), wall - 50);
}

TEST_F(MeterHatchTest, PressesDispatchOrCallBackAndASickEggDoesNotGrow) {
    Log::debugLevel = Log::LEVEL_INFO;
    auto e = eggAt(1, 0);
    show(e);
    meter->hatchButtonPressed();
    meter->growButtonPressed();
    EXPECT_EQ(events, (std::vector<std::string>{"forcehatch:" + e->_id, "forcegrow:" + e->_id}));
    EXPECT_TRUE(log.has("meterHatch hatchButton pressed"));
    e->data.set("sickness", "cold");
    meter->growButtonPressed();
    EXPECT_EQ(events.size(), 2u);
    int called = 0;
    meter->forceButton(true, [&] { ++called; });
    meter->hatchButtonPressed();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(MeterHatchTest, ASharedEggChecksTheConnectionFirst) {
    // The network poller of the platform's services steps the loopback exchange.
    platform::ServicesOptions services;
    services.silentAudio = true;
    platform::installServices(services);
    platform::net::setNetworkStatusOverride(platform::net::NetworkStatus{true, false, "test"});
    std::vector<std::shared_ptr<platform::net::TcpSocket>> peers;
    auto server = platform::net::TcpServer::create({}, [&](platform::net::TcpServer&, std::shared_ptr<platform::net::TcpSocket> s) {
        s->send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        peers.push_back(s);
    });
    ASSERT_TRUE(server->listen());
    const std::string up = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
    auto e = eggAt(1, 0);
    e->data.set("isMultiplayer", true);
    show(e);
    // Connected: the overlay is down before the grow goes out (its receiver never takes it down).
    app->nestara->probeUrl = up;
    meter->growButtonPressed();
    EXPECT_TRUE(app->isLoading());
    waitFor([&] { return !events.empty(); });
    ASSERT_EQ(events, (std::vector<std::string>{"forcegrow:" + e->_id}));
    EXPECT_EQ(loadingAtDispatch, (std::vector<bool>{false}));
    run(500);
    EXPECT_FALSE(app->isLoading());
    // Refused: the "no internet" popup and nothing else.
    auto gone = platform::net::TcpServer::create({}, [](platform::net::TcpServer&, std::shared_ptr<platform::net::TcpSocket>) {});
    ASSERT_TRUE(gone->listen());
    const std::string down = "http://127.0.0.1:" + std::to_string(gone->port()) + "/";
    gone->close();
    gone = nullptr;
    app->nestara->probeUrl = down;
    meter->hatchButtonPressed();
    waitFor([] { return findText(platform::display::stage(), L("MULTIPLAYER_NO_INTERNET")) != nullptr; });
    EXPECT_TRUE(findText(platform::display::stage(), L("MULTIPLAYER_NO_INTERNET")));
    EXPECT_EQ(events.size(), 1u);
    run(500);
    EXPECT_FALSE(app->isLoading());
}

TEST_F(MeterHatchTest, TimeTextsPutAGapAfterEachUnitLetterOnly) {
    show(eggAt(1, 0));
    auto digits = meter->writeTime("12");
    auto mixed = meter->writeTime("1d2h");
    ASSERT_EQ(digits->numChildren(), 2);
    ASSERT_EQ(mixed->numChildren(), 4);
    const double w1 = digits->child(1)->contentWidth();
    EXPECT_NEAR(digits->child(1)->x(), w1 / 2, 1e-9);
    EXPECT_NEAR(digits->child(2)->x() - digits->child(1)->x(), w1, 1e-9);
    // After the "d" the next glyph stands a further 30 points on.
    const double wd = mixed->child(2)->contentWidth();
    EXPECT_NEAR(mixed->child(3)->x() - mixed->child(2)->x(), wd + 30, 1e-9);
    EXPECT_EQ(meter->writeTime("")->numChildren(), 0);
}
