// Views entered through transitions: the order of stops, builds and reports, the history and its
// "PREV" rules, the history queries, and unknown paths.
#include <gtest/gtest.h>

#include "framework/qvl1100/fixture.h"

using platform::arr;
using platform::tbl;
using platform::Value;
using qvl1100::qvApplicationBase;

namespace {

using S = std::vector<std::string>;

// A transition that keeps what it was made with.
class RecordingTransition : public qvl1000::qvTransitionBase {
public:
    static std::shared_ptr<RecordingTransition> create(const Value& args = {}) { return make<RecordingTransition>(args); }
    static inline std::vector<Value> argsSeen;
    static inline std::vector<std::string> vinSeen;
    void init(const Value& args) override {
        argsSeen.push_back(args);
        vinSeen.push_back(args.get("vin").str());
        qvl1000::qvTransitionBase::init(args);
    }
};

class NavigationTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        fwtest::FrameworkTest::SetUp();
        RecordingTransition::argsSeen.clear();
        RecordingTransition::vinSeen.clear();
        qvl1000::classes().add<RecordingTransition>("test.transitions.tRecord");
        app = qvApplicationBase::create(tbl({{"entry", fwtest::viewPath("A")}, {"delaybegin", true}}));
        platform::engine().start();
    }
    // Enters a view and runs frames until the transition has reported.
    void enter(const std::string& name, Value options = {}, Value transition = {}, bool nohistory = false) {
        app->gotoView(name.find('.') == std::string::npos ? fwtest::viewPath(name) : name, options, transition, nohistory);
        frames(2);
    }
    fwtest::TestView* current() const { return dynamic_cast<fwtest::TestView*>(app->currentView.get()); }
    S historyPaths() const {
        S out;
        for (const auto& e : app->history) out.push_back(e.path.substr(e.path.rfind('.') + 1));
        return out;
    }
    std::shared_ptr<qvApplicationBase> app;
};

TEST_F(NavigationTest, OldViewWithoutStopHookGoesBeforeTheNewOneIsBuilt) {
    enter("A");
    fwtest::journal().clear();
    auto a = app->currentView;
    app->gotoView(fwtest::viewPath("B"));
    EXPECT_EQ(fwtest::journal(), (S{"A:ON>STOP", "A:STOP>OFF", "destroyed:A", "built:B", "B:OFF>START", "B:START>ON"}));
    EXPECT_TRUE(a->destroyed());
    EXPECT_EQ(current()->name, "B");  // at once
    auto t = std::dynamic_pointer_cast<qvl1000::qvTransitionBase>(app->view);
    ASSERT_TRUE(t);  // the frame target until the report
    EXPECT_EQ(t->ui->parent(), app->uui);
    EXPECT_EQ(app->runningTransitions(), 1u);
    EXPECT_TRUE(t->isComplete());
}

TEST_F(NavigationTest, DoneReportFollowsTenMillisecondsAfterTheNewViewIsOn) {
    enter("A");
    platform::engine().frames.setFps(1000);  // 1 ms frames
    double reportedAt = -1;
    app->gotoView(fwtest::viewPath("B"));
    auto t = std::dynamic_pointer_cast<qvl1000::qvTransitionBase>(app->view);
    ASSERT_TRUE(t);
    t->ui->addEventListener("transition:done", [&](const Value& e) {
        reportedAt = now();
        EXPECT_EQ(e.get("view").object(), app->currentView);
        EXPECT_EQ(e.get("transition").object(), t);
        return Value();
    });
    double onAt = now();
    frames(9);
    EXPECT_EQ(reportedAt, -1);
    EXPECT_EQ(app->view, t);
    frames(1);
    EXPECT_DOUBLE_EQ(reportedAt, onAt + 10);
    EXPECT_EQ(app->view, app->currentView);
    EXPECT_TRUE(t->destroyed());  // by the application
    EXPECT_TRUE(t->ui->isRemoved());
    EXPECT_EQ(app->runningTransitions(), 0u);
}

