// The front screens and scene changes, on the whole application started as the game starts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/comps/eggload.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/main_app.h"
#include "game/util/frontPopups.h"
#include "game/views/vSplash.h"
#include "game/views/vTitle.h"
#include "game/util/random.h"
#include "platform/app/services.h"
#include "platform/native/notifications.h"
#include <cctype>
#include "platform/app/cli.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

using platform::Value;

namespace {

class FrontTest : public ::testing::Test {
protected:
    std::string docs;
    int exits = 0;
    std::vector<util::frontPopups::Message> popups;
    void SetUp() override {
        reset();
        char templ[] = "/tmp/hw-front-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        docs = templ;
        platform::setDataDir(docs);
        util::frontPopups::openHook() = [this](const util::frontPopups::Message& m) { popups.push_back(m); };
    }
    void TearDown() override {
        if (auto app = game::APP()) app->destroy();
        platform::shutdownServices();
        reset();
        qvl1000::resetServices();
        platform::resetFolders();
        std::filesystem::remove_all(docs);
    }
    static void reset() {
        util::frontPopups::resetHooks();
        qvl1000::resetGlobals();
        platform::engine().reset();
        platform::display::reset();
        platform::modules().reset();
        qvl1000::qvAppSize::configLoader() = nullptr;
        qvl1000::AppSize().forget();
    }
    // Starts the game; with a returning player the intro is marked done before the splash advances.
    std::shared_ptr<game::Application> start(bool returning) {
        platform::ServicesOptions services;
        services.silentAudio = true;
        platform::installServices(services);
        platform::app::CommandLine cl;
        EXPECT_TRUE(game::startApplication(cl));
        auto app = game::APP();
        if (!app) return app;
        app->exitApp = [this] { ++exits; };
        if (returning) app->manager->sessionUser()->sess("tutIntro", "done");
        platform::engine().start();
        platform::engine().stepFrames(30);
        return app;
    }
    static std::vector<std::string> history(const game::Application& app) {
        std::vector<std::string> out;
        for (const auto& e : app.history) out.push_back(e.path.substr(e.path.rfind('.') + 1));
        return out;
    }
    LogCapture log;
};

TEST_F(FrontTest, NewPlayerSeesTheStoryThenTheIntroWithTheMailsOnce) {
    auto app = start(false);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->getCurrentViewName(), "vSplash");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].title, "storyDownloadTitle");
    auto user = app->manager->sessionUser();
    const size_t mailsBefore = user->data["messages"].isTable() ? user->data["messages"].table()->length() : 0;
    popups[0].onOk();
    platform::engine().stepFrames(30);
    EXPECT_EQ(app->getCurrentViewName(), "vTutorialIntro");
    EXPECT_EQ(app->manager->getLSItem("referralMail"), Value(1));
    EXPECT_EQ(app->manager->getLSItem("goldenEggReferral"), Value(1));
    EXPECT_EQ(app->manager->getLSItem("lastVersion"), Value(game::Application::kVersion));
    EXPECT_TRUE(app->session["intutorial"].truthy());
    const size_t mailsAfter = user->data["messages"].table()->length();
    EXPECT_EQ(mailsAfter, mailsBefore + 2);
    // A second first-run path adds no mail.
    game::views::firstRunFrom(*app);
    EXPECT_EQ(user->data["messages"].table()->length(), mailsAfter);
}

TEST_F(FrontTest, ReturningPlayerGoesFromSplashToTitleAndATapLeadsOnUnderTheOverlay) {
    auto app = start(true);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->getCurrentViewName(), "vTitle");
    EXPECT_EQ(history(*app), (std::vector<std::string>{"vSplash", "vTitle"}));
    auto title = std::dynamic_pointer_cast<game::views::vTitle>(app->currentView);
    ASSERT_TRUE(title && title->tapText && title->versionText);
    EXPECT_EQ(title->versionText->text(), "v12556");
    EXPECT_EQ(title->tapText->text(), "Tap to play!");
    EXPECT_FALSE(app->isLoading());
    // The tutorial is under way (intro done, nursery step not): the nursery comes next.
    title->onPlayTouch();
    ASSERT_TRUE(title->nextView);
    EXPECT_EQ(*title->nextView, "views.vNursery");
    platform::engine().stepFrames(30);  // half a second: the lid is rising
    EXPECT_TRUE(title->playingAnimation);
    EXPECT_LT(title->openingGroup->y(), 0);
    platform::engine().stepFrames(120);
    EXPECT_EQ(app->getCurrentViewName(), "vNursery");
    platform::engine().stepFrames(60);
    EXPECT_FALSE(app->isLoading());  // the stand-in hid the overlay
}

