// The application's start-up: the order of its steps, what the desktop answers, the first forms
// of the services other parts of the game build, and the generator seeded from the wall clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/data/shell.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonCloudsave.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/online/addonNestara.h"
#include "game/addons/addonProgression.h"
#include "game/addons/addonTutorial.h"
#include "game/addons/addonVideoAds.h"
#include "game/app/main_app.h"
#include "game/uiservices/replays.h"
#include "game/addons/stubMatLibrary.h"
#include "game/widgets/offLook.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"
#include "platform/core/system.h"
#include "platform/display/display.h"
#include "support/fresh_start.h"

namespace {

// Each test starts the real application through run and inspects it through game::APP(). The log
// capture is a member, so it spans SetUp, the test body and TearDown.
class AppInitTest : public ::testing::Test {
protected:
    std::string docs;
    LogCapture log;
    void SetUp() override {
        reset();
        ASSERT_TRUE(testsupport::ownDocs(docs, "appinit"));
    }
    void TearDown() override {
        // The application goes first, while the services it was started on are still installed. A
        // test that never got an application passes through here too.
        if (auto app = game::APP()) app->destroy();
        platform::shutdownServices();
        platform::resetSystemInfo();
        // The tuning table is static, so a test that loads it would otherwise hand it on to the
        // next one.
        data::models::modelUser::B = platform::Value();
        reset();
        testsupport::dropDocs(docs);
    }
    static void reset() {
        testsupport::resetEngine();
    }
    // A headless run of a few frames from the given local start time; the generator's state after
    // start-up.
    double run(const std::string& start) {
        // Goes through the same start as a command line would, with silent audio. Call it once per
        // SetUp, since it installs services and starts an application.
        platform::app::CommandLine cl;
        cl.headless = true;
        cl.startTime = start;
        EXPECT_TRUE(platform::app::parseLocalIsoTime(start, cl.startSeconds));
        // The clock is set before the application starts, because start-up seeds the generator
        // from it.
        platform::engine().clock.setWallSeconds(cl.startSeconds);
        platform::ServicesOptions services;
        services.silentAudio = true;
        platform::installServices(services);
        EXPECT_TRUE(game::startApplication(cl));
        // Read before any frame is stepped, so numbers drawn by running frames cannot change the
        // result.
        double state = qvl1000::services().rng->scurr();
        platform::engine().start();
        platform::engine().stepFrames(20);
        return state;
    }
    // A missing name gives steps.size(), one past the last index. Callers use that to test for
    // presence, as with "mirrors", and must check it before trusting an order comparison.
    static size_t at(const std::vector<std::string>& steps, const std::string& name) {
        return static_cast<size_t>(std::find(steps.begin(), steps.end(), name) - steps.begin());
    }
};

// Two checks work together here: the recorded names must stand in the expected order, and a
// watcher must see each listed part appear at its own step. Names alone would not show that the
// work moved with them.
TEST_F(AppInitTest, StepsRunInOrderAndALiveDesktopHasNoLibrary) {
    // What each step makes, seen as every step ends: a step's work is there at its own step and
    // not yet at the step before it, so the work runs in the order of the names.
    using App = game::Application;
    // Ties a step name to a test for what that step leaves behind on the application or in the
    // runtime.
    struct Made {
        const char* step;
        std::function<bool(const App&)> has;
    };
    const Made made[] = {
        {"listeners", [](const App&) { return platform::runtime().hasEventListener("pzError"); }},
        {"manager", [](const App& a) { return a.manager && a.audio; }},
        {"addonNestara", [](const App& a) { return a.nestara != nullptr; }},
        {"addonVideoAds", [](const App& a) { return a.videoAds != nullptr; }},
        {"addonHolidayEvents", [](const App& a) { return a.holidays != nullptr; }},
        {"addonTutorial", [](const App& a) { return a.tutorial != nullptr; }},
        {"addonDisplayEffects", [](const App& a) { return a.displayeffects != nullptr; }},
        {"addonCoinDisplay", [](const App& a) { return a.coind != nullptr; }},
        {"addonReferenceTracker", [](const App& a) { return a.reftracker != nullptr; }},
        {"items", [](const App& a) { return a.items != nullptr; }},
        {"matLibrary", [](const App& a) { return a.nestara && a.nestara->callback; }},
        {"AE", [](const App& a) { return a.AE.isTable() && a.AE.table()->keyedSize() > 0; }},
        {"evtFriendAdded", [](const App&) { return platform::runtime().hasEventListener("evtFriendAdded"); }},
    };
    std::map<std::string, std::vector<bool>> seen;  // step -> what of `made` existed then
    // Every report evaluates the whole table, so seen[step][k] answers for made[k]. If a step were
    // reported twice, the row would grow and index k would still read the first report.
    App::stepWatcher() = [&](const App& a, const std::string& step) {
        for (const auto& m : made) seen[step].push_back(m.has(a));
    };
    run("2026-03-01T10:00:00");
    // The watcher refers to locals of this test, so it is removed before they go out of scope, and
    // before TearDown destroys the application.
    App::stepWatcher() = nullptr;
    auto app = game::APP();
    ASSERT_TRUE(app);
    const auto& steps = app->initSteps;
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0], "LIVE BUILD v12556");
    const std::vector<std::string> order = {
        "base", "session", "listeners", "notifications", "manager", "audio", "addonSoundPreloader", "addonFonts",
        "addonNestara", "addonVideoAds", "addonHolidayEvents", "addonTutorial", "addonDisplayEffects",
        "addonCoinDisplay", "addonGameCenter", "addonReferenceTracker", "textfields", "randomseed", "items",
        "matLibrary", "analytics", "AE", "evtFriendAdded", "loadLocalSession", "debug", "addonCloudsave",
        "houseMonth", "assets"};
    // Index 0 is the build line, so even "base" has to come after it. Other steps may stand
    // between the listed ones; only the relative order counts.
    size_t last = 0;
    for (const auto& name : order) {
        size_t i = at(steps, name);
        ASSERT_LT(i, steps.size()) << name << " missing";
        EXPECT_GT(i, last) << name << " out of order";
        last = i;
    }
    for (size_t k = 0; k < std::size(made); ++k) {
        const std::string step = made[k].step;
        // The earlier step is the neighbour in order, not in the recorded list. For "matLibrary"
        // that is "items", where nestara exists already but its callback must not.
        const auto at = std::find(order.begin(), order.end(), step);
        ASSERT_NE(at, order.end()) << step;
        // The first name has no predecessor, and at - 1 below would step before the start of the
        // list.
        ASSERT_NE(at, order.begin()) << step;
        ASSERT_TRUE(seen.count(step) && seen.count(*(at - 1))) << step;
        EXPECT_TRUE(seen[step][k]) << step << " has not made its part by its end";
        EXPECT_FALSE(seen[*(at - 1)][k]) << step << "'s part is there already at " << *(at - 1);
    }
    // Here the not-found value is the expected answer.
    EXPECT_EQ(at(steps, "mirrors"), steps.size()) << "mirrors only in the simulator";
    // The user callback follows the session load: volumes, the user's services, the entry.
    size_t user = at(steps, "user");
    ASSERT_LT(user, steps.size());
    EXPECT_GT(user, at(steps, "loadLocalSession"));
    // Nothing may be recorded between these two steps, unlike the looser order checks around them.
    EXPECT_EQ(at(steps, "volumes"), user + 1);
    EXPECT_LT(at(steps, "userServices"), at(steps, "begin"));

    // A live desktop without an online-world address: no library and no stub, analytics off.
    EXPECT_FALSE(app->matLibrary);
    EXPECT_FALSE(app->_anstarted);
    EXPECT_EQ(qvl1000::appField(app, "assets"), platform::Value()) << "no asset downloader on the desktop";

    // The services stored on the application.
    ASSERT_TRUE(app->audio);
    EXPECT_EQ(addons::addonAudio::service(), app->audio);
    auto* audio = platform::gameAudio();
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->masterVolume(), 1);
    // A search from 0 skips the reserved channels and gives the first one after them.
    EXPECT_EQ(audio->findFreeChannel(0), 17) << "1-16 reserved";
    // Samples both ends of the channel range and two neighbours inside the reserved block.
    for (int ch : {1, 8, 9, audio->totalChannels()}) EXPECT_EQ(audio->getVolume(ch), 1) << ch;
    EXPECT_TRUE(app->displayeffects && app->displayeffects->ui);
    EXPECT_TRUE(app->reftracker);
    ASSERT_TRUE(app->tutorial);
    EXPECT_FALSE(app->tutorial->_lockControls);
    EXPECT_TRUE(app->shelfGroup);
    EXPECT_TRUE(qvl1000::global("Tutorial").as<platform::Group>());
    ASSERT_TRUE(app->replays);
    EXPECT_FALSE(app->replays->isActive());
    ASSERT_TRUE(app->enveffects);
    EXPECT_EQ(app->enveffects->getSeason(), "spring") << "March in the northern hemisphere";
    ASSERT_TRUE(app->cloudsave);
    platform::Value answer;
    // The answer may come in a later frame, so it starts out empty and is read only after the 30
    // frames below. On the desktop the expected answer carries an error code, not a silent lack of
    // reply.
    app->cloudsave->signIn([&](const platform::Value& result) { answer = result; });
    platform::engine().stepFrames(30);
    EXPECT_TRUE(answer["errorCode"].isNumber() || answer["errorCode"].isString()) << answer.describe();
}

