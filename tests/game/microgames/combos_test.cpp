// Gesture combos (mgCombos with the scene's careCombos): what a stroke is, a combo swiped on the
// egg from its start to its score, the maximum, the chain of 0 and the drag microgame's stop.
#include "game/microgames/mg_fixture.h"

#include "game/data/tuning/balancing.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelUser.h"
#include "game/microgames/mgCombos.h"
#include "game/views/care/careCombos.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"

namespace testmg {
namespace {

using microgames::mgCombos;

TEST(ComboStroke, WhatAStrokeIs) {
    struct Case {
        const char* what;
        mgCombos::Stroke s;
        bool starting;
        std::string action, dir;
    };
    const Case cases[] = {
        {"swipe up starts", {200, 0, 10, 10, {}}, true, "jump", ""},
        {"swipe right does not start", {10, 0, 0, 200, {}}, true, "", ""},
        {"too short", {50, 0, 0, 0, {}}, true, "", ""},
        {"too short in the window", {0, 0, 59, 0, {}}, false, "", ""},
        {"rock left", {0, 0, 200, 20, {}}, false, "rock", "left"},
        {"rock right", {10, 10, 0, 200, {}}, false, "rock", "right"},
        {"jump", {200, 0, 0, 0, {}}, false, "jump", ""},
        {"duck", {0, 200, 30, 0, {}}, false, "duck", ""},
        // Left, down, right: 40 / 30 / 25 percent.
        {"roll left", {0, 75, 100, 62.5, {"left", "down", "right"}}, false, "roll", "left"},
        {"roll right", {0, 75, 62.5, 100, {"right", "down", "left"}}, false, "roll", "right"},
        {"roll right drawn over the top", {75, 0, 62.5, 100, {"left", "up", "right"}}, false, "roll", "right"},
        {"roll with a third share too small", {0, 100, 150, 25, {"left", "down", "right"}}, false, "", ""},
        {"a roll shape whose top share is a rock", {0, 20, 200, 20, {"left", "down", "right"}}, false, "rock", "left"},
        {"no roll shape", {0, 75, 100, 62.5, {"left", "right", "down"}}, false, "", ""},
    };
    for (const auto& c : cases) {
        const auto m = mgCombos::judge(c.s, c.starting, 60, 60);
        EXPECT_EQ(m.action, c.action) << c.what;
        EXPECT_EQ(m.dir, c.dir) << c.what;
    }
}

struct Combos : MgFixture {
    std::shared_ptr<mgCombos> combos() const { return std::dynamic_pointer_cast<mgCombos>(s->combomg); }
    void enterGrown() {
        egg->data.set("growthStage", 2);
        enter("playroom");
    }
    // A straight stroke of real touches from a to b.
    static void swipe(platform::Point a, platform::Point b) {
        step(TouchPhase::Began, a.x, a.y);
        for (int i = 1; i <= 8; ++i) step(TouchPhase::Moved, a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8);
        step(TouchPhase::Ended, b.x, b.y);
    }
    void swipeUpOffTheEgg() {
        const auto at = eggPoint();
        swipe(at, {at.x, 20});
    }
    // Runs the game until the combos reach the stage (at most ms).
    void until(int stage, double ms = 3000) {
        for (double t = 0; t < ms && combos()->stage != stage; t += 17) run(17);
        ASSERT_EQ(combos()->stage, stage);
    }
    // The egg's growth when "evtComboEnded" went out (the care stats grow it slowly meanwhile).
    double growthAtEnd = -1;
    void watchEnd() {
        listeners.push_back(platform::runtime().addEventListener("evtComboEnded", [this](const Value&) -> Value {
            growthAtEnd = egg->data["growthLevel"].toNumber(0);
            return {};
        }));
    }
    double growth() const { return egg->data["growthLevel"].toNumber(0); }
    double completed(int n) const {
        Value rec = user()->sess("mgCombos");
        return rec.isTable() ? rec["completed"][n].toNumber(0) : 0;
    }
};

// Swipe up off the egg (jump), then a swipe right inside the window (rock right), then the window
// closes: combos 2, growth of one chained move, completed[1] + 1; tickle and poke are off during the
// combo and back after it.
TEST_F(Combos, AChainedComboIsScoredWhenItsWindowCloses) {
    record({"evtComboStarted", "evtComboChained", "evtComboAnimDone", "evtComboEnded"});
    enterGrown();
    auto c = combos();
    ASSERT_TRUE(c) << "made with GESTURE_MICROGAME_AVAILABLE";
    ASSERT_EQ(c->stage, mgCombos::Waiting) << "started with the scene";
    watchEnd();
    const auto at = eggPoint();
    swipe(at, {at.x, at.y - 30});
    EXPECT_EQ(seen("evtComboStarted"), 0) << "ending on the egg starts nothing";
    swipeUpOffTheEgg();
    ASSERT_EQ(seen("evtComboStarted"), 1);
    EXPECT_EQ(c->stage, mgCombos::Animating);
    EXPECT_FALSE(s->ticklemg->enabled);
    EXPECT_FALSE(s->pokemg->enabled);
    EXPECT_EQ(s->comboScene->comboindicator->text(), "Egg performing jump action!");
    run(1000);
    EXPECT_LT(s->actor->y, s->comboScene->ey - 60) << "the egg jumped";
    until(mgCombos::ComboWindow);
    ASSERT_EQ(seen("evtComboAnimDone"), 1);
    EXPECT_TRUE(c->comboprompt->isVisible());
    EXPECT_EQ(c->comboprompt->text(), "Combo Started, Swipe Again!");
    swipe({at.x, at.y + 20}, {at.x + 200, at.y + 20});
    ASSERT_EQ(seen("evtComboChained"), 1);
    EXPECT_EQ(c->chain, 1);
    EXPECT_EQ(s->comboScene->comboindicator->text(), "Action jump combo into rock!");
    until(mgCombos::ComboWindow);
    EXPECT_EQ(c->comboprompt->text(), "x2 Combo!");
    EXPECT_NEAR(s->actor->y, s->comboScene->ey, 1) << "the egg came down";
    EXPECT_EQ(seen("evtComboEnded"), 0);
    until(mgCombos::Animating, 2000);
    ASSERT_EQ(seen("evtComboEnded"), 1);
    for (const auto& e : events)
        if (e["name"].toString() == "evtComboEnded") {
            EXPECT_EQ(e["combos"].toNumber(), 2);
        }
    EXPECT_NEAR(growth() - growthAtEnd, c->growthFor(1), 5);
    EXPECT_GT(c->growthFor(1), 0);
    EXPECT_EQ(completed(1), 1);
    EXPECT_TRUE(s->ticklemg->enabled) << "given back";
    EXPECT_TRUE(s->pokemg->enabled);
    EXPECT_TRUE(c->comboended->isVisible());
    EXPECT_EQ(s->comboScene->comboresult->text(), "Combos Performed: 2");
    until(mgCombos::Waiting, 2000);
    EXPECT_EQ(c->chain, 0);
}

// The jump alone (chain 0) earns nothing and counts nothing; a chain at the maximum shows "Max
// Combos!", is scored at once and ends after the label's fade; growth by chain stays within the
// multiplier list and the counters.
TEST_F(Combos, TheJumpAloneEarnsNothingAndTheMaximumEndsTheCombo) {
    record({"evtComboEnded"});
    enterGrown();
    auto c = combos();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->growthFor(0), 0);
    EXPECT_EQ(c->growthFor(50), c->growthFor(c->maxCombos)) << "bounded";
    watchEnd();
    swipeUpOffTheEgg();
    until(mgCombos::ComboWindow);
    until(mgCombos::Animating);
    ASSERT_EQ(seen("evtComboEnded"), 1);
    EXPECT_LT(growth() - growthAtEnd, 5) << "nothing earned";
    EXPECT_FALSE(user()->sess("mgCombos").isTable()) << "no counter touched";
    until(mgCombos::Waiting);
    events.clear();
    c->maxCombos = 1;
    swipeUpOffTheEgg();
    until(mgCombos::ComboWindow);
    const auto at = eggPoint();
    swipe({at.x, at.y + 20}, {at.x - 200, at.y + 20});
    ASSERT_EQ(c->chain, 1);
    double before = growth();
    for (double t = 0; t < 2000 && !c->combomaxed->isVisible(); t += 17) {
        before = growth();
        run(17);
    }
    EXPECT_TRUE(c->combomaxed->isVisible());
    EXPECT_NEAR(growth() - before, c->growthFor(1), 5) << "at once";
    EXPECT_EQ(seen("evtComboEnded"), 0) << "after the fade";
    until(mgCombos::Waiting);
    EXPECT_EQ(seen("evtComboEnded"), 1);
    EXPECT_EQ(completed(1), 1);
    EXPECT_EQ(c->stage, mgCombos::Waiting);
}

// No gesture is tracked for an egg asleep, too young or of the tutorial, nor under the open shelf
// (its catcher takes every touch over the egg, so a swipe there is the shelf's); a drag microgame
// stops the combos mid-window (nothing scored) and they wait again once it is cleared.
TEST_F(Combos, WhenThereAreNoCombos) {
    record({"evtComboStarted", "evtComboEnded"});
    give("clsockstick", "hygene", 1);
    egg->data.set("growthStage", 2);
    // A jump's window long enough for the shelf to open and the sock to reach the egg in it.
    Value b = data::balancing::B();
    const Value window = b["GESTURE_JUMP_COMBO_WINDOW"];
    b.set("GESTURE_JUMP_COMBO_WINDOW", 4000);
    enter("bathroom");
    b.set("GESTURE_JUMP_COMBO_WINDOW", window);
    auto c = combos();
    ASSERT_TRUE(c);
    struct Case {
        const char* what;
        std::function<void()> set, undo;
    };
    const Case cases[] = {
        {"too young", [&] { egg->data.set("growthStage", 1); }, [&] { egg->data.set("growthStage", 2); }},
        {"tutorial egg", [&] { egg->data.set("eggtype", "tutorial"); }, [&] { egg->data.set("eggtype", "normal"); }},
        {"asleep", [&] { egg->sleep(); }, [&] { egg->idle(); }},
        {"disabled", [&] { c->enabled = false; }, [&] { c->enabled = true; }},
        {"under the open shelf", [&] { openTab("hygene"); }, [&] {
             shelf()->panel->close();
             run(700);
         }},
    };
    for (const auto& k : cases) {
        k.set();
        run(50);
        swipeUpOffTheEgg();
        EXPECT_EQ(seen("evtComboStarted"), 0) << k.what;
        k.undo();
        run(50);
    }
    ASSERT_FALSE(shelf()->panel->isopen);
    swipeUpOffTheEgg();
    ASSERT_EQ(seen("evtComboStarted"), 1) << "the shelf closed";
    until(mgCombos::ComboWindow);
    openTab("hygene");
    const auto at = eggPoint();
    dragItem("clsockstick", {{at.x + 150, at.y}, {at.x, at.y}}, false);
    ASSERT_TRUE(s->mg);
    EXPECT_EQ(c->stage, mgCombos::Off);
    run(4500);
    EXPECT_EQ(seen("evtComboEnded"), 0) << "the stopped window scores nothing, past its end too";
    step(TouchPhase::Ended, at.x, at.y);
    run(100);
    EXPECT_FALSE(s->mg);
    EXPECT_EQ(c->stage, mgCombos::Waiting) << "started again";
    EXPECT_TRUE(c->enabled);
}

// Downloaded tuning that is no positive number (or a multiplier list that is no list of numbers,
// a maximum past the counters) takes the shipped value, with a log line.
TEST_F(Combos, DamagedTuningTakesTheShippedValues) {
    Value b = data::balancing::B();
    const Value keep = platform::jsonDecode(platform::jsonEncode(b));
    b.set("GESTURE_MIN_DISTANCE", -5);
    b.set("GESTURE_MIN_PERCENTAGE", "sixty");
    b.set("GESTURE_JUMP_COMBO_WINDOW", 0);
    b.set("GESTURE_MAX_COMBOS", 40);
    b.set("GESTURE_COMBO_MULTIPLIER", "x");
    enterGrown();
    for (const char* k : {"GESTURE_MIN_DISTANCE", "GESTURE_MIN_PERCENTAGE", "GESTURE_JUMP_COMBO_WINDOW", "GESTURE_MAX_COMBOS",
                          "GESTURE_COMBO_MULTIPLIER"})
        b.set(k, keep[k]);
    auto c = combos();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->minDistance, 60);
    EXPECT_EQ(c->minPercentage, 60);
    EXPECT_EQ(c->windowFor("jump"), 1500);
    EXPECT_EQ(c->maxCombos, mgCombos::kCounters) << "bounded by the counters";
    EXPECT_EQ(c->growthFor(1), c->reward) << "the shipped list";
    EXPECT_TRUE(log.has("GESTURE_MAX_COMBOS"));
    EXPECT_TRUE(log.has("GESTURE_COMBO_MULTIPLIER"));
}

