// The application base: start-up, the frame step and its order, the clock across suspend, resume
// and gpause, updaters changed during the pass, the entry list with splashes, addons and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/display/content.h"
#include "platform/native/device.h"
#include "platform/render/scene.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1100/fixture.h"

using platform::arr;
using platform::tbl;
using platform::Value;
using qvl1100::qvApplicationBase;

namespace {

// One frame at 30 frames a second, about 33.33 ms. The clock checks below compare in multiples of
// it, with a small tolerance because the app adds up fractions: three frames come to 100 ms.
constexpr double kFrame = 1000.0 / 30;

// An application that journals its hooks.
class JournalApp : public qvApplicationBase {
public:
    // Passes the options to the framework's own make, so the application goes through the same
    // construction and init as a real one. The tests read `initd`, `state` and `uui` straight
    // after this call.
    static std::shared_ptr<JournalApp> make(const Value& o = {}) { return qvl1000::qvClassBase::make<JournalApp>(o); }
    int suspends = 0, resumes = 0, starts = 0;
    // Journals under the prefix "update:", the same one the steps use, so that updatesOfOneFrame
    // can show the app's place among the other updates.
    void update() override { fwtest::journal().push_back("update:app"); }
    void onSuspendApp() override { ++suspends; }
    void onResumeApp() override { ++resumes; }
    void startApp() override { ++starts; }
};

// An updater that journals and may act once during its update.
class Step : public qvl1000::qvUpdater {
public:
    // The name is what appears in the journal, so steps of one test need different names for the
    // order to be readable.
    explicit Step(std::string n) : name(std::move(n)) {}
    std::string name;
    std::function<void()> once;
    // Journals before acting, so a step that removes itself is still counted in the frame where it
    // does so.
    void update() override {
        fwtest::journal().push_back("update:" + name);
        if (once) {
            // The action is moved to a local and the member cleared before the call. It therefore
            // runs one time however many frames follow, and the function being executed doesn't
            // live in a member that the action itself could affect. A moved-from std::function has
            // an unspecified state, hence the explicit nullptr.
            auto f = std::move(once);
            once = nullptr;
            f();
        }
    }
};

// Base of the tests here. It gives an app that is past start-up with an empty journal, and a way
// to see one frame as a plain list of names. The app has to exist before frames are run for it,
// and the caller must hold the returned pointer for as long as the test uses it.
class AppTest : public fwtest::FrameworkTest {
protected:
    // An application entered into view A and started; frames run until the transition is done.
    std::shared_ptr<JournalApp> started(Value options = {}) {
        // Without a table of options the app gets view A as its entry; a caller that passes its
        // own table has to name an entry in it.
        if (!options.isTable()) options = tbl({{"entry", fwtest::viewPath("A")}});
        auto app = JournalApp::make(options);
        platform::engine().start();
        frames(3);  // begin's 1 ms timer, then the done report 10 ms later
        // Drops what start-up journaled, so counts made later begin with the test's own frames.
        fwtest::journal().clear();
        return app;
    }
    // The updates of one frame, in order.
    static std::vector<std::string> updatesOfOneFrame() {
        // Clears the journal first, so earlier frames don't show, and also throws away anything
        // the test has not yet checked. After the frame it keeps the entries that begin with
        // "update:" and cuts those 7 characters: "update:u1" becomes "u1", while an entry such as
        // "destroyed:A" is left out.
        fwtest::journal().clear();
        frames(1);
        std::vector<std::string> out;
        for (const auto& e : fwtest::journal())
            if (e.rfind("update:", 0) == 0) out.push_back(e.substr(7));
        return out;
    }
};

using S = std::vector<std::string>;

// The platform is not started here, so these values come from init alone: the state is still
// "boot" and no view has entered the history. Each key of `globals` becomes a global of its own,
// whether its value is a table (B) or a number (N).
TEST_F(AppTest, InitPublishesTheApplicationAndItsGlobals) {
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")}, {"globals", tbl({{"B", tbl({{"k", 1}})}, {"N", 5}})}}));
    EXPECT_EQ(qvl1100::APP(), app);
    EXPECT_EQ(qvl1000::global("N").toNumber(), 5);
    EXPECT_EQ(qvl1000::global("B").get("k").toNumber(), 1);
    EXPECT_TRUE(app->initd);
    EXPECT_EQ(app->state.name, "boot");
    EXPECT_EQ(app->uui->parent(), app->group());
    EXPECT_TRUE(app->addons.isTable());
    EXPECT_TRUE(app->history.empty());
    // With no `defaultTransition` option the app falls back to the base transition, and its
    // arguments already carry `uui` as the parent.
    EXPECT_EQ(app->defaultTransition, qvl1000::qvTransitionBase::kModulePath);
    EXPECT_EQ(app->defaultTransitionArgs.get("parent").object(), app->uui);
    EXPECT_TRUE(platform::native::device().statusBarHidden());
}

TEST_F(AppTest, StatusBarIsLeftAloneWhenAsked) {
    // The bar is put on show first; if init hid it after all, the check below would see the
    // change.
    platform::native::device().setStatusBarHidden(false);
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")}, {"hideStatusBar", true}}));
    EXPECT_FALSE(platform::native::device().statusBarHidden());
}

// One value of the `env` option, with the logger level before the app is made and the level
// expected after.
struct EnvCase {
    Value env;
    int startLevel, level;
};

class EnvLevelTest : public AppTest, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(EnvLevelTest, EnvironmentSetsTheLoggerLevel) {
    // The rows for nil, 0, 1 and 2 start from a level other than the expected one, so an env that
    // sets nothing would fail. The rows for 7 and -1 start at the expected level, because there
    // the level must be left as it was.
    Log::debugLevel = GetParam().startLevel;
    // The debug bar is kept away so that env 2 tests the logger level and nothing else.
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")}, {"env", GetParam().env}, {"hideDebugbar", true}}));
    EXPECT_EQ(Log::debugLevel, GetParam().level);
}

// No env counts as 0 and gives ERROR; 1 and 2 give DEBUG. Values outside 0 to 2 leave the level
// alone, shown with 7 from WARN and -1 from INFO.
INSTANTIATE_TEST_SUITE_P(Envs, EnvLevelTest,
                         ::testing::Values(EnvCase{Value(), Log::LEVEL_DEBUG, Log::LEVEL_ERROR},
                                           EnvCase{0, Log::LEVEL_DEBUG, Log::LEVEL_ERROR},
                                           EnvCase{1, Log::LEVEL_FATAL, Log::LEVEL_DEBUG},
                                           EnvCase{2, Log::LEVEL_FATAL, Log::LEVEL_DEBUG},
                                           EnvCase{7, Log::LEVEL_WARN, Log::LEVEL_WARN},
                                           EnvCase{-1, Log::LEVEL_INFO, Log::LEVEL_INFO}));

// `hide` is a Value rather than a bool because the type matters: `true` hides the bar, while the
// string "yes" does not.
struct BarCase {
    int env;
    Value hide;
    bool shown;
};

class DebugBarStartTest : public AppTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(DebugBarStartTest, DebugBarInDevelopmentUnlessHidden) {
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")}, {"env", GetParam().env}, {"hideDebugbar", GetParam().hide}}));
    // An ASSERT, since the lines after it read through `dbgt` and must not run when the bar is
    // unexpectedly missing. Rows that expect no bar stop at the return.
    ASSERT_EQ(app->dbgt != nullptr, GetParam().shown);
    if (!app->dbgt) return;
    EXPECT_EQ(app->dbgt->ui->parent(), platform::display::stage());  // top level, not inside ui
    EXPECT_EQ(app->dbgt->width, 440);
    EXPECT_EQ(app->dbgt->x, AS().width - 450);
    EXPECT_EQ(app->dbgt->y, 5);
}

// The bar comes from env 2 upwards: 0 and 1 show none, 2 and 3 do. Env 2 with `hide` set to true
// is the row where the option takes it away.
INSTANTIATE_TEST_SUITE_P(Envs, DebugBarStartTest,
                         ::testing::Values(BarCase{0, Value(), false}, BarCase{1, Value(), false}, BarCase{2, Value(), true},
                                           BarCase{3, Value(), true}, BarCase{2, true, false}, BarCase{2, "yes", true}));

// The option is either a path or a pair of path and arguments. With a pair the app uses the
// caller's table itself and writes `parent` into it, so a table shared between two apps would end
// up with the parent of the later one.
TEST_F(AppTest, DefaultTransitionFromPathOrPair) {
    auto args = tbl({{"speed", 3}});
    auto a = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")}, {"defaultTransition", arr({"x.y.tPair", args})}}));
    EXPECT_EQ(a->defaultTransition, "x.y.tPair");
    EXPECT_EQ(a->defaultTransitionArgs, args);
    EXPECT_EQ(args.get("parent").object(), a->uui);
    // The first app is taken down before the second is made, so that the two are not alive as the
    // application at the same time.
    a->destroy();
    auto b = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")}, {"defaultTransition", "x.y.tPath"}}));
    EXPECT_EQ(b->defaultTransition, "x.y.tPath");
    EXPECT_EQ(b->defaultTransitionArgs.get("parent").object(), b->uui);
}

// Making the app is not enough to run it. Five frames before the start event leave the clock at 0
// and update nothing; the start event then calls the startApp hook and sets `time` to now, so the
// first frame measures one frame and not the wait before it.
TEST_F(AppTest, NoFramesBeforeApplicationStart) {
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")}}));
    frames(5);
    EXPECT_EQ(app->idiff, 0);
    EXPECT_EQ(app->time, 0);
    EXPECT_EQ(fwtest::countOf("update:app"), 0);
    platform::engine().start();
    EXPECT_EQ(app->starts, 1);
    EXPECT_DOUBLE_EQ(app->time, now());  // the clock starts from the start event
    frames(1);
    EXPECT_NEAR(app->idiff, kFrame, 1e-9);
    // `fdiff` is `idiff` in seconds: 33.33 ms gives 0.0333.
    EXPECT_NEAR(app->fdiff, kFrame / 1000, 1e-12);
    EXPECT_DOUBLE_EQ(app->time, now());
    EXPECT_EQ(fwtest::countOf("update:app"), 1);
}

// The start event has already passed when this app is made, yet its startApp hook has run by the
// time make returns. Three frames are also enough for the entry view to finish its transition,
// which is when `view` equals `currentView`.
TEST_F(AppTest, MadeAfterThePlatformStartedItStillGetsFrames) {
    platform::engine().start();
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")}}));
    EXPECT_EQ(app->starts, 1);
    frames(3);
    EXPECT_EQ(fwtest::countOf("update:app"), 3);
    EXPECT_EQ(app->view, app->currentView);
}

TEST_F(AppTest, FrameStepOrderViewThenApplicationThenUpdaters) {
    auto app = started();
    // The order below includes "A", and that needs the entry transition to be over, so this is
    // made certain first.
    ASSERT_EQ(app->view, app->currentView);
    app->addUpdater(std::make_shared<Step>("u1"));
    app->addUpdater(std::make_shared<Step>("u2"));
    EXPECT_EQ(updatesOfOneFrame(), (S{"A", "app", "u1", "u2"}));
}

// A game pause holds `gtime` alone. The view, the app and the updaters go on being called and
// `time` keeps moving, so code that must stand still in a pause has to go by `gtime`.
TEST_F(AppTest, ClockAdvancesEachFrameAndGpauseStopsOnlyGameTime) {
    auto app = started();
    app->addUpdater(std::make_shared<Step>("u"));
    double g0 = app->gtime;
    frames(3);
    EXPECT_NEAR(app->gtime - g0, 3 * kFrame, 1e-9);
    app->pauseGame();
    double g1 = app->gtime, t1 = app->time;
    EXPECT_EQ(updatesOfOneFrame(), (S{"A", "app", "u"}));
    frames(2);
    EXPECT_EQ(app->gtime, g1);
    // Three frames since `t1`: one inside updatesOfOneFrame and two from frames(2).
    EXPECT_NEAR(app->time - t1, 3 * kFrame, 1e-9);
    EXPECT_NEAR(app->idiff, kFrame, 1e-9);
    // Unpausing restarts the clock from now: the next frame counts one frame, not the pause.
    platform::engine().clock.advance(500);
    app->unpauseGame();
    EXPECT_DOUBLE_EQ(app->time, now());
    frames(1);
    EXPECT_NEAR(app->gtime - g1, kFrame, 1e-9);
    // The reset value is 1, not 0.
    app->resetGTimer();
    EXPECT_EQ(app->gtime, 1);
}

// A platform suspend sets both flags, and both are cleared by the resume. `time` is set to now at
// that moment, so the next frame has an `idiff` of 33.33 ms; without that it would count the whole
// second away as one step.
TEST_F(AppTest, SuspendStopsEverythingAndResumeCountsFromTheResume) {
    auto app = started();
    app->addUpdater(std::make_shared<Step>("u"));
    frames(2);
    double t = app->time, g = app->gtime;
    platform::engine().suspend();
    EXPECT_TRUE(app->suspended);
    EXPECT_TRUE(app->gpause);
    EXPECT_EQ(app->suspends, 1);
    EXPECT_TRUE(updatesOfOneFrame().empty());
    frames(30);  // a second away
    EXPECT_EQ(app->time, t);
    EXPECT_EQ(app->gtime, g);
    platform::engine().resume();
    EXPECT_FALSE(app->suspended);
    EXPECT_FALSE(app->gpause);
    EXPECT_EQ(app->resumes, 1);
    EXPECT_DOUBLE_EQ(app->time, now());
    EXPECT_EQ(updatesOfOneFrame(), (S{"A", "app", "u"}));
    EXPECT_NEAR(app->idiff, kFrame, 1e-9);
    EXPECT_NEAR(app->gtime - g, kFrame, 1e-9);
}

// Here the app is suspended directly and the platform is not, so frames keep arriving and the
// app's own flag has to stop them. The hooks run on a change of state, not on each call: two
// suspends and two resumes give one of each.
TEST_F(AppTest, SuspendedFlagAloneSkipsTheWholeStep) {
    auto app = started();
    app->addUpdater(std::make_shared<Step>("u"));
    app->suspendApp();
    app->suspendApp();  // already suspended: no second hook
    EXPECT_EQ(app->suspends, 1);
    double t = app->time;
    EXPECT_TRUE(updatesOfOneFrame().empty());  // the platform still sends frames
    EXPECT_EQ(app->time, t);
    app->resumeApp();
    app->resumeApp();
    EXPECT_EQ(app->resumes, 1);
    EXPECT_EQ(updatesOfOneFrame(), (S{"A", "app", "u"}));
}

// Positions count from 1. addUpdater returns the new position, or 0 for an updater already in the
// list. removeUpdater hands back its argument even when it was not registered, so its result
// doesn't tell whether something was removed. removeUpdaterByIdx returns null out of range, here 0
// and 3 with two updaters.
TEST_F(AppTest, AddAndRemoveUpdaters) {
    auto app = started();
    auto a = std::make_shared<Step>("a"), b = std::make_shared<Step>("b"), c = std::make_shared<Step>("c");
    EXPECT_EQ(app->addUpdater(a), 1);
    EXPECT_EQ(app->addUpdater(b), 2);
    EXPECT_EQ(app->addUpdater(a), 0);  // already there
    EXPECT_EQ(app->updaters.size(), 2u);
    EXPECT_EQ(app->removeUpdater(c), c);  // not registered: nothing changes
    EXPECT_EQ(app->updaters.size(), 2u);
    EXPECT_EQ(app->removeUpdaterByIdx(3), nullptr);
    EXPECT_EQ(app->removeUpdaterByIdx(0), nullptr);
    EXPECT_EQ(app->removeUpdaterByIdx(1), a);
    EXPECT_EQ(app->removeUpdater(b), b);
    EXPECT_TRUE(app->updaters.empty());
}

// Updaters a, b, c, d; during the update of `actor` the action runs once.
struct PassCase {
    const char* name;
    const char* actor;
    const char* action;  // "removeSelf", "append", "removeFirst", "removeLast", "removeByIdx1"
    // The names updated in the frame where the action runs, and in the frame after it.
    S first, second;
};

class UpdaterPassTest : public AppTest, public ::testing::WithParamInterface<PassCase> {};

// The pass walks the live list by position, so a change made during an update shifts what comes
// next. The expected orders fix that behaviour; a pass over a copy of the list would change four
// of the five rows.
TEST_P(UpdaterPassTest, LiveListByPosition) {
    const PassCase& c = GetParam();
    auto app = started();
    // Without the view no "A" is journaled. The app's own entry can't be avoided and is erased
    // from both lists further down.
    app->currentView->destroy();  // only the updaters journal
    app->view.reset();
    std::map<std::string, std::shared_ptr<Step>> u;
    for (const char* n : {"a", "b", "c", "d", "e"}) u[n] = std::make_shared<Step>(n);
    for (const char* n : {"a", "b", "c", "d"}) app->addUpdater(u[n]);
    std::string action = c.action;
    // A raw pointer, because the app holds the updaters and an updater holds this function; a
    // shared pointer to the app would close a cycle. `u` can be taken by reference since the
    // action runs in the first frame, while the map still exists.
    qvApplicationBase* raw = app.get();
    u[c.actor]->once = [raw, &u, action, actor = std::string(c.actor)] {
        if (action == "removeSelf") raw->removeUpdater(u[actor]);
        else if (action == "append") raw->addUpdater(u["e"]);
        else if (action == "removeFirst") raw->removeUpdater(u["a"]);
        else if (action == "removeLast") raw->removeUpdater(u["d"]);
        else if (action == "removeByIdx1") raw->removeUpdaterByIdx(1);
    };
    // The two frames run in this order, as declarators in one declaration are evaluated from left
    // to right.
    S first = updatesOfOneFrame(), second = updatesOfOneFrame();
    first.erase(std::remove(first.begin(), first.end(), "app"), first.end());
    second.erase(std::remove(second.begin(), second.end(), "app"), second.end());
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(second, c.second) << c.name;
}

// In the first row b, at position 2 of a b c d, removes itself. The list becomes a c d, position 3
// is now d, and c misses one frame. When c at position 3 removes a, the list is b c d and position
// 4 is past the end, so d is missed. When a removes position 1, that is a itself, position 2 has
// become c and b is missed. An append or the removal of a later one moves nobody.
INSTANTIATE_TEST_SUITE_P(
    Mutations, UpdaterPassTest,
    ::testing::Values(PassCase{"self-removal skips the next one once", "b", "removeSelf", S{"a", "b", "d"}, S{"a", "c", "d"}},
                      PassCase{"appended during the pass runs in it", "b", "append", S{"a", "b", "c", "d", "e"},
                               S{"a", "b", "c", "d", "e"}},
                      PassCase{"removing an earlier one skips the next", "c", "removeFirst", S{"a", "b", "c"}, S{"b", "c", "d"}},
                      PassCase{"removing a later one", "b", "removeLast", S{"a", "b", "c"}, S{"a", "b", "c"}},
                      PassCase{"removing by position", "a", "removeByIdx1", S{"a", "c", "d"}, S{"b", "c", "d"}}),
    [](const auto& info) { return std::string(info.param.action); });

// After the inner block the app's list holds the last lasting reference to the step. When the step
// then takes itself off the list, something in the pass must still hold it, or its update would go
// on running in a destroyed object.
TEST_F(AppTest, UpdaterRemovedDuringItsOwnUpdateStaysAliveUntilThePassEnds) {
    auto app = started();
    std::weak_ptr<Step> weak;
    {
        auto s = std::make_shared<Step>("s");
        weak = s;
        qvApplicationBase* raw = app.get();
        // The weak pointer keeps the function from owning its own step, which would hide the
        // result. The pointer from lock() is a temporary and is gone before expired() is asked, so
        // "alive" can't be due to it.
        s->once = [raw, weak] {
            raw->removeUpdater(weak.lock());
            fwtest::journal().push_back(weak.expired() ? "gone" : "alive");
        };
        app->addUpdater(s);
    }
    frames(1);
    EXPECT_EQ(fwtest::countOf("alive"), 1);
    // Once the frame is over the pass has let go too, and nothing else keeps the step.
    EXPECT_TRUE(weak.expired());
}

// ---- Entry list ----

struct EntryCase {
    const char* name;
    int env;
    // A path, a list of paths, or nil for none.
    Value splash;
    bool forceSplash;
    S firstViews;  // entered by begin, then by each "NEXT"
};

class EntryListTest : public AppTest, public ::testing::WithParamInterface<EntryCase> {};

// begin enters the first of the list and each gotoView("NEXT") the one after it, with three frames
// for a transition to finish.
TEST_P(EntryListTest, SplashesBeforeTheEntryView) {
    const EntryCase& c = GetParam();
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("E")},
                                     {"env", c.env},
                                     {"hideDebugbar", true},
                                     {"splash", c.splash},
                                     {"forceSplash", c.forceSplash}}));
    platform::engine().start();
    frames(3);
    // The longest list has three views and needs two NEXTs. The further ones check that asking
    // past the end builds nothing more.
    for (int i = 0; i < 3; ++i) {
        app->gotoView("NEXT");
        frames(3);
    }
    EXPECT_EQ(built(), c.firstViews) << c.name;
    // `entry` is nil once the list has been used up.
    EXPECT_EQ(app->entry, Value());
}