// Three complete start-ups in one test: two at the same second and one seven seconds later. The
// equal pair shows that nothing but the start time feeds the seed, and the third shows that the
// time does.
TEST_F(AppInitTest, TheGeneratorIsSeededFromTheWallClock) {
    double a = run("2026-03-01T10:00:00");
    // The fixture's own hooks are called by hand to get a fresh engine and documents folder for
    // the next run. The framework's final TearDown cleans up after the third.
    TearDown();
    SetUp();
    double b = run("2026-03-01T10:00:00");
    TearDown();
    SetUp();
    double c = run("2026-03-01T10:00:07");
    EXPECT_EQ(a, b) << "the same start time draws the same numbers";
    EXPECT_NE(a, c);
}

TEST_F(AppInitTest, ShelfGroupStaysInFrontAndTheCatcherDispatchesTouches) {
    run("2026-03-01T10:00:00");
    auto app = game::APP();
    ASSERT_TRUE(app && app->shelfGroup);
    int touches = 0;
    // Counts only the "began" phase, so the Ended touch sent at the end of the test must not raise
    // the number.
    platform::runtime().addEventListener("evtTouch", [&](const platform::Value& e) -> platform::Value {
        if (e["phase"] == platform::Value("began")) ++touches;
        return {};
    });
    // Made after start-up, so it lands in front of the shelf until the next frames reorder the
    // stage.
    auto late = platform::display::newGroup();
    platform::engine().stepFrames(2);
    auto parent = app->shelfGroup->parentRaw();
    ASSERT_TRUE(parent);
    ASSERT_GT(parent->numChildren(), 0);
    // Brought to the front every frame, bottom to top: the shelf menu, the tutorial objects, ...,
    // the touch catcher's layer.
    ASSERT_TRUE(app->tutorial && app->tutorial->layerA && app->tutorial->ui);
    // Children are ordered back to front, so the last child is the one drawn on top.
    EXPECT_EQ(parent->children().back().get(), app->tutorial->ui.get());
    EXPECT_GT(app->shelfGroup->index(), late->index()) << "above what the scene made later";
    EXPECT_LT(app->shelfGroup->index(), app->tutorial->layerA->index());
    EXPECT_LT(app->tutorial->layerA->index(), app->tutorial->ui->index());
    // The effects engine runs as an updater of the application, on its frame time.
    auto hovering = platform::display::newRect(nullptr, 100, 200, 10, 10);
    // Only the frames stepped below can move the rectangle away from y 200; nothing in the test
    // calls the effect directly.
    auto id = app->displayeffects->hover(platform::tbl({{"object", platform::Value(hovering)}}));
    ASSERT_TRUE(id);
    platform::engine().stepFrames(5);
    EXPECT_NE(hovering->y(), 200);
    hovering->removeSelf();
    // No frame passes after the removal: the effect of a removed object must already be gone when
    // asked for.
    EXPECT_FALSE(app->displayeffects->GetEffect(*id).first);

    platform::display::input().touch(platform::display::TouchPhase::Began, 480, 320, 7);
    platform::display::input().touch(platform::display::TouchPhase::Ended, 480, 320, 7);
    EXPECT_EQ(touches, 1);
}

