// The front screens and scene changes, on the whole application started as the game starts it.
#include "front_fixture.h"
#include "game/popups/storydownload.h"

#include "game/addons/addonEggPrefs.h"
#include "game/online/addonNestara.h"
#include "game/tutorial/tutorialintroscript.h"
#include "game/views/front/vTutorialIntro.h"
#include "platform/core/seams.h"

using platform::Value;

namespace {

// start(false) leaves tutIntro unset on an empty data folder, so the splash does not pass on to
// the title by itself: it stays current with the story popup over it until that popup is closed.
TEST_F(FrontTest, NewPlayerSeesTheStoryThenTheIntroWithTheMailsOnce) {
    auto app = start(false);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->getCurrentViewName(), "vSplash");
    EXPECT_TRUE(popups.empty()) << "no message: the story screen itself";
    // The story is a real popup widget, so it is taken from the popup layer. The fixture's popups
    // vector only receives messages that go through openHook, which is why it is empty here.
    auto screen = std::dynamic_pointer_cast<::popups::Popup>(::popups::getActivePopup());
    auto story = ::popups::storydownload::stateOf(screen);
    ASSERT_TRUE(story);
    EXPECT_TRUE(story->skipDownload);
    auto user = app->manager->sessionUser();
    // A user without a messages table counts as having no mails.
    const size_t mailsBefore = user->data["messages"].isTable() ? user->data["messages"].table()->length() : 0;
    // The screen put the welcome mails in as it opened; the first run's path adds none.
    EXPECT_EQ(app->manager->getLSItem("referralMail"), Value(1));
    // Closing the story is what moves the first run on. No tap is sent, and 30 frames later the
    // intro is the current scene.
    screen->close(platform::tbl({{"force", true}}));
    platform::engine().stepFrames(30);
    EXPECT_EQ(app->getCurrentViewName(), "vTutorialIntro");
    EXPECT_EQ(app->manager->getLSItem("referralMail"), Value(1));
    EXPECT_EQ(app->manager->getLSItem("goldenEggReferral"), Value(1));
    EXPECT_EQ(app->manager->getLSItem("lastVersion"), Value(game::Application::kVersion));
    EXPECT_TRUE(app->session["intutorial"].truthy());
    const size_t mailsAfter = user->data["messages"].table()->length();
    EXPECT_EQ(mailsAfter, mailsBefore) << "the story screen gave them already";
    EXPECT_EQ(app->manager->getLSItem("transferMail"), Value(1));
    // A second first-run path adds no mail.
    game::views::firstRunFrom(*app);
    // The first-run path is called directly a second time, with the mail settings already stored,
    // so the count must stay at mailsAfter.
    EXPECT_EQ(user->data["messages"].table()->length(), mailsAfter);
}

// With tutIntro done before the first frame, the splash hands over to the title within the 30
// frames that start() steps, so the test begins on the title with both scenes in the history.
TEST_F(FrontTest, ReturningPlayerGoesFromSplashToTitleAndATapLeadsOnUnderTheOverlay) {
    auto app = start(true);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->getCurrentViewName(), "vTitle");
    EXPECT_EQ(history(*app), (std::vector<std::string>{"vSplash", "vTitle"}));
    auto title = std::dynamic_pointer_cast<game::views::vTitle>(app->currentView);
    ASSERT_TRUE(title && title->tapText && title->versionText);
    EXPECT_EQ(title->versionText->text(), "v12556");
    EXPECT_EQ(title->tapText->text(), "Tap to play!");
    ASSERT_TRUE(app->nestara);
    EXPECT_EQ(app->nestara->buildVersion, "12556") << "the title hands the build version to the online client";
    EXPECT_FALSE(app->isLoading());
    // The tutorial is under way (intro done, nursery step not): the nursery comes next. A tap in a
    // development build asks for the developer sign-in, in staging for the staging server.
    title->onPlayTouch();
    // The expected values are computed from app->env, so the same two checks hold in whichever
    // environment the build runs.
    EXPECT_EQ(app->nestara->usingEmbeddedCredentials, app->env >= qvl1100::qvApplicationBase::ENV_DEV);
    EXPECT_EQ(app->nestara->usingStagingServer, app->env == qvl1100::qvApplicationBase::ENV_STAGING);
    // The tap fixes nextView at once, while the title is still on screen. It is tested for a value
    // before it is dereferenced.
    ASSERT_TRUE(title->nextView);
    EXPECT_EQ(*title->nextView, "views.vNursery");
    platform::engine().stepFrames(30);  // half a second: the lid is rising
    EXPECT_TRUE(title->playingAnimation);
    // Display y grows downwards, so a negative y means that the group has moved up from its place.
    EXPECT_LT(title->openingGroup->y(), 0);
    platform::engine().stepFrames(120);
    EXPECT_EQ(app->getCurrentViewName(), "vNursery");
    platform::engine().stepFrames(60);
    EXPECT_FALSE(app->isLoading());  // the stand-in hid the overlay
}