// Env 2 goes straight to the entry view unless `forceSplash` is set; 0 and 1 show the splash
// first. A list keeps its order and the entry view comes last: P, A, then E.
INSTANTIATE_TEST_SUITE_P(
    Splashes, EntryListTest,
    ::testing::Values(EntryCase{"dev ignores splash", 2, "test.views.P", false, S{"E"}},
                      EntryCase{"live: splash, then NEXT enters the entry", 0, "test.views.P", false, S{"P", "E"}},
                      EntryCase{"staging", 1, "test.views.P", false, S{"P", "E"}},
                      EntryCase{"dev with forceSplash", 2, "test.views.P", true, S{"P", "E"}},
                      EntryCase{"list of splashes", 0, arr({"test.views.P", "test.views.A"}), false, S{"P", "A", "E"}},
                      EntryCase{"no splash", 0, Value(), false, S{"E"}}));

TEST_F(AppTest, SplashRecordGivesOptionsAndTransition) {
    // The base transition is registered under a path of the test's own, so the history can show
    // that the record's path was used and not the default.
    qvl1000::classes().add<qvl1000::qvTransitionBase>("test.transitions.T");
    int made = 0;
    platform::runtime().addEventListener("evtViewInitialization", [&](const Value& e) {
        ++made;
        return Value();
    });
    auto rec = tbl({{"transition", "test.transitions.T"}, {"f", 1}});
    // In the splash list a table belongs to the path before it, here A.
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("B")}, {"splash", arr({fwtest::viewPath("A"), rec})}}));
    platform::engine().start();
    frames(3);
    auto a = std::dynamic_pointer_cast<fwtest::TestView>(app->currentView);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(a->options, rec);  // the record itself, with parent added
    EXPECT_EQ(rec.get("parent").object(), app->uui);
    ASSERT_EQ(app->history.size(), 1u);
    EXPECT_EQ(app->history[0].transition.str(), "test.transitions.T");
    app->gotoView("NEXT");
    frames(3);
    auto b = std::dynamic_pointer_cast<fwtest::TestView>(app->currentView);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name, "B");
    // The record stays with the splash: B starts with a fresh options table and sees neither `f`
    // nor `transition`.
    EXPECT_EQ(b->options.table()->size(), 1u);  // only its parent
    EXPECT_EQ(made, 2);
}

