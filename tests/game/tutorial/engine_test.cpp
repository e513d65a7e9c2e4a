// The tutorial engine on the virtual clock: when a rule runs, waits in the queue or is dropped,
// when a run completes (and how often), what cancel and reset do, scripts, and the control lock
// with its touch catcher.
#include "tutorial_fixture.h"

#include "game/widgets/button.h"

namespace testtutorial {
namespace {

using Engine = TutorialFixture;

// Rules with a priority are queued at the event and sorted out at the next frame. Both rules
// answer the same event, priority 1 beats 2, and the losing entry is thrown away instead of
// waiting its turn.
TEST_F(Engine, PrioritiesOfOneFrameRunOnlyTheLowestNumberAndDropTheRest) {
    watch("prioTwo");
    watch("prioOne");
    add(tbl({{"name", "prioTwo"}, {"event", "evtPrio"}, {"priority", 2}, {"action", mark("two")}}));
    add(tbl({{"name", "prioOne"}, {"event", "evtPrio"}, {"priority", 1}, {"action", mark("one")}}));
    fire("evtPrio");
    EXPECT_TRUE(seen.empty()) << "queued, not run inside the dispatch";
    frame();
    // The action's mark comes before the completion event, which is dispatched under the rule's
    // own name and recorded by watch. The action starts no timer, so both land in one frame.
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "prioOne"}));
    frame(5);
    fire("evtUnrelated");
    frame(5);
    EXPECT_EQ(count("two"), 0u) << "the loser is dropped for good";
    EXPECT_EQ(ls("prioTwo"), 1) << "its trigger count rose all the same";
}

// A running priority rule holds the slot until it completes, here for 1 s. An entry that arrives
// meanwhile is discarded at the next frame, so latePrio needs evtLate fired again once the slot is
// free.
TEST_F(Engine, APriorityRuleHeldBackByARunningOneIsDroppedAndNeedsANewEvent) {
    add(tbl({{"name", "longPrio"}, {"event", "evtLong"}, {"priority", 1}, {"action", waits(1)}}));
    add(tbl({{"name", "latePrio"}, {"event", "evtLate"}, {"priority", 1}, {"action", mark("late")}}));
    fire("evtLong");
    frame();
    fire("evtLate");
    frame(3);
    EXPECT_EQ(count("late"), 0u) << "dropped while the slot is held";
    run(1100);
    frame(3);
    EXPECT_EQ(count("late"), 0u) << "not kept for later";
    fire("evtLate");
    frame();
    EXPECT_EQ(count("late"), 1u);
}

TEST_F(Engine, QueueEntriesFromACompletionDuringThePassAreDroppedLaterOnesRun) {
    // A completes within the pass that starts it; B, queued by A's completion, is dropped.
    add(tbl({{"name", "passA"}, {"event", "evtPass"}, {"priority", 1}}));
    // passB listens for passA's completion event, which carries that rule's name. passA has no
    // action, so the event goes out while the queue is still being worked through, and the entry
    // it adds is lost with that pass.
    add(tbl({{"name", "passB"}, {"event", "passA"}, {"priority", 1}, {"action", mark("b")}}));
    fire("evtPass");
    frame(3);
    EXPECT_EQ(count("b"), 0u);
    // C completes after its timers: D, queued then, runs at the next frame.
    add(tbl({{"name", "passC"}, {"event", "evtPassC"}, {"priority", 1}, {"action", waits(0.1)}}));
    add(tbl({{"name", "passD"}, {"event", "passC"}, {"priority", 1}, {"action", mark("d")}}));
    fire("evtPassC");
    frame();
    run(200);
    frame(2);
    EXPECT_EQ(count("d"), 1u);
}

// The trigger count goes up at each event, the run happens at the frame: a count of 2 against 1
// run. The count can't be read as a number of runs.
TEST_F(Engine, ARuleQueuedTwiceBeforeTheNextFrameRunsOnce) {
    add(tbl({{"name", "twice"}, {"event", "evtTwice"}, {"priority", 3}, {"action", mark("ran")}}));
    fire("evtTwice");
    fire("evtTwice");
    frame(3);
    EXPECT_EQ(count("ran"), 1u);
    EXPECT_EQ(ls("twice"), 2);
}