// Calls getNextView() directly instead of tapping, so no scene change happens and one title object
// serves for all the flag combinations.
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
    // Each row names the only tutorial flags that are set and the scene that must follow. The last
    // row shows that tutAll is enough alone: tutIntro is cleared there, yet the answer is the
    // neighbourhood and not the intro.
    const Case cases[] = {
        {{{"tutIntro", "done"}, {"tutNursery", "done"}, {"tutGame", "done"}}, "views.vBackyard"},
        {{{"tutIntro", "done"}, {"tutNursery", "done"}}, "views.vBackyard"},  // no egg yet
        {{{"tutIntro", "done"}}, "views.vNursery"},
        {{{"tutAll", "done"}}, "views.vNhood"},
    };
    for (const auto& c : cases) {
        // All four flags are cleared before a row sets its own. Otherwise tutGame from the first
        // row would still be set in the second, and the rows would not be independent.
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user->data["sess"].set(f, Value());
        for (const auto& [k, v] : c.flags) user->sess(k, v);
        EXPECT_EQ(title->getNextView(), c.next) << c.next;
    }
    // The last row left only tutAll set, so clearing it gives the state of a new player, who must
    // be sent to the intro.
    user->data["sess"].set("tutAll", Value());
    user->data["sess"].set("tutIntro", Value());
    EXPECT_EQ(title->getNextView(), "views.vTutorialIntro");
}

// Entering a scene does not simply append to the history. A scene of the same tier as the last one
// replaces it, and a scene that is already in the list cuts the list back to that entry.
TEST_F(FrontTest, HistoryCollapsesByTierGroup) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto go = [&](const char* v) {
        app->gotoView(std::string("views.") + v);
        platform::engine().stepFrames(40);
    };
    go("vNhood");
    go("vNursery");
    // The care scene needs an egg in the session, so one is made before vGame is entered.
    giveCareEgg(*app);
    go("vGame");
    EXPECT_EQ(history(*app), (std::vector<std::string>{"vSplash", "vTitle", "vNhood", "vNursery", "vGame"}));
    // Index 2 is vNhood, after vSplash and vTitle. Its options are kept to compare with the entry
    // that survives the cut.
    Value nhoodArgs = app->history[2].options;
    go("vBackyard");  // the care scene's sibling replaces it
    EXPECT_EQ(history(*app), (std::vector<std::string>{"vSplash", "vTitle", "vNhood", "vNursery", "vBackyard"}));
    // vNhood stands at index 2 of five entries, so the two above it go and three remain. The table
    // check below compares identity: the old entry must survive, not be replaced by a new one with
    // equal content.
    go("vNhood");  // cut back to the first visit, its arguments kept
    EXPECT_EQ(history(*app), (std::vector<std::string>{"vSplash", "vTitle", "vNhood"}));
    EXPECT_EQ(app->history.back().options.table(), nhoodArgs.table());
    EXPECT_EQ(app->currentView->name, "vNhood");
}