// With `delaybegin` the start event leaves the app in "boot" until begin is called. The second
// begin comes before the first one's timer has fired and still A is built once. In "run",
// startEntry builds nothing either.
TEST_F(AppTest, BeginTwiceEntersOnceAndDelayBeginWaits) {
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")}, {"delaybegin", true}}));
    platform::engine().start();
    frames(5);
    EXPECT_TRUE(built().empty());
    EXPECT_EQ(app->state.name, "boot");
    app->begin(10);
    app->begin(10);
    frames(5);
    EXPECT_EQ(built(), S{"A"});
    EXPECT_EQ(app->state.name, "run");
    app->startEntry();
    EXPECT_EQ(built(), S{"A"});
}

// The missing entry is noticed when the app begins, not when it is made, so the platform has to
// start and run frames before the failure shows.
TEST_F(AppTest, NoEntryPointIsFatal) {
    auto app = JournalApp::make(tbl({{"env", 0}}));
    platform::engine().start();
    frames(2);
    EXPECT_TRUE(platform::engine().failed());
    EXPECT_EQ(platform::engine().failure(), "No entry point!");
    EXPECT_TRUE(log->has("No entry point!"));
    frames(2);  // the loop has stopped
    EXPECT_EQ(fwtest::countOf("update:app"), 0);
}