// Neither rule has a priority, so both run inside fire and the checks need no frame first. The
// store keeps the trigger count under the plain rule name; the same name with "completed" or
// "time" added holds the completion count and a time that is above 0 once the rule has run.
TEST_F(Engine, ARuleThatStartsNothingCompletesInsideTheTriggeringDispatch) {
    watch("marker");
    add(tbl({{"name", "marker"}, {"event", "evtMarker"}}));
    add(tbl({{"name", "quick"}, {"event", "evtMarker"}, {"action", mark("quick")}}));
    fire("evtMarker");
    EXPECT_EQ(ls("markercompleted"), 1);
    EXPECT_EQ(ls("quickcompleted"), 1);
    EXPECT_EQ(count("marker"), 1u) << "the completion event is already dispatched";
    EXPECT_GT(ls("markertime"), 0);
}

// A run stays open while a timer it made is pending. Even a wait of 0 goes through a timer, which
// moves the completion from the dispatch to the next frame.
TEST_F(Engine, AZeroDelayVerbHoldsTheRunPastTheDispatch) {
    add(tbl({{"name", "zero"}, {"event", "evtZero"}, {"action", waits(0)}}));
    fire("evtZero");
    EXPECT_EQ(ls("zerocompleted"), 0) << "a zero delay fires 1 ms later, never inside the call";
    frame();
    EXPECT_EQ(ls("zerocompleted"), 1);
}

TEST_F(Engine, CancelRunsFinishedOnceAndCompletesOnce) {
    watch("cancelMe");
    add(tbl({{"name", "cancelMe"}, {"event", "evtCancelMe"}, {"action", waits(10)}, {"finished", mark("finished")}}));
    fire("evtCancelMe");
    run(100);
    // The 10 s wait is still pending at 100 ms. cancel drops it, runs the finished actions and
    // completes the run before returning, so the counts can be read straight after.
    tut->cancel("cancelMe");
    EXPECT_EQ(count("finished"), 1u);
    EXPECT_EQ(ls("cancelMecompleted"), 1);
    EXPECT_EQ(count("cancelMe"), 1u);
    tut->cancel("cancelMe");
    run(11000);
    EXPECT_EQ(count("finished"), 1u) << "a second cancel, or the dropped timer, does nothing more";
    EXPECT_EQ(ls("cancelMecompleted"), 1);
}

TEST_F(Engine, CancelEventsReachTheRuleOnlyDuringItsActionPhase) {
    add(tbl({{"name", "cancelled"}, {"event", "evtStartC"}, {"cancelEvent", "evtStopC"}, {"action", waits(5)}, {"finished", mark("fin")}}));
    fire("evtStartC");
    run(100);
    // This comes 100 ms into a 5 s wait, so the completion seen at once is due to the cancel and
    // not to the timer.
    fire("evtStopC");
    EXPECT_EQ(count("fin"), 1u);
    EXPECT_EQ(ls("cancelledcompleted"), 1);
    fire("evtStopC");
    EXPECT_EQ(count("fin"), 1u) << "its listener went when the finishing phase began";
}

// Without a priority, a second trigger starts a second run beside the first. cancel takes the
// rule's name and so ends both, each with its own finished actions and completion.
TEST_F(Engine, ARuleWithTwoEventsRunsTwiceAndCancelStopsBoth) {
    add(tbl({{"name", "both"}, {"event", arr({"evtOne", "evtTwo"})}, {"action", waits(5)}, {"finished", mark("fin")}}));
    fire("evtOne");
    fire("evtTwo");
    run(100);
    tut->cancel("both");
    EXPECT_EQ(count("fin"), 2u);
    EXPECT_EQ(ls("bothcompleted"), 2);
}

TEST_F(Engine, RunNumbersKeepAnEarlierRunsTimersFromHoldingALaterRun) {
    // First run waits 1 s; the second run (same entry) waits 0.1 s and completes on its own time.
    Value delay = Value(1.0);
    Value rule = tbl({{"name", "again"}, {"event", "evtAgain"}});
    // The lambda holds delay by reference and reads it when the action runs, so one rule gives a
    // 1000 ms run and then a 100 ms run. delay must outlive the runs started here.
    rule.set("action", platform::fn([&delay](const platform::Args&) -> Value {
                 tutorial::tutorialactions::call("wait", tbl({{"delay", delay}}));
                 return {};
             }));
    add(rule);
    fire("evtAgain");
    delay = 0.1;
    fire("evtAgain");
    // At 300 ms the second run's 100 ms are over and the first has 700 ms to go. If timers held
    // the rule and not their own run, the completion count would still be 0.
    run(300);
    EXPECT_EQ(ls("againcompleted"), 1) << "the second run completed although the first still waits";
    run(1000);
    EXPECT_EQ(ls("againcompleted"), 2) << "the first run completes when its own timer ends";
}