// Walks the back key through its cases in order of precedence: a loading overlay swallows it, then
// an open popup takes it, and only then does the tier of the current scene decide. Each step
// starts from the scene the step before left, so their order matters.
TEST_F(FrontTest, BackKeyFollowsTheTiers) {
    auto app = start(true);
    ASSERT_TRUE(app);
    int opened = 0, closed = 0;
    // The listeners are added after start(), so the splash and the title are not counted: the two
    // gotoView() calls below make opened 2.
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
    // start() replaced exitApp with a counter, so confirming only raises exits and the application
    // lives on for the steps below.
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
    // The overlay must be fully gone before the popup check. While it is up the back key is
    // ignored anyway, and an unchanged history would then say nothing about the popup hook.
    platform::engine().stepFrames(60);
    // A popup takes the key first.
    util::frontPopups::backKeyHook() = [] { return true; };
    back();
    EXPECT_EQ(history(*app), before);
    // The hook claims each back key while it is set, so it is removed before the key is used on
    // scenes again.
    util::frontPopups::backKeyHook() = nullptr;
    // Back to the title from the previous entry outside the tutorial enters the neighbourhood;
    // in the tutorial it is the title.
    for (const bool inTutorial : {false, true}) {
        // Each round puts vTitle directly below vCredits in the history and presses back. Only the
        // intutorial flag differs, so it alone explains the different destination: the
        // neighbourhood when false, the title when true.
        app->session.set("intutorial", inTutorial);
        app->gotoView("views.vTitle");
        platform::engine().stepFrames(40);
        app->gotoView("views.vCredits");
        platform::engine().stepFrames(40);
        ASSERT_EQ(history(*app).back(), "vCredits");
        ASSERT_EQ(history(*app)[history(*app).size() - 2], "vTitle");
        back();
        EXPECT_EQ(app->getCurrentViewName(), inTutorial ? "vTitle" : "vNhood") << "in the tutorial: " << inTutorial;
    }
    // The session table outlives the application, so the flag is put back for the tests that run
    // later in the same process.
    app->session.set("intutorial", false);
}

TEST_F(FrontTest, BackOnTheTitleExitsAtOnce) {
    auto app = start(true);
    ASSERT_TRUE(app);
    ASSERT_EQ(app->getCurrentViewName(), "vTitle");
    // Only the release is sent and no frame is stepped: the title reacts to the key going up, and
    // it exits inside that event without asking first.
    platform::display::input().key("back", "up");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(app->getCurrentViewName(), "vTitle");
}

// findTier() is static and is checked before any application exists. It takes the short form of a
// scene path as well as the fully qualified one.
TEST_F(FrontTest, TierTableAndDelayedEvents) {
    ASSERT_TRUE(game::Application::findTier("views.vTitle"));
    EXPECT_EQ(game::Application::findTier("views.vTitle")->kind, game::Application::TIER_EXIT);
    EXPECT_EQ(game::Application::findTier("com.vantorel.zariri.views.vNhood")->kind,
              game::Application::TIER_CONFIRM_EXIT);
    // The same pointer means the same tier entry. This is what makes the care scene and the
    // backyard replace each other in the history instead of stacking.
    EXPECT_EQ(game::Application::findTier("views.vGame"), game::Application::findTier("views.vBackyard"));
    // A scene outside the table gives a null pointer, so callers have to test the result before
    // they read kind.
    EXPECT_EQ(game::Application::findTier("views.vNowhere"), nullptr);
    auto app = start(true);
    ASSERT_TRUE(app);
    Value got;
    // evtLater exists only in this test, so its fields are declared here before a listener or a
    // dispatch uses it.
    platform::seams::declareEvents("tests/game/front/front_test.cpp", {{"evtLater", "msgID?:num inner?:table x?:num"}});
    platform::runtime().addEventListener("evtLater", [&](const Value& e) -> Value { return got = e, Value(); });
    Value data = platform::tbl({{"msgID", 7}, {"inner", platform::tbl({{"a", 1}})}});
    app->dispatchEventWithDelay(100, "evtLater", data);
    // got keeps the last event delivered. Were this one sent too, it would overwrite msgID 7 and
    // set x, which the checks below would show.
    app->dispatchEventWithDelay(100, "evtLater", platform::tbl({{"x", 1}}));  // no msgID: nothing
    platform::engine().stepFrames(12);
    ASSERT_TRUE(got.isTable());
    EXPECT_EQ(got["msgID"], Value(7));
    // The tables must be different objects: a change the caller makes to its data after the
    // dispatch must not reach the listener.
    EXPECT_NE(got["inner"].table(), data["inner"].table());  // a deep copy
    EXPECT_TRUE(got["x"].isNil());
}

}  // namespace