// The log gets the text with its placeholders filled, the engine gets the raw format string. The
// second argument itself contains {} and %s, and both come out unchanged: inserted text is not
// searched for placeholders again.
TEST_F(AppTest, ErrorStopsTheFrameLoopAndFillsPlaceholders) {
    auto app = started();
    Value name("{} and %s");
    app->error("option {} missing in {}", {"label", name});
    EXPECT_TRUE(log->has("option label missing in {} and %s"));
    EXPECT_TRUE(platform::engine().failed());
    EXPECT_EQ(platform::engine().failure(), "option {} missing in {}");
    EXPECT_TRUE(updatesOfOneFrame().empty());
}

// ---- Addons ----

TEST_F(AppTest, AddonListAppliesEachPathWithTheRecordAfterIt) {
    std::vector<std::pair<std::string, Value>> applied;
    for (const char* p : {"test.addons.a", "test.addons.b", "test.addons.c"})
        qvl1000::registerAddon(p, [&applied, p](const std::shared_ptr<qvl1000::qvClassBase>& app, const Value& o) {
            EXPECT_EQ(app, qvl1100::APP());
            applied.push_back({p, o});
        });
    // The addon list is flat: a path, then perhaps a table for it. a gets `rec`. The 42 after b is
    // no table and is skipped, so b gets nil. The unknown path is logged and the walk goes on, so
    // c is still applied.
    auto rec = tbl({{"gravity", 600}});
    auto app = JournalApp::make(tbl({{"entry", fwtest::viewPath("A")},
                                     {"addons", arr({"test.addons.a", rec, "test.addons.b", 42, "test.addons.missing",
                                                     "test.addons.c"})}}));
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].first, "test.addons.a");
    EXPECT_EQ(applied[0].second, rec);
    EXPECT_EQ(applied[1].first, "test.addons.b");
    EXPECT_TRUE(applied[1].second.isNil());
    EXPECT_EQ(applied[2].first, "test.addons.c");
    EXPECT_TRUE(applied[2].second.isNil());
    EXPECT_TRUE(log->has("test.addons.missing"));
    // The registered functions refer to `applied`, a local of this test, so they must not be
    // called after it ends.
    for (const char* p : {"test.addons.a", "test.addons.b", "test.addons.c"}) qvl1000::unregisterAddon(p);
}