TEST_F(Engine, ResetEvaluatesAgainWithTheTriggerFieldsAndStopsWhenTheyNoLongerHold) {
    watch("resetMe");
    // With an object given, the event's x and y must hit that object for the rule to run. The
    // first reset finds the recorded point on the burst, the second does not.
    Value rule = tbl({{"name", "resetMe"}, {"event", "evtTouchish"}, {"object", "Tutorial.floatingBurst"}, {"action", waits(5)},
                      {"finished", mark("fin")}});
    add(rule);
    auto set = tutorial::tutorialobjects::load();
    set->floatingBurst->setVisible(true);
    set->floatingBurst->setPosition(200, 200);
    const auto b = set->floatingBurst->contentBounds();
    fire("evtTouchish", tbl({{"x", (b.xMin + b.xMax) / 2}, {"y", (b.yMin + b.yMax) / 2}}));
    // The engine writes the trigger point into the rule's own table, where this Value sees it.
    // reset gets a name and no event, so it depends on these fields.
    EXPECT_EQ(rule["_triggerX"].toNumber(), (b.xMin + b.xMax) / 2);
    run(100);
    tut->reset("resetMe");
    EXPECT_EQ(ls("resetMe"), 2) << "evaluated again from the recorded point, counting again";
    run(100);
    // Now the burst is gone from that point: reset stops the run without finishing it.
    set->floatingBurst->setPosition(-500, -500);
    tut->reset("resetMe");
    // 6 s outlasts the 5 s waits of both runs, so a timer left over from either would have raised
    // the counts by now.
    run(6000);
    EXPECT_EQ(count("fin"), 0u);
    EXPECT_EQ(ls("resetMecompleted"), 0);
    set->floatingBurst->setVisible(false);
}

TEST_F(Engine, ScriptsResumeTheirLastStepAndForgetItWhenCompleted) {
    add(tbl({{"name", "stepOne"}, {"event", "evtStepOne"}, {"script", "intro"}, {"action", mark("one")}}));
    // Both steps share one script, and the step triggered last is the one stored. On a resume the
    // step's resumeScript action runs before its normal action, hence "resume", then "two".
    add(tbl({{"name", "stepTwo"}, {"event", "evtStepTwo"}, {"script", "intro"}, {"action", mark("two")}, {"resumeScript", mark("resume")}}));
    tut->resumeScript("intro");
    EXPECT_TRUE(seen.empty()) << "no progress, nothing";
    fire("evtStepOne");
    fire("evtStepTwo");
    EXPECT_EQ(app->manager->getLSItem("script.intro"), Value("stepTwo"));
    seen.clear();
    tut->resumeScript("intro");
    EXPECT_EQ(seen, (std::vector<std::string>{"resume", "two"}));
    EXPECT_EQ(ls("stepTwo"), 1) << "a resumed step is not counted";
    tut->completeScript("intro");
    seen.clear();
    tut->resumeScript("intro");
    EXPECT_TRUE(seen.empty());
}

TEST_F(Engine, CompletionEventsRunOtherRulesNestedInsideTheRun) {
    add(tbl({{"name", "outer"}, {"event", "evtOuter"}, {"action", mark("outer")}}));
    // inner is started by outer's completion event, and its completedEvent names that same event.
    // The dispatch that starts the run must not also end it: the count is still 0 right after
    // fire.
    add(tbl({{"name", "inner"}, {"event", "outer"}, {"completedEvent", tbl({{"event", "outer"}})}, {"action", waits(0.2)}}));
    fire("evtOuter");
    EXPECT_EQ(ls("innertime") > 0, true) << "the inner rule started inside the outer one's completion";
    EXPECT_EQ(ls("innercompleted"), 0);
    run(300);
    EXPECT_EQ(ls("innercompleted"), 1) << "its timer was its own, made under its own entry";
}

TEST_F(Engine, MalformedRulesAndVerbsMissingOptionsLogAndStopOnlyThemselves) {
    // One list mixes a rule without a name, one without an event and a valid one. The first two
    // are logged and registration carries on, so the third still answers evtBad.
    tut->registerHandlers(arr({tbl({{"event", "evtBad"}}), tbl({{"name", "noEvent"}}),
                               tbl({{"name", "good"}, {"event", "evtBad"},
                                    {"action", arr({tbl({{"verb", "floatingText"}}), tbl({{"verb", "wait"}, {"delay", 0.1}})})}})}));
    EXPECT_TRUE(log.has("Tutorial Event Handler must specify a name"));
    EXPECT_TRUE(log.has("Tutorial Event Handler must specify an event to listen for"));
    fire("evtBad");
    EXPECT_TRUE(log.has("Must specify text to float."));
    // floatingText fails for want of a text, but the wait after it in the same action is still
    // made and holds the run for 100 ms.
    EXPECT_EQ(ls("goodcompleted"), 0) << "the later step stays scheduled";
    run(200);
    EXPECT_EQ(ls("goodcompleted"), 1);
    tut->createTimer(10, [] {});
    EXPECT_TRUE(log.has(addons::addonTutorial::kNoActiveHandler));
}