TEST_F(NavigationTest, OldViewWithExitKeepsRunningBesideTheNewOne) {
    enter("A", tbl({{"holdStop", true}}));
    auto a = std::dynamic_pointer_cast<fwtest::TestView>(app->currentView);
    app->gotoView(fwtest::viewPath("B"));
    auto b = std::dynamic_pointer_cast<fwtest::TestView>(app->currentView);
    ASSERT_TRUE(b);
    int before = a->updates;
    frames(20);
    EXPECT_EQ(a->viewState, "STOP");
    EXPECT_EQ(b->viewState, "ON");
    EXPECT_EQ(a->updates - before, 20);  // the transition updates both
    EXPECT_EQ(b->updates, 20);
    EXPECT_NE(app->view, app->currentView);  // no report yet
    a->stopDone();
    EXPECT_TRUE(a->destroyed());
    EXPECT_NE(app->view, app->currentView);
    frames(1);  // 10 ms later, within the next frame
    EXPECT_EQ(app->view, app->currentView);
    EXPECT_EQ(a->updates - before, 20);
}

TEST_F(NavigationTest, NewViewWithEntryDelaysTheReport) {
    enter("A");
    app->gotoView(fwtest::viewPath("B"), tbl({{"holdStart", true}}));
    auto b = std::dynamic_pointer_cast<fwtest::TestView>(app->currentView);
    frames(10);
    EXPECT_EQ(b->viewState, "START");
    EXPECT_NE(app->view, app->currentView);
    b->startDone();
    frames(1);
    EXPECT_EQ(app->view, app->currentView);
}

TEST_F(NavigationTest, OptionsAndTransitionArguments) {
    enter("A");
    auto opts = tbl({{"k", 1}});
    app->gotoView(fwtest::viewPath("B"), opts, "test.transitions.tRecord");
    ASSERT_EQ(RecordingTransition::argsSeen.size(), 1u);
    Value args = RecordingTransition::argsSeen[0];
    EXPECT_EQ(args, app->defaultTransitionArgs);  // a path alone shares the default's record
    EXPECT_EQ(RecordingTransition::vinSeen[0], fwtest::viewPath("B"));
    EXPECT_TRUE(args.get("vout").isNil());  // taken off again after the switch
    EXPECT_TRUE(args.get("vin").isNil());
    EXPECT_TRUE(args.get("vinargs").isNil());
    EXPECT_EQ(opts.get("parent").object(), app->uui);
    EXPECT_EQ(current()->options, opts);
    EXPECT_EQ(app->history.back().options, opts);
    EXPECT_EQ(app->history.back().transition.str(), "test.transitions.tRecord");
    frames(2);

    auto own = tbl({{"speed", 2}});
    app->gotoView(fwtest::viewPath("C"), {}, arr({"test.transitions.tRecord", own}));
    ASSERT_EQ(RecordingTransition::argsSeen.size(), 2u);
    EXPECT_EQ(RecordingTransition::argsSeen[1], own);
    EXPECT_EQ(own.get("parent").object(), app->uui);
    EXPECT_EQ(current()->options.get("parent").object(), app->uui);
}

TEST_F(NavigationTest, EnteringTheTopViewAgainBuildsItAnewWithoutAHistoryEntry) {
    enter("A");
    auto first = app->currentView;
    enter("A");
    EXPECT_NE(app->currentView, first);
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(historyPaths(), S{"A"});
}

TEST_F(NavigationTest, NoHistoryFlagStillSetsLastView) {
    enter("A");
    enter("B", {}, {}, true);
    EXPECT_EQ(historyPaths(), S{"A"});
    EXPECT_EQ(app->lastView, fwtest::viewPath("B"));
    EXPECT_EQ(current()->name, "B");
}

struct PrevCase {
    const char* name;
    S history;      // set before "PREV"
    S after;        // history afterwards
    const char* entered;  // view entered, or ""
    const char* line;     // console line, or ""
};

class PrevTest : public NavigationTest, public ::testing::WithParamInterface<PrevCase> {};