// ---- System events ----

TEST_F(AppTest, SystemEventsAreLoggedAndExitTakesEverythingDown) {
    auto app = started(tbl({{"entry", fwtest::viewPath("A")}, {"env", 1}}));  // staging: debug lines
    auto view = app->currentView;
    EXPECT_TRUE(log->has("> System event: system, applicationStart"));
    // The device held the other way up: the display's own orientation event tells the app.
    const auto keep = platform::display::content().config();
    // The turned setup is in place just while the event is sent, then the shared display gets its
    // old one back. The app still reports "landscapeLeft" afterwards, so it stored the value when
    // the event came.
    auto turned = keep;
    turned.orientation = "landscapeLeft";
    platform::display::content().configure(turned);
    platform::display::content().sendStartOrientation();
    platform::display::content().configure(keep);
    EXPECT_EQ(app->orientation, "landscapeLeft");
    // A type of system event the app has no case for; the exit after it must still work as usual.
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "somethingElse"}}));
    platform::engine().exit();
    EXPECT_TRUE(app->isExiting);
    EXPECT_TRUE(app->destroyed());
    EXPECT_TRUE(view->destroyed());
    EXPECT_TRUE(app->ui->isRemoved());
    // The view is destroyed once, although the app and its display tree both go down.
    EXPECT_EQ(fwtest::countOf("destroyed:A"), 1);
}

