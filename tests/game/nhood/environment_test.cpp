// The environmental effects as one service on the started game: the neighbourhood borrows the
// weather layer's groups and gives them back, sky events are drawn by the clock's hour and their
// check timer's counters, the developer's forced environment answers for the date, the hemisphere
// and the weather, suspend keeps the layer's state, and the neighbourhood's tutorial stores its
// first step.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/addons/addonEnvEffects.h"
#include "game/comps/weather/skyDecor.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/data/tuning/balancing.h"
#include "game/data/environmentalEvents.h"
#include "game/dialogs/app_fixture.h"
#include "game/tutorial/tNhood.h"
#include "game/util/random.h"
#include "game/views/nhood/vNhood.h"

namespace {

using platform::tbl;
using platform::Value;
using game::views::vNhood;
// The scene holds its machine through the tutorial seam; the tests read the machine itself.
std::shared_ptr<tutorial::tNhood> machineOf(const vNhood& v) { return std::dynamic_pointer_cast<tutorial::tNhood>(v.tut); }
namespace env = addons::addonEnvEffects;
namespace events = data::environmentalEvents;

// Seconds of a local time on 10 March 2026.
double localAt(int hour) {
    // Zero-initialising tm leaves minutes and seconds at 0. tm_year counts from 1900 and tm_mon
    // from 0, so 126 and 2 mean March 2026; tm_isdst at -1 lets mktime work out daylight saving.
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 2;
    tm.tm_mday = 10;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return static_cast<double>(std::mktime(&tm));
}

// Runs each test as a development build, since debugSpawn and debugSetEnvironment refuse in a live
// one. The base SetUp comes first because it provides app; TearDown clears the forced environment
// and restores env before the base takes the app down.
struct EnvironmentTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    double savedEnv = 0;
    void SetUp() override {
        testdialogs::AppFixture::SetUp();
        savedEnv = app->env;
        app->env = qvl1100::qvApplicationBase::ENV_DEV;
    }
    void TearDown() override {
        app->session.set("debug_weather_args", Value());
        app->env = savedEnv;
        testdialogs::AppFixture::TearDown();
    }
    std::shared_ptr<vNhood> current() { return std::dynamic_pointer_cast<vNhood>(app->getCurrentView()); }
    std::shared_ptr<comps::weatherVFX> vfx() { return app->enveffects ? app->enveffects->vfx : nullptr; }
};

TEST_F(EnvironmentTest, TheNeighbourhoodBorrowsTheWeatherGroupsAndGivesThemBack) {
    auto layer = vfx();
    ASSERT_TRUE(layer);
    app->gotoView("views.vNursery");
    run(1500);
    EXPECT_FALSE(layer->borrowed()) << "the nursery does not hold them";
    app->gotoView("views.vNhood");
    run(1500);
    auto v = current();
    ASSERT_TRUE(v);
    EXPECT_EQ(layer->bg->parent(), v->group());
    // A group draws its children in index order, so a lower index lies further back. The
    // foreground is compared through its parent, because that wrapper, not fg itself, is the child
    // of the scene's group.
    EXPECT_LT(v->group()->indexOf(layer->bg.get()), v->group()->indexOf(v->bgui.get())) << "the background lies behind the world";
    ASSERT_TRUE(layer->fg->parent());
    EXPECT_GT(v->group()->indexOf(layer->fg->parent().get()), v->group()->indexOf(v->gui.get())) << "the foreground in front of it";
    EXPECT_TRUE(layer->running());
    EXPECT_EQ(layer->lastView(), "nhood");
    EXPECT_EQ(layer->weather(), env::getWeather().first) << "the day's weather is on show";
    EXPECT_FALSE(app->enveffects->timePaused());
    // A neighbourhood opened from a neighbourhood (the end of a trip at the dock) keeps them: the
    // closing one gives back only what it still holds.
    app->gotoView("views.vNhood", tbl({{"noCollapse", true}}));
    run(1500);
    // v is kept until after this comparison: while the old scene is still held its address cannot
    // be reused, so next != v really means a new scene. Both references are dropped before leaving
    // so that they do not keep the scenes alive.
    auto next = current();
    ASSERT_TRUE(next && next != v);
    EXPECT_EQ(layer->bg->parent(), next->group());
    EXPECT_TRUE(layer->borrowed());
    v = nullptr;
    next = nullptr;
    app->gotoView("views.vNursery");
    run(1500);
    EXPECT_FALSE(layer->borrowed()) << "the groups went home with the scene";
    EXPECT_EQ(layer->bg->parent(), layer->home);
}