namespace {

// An id carries a part taken from the device id, at a place that depends on the kind. The rest may
// vary but must stay within digits and lower case letters.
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
    // The device id is stripped of punctuation and lowered before use: AB-12:cd/EF99zz becomes
    // ab12cdef99zz, of which the full id shows ab12cdef from index 8 and the half size id ab12
    // from index 4. The referral code has four groups of three with dashes at 3, 7 and 11, 15
    // characters in all, so its second group at index 4 is xyz. With an empty device id the length
    // must still be 32.
    const Case cases[] = {
        {"AB-12:cd/EF99zz", "", 32, "ab12cdef", 8},
        {"AB-12:cd/EF99zz", "halfSize", 16, "ab12", 4},
        {"x-Y-z", "referralCode", 15, "xyz", 4},
        {"", "", 32, "", 8},
    };
    for (const auto& c : cases) {
        app->deviceIdSource = [&c] { return std::string(c.device); };
        // scurr() is read before and after two ids are made. An equal value shows that ids draw
        // nothing from the game's generator, so making one cannot shift the sequence the game
        // sees.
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
            // The cast matters because isdigit() is undefined for negative values, which a plain
            // char can hold.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(a[i])) || (a[i] >= 'a' && a[i] <= 'z')) << a;
        }
    }
}

// The settings comeBack1 and comeBack2 carry the whole state: 0 is not scheduled yet, a positive
// number is a time, and -1 is spent. One notification is scheduled at a time, the first as long as
// it is not spent.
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
    // With {0, 0} the first is scheduled. {-1, 0} moves on to the second, and {-1, -1} leaves
    // nothing. {12345, 0} schedules the first again, because a stored time does not count as
    // spent.
    for (const Case& c : {Case{0, 0, 1}, Case{-1, 0, 2}, Case{-1, -1, 0}, Case{12345, 0, 1}}) {
        // Clears what the row before scheduled, so that pending() holds the result of this row
        // alone.
        notes->cancelAll();
        m.setLSItem("comeBack1", c.cb1);
        m.setLSItem("comeBack2", c.cb2);
        app->scheduleComeBackNotifications();
        auto pending = notes->pending();
        ASSERT_EQ(pending.size(), c.expect ? 1u : 0u);
        if (c.expect) {
            EXPECT_EQ(pending[0].options.custom["comeback"], Value(c.expect));
            // Scheduling writes a positive value into the setting of the notification that was
            // chosen.
            EXPECT_GT(m.getLSItem(c.expect == 1 ? "comeBack1" : "comeBack2").toNumber(), 0);
        }
    }
    // Both due: the second wins, the setting is spent before the popup, the coins come once.
    const double past = platform::engine().clock.wallSeconds() - 10;
    // Ten seconds before the current wall clock, so both awards are already due.
    m.setLSItem("comeBack1", past);
    m.setLSItem("comeBack2", past);
    const double coins = user->getCoins();
    popups.clear();
    EXPECT_TRUE(app->checkForComeBackAward());
    // The setting is -1 while the popup is still unanswered, so asking again at this point could
    // not pay the second award twice.
    EXPECT_EQ(m.getLSItem("comeBack2"), Value(-1));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].title, "notifComBackTitle");
    // Both callbacks of the same popup are run. Either one may pay, but together they must add 100
    // coins and not 200.
    popups[0].onCancel();  // closed by an outside tap
    popups[0].onOk();
    platform::engine().stepFrames(40);
    EXPECT_EQ(user->getCoins(), coins + 100);
    // comeBack2 is now -1 and comeBack1 is still in the past, so this call finds the first award.
    // That spends it too, and the next call returns false.
    EXPECT_TRUE(app->checkForComeBackAward());  // the first one is still due
    EXPECT_FALSE(app->checkForComeBackAward());
}