// A scene with a pinch zoom and a sub-view pinch whose state the test reads.
struct Switch : widgets::PinchSwitch {
    bool on = true;
    int enables = 0;
    // Returns the state before the call, which tells a caller whether the pinch was on or already
    // off.
    bool disable() override {
        const bool was = on;
        on = false;
        return was;
    }
    void enable() override {
        on = true;
        ++enables;
    }
};
struct PinchView : qvl1000::qvViewBase, widgets::GestureView {
    Switch zoom, gest;
    widgets::PinchSwitch* pinchZoom() override { return &zoom; }
    widgets::PinchSwitch* subviewPinch() override { return &gest; }
};

TEST_F(Engine, LocksDoNotNestAndUnlockWakesThePinchOfTheSceneCurrentThen) {
    auto before = app->currentView;
    auto first = qvl1000::qvClassBase::make<PinchView>(tbl());
    auto second = qvl1000::qvClassBase::make<PinchView>(tbl());
    app->currentView = first;
    tut->lockControls();
    tut->lockControls();
    EXPECT_FALSE(first->zoom.on);
    EXPECT_FALSE(first->gest.on);
    EXPECT_TRUE(log.has("ignoring pinch part"));
    // second was not current at the lock, so its pinch is turned off by hand; the unlock then has
    // something to switch on.
    second->zoom.on = false;
    app->currentView = second;
    tut->unlockControls();
    EXPECT_FALSE(tut->controlsLocked()) << "one unlock ends both locks";
    EXPECT_TRUE(second->zoom.on) << "the scene current at the unlock gets its pinch back";
    EXPECT_EQ(first->zoom.enables, 0);
    tut->unlockControls();
    EXPECT_EQ(second->zoom.enables, 1) << "a second unlock only logs";
    app->currentView = before;
}

TEST_F(Engine, TheCatcherReportsEveryTouchStartAndSwallowsOutsideTheExcludedObject) {
    std::vector<double> touches;
    platform::runtime().addEventListener("evtTouch", [&](const Value& e) -> Value {
        touches.push_back(e["x"].toNumber());
        return {};
    });
    auto host = platform::display::newGroup();
    auto button = platform::display::newRect(host, 100, 100, 80, 80);
    auto other = platform::display::newRect(host, 400, 400, 80, 80);
    int buttonTaps = 0, otherTaps = 0;
    button->addEventListener("touch", [&](const Value& e) -> Value {
        if (e["phase"] == Value("began")) ++buttonTaps;
        return true;
    });
    other->addEventListener("touch", [&](const Value& e) -> Value {
        if (e["phase"] == Value("began")) ++otherTaps;
        return true;
    });
    frame();  // the engine's layers come to the front
    tut->lockControls(tutorial::valueOf(button));
    tap(100, 100);
    tap(400, 400);
    // The button is 80 wide around 100, so it covers 60 to 140, and a tap right on 140 still
    // counts as on it. With the first tap that makes 2.
    tap(140, 140);  // the button's edge
    EXPECT_EQ(buttonTaps, 2);
    EXPECT_EQ(otherTaps, 0) << "swallowed while locked";
    tut->unlockControls();
    tap(400, 400);
    EXPECT_EQ(otherTaps, 1);
    // Four taps, four reports: the swallowed one at 400 is in the list, and so is the last, made
    // after the unlock.
    EXPECT_EQ(touches, (std::vector<double>{100, 400, 140, 400}));
    host->removeSelf();
}

TEST_F(Engine, AReleasedTextIsTheNextOneOfItsFont) {
    auto a = tut->acquireTextbox(tbl({{"text", "one"}}));
    tut->releaseTextbox(a);
    // A different fontSize still gets the released object back, so the size does not choose the
    // pool. The text is set anew and the object comes back hidden.
    auto b = tut->acquireTextbox(tbl({{"text", "two"}, {"fontSize", 20}}));
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->text(), "two");
    EXPECT_FALSE(b->isVisible());
    auto c = tut->acquireTextbox(tbl({{"text", "three"}, {"font", "native.systemFont"}}));
    EXPECT_NE(c, b) << "another font has its own pool";
}

}  // namespace
}  // namespace testtutorial