// The scene going away mid-jump and mid-window: the animation's timers and the window do nothing.
TEST_F(Combos, LeavingMidComboIsSafe) {
    struct Case {
        const char* what;
        int stage;  // where the combo is when the scene goes
        bool chained;
    };
    record({"evtComboAnimDone", "evtComboEnded", "evtComboChained"});
    for (const Case& k : {Case{"mid-jump", mgCombos::Animating, false}, Case{"mid-window", mgCombos::ComboWindow, false},
                          Case{"mid-window of a chain", mgCombos::ComboWindow, true}}) {
        enterGrown();
        swipeUpOffTheEgg();
        if (k.stage == mgCombos::Animating) {
            run(500);
        } else {
            until(mgCombos::ComboWindow);
            if (k.chained) {
                const auto at = eggPoint();
                swipe({at.x, at.y + 20}, {at.x + 200, at.y + 20});
                ASSERT_EQ(combos()->chain, 1) << k.what;
                until(mgCombos::ComboWindow);
            }
        }
        ASSERT_EQ(combos()->stage, k.stage) << k.what;
        const std::weak_ptr<mgCombos> gone = combos();
        const size_t sent = events.size();
        app->gotoView("views.vNursery");
        s = nullptr;
        run(5000);
        EXPECT_EQ(app->getCurrentViewName(), "vNursery") << k.what;
        EXPECT_TRUE(gone.expired()) << k.what << ": the combos went with the scene";
        EXPECT_EQ(events.size(), sent) << k.what << ": no animation end, chain or score after the scene went";
        EXPECT_EQ(completed(1), 0) << k.what << ": the chain left unscored";
    }
}

}  // namespace
}  // namespace testmg