TEST_F(EnvironmentTest, SkyEventsComeByTheHourAndShowInTheSceneHoldingTheGroups) {
    struct Case {
        int hour;
        const char* type;
        std::set<std::string> names;
    };
    for (const Case& c : {Case{10, "common", {"lightning", "rainbow"}}, Case{23, "common", {"lightning", "shootingstar"}},
                          Case{10, "rare", {"doublerainbow", "doorinsky", "flyingsaucer"}},
                          Case{23, "rare", {"meteorshower", "auroraborealis"}}}) {
        // Weather and season stay fixed, so the hour alone decides the set: at 10 the common
        // events are lightning and rainbow, at 23 shootingstar replaces rainbow. Comparing whole
        // sets after 200 draws catches an event that should not come as well as one that fails to.
        // The delay stays below the ten minutes passed in, 600000 ms.
        platform::DateRecord d = platform::localDate(localAt(c.hour));
        std::set<std::string> seen;
        for (int i = 0; i < 200; ++i) {
            const auto drawn = events::spawnEvent(c.type, 10, {d, "sunny", "spring"});
            ASSERT_FALSE(drawn.event.isNil());
            seen.insert(drawn.event["name"].toString());
            EXPECT_GE(drawn.delayMs, 0);
            EXPECT_LT(drawn.delayMs, 10 * 60 * 1000);
        }
        EXPECT_EQ(seen, c.names) << c.type << " at " << c.hour;
    }
    for (int hour : {3, 10, 23})
        EXPECT_TRUE(events::spawnEvent("fake", 10, {platform::localDate(localAt(hour)), "sunny", "spring"}).event.isNil())
            << "the fake event's filter keeps it away at every hour";
    EXPECT_EQ(events::NameToIndex("birthday"), 9);

    // Noon is set before the scene opens so that debugSpawn draws from the day's common events.
    // The draw is still random, which is why the name is read back and the later checks branch on
    // it.
    platform::engine().clock.setWallSeconds(localAt(12));
    app->gotoView("views.vNhood");
    run(1500);
    auto layer = vfx();
    ASSERT_TRUE(layer);
    ASSERT_TRUE(app->enveffects->debugSpawn(true));
    const std::string name = layer->eventShown();
    EXPECT_TRUE(name == "lightning" || name == "rainbow") << name;
    ASSERT_EQ(layer->vfxEvents.size(), 1u);
    EXPECT_EQ(layer->vfxEvents[0]->ui->parent(), layer->bg) << "a background event stands behind the world";
    EXPECT_EQ(layer->vfxEvents[0]->myEvent["name"].toString(), name);
    run(3000);
    // A bolt ends by itself; a rainbow stays until it is tapped or replaced.
    EXPECT_EQ(layer->eventShown(), name == "lightning" ? "" : name);
    app->env = qvl1100::qvApplicationBase::ENV_LIVE;
    EXPECT_FALSE(app->enveffects->debugSpawn(false)) << "not in a live build";
}

TEST_F(EnvironmentTest, TheCheckTimerRollsAfterItsSkipsAndOneWaitingEventPerKind) {
    // A skip of 2 lets two ticks pass and rolls on the third, and a chance of 100 makes a roll
    // succeed, so the ticks below can be counted exactly.
    Value B = data::balancing::B();
    B.set("commonEventCheckSkip", 2);
    B.set("rareEventCheckSkip", 2);
    B.set("commonEventChance", 100);
    B.set("rareEventChance", 100);
    auto fx = app->enveffects;
    fx->commonSkipCnt = fx->rareSkipCnt = 0;
    // A handle that is set means an event is waiting and blocks another roll of its kind. Timers
    // left from the start of the app are therefore cancelled and their handles cleared, or the
    // first checks would see an old event.
    for (auto* h : {&fx->commonSpawnTimerHandle, &fx->rareSpawnTimerHandle})
        if (*h) platform::engine().timers.cancel(*h), *h = nullptr;
    fx->checkForEvent();
    fx->checkForEvent();
    EXPECT_FALSE(fx->commonSpawnTimerHandle) << "no roll before the third tick";
    fx->checkForEvent();
    EXPECT_TRUE(fx->commonSpawnTimerHandle);
    EXPECT_FALSE(fx->rareSpawnTimerHandle) << "a successful common roll puts the due rare roll off";
    auto waiting = fx->commonSpawnTimerHandle;
    fx->checkForEvent();
    EXPECT_TRUE(fx->rareSpawnTimerHandle) << "the rare roll on the next tick";
    // These ticks bring the common counter past its skip of 2 again, so a roll would be due; the
    // unchanged handle shows that the waiting event is what holds it back.
    for (int i = 0; i < 4; ++i) fx->checkForEvent();
    EXPECT_EQ(fx->commonSpawnTimerHandle, waiting) << "no second common event while one waits";
    EXPECT_GT(fx->commonSkipCnt, 2);
}