TEST_F(FrontTest, NextSceneFollowsTheTutorialProgress) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto title = std::dynamic_pointer_cast<game::views::vTitle>(app->currentView);
    ASSERT_TRUE(title);
    auto user = app->manager->sessionUser();
    struct Case {
        std::vector<std::pair<const char*, const char*>> flags;
        const char* next;
    };
    const Case cases[] = {
        {{{"tutIntro", "done"}, {"tutNursery", "done"}, {"tutGame", "done"}}, "views.vBackyard"},
        {{{"tutIntro", "done"}, {"tutNursery", "done"}}, "views.vBackyard"},  // no egg yet
        {{{"tutIntro", "done"}}, "views.vNursery"},
        {{{"tutAll", "done"}}, "views.vNhood"},
    };
    for (const auto& c : cases) {
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user->data["sess"].set(f, Value());
        for (const auto& [k, v] : c.flags) user->sess(k, v);
        EXPECT_EQ(title->getNextView(), c.next) << c.next;
    }
    user->data["sess"].set("tutAll", Value());
    user->data["sess"].set("tutIntro", Value());
    EXPECT_EQ(title->getNextView(), "views.vTutorialIntro");
}

TEST_F(FrontTest, HistoryCollapsesByTierGroup) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto go = [&](const char* v) {
        app->gotoView(std::string("views.") + v);
        platform::engine().stepFrames(40);
    };
    go("vNhood");
    go("vNursery");
    go("vGame");
    EXPECT_EQ(history(*app), (std::vector<std::string>{"vSplash", "vTitle", "vNhood", "vNursery", "vGame"}));
    Value nhoodArgs = app->history[2].options;
    go("vBackyard");  // the care scene's sibling replaces it
    EXPECT_EQ(history(*app), (std::vector<std::string>{"vSplash", "vTitle", "vNhood", "vNursery", "vBackyard"}));
    go("vNhood");  // cut back to the first visit, its arguments kept
    EXPECT_EQ(history(*app), (std::vector<std::string>{"vSplash", "vTitle", "vNhood"}));
    EXPECT_EQ(app->history.back().options.table(), nhoodArgs.table());
    EXPECT_EQ(app->currentView->name, "vNhood");
}

TEST_F(FrontTest, BackKeyFollowsTheTiers) {
    auto app = start(true);
    ASSERT_TRUE(app);
    int opened = 0, closed = 0;
    platform::runtime().addEventListener("evtViewOpened", [&](const Value&) -> Value { return ++opened, Value(); });
    platform::runtime().addEventListener("evtViewClosed", [&](const Value&) -> Value { return ++closed, Value(); });
    auto back = [&] {
        platform::display::input().key("back", "down");
        platform::display::input().key("back", "up");
        platform::engine().stepFrames(40);
    };
    app->gotoView("views.vNhood");
    platform::engine().stepFrames(40);
    app->gotoView("views.vNursery");
    platform::engine().stepFrames(40);
    EXPECT_EQ(opened, 2);
    // Back from the nursery: the previous entry is the neighbourhood.
    back();
    EXPECT_EQ(app->getCurrentViewName(), "vNhood");
    // On the neighbourhood the back key asks to quit; Cancel keeps the game.
    back();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].kind, "OkCancel");
    EXPECT_EQ(popups[0].title, "quitConfirmationTitle");
    EXPECT_EQ(exits, 0);
    popups[0].onOk();
    EXPECT_EQ(exits, 1);
    // Under the loading overlay the back key does nothing.
    app->gotoView("views.vNursery");
    platform::engine().stepFrames(40);
    app->showLoad();
    const auto before = history(*app);
    back();
    EXPECT_EQ(history(*app), before);
    app->hideLoad();
    platform::engine().stepFrames(60);
    // A popup takes the key first.
    util::frontPopups::backKeyHook() = [] { return true; };
    back();
    EXPECT_EQ(history(*app), before);
    util::frontPopups::backKeyHook() = nullptr;
    // Back to the title from the previous entry outside the tutorial enters the neighbourhood.
    app->session.set("intutorial", false);
}

TEST_F(FrontTest, BackOnTheTitleExitsAtOnce) {
    auto app = start(true);
    ASSERT_TRUE(app);
    ASSERT_EQ(app->getCurrentViewName(), "vTitle");
    platform::display::input().key("back", "up");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(app->getCurrentViewName(), "vTitle");
}