// ---- Debug bar ----

TEST_F(AppTest, DebugBarAveragesTheLastThirtyFramesAndWritesAtEachQuarterSecond) {
    auto app = started(tbl({{"entry", fwtest::viewPath("A")}, {"env", 2}}));
    ASSERT_TRUE(app->dbgt);
    // Leaves out the samples from start-up. Of the 40 frames that follow, the last 30 are kept,
    // and 40 frames (1333 ms) pass several quarter-second boundaries, so the text has been
    // written.
    app->fpst.clear();
    frames(40);
    EXPECT_EQ(app->fpst.size(), 30u);
    EXPECT_EQ(app->dbgt->text.rfind("DT: 33.3ms  MEM:", 0), 0u) << app->dbgt->text;
    // Between two quarter-second boundaries the text stays.
    while (std::floor((now() + kFrame) / 250) != std::floor(now() / 250)) frames(1);
    app->dbgt->text = "kept";
    frames(1);
    EXPECT_EQ(app->dbgt->text, "kept");
    // The time is rounded to one decimal, 16.66 to 16.7. MEM is given in Kb, 1234.56 to 1234.6,
    // and VMEM in bytes: 2 * 1048576 gives 2.000Mb.
    EXPECT_EQ(qvApplicationBase::debugText(16.66, 1234.56, 2 * 1048576.0), "DT: 16.7ms  MEM:1234.6Kb  VMEM: 2.000Mb");
}