// One start-up serves many small checks, which run in sequence on the same user and clock. Later
// blocks rely on what earlier ones left, so mind the saved data when moving them.
TEST_F(AppInitTest, SmallOperationsOnAnInjectedClock) {
    run("2026-01-01T12:00:00");
    auto app = game::APP();
    ASSERT_TRUE(app && app->manager && app->manager->currentuser);
    double newYear = platform::engine().clock.wallSeconds();
    // The tuning table as the start-up loads it.
    data::models::modelUser::B = platform::modules().require("data.balancing")["data"];
    ASSERT_TRUE(data::models::modelUser::B["COUNTRY_CODE_SETTINGS"].isTable());
    // Southern countries show the art of the opposite half of the year.
    EXPECT_EQ(game::Application::houseMonthFor("AU", newYear), "m07");
    EXPECT_EQ(game::Application::houseMonthFor("FR", newYear), "m01");
    EXPECT_EQ(game::Application::houseMonthFor("", newYear), "m01") << "no country: the DEFAULT entry";
    for (auto [month, season] : {std::pair{"m07", "summer"}, {"m12", "winter"}, {"m02", "winter"}, {"m03", "spring"},
                                 {"m11", "fall"}}) {
        // The clock stays in January while the answers change, so the season follows the stored
        // art month. An Australian player with m07 gets summer without any further shift.
        app->session.set("houseMonth", month);
        EXPECT_EQ(app->getSeason(), season) << month;
    }

    struct Lead {
        double seconds;
        const char* text;
    };
    // Units before the first non-zero one are left out, but zeros after it stay, as 3600 shows.
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit, and the words stay plural even for 1.
    for (auto l : {Lead{3725, "1 hours 2 minutes 5 seconds"}, Lead{90, "1 minutes 30 seconds"},
                   Lead{3600, "1 hours 0 minutes 0 seconds"}, Lead{5, "5 seconds"}, Lead{90061, "1 days 1 hours 1 minutes 1 seconds"}})
        EXPECT_EQ(game::Application::remainingTimeText(l.seconds), l.text);

    platform::setLocale("en_GB");
    // January and February 2026 have 59 days, so 62 days after New Year is 4 March. Starting from
    // noon keeps an hour's shift from changing the date.
    double march4 = newYear + 62 * 86400;
    EXPECT_EQ(app->getLocalizedDate(platform::tbl({{"timestamp", march4}})), "04/03/26");
    EXPECT_EQ(app->getLocalizedDate(platform::tbl({{"timestamp", march4}, {"stripZeros", true}, {"separator", "."}})), "4.3.26");
    EXPECT_EQ(app->getLocalizedDate(platform::tbl({{"timestamp", march4}, {"noYear", true}})), "04/03");
    EXPECT_EQ(app->getLocalizedDate(platform::tbl({{"timestamp", march4}, {"yearDigits", 4}})), "04/03/2026");
    // Same moment, other locale: the month now comes before the day.
    platform::setLocale("en_US");
    EXPECT_EQ(app->getLocalizedDate(platform::tbl({{"timestamp", march4}})), "03/04/26");

    auto user = app->manager->currentuser;
    user->data.set("nestara", platform::tbl({{"userName", "Al"}}));
    // Referral codes: 18 characters ending in at least six digits whatever the name's length; the
    // name part gives up its end, and two codes differ.
    struct Code {
        const char* name;
        const char* prefix;
    };
    // The expected prefixes match the lowercased name plus "_egg_share_", cut at 12 characters.
    // "Al" gives 13 characters and loses the last underscore; the empty name gives 11, which
    // leaves room for seven digits instead of six.
    for (const Code& c : {Code{"", "_egg_share_"}, Code{"Al", "al_egg_share"}, Code{"Abcdefgh", "abcdefgh_egg"},
                          Code{"ABCDEFGHIJKLMNOPQ", "abcdefghijkl"}, Code{"AVeryLongPlayerName", "averylongpla"}}) {
        user->data.set("nestara", platform::tbl({{"userName", c.name}}));
        const std::string code = app->generateReferralUniqueName();
        ASSERT_EQ(code.size(), 18u) << c.name;
        EXPECT_EQ(code.substr(0, std::string(c.prefix).size()), c.prefix) << c.name;
        // Searching from the end of the prefix finds nothing only if the whole remainder is
        // digits.
        EXPECT_EQ(code.find_first_not_of("0123456789", std::string(c.prefix).size()), std::string::npos) << c.name;
        EXPECT_GE(18 - std::string(c.prefix).size(), 6u);
    }
    user->data.set("nestara", platform::tbl({{"userName", "Al"}}));
    const std::string first = app->generateReferralUniqueName();
    bool differs = false;
    // Up to four more codes are drawn, so a single chance repeat does not fail the test.
    for (int i = 0; i < 4 && !differs; ++i) differs = app->generateReferralUniqueName() != first;
    EXPECT_TRUE(differs) << "the digits come from the system's random source";

    // The friend code is the application's "referralCode" id; a code saved earlier stays.
    user->data.set("friendCode", platform::tbl());
    const std::string friendCode = user->getReferralFriendCode();
    EXPECT_TRUE(std::regex_match(friendCode, std::regex("[0-9a-z]{3}-[0-9a-z]{3}-[0-9a-z]{3}-[0-9a-z]{3}"))) << friendCode;
    EXPECT_EQ(user->getReferralFriendCode(), friendCode);
    // The saved code lacks the dashes of the generated form and must come back unchanged.
    user->data.set("friendCode", platform::tbl({{"code", "ab12cd34"}}));
    EXPECT_EQ(user->getReferralFriendCode(), "ab12cd34");

    // A clock set back 3 s behind the last save locks the game until the lead has run out: an Ok
    // popup of the popup engine that neither a tap outside nor the back key closes before then.
    user->data.set("updated", newYear + 3);
    // Popups are closed one at a time, with frames in between for the next to become active. The
    // loop ends when nothing is active or the active object is not a popups::Popup.
    while (auto shown = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup())) {  // what the start showed
        shown->close(platform::tbl({{"force", true}}));
        platform::engine().stepFrames(15);
    }
    app->timeTravel(false);
    auto lock = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(lock && lock == app->timeLockPopup && app->timeLockBody && app->timeLockOk);
    EXPECT_FALSE(lock->closeOnOutsideTap);
    // Reads the text afresh on each call, because the countdown rewrites it while frames run.
    auto body = [&] { return popups::kit::textOf(*app->timeLockBody); };
    EXPECT_TRUE(app->timeTraveling);
    EXPECT_EQ(body(), L("eggLockedDesc") + " 3 " + L("seconds"));
    EXPECT_FALSE(app->timeLockOk->isEnabled());
    ASSERT_TRUE(app->timeLockOk->defaultView());
    EXPECT_TRUE(widgets::looksOff(*app->timeLockOk)) << "greyed and faded while off, not the pressed darkening";
    platform::engine().stepFrames(31);
    EXPECT_EQ(body(), L("eggLockedDesc") + " 2 " + L("seconds"));
    EXPECT_FALSE(app->timeLockOk->isEnabled());
    auto& input = platform::display::input();
    // Back acts as a press of OK, so the lock holds here only because OK is disabled. The same two
    // calls close the popup once the countdown is over.
    input.key("back", "down");
    input.key("back", "up");
    platform::engine().stepFrames(5);
    EXPECT_FALSE(lock->destroyed) << "the back key presses the disabled OK, which does nothing";
    EXPECT_EQ(popups::getActivePopup(), lock);
    // With the 31 and 5 frames before, this makes 92. The first 31 took one second off the
    // countdown, and 92 must use up all three.
    platform::engine().stepFrames(56);
    EXPECT_EQ(body(), L("eggLockedDesc") + " 0 " + L("seconds"));
    EXPECT_TRUE(app->timeLockOk->isEnabled());
    EXPECT_FALSE(widgets::looksOff(*app->timeLockOk));
    // Full red in the fill shows that the dimming was undone, not just the enabled flag.
    EXPECT_EQ(app->timeLockOk->fill().color.r, 1);
    EXPECT_FALSE(app->timeTraveling);
    input.key("back", "down");
    input.key("back", "up");
    platform::engine().stepFrames(30);
    // The test's own shared pointer keeps the popup readable here after the application has let go
    // of it.
    EXPECT_TRUE(lock->destroyed);
    EXPECT_FALSE(app->timeLockPopup);

    // The needs simulation's resume check reaches the application: locked, the online listener
    // parked, back on the title.
    user->data.set("updated", platform::engine().clock.wallSeconds() + 60);
    util::shell::timeTravel(true);
    EXPECT_TRUE(app->timeTraveling);
    // A function stored under this session key is how the parked listener shows.
    EXPECT_TRUE(app->session["qvNestaraListener"].isFunction());
}

}  // namespace