TEST_F(FrontTest, TierTableAndDelayedEvents) {
    ASSERT_TRUE(game::Application::findTier("views.vTitle"));
    EXPECT_EQ(game::Application::findTier("views.vTitle")->kind, game::Application::TIER_EXIT);
    EXPECT_EQ(game::Application::findTier("com.vantorel.zariri.views.vNhood")->kind,
              game::Application::TIER_CONFIRM_EXIT);
    EXPECT_EQ(game::Application::findTier("views.vGame"), game::Application::findTier("views.vBackyard"));
    EXPECT_EQ(game::Application::findTier("views.vNowhere"), nullptr);
    auto app = start(true);
    ASSERT_TRUE(app);
    Value got;
    platform::runtime().addEventListener("evtLater", [&](const Value& e) -> Value { return got = e, Value(); });
    Value data = platform::tbl({{"msgID", 7}, {"inner", platform::tbl({{"a", 1}})}});
    app->dispatchEventWithDelay(100, "evtLater", data);
    app->dispatchEventWithDelay(100, "evtLater", platform::tbl({{"x", 1}}));  // no msgID: nothing
    platform::engine().stepFrames(12);
    ASSERT_TRUE(got.isTable());
    EXPECT_EQ(got["msgID"], Value(7));
    EXPECT_NE(got["inner"].table(), data["inner"].table());  // a deep copy
    EXPECT_TRUE(got["x"].isNil());
}

}  // namespace

namespace {

TEST_F(FrontTest, RandomIdsKeepTheirFormAndLeaveTheGameGeneratorAlone) {
    auto app = start(true);
    ASSERT_TRUE(app);
    struct Case {
        const char* device;
        const char* kind;
        size_t length;
        const char* part;  // where the device part stands, as a prefix check
        size_t at;
    };
    const Case cases[] = {
        {"AB-12:cd/EF99zz", "", 32, "ab12cdef", 8},
        {"AB-12:cd/EF99zz", "halfSize", 16, "ab12", 4},
        {"x-Y-z", "referralCode", 15, "xyz", 4},
        {"", "", 32, "", 8},
    };
    for (const auto& c : cases) {
        app->deviceIdSource = [&c] { return std::string(c.device); };
        const double before = util::scurr();
        const std::string a = app->generateRandomID(c.kind), b = app->generateRandomID(c.kind);
        EXPECT_EQ(util::scurr(), before) << c.kind;
        ASSERT_EQ(a.size(), c.length) << c.kind;
        EXPECT_EQ(a.substr(c.at, std::string(c.part).size()), c.part) << c.kind;
        EXPECT_NE(a, b) << "ids of one second differ";
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::string(c.kind) == "referralCode" && (i == 3 || i == 7 || i == 11)) {
                EXPECT_EQ(a[i], '-');
                continue;
            }
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(a[i])) || (a[i] >= 'a' && a[i] <= 'z')) << a;
        }
    }
}

TEST_F(FrontTest, ComeBackNotificationsAndTheirAwardGivenOnce) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto& m = *app->manager;
    auto user = m.sessionUser();
    user->sess("tutAll", "done");
    auto* notes = platform::notifications();
    ASSERT_TRUE(notes);
    struct Case {
        double cb1, cb2;
        int expect;  // which is scheduled, 0 none
    };
    for (const Case& c : {Case{0, 0, 1}, Case{-1, 0, 2}, Case{-1, -1, 0}, Case{12345, 0, 1}}) {
        notes->cancelAll();
        m.setLSItem("comeBack1", c.cb1);
        m.setLSItem("comeBack2", c.cb2);
        app->scheduleComeBackNotifications();
        auto pending = notes->pending();
        ASSERT_EQ(pending.size(), c.expect ? 1u : 0u);
        if (c.expect) {
            EXPECT_EQ(pending[0].options.custom["comeback"], Value(c.expect));
            EXPECT_GT(m.getLSItem(c.expect == 1 ? "comeBack1" : "comeBack2").toNumber(), 0);
        }
    }
    // Both due: the second wins, the setting is spent before the popup, the coins come once.
    const double past = platform::engine().clock.wallSeconds() - 10;
    m.setLSItem("comeBack1", past);
    m.setLSItem("comeBack2", past);
    const double coins = user->getCoins();
    popups.clear();
    EXPECT_TRUE(app->checkForComeBackAward());
    EXPECT_EQ(m.getLSItem("comeBack2"), Value(-1));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].title, "notifComBackTitle");
    popups[0].onCancel();  // closed by an outside tap
    popups[0].onOk();
    platform::engine().stepFrames(40);
    EXPECT_EQ(user->getCoins(), coins + 100);
    EXPECT_TRUE(app->checkForComeBackAward());  // the first one is still due
    EXPECT_FALSE(app->checkForComeBackAward());
}

TEST_F(FrontTest, AnErrorEventIsShownToThePlayer) {
    auto app = start(true);
    ASSERT_TRUE(app);
    popups.clear();
    platform::runtime().dispatchEvent(platform::tbl({{"name", "pzError"}, {"title", "T"}, {"text", "B"}}));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].kind, "Ok");
    EXPECT_EQ(popups[0].body, "B");
}

}  // namespace