// Where a window draws, the bar's second line shows what its frames cost: the processor time a
// frame averaged over about a second, the share of frames drawn, the items left out.
TEST_F(AppTest, DebugBarShowsTheWindowsFrameCostOnASecondLine) {
    // The cost record is shared by the whole process, so it is emptied here and again at the end;
    // otherwise later tests would find a second line on the bar.
    platform::render::FrameCost& cost = platform::render::frameCost();
    cost = {};
    auto app = started(tbl({{"entry", fwtest::viewPath("A")}, {"env", 2}}));
    ASSERT_TRUE(app->dbgt);
    frames(20);
    EXPECT_EQ(app->dbgt->text.find('\n'), std::string::npos) << "no window measured: one line";
    // Ten drawn frames of 20 ms, then twenty still ones of 2 ms: a still screen draws none.
    for (int i = 0; i < 10; ++i) cost.add(20, true, 60, 66);
    EXPECT_DOUBLE_EQ(cost.cpuMs, 20);
    EXPECT_DOUBLE_EQ(cost.drawnShare, 1);
    // Up to thirty frames the values are plain averages: (10 * 20 + 20 * 2) / 30 = 8 ms, and 10 of
    // 30 drawn is a third. An undrawn frame doesn't touch `covered`, which stays at 66.
    for (int i = 0; i < 20; ++i) cost.add(2, false, 0, 0);
    EXPECT_NEAR(cost.cpuMs, 8, 0.01) << "the average of all thirty";
    EXPECT_NEAR(cost.drawnShare, 1.0 / 3, 1e-9);
    EXPECT_EQ(cost.covered, 66) << "the last frame drawn";
    for (int i = 0; i < 300; ++i) cost.add(2, false, 0, 0);
    EXPECT_NEAR(cost.cpuMs, 2, 0.01) << "the old frames fade out";
    EXPECT_LT(cost.drawnShare, 0.01);
    // Twenty frames take about 667 ms, enough to reach a quarter-second boundary where the bar
    // writes its text again.
    frames(20);
    const std::string& text = app->dbgt->text;
    EXPECT_EQ(text.rfind("DT: 33.3ms  MEM:", 0), 0u) << text;
    ASSERT_NE(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find('\n') + 1), "CPU:  2.0ms  DRAWN:  0%  HIDDEN:66");
    cost = {};
}

// No env is given, so the app starts without a bar and the toggle builds one. Adding a second time
// keeps the existing bar. Taking it off also empties the frame samples, so a later bar doesn't
// average old frames, and removing it when there is none is allowed.
TEST_F(AppTest, DebugBarOperations) {
    auto app = started();
    EXPECT_FALSE(app->dbgt);
    app->toggleDebugBar();
    ASSERT_TRUE(app->dbgt);
    auto bar = app->dbgt;
    app->addDebugBar();
    EXPECT_EQ(app->dbgt, bar);
    frames(1);
    EXPECT_EQ(app->fpst.size(), 1u);
    app->toggleDebugBar();
    EXPECT_FALSE(app->dbgt);
    EXPECT_TRUE(bar->destroyed());
    EXPECT_TRUE(app->fpst.empty());
    app->removeDebugBar();
}

}  // namespace
