// The room navigation bar inside the care scene: opening by double tap, hold, button and back
// key; closing by a tap on the scrim; the marks of the rooms; sleep and normal mode.
#include "game/care/care_fixture.h"

namespace testcare {
namespace {

using platform::display::TouchPhase;

// Each test starts with the care scene open and its navigation bar in hand. Assertions made right
// after a call check what happens at once; those after run() check what needs the clock to
// advance, such as the end of a fade.
struct SuperNav : CareFixture {
    std::shared_ptr<game::views::vGame> s;
    std::shared_ptr<comps::superNav> nav;
    void SetUp() override {
        CareFixture::SetUp();
        s = open();
        ASSERT_TRUE(s && s->nav);
        nav = s->nav;
        run(600);  // past any first tap of the start
    }
    void TearDown() override {
        // Both pointers go before the base teardown, so the fixture does not keep the scene or the
        // bar alive beyond it.
        nav = nullptr;
        s = nullptr;
        CareFixture::TearDown();
    }
    // Presses a button by handing it both touch phases directly, at its own origin in content
    // coordinates, instead of going through tap().
    static void release(const platform::widgets::ButtonPtr& b) {
        const platform::Point at = b->localToContent(0, 0);
        b->touch(tbl({{"name", "touch"}, {"phase", "began"}, {"x", at.x}, {"y", at.y}, {"id", 5}}));
        b->touch(tbl({{"name", "touch"}, {"phase", "ended"}, {"x", at.x}, {"y", at.y}, {"id", 5}}));
    }
};

TEST_F(SuperNav, TwoCloseTapsOpenItAndATapOnTheScrimClosesIt) {
    int opened = 0, closed = 0;
    // The listeners capture local counters by reference, so they must be removed before the test
    // returns. The comma expression counts and then returns an empty Value.
    auto a = platform::runtime().addEventListener("evtSupernavOpened", [&](const Value&) -> Value { return ++opened, Value(); });
    auto b = platform::runtime().addEventListener("evtSupernavClosed", [&](const Value&) -> Value { return ++closed, Value(); });
    tap(200, 300);
    run(100);
    tap(210, 305);
    // The flag is already set at the second tap, before the clock moves on; that tap was 100 later
    // and only 10 by 5 away.
    EXPECT_TRUE(nav->showing);
    run(400);
    EXPECT_EQ(opened, 1);
    tap(50, 600);  // on the scrim, away from the buttons
    run(400);
    EXPECT_FALSE(nav->showing);
    EXPECT_EQ(closed, 1);
    // Too far apart, or too slow: each tap is a first tap.
    tap(200, 300);
    run(100);
    tap(400, 300);
    run(100);
    EXPECT_FALSE(nav->showing);
    // Only 100 after the previous tap but 200 away from it, so this is again a first tap. The next
    // one hits the same spot, but 600 later.
    tap(200, 300);
    run(600);
    tap(200, 300);
    EXPECT_FALSE(nav->showing);
    platform::runtime().removeEventListener(a);
    platform::runtime().removeEventListener(b);
}

TEST_F(SuperNav, HoldingOpensItUnlessTapHoldIsOffOrTheFingerMoved) {
    struct Case {
        const char* name;
        bool taphold;
        double moveBy;
        bool opens;
    };
    const Case cases[] = {{"hold", true, 0, true}, {"tap-and-hold off", false, 0, false}, {"moved", true, 40, false}};
    for (const auto& c : cases) {
        // Every case must begin with a closed bar, and the first one leaves it opened by the hold.
        nav->clear();
        run(400);
        c.taphold ? nav->enableTapHold() : nav->disableTapHold();
        touch(TouchPhase::Began, 200, 300);
        if (c.moveBy > 0) touch(TouchPhase::Moved, 200 + c.moveBy, 300);
        run(800);
        // Checked while the finger is still down, so it is the hold that opens the bar and not the
        // release.
        EXPECT_EQ(nav->showing, c.opens) << c.name;
        touch(TouchPhase::Ended, 200 + c.moveBy, 300);
        run(400);
    }
}

TEST_F(SuperNav, PreventClosingKeepsItOpenOnATapButNotOnADrag) {
    nav->show();
    run(400);
    nav->preventclosing = true;
    tap(50, 600);
    run(400);
    EXPECT_TRUE(nav->showing);
    // The flag is still set; what differs from the tap above is the 100 of travel between began
    // and ended.
    touch(TouchPhase::Began, 50, 600);
    touch(TouchPhase::Moved, 150, 600);
    touch(TouchPhase::Ended, 150, 600);
    run(400);
    EXPECT_FALSE(nav->showing);
}

TEST_F(SuperNav, PickingTheKitchenOpensItAndMarksIt) {
    int pressed = 0;
    auto id = platform::runtime().addEventListener("evtSupernavButtonPressed", [&](const Value& e) -> Value {
        // This runs only if the event arrives; the count of 1 below proves that it did.
        EXPECT_EQ(e["room"].toString(), "kitchen");
        return ++pressed, Value();
    });
    // Taken as a baseline, so that only the room opened by the button is counted.
    const int opened = s->roomsOpened;
    nav->show();
    run(400);
    release(nav->buttons["kitchen"]);
    run(400);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(s->curroom, "kitchen");
    EXPECT_EQ(s->roomsOpened, opened + 1);
    EXPECT_FALSE(nav->showing);
    EXPECT_EQ(nav->currentRoom, "kitchen");
    EXPECT_TRUE(nav->bgsOccupied["kitchen"]->isVisible());
    EXPECT_FALSE(nav->bgsOccupied["playroom"]->isVisible());
    // A minigame leaves the mark where it was.
    s->gotoRoom("eggbalance", true);
    EXPECT_EQ(nav->currentRoom, "kitchen");
    platform::runtime().removeEventListener(id);
}

TEST_F(SuperNav, EnablingOneRoomHighlightsItAndGreysTheOthers) {
    int pressed = 0;
    auto id = platform::runtime().addEventListener("evtSupernavButtonPressed", [&](const Value&) -> Value { return ++pressed, Value(); });
    nav->enable({"kitchen", "attic"});
    EXPECT_TRUE(nav->buttonsOccupied["kitchen"]->isEnabled());
    EXPECT_TRUE(nav->buttonsOccupied["kitchen"]->isVisible());
    // The kitchen is left out because its occupied button stands in for the plain one.
    for (const char* r : {"playroom", "wardrobe", "bathroom", "nursery"}) EXPECT_FALSE(nav->buttons[r]->isEnabled()) << r;
    nav->show();
    run(400);
    release(nav->buttonsOccupied["kitchen"]);
    run(400);
    EXPECT_EQ(s->curroom, "kitchen");
    EXPECT_EQ(pressed, 0);  // the occupied button calls back without the event
    platform::runtime().removeEventListener(id);
}

TEST_F(SuperNav, SleepAllowsOnlyTheNurseryAndWakingBringsBackEveryRoom) {
    egg->sleep();
    EXPECT_TRUE(nav->buttonsOccupied["nursery"]->isEnabled());
    for (const char* r : {"playroom", "wardrobe", "kitchen", "bathroom"}) EXPECT_FALSE(nav->buttons[r]->isEnabled()) << r;
    // Sleep limits the choice to the nursery but does not move the mark there.
    EXPECT_EQ(nav->currentRoom, "playroom");
    egg->idle();
    for (const char* r : {"playroom", "wardrobe", "kitchen", "bathroom", "nursery"}) EXPECT_TRUE(nav->buttons[r]->isEnabled()) << r;
    EXPECT_TRUE(nav->buttonsOccupied["playroom"]->isVisible());
    EXPECT_EQ(nav->currentRoom, "playroom");
}

TEST_F(SuperNav, ASecondClearDuringTheClosingFadeClosesItAgain) {
    int closed = 0;
    auto id = platform::runtime().addEventListener("evtSupernavClosed", [&](const Value&) -> Value { return ++closed, Value(); });
    nav->show();
    run(400);
    nav->clear();
    // The flag stays true until the fade ends, so the second clear() still finds an open bar and
    // announces the closing again. Both events are sent within the calls, before any time passes.
    EXPECT_TRUE(nav->showing);
    nav->clear();
    EXPECT_EQ(closed, 2);
    run(400);
    EXPECT_FALSE(nav->showing);
    platform::runtime().removeEventListener(id);
}

TEST_F(SuperNav, TheNavigationButtonOpensItAMillisecondLater) {
    release(s->navButton);
    // The press only schedules the opening, so nothing shows until the clock advances.
    EXPECT_FALSE(nav->showing);
    run(50);
    EXPECT_TRUE(nav->showing);
}

}  // namespace
}  // namespace testcare