TEST_P(PrevTest, HistoryRules) {
    const PrevCase& c = GetParam();
    auto tr = tbl({{"tag", "stored"}});
    enter("A", tbl({{"from", "A"}}), arr({"test.transitions.tRecord", tr}));
    enter("B");  // current B, lastView B
    app->history.clear();
    for (const auto& n : c.history)
        app->history.push_back({fwtest::viewPath(n), tbl({{"from", n}}), arr({"test.transitions.tRecord", tr})});
    RecordingTransition::argsSeen.clear();
    fwtest::journal().clear();
    app->gotoView("PREV");
    frames(2);
    EXPECT_EQ(historyPaths(), c.after) << c.name;
    if (*c.entered) {
        ASSERT_EQ(built(), S{c.entered}) << c.name;
        EXPECT_EQ(current()->options.get("from").str(), c.entered);  // the entry's stored options
        ASSERT_EQ(RecordingTransition::argsSeen.size(), 1u);          // and its stored transition
        EXPECT_EQ(RecordingTransition::argsSeen[0], tr);
        EXPECT_EQ(app->lastView, fwtest::viewPath(c.entered));
    } else {
        EXPECT_TRUE(built().empty()) << c.name;
        EXPECT_EQ(current()->name, "B");
    }
    if (*c.line) {
        EXPECT_TRUE(log->has(c.line)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrevTest,
    ::testing::Values(PrevCase{"back to A", S{"A", "B"}, S{"A"}, "A", ""},
                      PrevCase{"repeats of the current view are skipped", S{"A", "B", "B"}, S{"A"}, "A", ""},
                      PrevCase{"only the current view (a return that fails keeps the history)", S{"B", "B"}, S{"B", "B"}, "",
                               "PREV(1): no history to go back to..."},
                      PrevCase{"one entry", S{"A"}, S{"A"}, "", "PREV(2): no history to go back to..."},
                      PrevCase{"empty", S{}, S{}, "", "PREV(2): no history to go back to..."},
                      PrevCase{"an earlier repeat stays", S{"C", "B", "C", "B"}, S{"C", "B", "C"}, "C", ""}));

TEST_F(NavigationTest, OptionsGivenWithPrevWinButTheEntryKeepsItsOwn) {
    enter("A", tbl({{"from", "A"}}));
    enter("B");
    auto given = tbl({{"from", "given"}});
    app->gotoView("PREV", given);
    EXPECT_EQ(current()->options, given);
    EXPECT_EQ(app->history.back().options.get("from").str(), "A");
}

TEST_F(NavigationTest, HistoryQueries) {
    enter("A");
    enter("B");
    enter("C");
    struct Q {
        int offset;
        bool strip;
        std::optional<std::string> want;
    };
    for (const Q& q : {Q{0, false, fwtest::viewPath("C")}, Q{-1, false, fwtest::viewPath("B")}, Q{-2, true, "A"},
                       Q{0, true, "C"}, Q{-3, false, std::nullopt}, Q{1, false, std::nullopt}})
        EXPECT_EQ(app->getTopViewInStack(q.offset, q.strip), q.want) << q.offset;
    app->history.push_back({"com.vantorel.zariri.views.vNursery", tbl(), Value()});
    EXPECT_EQ(app->getTopViewInStack(0, true), "vNursery");
    EXPECT_TRUE(app->isViewInStack("views.B"));
    EXPECT_TRUE(app->isViewInStack("Nurs"));
    EXPECT_FALSE(app->isViewInStack("vGame"));
    EXPECT_EQ(app->getViewIndexByName(fwtest::viewPath("B")), 2);
    EXPECT_EQ(app->getViewIndexByName("test.views"), -1);  // exact paths only
    EXPECT_EQ(app->getCurrentView(), app->currentView);
    EXPECT_EQ(app->getCurrentViewName(), "C");
}

TEST_F(NavigationTest, InsertViewAtIndexCopiesTheOptions) {
    enter("A");
    enter("B");
    auto shared = tbl({{"deep", 1}});
    auto opts = tbl({{"k", 1}, {"shared", shared}});
    app->insertViewAtIndex(fwtest::viewPath("C"), 3, opts);  // one past the end: refused
    app->insertViewAtIndex("", 1, opts);
    app->insertViewAtIndex(fwtest::viewPath("C"), 0, opts);
    EXPECT_EQ(historyPaths(), (S{"A", "B"}));
    app->insertViewAtIndex(fwtest::viewPath("C"), 2, opts);
    EXPECT_EQ(historyPaths(), (S{"A", "C", "B"}));
    const auto& e = app->history[1];
    EXPECT_NE(e.options, opts);
    EXPECT_EQ(e.options.get("k").toNumber(), 1);
    EXPECT_EQ(e.options.get("shared"), shared);  // values shared
    EXPECT_TRUE(e.transition.isNil());
}

TEST_F(NavigationTest, NoCurrentViewGivesNoName) { EXPECT_EQ(app->getCurrentViewName(), std::nullopt); }

TEST_F(NavigationTest, UnknownViewOrTransitionIsALoggedErrorAndChangesNothing) {
    enter("A");
    auto a = app->currentView;
    app->gotoView("test.views.Nowhere");
    app->gotoView("not a path!");
    app->gotoView(fwtest::viewPath("B"), {}, "test.transitions.Nowhere");
    app->gotoView(fwtest::viewPath("B"), {}, arr({42, tbl()}));
    frames(2);
    EXPECT_TRUE(log->has("test.views.Nowhere"));
    EXPECT_TRUE(log->has("test.transitions.Nowhere"));
    EXPECT_EQ(app->currentView, a);
    EXPECT_EQ(app->view, a);
    EXPECT_EQ(a->viewState, "ON");
    EXPECT_EQ(historyPaths(), S{"A"});
    EXPECT_EQ(app->lastView, fwtest::viewPath("A"));
    EXPECT_EQ(app->runningTransitions(), 0u);
    EXPECT_TRUE(app->defaultTransitionArgs.get("vin").isNil());
}

TEST_F(NavigationTest, ViewThatCannotBeBuiltStillEndsItsTransitionAndTheViewLeftComesBack) {
    // Registered, but its factory makes nothing.
    qvl1000::classes().add("test.views.Broken", [](const Value&) { return std::shared_ptr<qvl1000::qvClassBase>(); });
    enter("A");
    const auto before = app->history.size();
    app->gotoView("test.views.Broken");
    EXPECT_TRUE(log->has("test.views.Broken"));
    EXPECT_EQ(app->getCurrentViewName(), "A") << "the player stays where they were";
    EXPECT_EQ(app->history.size(), before);
    frames(6);
    // The old view went with the transition; it is entered again from its history entry.
    ASSERT_TRUE(app->currentView);
    EXPECT_EQ(app->getCurrentViewName(), "A");
    EXPECT_FALSE(app->currentView->destroyed());
    EXPECT_EQ(app->history.size(), before);
    frames(6);
    EXPECT_EQ(app->runningTransitions(), 0u);
    EXPECT_EQ(app->view, app->currentView);
}

TEST_F(NavigationTest, ABreakTransitionToAViewThatCannotBeBuiltBringsTheViewLeftBack) {
    qvl1000::classes().add("test.views.Broken", [](const Value&) { return std::shared_ptr<qvl1000::qvClassBase>(); });
    enter("A");
    const auto before = historyPaths();
    app->gotoView("test.views.Broken", {}, qvl1000::qvBreakTransition::kModulePath);
    frames(6);
    ASSERT_TRUE(app->currentView);
    EXPECT_EQ(app->getCurrentViewName(), "A");
    EXPECT_FALSE(app->currentView->destroyed());
    EXPECT_EQ(historyPaths(), before);
    frames(6);
    EXPECT_EQ(app->runningTransitions(), 0u);
}

TEST_F(NavigationTest, RequestDuringARunningTransitionKeepsItWaiting) {
    // The running transition's new view is still starting; a second request cannot stop it, so
    // that transition waits without a time-out (the views are kept, nothing is lost).
    enter("A");
    app->gotoView(fwtest::viewPath("B"), tbl({{"holdStart", true}}));
    auto b = std::dynamic_pointer_cast<fwtest::TestView>(app->currentView);
    app->gotoView(fwtest::viewPath("C"));
    EXPECT_EQ(b->viewState, "START");
    EXPECT_EQ(current()->name, "C");
    frames(2);
    EXPECT_EQ(app->runningTransitions(), 2u);
    b->startDone();
    frames(2);
    EXPECT_EQ(app->view, b);  // the first transition's report
    EXPECT_EQ(app->runningTransitions(), 1u);
}

TEST_F(NavigationTest, BreakTransitionStartsTheNewViewOnceTheOldIsOff) {
    enter("A", tbl({{"holdStop", true}}));
    auto a = std::dynamic_pointer_cast<fwtest::TestView>(app->currentView);
    fwtest::journal().clear();
    app->gotoView(fwtest::viewPath("B"), {}, qvl1000::qvBreakTransition::kModulePath);
    EXPECT_TRUE(built().empty());
    a->stopDone();
    EXPECT_EQ(built(), S{"B"});
    // Reported at once: the application's frame target is the new view without waiting.
    EXPECT_EQ(std::dynamic_pointer_cast<fwtest::TestView>(app->view)->name, "B");
    EXPECT_EQ(app->runningTransitions(), 0u);
}

}  // namespace