TEST_F(EnvironmentTest, AForcedEnvironmentAnswersForTheDateTheHemisphereAndTheWeather) {
    auto fx = app->enveffects;
    ASSERT_TRUE(fx->debugSetEnvironment(tbl({{"hemisphere", "south"}, {"timeofday", "night"}, {"season", "winter"}, {"weather", "snow"}})));
    // The forced values come back through the normal lookups: night as hour 1, snow as blizzard,
    // and a month that is winter in the south. Comparing day with day + 1 below works because the
    // forced day is not the last of its month.
    const auto today = env::getDate();
    EXPECT_EQ(today.hour, 1);
    EXPECT_EQ(env::seasonOf("southern", today.month), "winter");
    EXPECT_EQ(env::hemisphereOf(), "southern");
    EXPECT_EQ(env::hemisphereOf("US"), "northern") << "a named country keeps its own";
    EXPECT_EQ(fx->getSeason(), "winter");
    EXPECT_EQ(env::getWeather().first, "blizzard");
    EXPECT_EQ(env::getWeatherData(env::getDate(true, 86400)).weather, "blizzard") << "the forecast shows it too";
    EXPECT_EQ(env::getDate(false, 86400).day, today.day + 1) << "offsets count from the forced date";
    EXPECT_EQ(app->session["houseMonth"].toString(), env::getMonth(today));
    EXPECT_EQ(vfx()->weather(), "blizzard");
    ASSERT_TRUE(fx->debugSetEnvironment(tbl({{"hemisphere", "actual"}, {"timeofday", "actual"}, {"season", "actual"}, {"weather", "actual"}})));
    EXPECT_TRUE(env::debugArgs().isNil()) << "all actual lifts the force";
    EXPECT_EQ(env::getWeather().first, env::getWeatherOfDate(platform::localDate(platform::engine().clock.wallSeconds())).first);
    // A force may name the weather alone. It is set while the build is still a development one, so
    // the switch to live shows that stored arguments are ignored on reading, not just refused on
    // setting.
    ASSERT_TRUE(fx->debugSetEnvironment(tbl({{"weather", "rainy"}})));
    app->env = qvl1100::qvApplicationBase::ENV_LIVE;
    EXPECT_TRUE(env::debugArgs().isNil()) << "a live build never reads the force";
    EXPECT_FALSE(fx->debugSetEnvironment(tbl({{"weather", "sunny"}})));
}

TEST_F(EnvironmentTest, SuspendPausesTheTimersAndResumeBringsBackOnlyARunningLayer) {
    auto fx = app->enveffects;
    auto layer = vfx();
    // Suspend stops the layer in both rounds, but resume restarts it only if it ran before, so a
    // layer that was paused stays paused. resumeTime runs first so that the pause seen after
    // onSuspend comes from the suspend itself.
    for (bool running : {true, false}) {
        if (running) fx->resumeWeather("nhood");
        else fx->pauseWeather();
        fx->resumeTime();
        fx->onSuspend();
        EXPECT_TRUE(fx->timePaused());
        EXPECT_FALSE(layer->running());
        fx->onResume();
        EXPECT_FALSE(fx->timePaused());
        EXPECT_EQ(layer->running(), running);
    }
}

TEST_F(EnvironmentTest, TheNeighbourhoodTutorialKeepsTheGatesShutAndTheHouseTapStoresItsStep) {
    auto user = app->manager->sessionUser();
    // The welcome hands over to "enterhouse" at once; either way the house can be touched and the
    // gates cannot, and the house touch leaves "enterhouse" stored.
    for (const Value& stored : {Value(), Value("enterhouse")}) {
        // tutAll has to be empty here, since a finished whole tutorial would close this one on
        // opening.
        user->data["sess"].set("tutAll", Value());
        user->data["sess"].set("tutHood", stored);
        app->gotoView("views.vNhood");
        run(1500);
        auto v = current();
        ASSERT_TRUE(v && v->tut);
        EXPECT_EQ(machineOf(*v)->step(), "enterhouse") << stored.toString();
        EXPECT_TRUE(v->benabled);
        EXPECT_TRUE(v->disablegates);
        // The touch handlers are called directly, so the refusal has to come from them and not
        // from the routing of touches.
        const std::string before = app->currentView->name;
        v->onNestaraTouch();
        v->onDockTouch();
        run(60);
        EXPECT_EQ(app->currentView->name, before) << "the gates are shut";
        v->onHouseTouch();
        EXPECT_EQ(user->sess("tutHood").toString(), "enterhouse");
        std::weak_ptr<tutorial::tNhood> tut = machineOf(*v);
        run(3000);
        // v still holds the scene here, so its machine may still exist as an object; the destroyed
        // flag then counts as gone.
        EXPECT_TRUE(tut.expired() || tut.lock()->destroyed) << "it goes with the scene";
    }
    // The whole tutorial's end closes this one too.
    user->sess("tutAll", "done");
    user->sess("tutHood", "enterhouse");
    app->gotoView("views.vNhood");
    run(1500);
    ASSERT_TRUE(current());
    EXPECT_FALSE(current()->tut);
    EXPECT_EQ(user->sess("tutHood").toString(), "done");
    // The reverse case: with tutAll empty again, a stored done in tutHood is enough by itself to
    // open the scene without a machine.
    user->data["sess"].set("tutAll", Value());
    user->sess("tutHood", "done");
    app->gotoView("views.vNhood");
    run(1500);
    ASSERT_TRUE(current());
    EXPECT_FALSE(current()->tut) << "no tutorial once done";
}

}  // namespace