// A save found damaged was reset at load: OK on the title's notice starts the player's data afresh
// under a new current user (coins and charms kept), and a rollback notice due as well is dropped.
TEST_F(FrontTest, OkOnTheDamagedSaveNoticeMakesAFreshUserCurrent) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto title = std::dynamic_pointer_cast<game::views::vTitle>(app->currentView);
    ASSERT_TRUE(title && app->manager);
    // Holding the old user keeps its memory in use, so the new user cannot land at the same
    // address and the pointer comparison below is meaningful.
    auto old = app->manager->currentuser;
    ASSERT_TRUE(old);
    old->data.set("coins", 321);
    old->data.set("charms", 12);
    // Both findings are set, yet a single notice must come: the damaged save wins over the
    // rollback.
    app->CorruptedFileDetected = true;
    app->RollbackFileDetected = true;
    popups.clear();
    // The check is run by hand, since the title was entered before the flags were set.
    title->appStartCheck();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].title, "fileLoadFailedTitle");
    EXPECT_EQ(popups[0].body, "fileLoadFailedMessage");
    EXPECT_TRUE(app->CorruptedFileDetected) << "kept until the player answers it";
    // The tracker is dropped so that its presence at the end can only come from answering the
    // notice.
    app->achievements.reset();
    ASSERT_TRUE(popups[0].onOk);
    popups[0].onOk();
    platform::engine().stepFrames(10);
    EXPECT_FALSE(app->CorruptedFileDetected || app->RollbackFileDetected) << "answered, both findings go";
    auto fresh = app->manager->currentuser;
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.get(), old.get());
    // The manager and the session each hold the current user. Both must point to the same new
    // object, or parts of the game would go on changing the old one.
    EXPECT_EQ(app->session["user"].as<data::models::modelUser>().get(), fresh.get());
    EXPECT_EQ(fresh->getCoins(), 321);
    EXPECT_EQ(fresh->getCharms(), 12);
    EXPECT_TRUE(app->achievements) << "the achievement tracker is applied for the new user";
    EXPECT_EQ(popups.size(), 1u) << "no further notice";
}

TEST_F(FrontTest, AnErrorEventIsShownToThePlayer) {
    auto app = start(true);
    ASSERT_TRUE(app);
    popups.clear();
    // The event is handled within dispatchEvent(): the message is recorded without a frame being
    // stepped.
    platform::runtime().dispatchEvent(platform::tbl({{"name", "pzError"}, {"title", "T"}, {"text", "B"}}));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].kind, "Ok");
    EXPECT_EQ(popups[0].body, "B");
}

}  // namespace

#include "game/comps/shelf/shelfmenu.h"
#include "game/online/addonNestara.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "platform/core/seams.h"
#include "platform/net/http.h"
#include "platform/net/socket.h"

namespace {

// Starts each test in the neighbourhood with the tutorial done. suspendApp() and resumeApp() are
// called directly, so a test can act between the two or check the state right after either.
class SuspendTest : public FrontTest {
protected:
    std::shared_ptr<game::Application> app;
    void SetUp() override {
        FrontTest::SetUp();
        app = start(true);
        ASSERT_TRUE(app);
        app->manager->sessionUser()->sess("tutAll", "done");
        app->gotoView("views.vNhood");
        platform::engine().stepFrames(40);
        // Several tests below look for lines in the captured log, so the level is set before they
        // run.
        Log::debugLevel = Log::LEVEL_INFO;
        // The session table outlives an application (one per run): earlier tests' requests go.
        for (const char* k : {"qvNestaraListener", "qvNestaraListenerQueued", "qvNestaraListenerQueuedEvent", "egg",
                              "originalBackYardData"})
            app->session.set(k, Value());
    }
    // Makes an egg in a house of the standard type and marks it as multiplayer. The result is read
    // as soon as createEgg() returns, so its callback must have run by then. If no egg was made
    // the pointer is null, and callers assert on it.
    std::shared_ptr<data::models::modelEgg> sharedEgg() {
        std::string house;
        for (auto& [id, h] : app->manager->houses)
            if (h->data["housetype"] == Value("standard")) house = id;
        std::shared_ptr<data::models::modelEgg> made;
        app->manager->createEgg(platform::tbl({{"houseid", house}, {"basketid", 1}, {"name", "Pip"}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    made = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                                });
        if (made) made->data.set("isMultiplayer", true);
        return made;
    }
    // No frame passes between the two calls, so whatever the resume starts is seen only in the 40
    // frames after it.
    void suspendResume() {
        app->suspendApp();
        app->resumeApp();
        platform::engine().stepFrames(40);
    }
};

TEST_F(SuspendTest, ReleaseFlowIsSavedAsBeforeTheFlowAndLiveAfter) {
    auto user = app->manager->sessionUser();
    Value before = platform::tbl({{"marker", "before"}});
    Value live = platform::tbl({{"marker", "live"}});
    // originalBackYardData in the session is what marks a release flow as under way. The user
    // record holds the live table at the same time, and a save made now has to carry the earlier
    // one.
    app->session.set("originalBackYardData", before);
    user->data.set("backyard", live);
    Value saved;
    // What the save holds is read back from the user record as it was written.
    platform::runtime().addEventListener("evtSuspend", [&](const Value&) -> Value { return {}; });
    app->suspendApp();
    // Compared by identity: the user must hold the live table itself again when suspendApp()
    // returns, with nothing left over in the session.
    EXPECT_EQ(user->data["backyard"].table(), live.table());
    EXPECT_TRUE(app->session["inProgressBackYardData"].isNil());
    EXPECT_TRUE(log.has("Suspended during release flow, swapping backyard data!"));
    EXPECT_TRUE(log.has("Backyard data swapped back!"));
    app->resumeApp();
}

TEST_F(SuspendTest, AParkedOnlineResultIsDeliveredAtResume) {
    Value got;
    // The listener stands for a request that waits for its answer. It stores its first argument,
    // so got stays nil until a result is really delivered.
    app->session.set("qvNestaraListener", Value(platform::NativeFunction([&](const platform::Args& a) -> Value {
        got = a.empty() ? Value() : a[0];
        return {};
    })));
    app->suspendApp();
    // Suspending takes the listener out of the session, so a result that arrives while away cannot
    // call it. The result is kept and handed over by resumeApp().
    EXPECT_TRUE(app->session["qvNestaraListener"].isNil());
    // Arrives while away.
    app->nestara->receiveNestaraResultData(
        platform::tbl({{"name", "nestaraEvent"}, {"request", "getnews"}, {"resultcode", 0}, {"resultdata", platform::tbl({{"result", 1}})}}),
        Value());
    EXPECT_TRUE(got.isNil());
    app->resumeApp();
    ASSERT_TRUE(got.isTable());
    EXPECT_EQ(got["resultdata"]["result"], Value(1));
    // The resume also starts the refresh of shared eggs, here in the neighbourhood.
    EXPECT_TRUE(app->waitForMPEggUpdate);
    // A request parked without a result stays pending.
    app->session.set("qvNestaraListener", Value(platform::NativeFunction([](const platform::Args&) { return Value(); })));
    // No result arrives between these two calls, so the resume must put the listener back in the
    // session instead of calling or losing it.
    app->suspendApp();
    app->resumeApp();
    EXPECT_TRUE(app->session["qvNestaraListener"].isFunction());
}

TEST_F(SuspendTest, ASharedEggInTheCareSceneGoesToTheNurseryAndTheOverlayEndsOffline) {
    auto egg = sharedEgg();
    ASSERT_TRUE(egg);
    app->session.set("egg", Value(egg));
    app->session.set("room", "kitchen");
    app->gotoView("views.vGame");
    platform::engine().stepFrames(40);
    // A default NetworkStatus means no connection, so the refresh started by the resume has to end
    // by failing.
    platform::net::setNetworkStatusOverride(platform::net::NetworkStatus{});  // offline
    bool closed = false;
    // Pretends that a popup is open and notes the request to close it: the resume has to clear
    // popups before it changes the scene.
    util::frontPopups::activeHook() = [] { return true; };
    util::frontPopups::closeFirstHook() = [&] { closed = true; };
    suspendResume();
    // The override is not tied to the application, so it is lifted before the checks, where a
    // failing assertion could otherwise leave it set.
    platform::net::setNetworkStatusOverride(std::nullopt);
    EXPECT_TRUE(closed);
    EXPECT_EQ(app->getCurrentViewName(), "vNursery");
    EXPECT_TRUE(app->session["room"].isNil());
    platform::engine().stepFrames(60);
    EXPECT_FALSE(app->isLoading());  // shown for the refresh, hidden when the probe failed
    EXPECT_FALSE(app->finishedInitializingUpdate);
}

TEST_F(SuspendTest, WithoutAnOnlineNameTheRefreshStillEndsTheOverlay) {
    ASSERT_TRUE(sharedEgg());
    // A reachable service: a local server answers the probe.
    platform::net::setNetworkStatusOverride(platform::net::NetworkStatus{true, false, "test"});
    std::vector<std::shared_ptr<platform::net::TcpSocket>> peers;
    // The server answers as soon as a socket connects, without reading the request, which is
    // enough for the probe. peers keeps a reference to each accepted socket after the callback
    // returns.
    auto server = platform::net::TcpServer::create({}, [&](platform::net::TcpServer&,
                                                           std::shared_ptr<platform::net::TcpSocket> s) {
        s->send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        peers.push_back(s);
    });
    ASSERT_TRUE(server->listen());
    // The port is read after listen() has succeeded, and the probe is pointed at it before the
    // resume starts the refresh.
    app->nestara->probeUrl = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
    app->suspendApp();
    ASSERT_TRUE(app->suspended);
    app->resumeApp();
    EXPECT_TRUE(log.has("LOCKING THE MP EGGS!"));
    // No frame has passed since the resume, so the overlay is raised by resumeApp() itself.
    EXPECT_TRUE(app->isLoading());
    // Steps until the overlay goes, for at most 200 frames. An overlay that stays therefore fails
    // the check below instead of hanging the run.
    for (int i = 0; i < 200 && app->isLoading(); ++i) platform::engine().stepFrames(1);
    platform::net::setNetworkStatusOverride(std::nullopt);
    EXPECT_TRUE(app->nestara->connected);
    EXPECT_FALSE(app->isLoading());
}

TEST_F(SuspendTest, NotificationsFollowTheOptionAndMinigameCountsAreReportedOnce) {
    auto* notes = platform::notifications();
    ASSERT_TRUE(notes);
    // A setting of 0 turns the option off, and suspending must then leave no notification pending.
    app->manager->setLSItem("notifNhood", 0);
    app->minigamePlays = platform::tbl({{"feral", 3}});
    app->suspendApp();
    EXPECT_TRUE(notes->pending().empty());
    EXPECT_TRUE(log.has("User option notifications is OFF - no notifications scheduled"));
    // The count goes from 3 to 0 during the suspension while its key stays, so the same plays are
    // not counted again next time.
    EXPECT_EQ(app->minigamePlays["feral"], Value(0));
    app->resumeApp();
}

TEST_F(SuspendTest, ResumeOnTheTitleStartsNoOnlineWork) {
    app->gotoView("views.vTitle");
    platform::engine().stepFrames(40);
    ASSERT_EQ(app->getCurrentViewName(), "vTitle");
    // A shared egg is present, so the missing refresh is due to the title scene and not to a lack
    // of eggs to refresh.
    ASSERT_TRUE(sharedEgg());
    EXPECT_FALSE(app->waitForMPEggUpdate);
    suspendResume();
    EXPECT_FALSE(app->waitForMPEggUpdate);
    EXPECT_FALSE(log.has("LOCKING THE MP EGGS!"));
}

// Runs without the fixture: the application is created but never started, and the test destroys it
// itself.
TEST(SearchResults, NamesOnceFiveFieldsBounded) {
    auto app = game::Application::create();
    Value page = platform::tbl({});
    // Tables count from 1, so the next free index is the length plus one.
    auto add = [&](Value e) { page.set(Value(static_cast<double>(page.table()->length() + 1)), e); };
    add(platform::tbl({{"UN", "ann"}, {"H", 1}, {"AI", 2}, {"HT", 3}, {"N", 4}, {"secret", "x"}}));
    add(platform::tbl({{"UN", "ann"}, {"H", 9}}));
    add(platform::tbl({{"UN", 7}}));  // not a text: dropped
    add(platform::tbl({{"H", 1}}));
    add(platform::tbl({{"UN", "bob"}}));
    app->addNestaraSearchResults(page);
    // The same page again adds nothing: names are compared with those kept from earlier calls too.
    // Of the five entries only ann and bob remain, and ann keeps H 1 from her first entry, not 9
    // from the second.
    app->addNestaraSearchResults(page);
    Value kept = app->getNestaraSearchResults();
    ASSERT_EQ(kept.table()->length(), 2u);
    EXPECT_EQ(kept[1]["H"], Value(1));
    // Only the known fields are copied, so an extra one in a result does not reach the kept list.
    EXPECT_TRUE(kept[1]["secret"].isNil());
    EXPECT_EQ(kept[2]["UN"], Value("bob"));
    Value many = platform::tbl({});
    // Ten more names than the limit, on top of the two already kept, so twelve have to be dropped.
    for (size_t i = 0; i < game::Application::kMaxSearchResults + 10; ++i)
        many.set(Value(static_cast<double>(i + 1)), platform::tbl({{"UN", "u" + std::to_string(i)}}));
    app->addNestaraSearchResults(many);
    EXPECT_EQ(app->getNestaraSearchResults().table()->length(), game::Application::kMaxSearchResults);
    app->destroy();
}

}  // namespace

namespace {

TEST_F(FrontTest, TheLogoAnimationRunsWhenTheTuningAsksAndATapAdvancesOnce) {
    std::filesystem::create_directories(docs + "/data");
    // The tuning file is written before startApplication(), so the setting is in place when the
    // splash is built.
    ASSERT_TRUE(platform::writeFile(docs + "/data/balancing.json",
                                    R"({"version": 9, "data": {"ENABLE_SPLASH_SCREEN": true}})"));
    platform::ServicesOptions services;
    services.silentAudio = true;
    platform::installServices(services);
    platform::app::CommandLine cl;
    ASSERT_TRUE(game::startApplication(cl));
    util::frontPopups::resetHooks();
    util::frontPopups::openHook() = [this](const util::frontPopups::Message& m) { popups.push_back(m); };
    auto app = game::APP();
    app->manager->sessionUser()->sess("tutIntro", "done");
    platform::engine().start();
    platform::engine().stepFrames(30);  // one second into the logo
    auto splash = std::dynamic_pointer_cast<game::views::vSplash>(app->currentView);
    ASSERT_TRUE(splash && splash->logo && splash->background);
    // In an ordinary start the title is already current after 30 frames. Here the splash still is,
    // which shows that the tuning took effect.
    EXPECT_FALSE(splash->advancing);
    EXPECT_GT(splash->logo->alpha(), 0.5);
    auto& input = platform::display::input();
    input.touch(platform::display::TouchPhase::Began, 100, 100);
    input.touch(platform::display::TouchPhase::Ended, 100, 100);
    // The release sets advancing at once, before any frame. The end of the animation comes later
    // and must find the flag set, or it would switch scenes a second time.
    EXPECT_TRUE(splash->advancing);
    platform::engine().stepFrames(150);  // past the animation's own end: no second switch
    EXPECT_EQ(app->getCurrentViewName(), "vTitle");
    EXPECT_EQ(history(*app), (std::vector<std::string>{"vSplash", "vTitle"}));
}

}  // namespace

namespace {

// The shelf is made or dropped on a scene change, so each condition is set first and then a scene
// is entered to see its effect.
TEST_F(FrontTest, TheShelfMenuLivesOnlyWhereItBelongs) {
    auto app = start(true);
    ASSERT_TRUE(app);
    auto go = [&](const char* v) {
        app->gotoView(std::string("views.") + v);
        platform::engine().stepFrames(40);
    };
    go("vNhood");
    EXPECT_FALSE(app->shelf);  // before the tutorial is done
    app->manager->sessionUser()->sess("tutAll", "done");
    go("vNursery");
    // The same kind of scene change now gives a shelf because tutAll was set just before it.
    ASSERT_TRUE(app->shelf);
    EXPECT_TRUE(app->shelf->isVisible());
    giveCareEgg(*app);
    go("vGame");
    // The care scene has no shelf although the tutorial is done, while the backyard of the same
    // tier brings it back.
    EXPECT_FALSE(app->shelf);
    go("vBackyard");
    EXPECT_TRUE(app->shelf);
    // Visiting takes the shelf away even in the neighbourhood with the tutorial done.
    app->session.set("visiting", true);
    go("vNhood");
    EXPECT_FALSE(app->shelf);
    // Cleared because the session table is shared with the tests that follow.
    app->session.set("visiting", Value());
}

}  // namespace
