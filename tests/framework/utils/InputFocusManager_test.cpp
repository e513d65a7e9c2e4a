/*
 * Checks who holds the input focus, which events announce it, and where the platform sends touches
 * meanwhile. setFocus records a target, an optional touch id, an owner and a name, and raises the
 * gained event. clearFocus, or setFocus with a null target, raises the lost event with the
 * holder's details and then releases it. The fixture gathers both kinds of event in one list, so
 * cases can check their number, order and fields. Other cases send touches to the platform and
 * count which rectangle receives them.
 */
#include "framework/utils/InputFocusManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

using namespace platform;
namespace IFM = utils::InputFocusManager;
using platform::display::TouchPhase;

namespace {

// Carries no data; it gives the focus an owner whose identity and lifetime a case can control.
struct Owner : Object {};

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().reset();
        display::reset();
        IFM::reset();
        // The listeners go on after the resets, so each case starts from a fresh engine and sees
        // only its own events.
        for (const char* name : {IFM::EVT_GAINED, IFM::EVT_LOST})
            runtime().addEventListener(name, [this](const Value& e) {
                // A stored event holds its target and owner, so this list can keep them alive. A
                // case about lifetimes has to empty it first.
                events.push_back(e);
                return Value();
            });
    }
    void TearDown() override {
        IFM::reset();
        display::reset();
        engine().reset();
    }
    std::vector<Value> events;
};

TEST_F(FocusTest, SetThenClearAnnouncesBothWithTheHolder) {
    auto target = display::newRect(nullptr, 100, 100, 50, 50);
    auto owner = std::make_shared<Owner>();

    // Without a touch id the focus is not tied to one finger, and the event's targetid is nil.
    IFM::setFocus(target, std::nullopt, Value(owner), "qvButtonBase");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"].str(), IFM::EVT_GAINED);
    EXPECT_EQ(events[0]["target"].object(), target);
    EXPECT_TRUE(events[0]["targetid"].isNil());
    EXPECT_EQ(events[0]["targetname"].str(), "qvButtonBase");
    EXPECT_EQ(events[0]["targetowner"].object(), owner);
    EXPECT_FALSE(IFM::canGetFocus());
    EXPECT_EQ(IFM::getFocus(), target);
    EXPECT_EQ(IFM::getFocusName(), "qvButtonBase");
    EXPECT_EQ(IFM::getFocusOwner().object(), owner);

    IFM::clearFocus(Value(owner), "qvButtonBase");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["name"].str(), IFM::EVT_LOST);
    EXPECT_EQ(events[1]["target"].object(), target);
    EXPECT_EQ(events[1]["targetname"].str(), "qvButtonBase");
    EXPECT_EQ(events[1]["targetowner"].object(), owner);
    EXPECT_TRUE(IFM::canGetFocus());
    EXPECT_EQ(IFM::getFocus(), nullptr);
    EXPECT_TRUE(IFM::getFocusOwner().isNil());
    EXPECT_EQ(IFM::getFocusName(), "");
}

TEST_F(FocusTest, NullTargetReleasesTheOldHolder) {
    auto target = display::newRect(nullptr, 100, 100, 50, 50);
    IFM::setFocus(target, 3, Value("first"), "qvCoverFlow");
    // Drops the gained event, so the one event counted below can only come from the second call.
    events.clear();

    IFM::setFocus(nullptr, std::nullopt, Value("second"), "pinchGesture");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"].str(), IFM::EVT_LOST);
    EXPECT_EQ(events[0]["target"].object(), target);
    EXPECT_EQ(events[0]["targetid"].toNumber(), 3);
    EXPECT_EQ(events[0]["targetname"].str(), "qvCoverFlow");
    EXPECT_EQ(events[0]["targetowner"].str(), "first");  // the holder, not the caller
    EXPECT_TRUE(IFM::canGetFocus());
}

TEST_F(FocusTest, TakingHeldFocusReplacesItWithOnlyAGainedEvent) {
    auto a = display::newRect(nullptr, 100, 100, 50, 50);
    auto b = display::newRect(nullptr, 300, 100, 50, 50);
    IFM::setFocus(a, std::nullopt, Value("a"), "A");
    IFM::setFocus(b, std::nullopt, Value("b"), "B");
    // Both events are gained events. A holder that is replaced gets no lost event, so it can learn
    // of the change only from a gained event that names another target.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["name"].str(), IFM::EVT_GAINED);
    EXPECT_EQ(IFM::getFocus(), b);
    EXPECT_EQ(IFM::getFocusName(), "B");
}

TEST_F(FocusTest, ClearWithNothingHeldStillAnnouncesEmptyFields) {
    // The owner and name passed in are not copied into the event. With no holder to describe, its
    // fields stay nil.
    IFM::clearFocus(Value("anyone"), "x");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"].str(), IFM::EVT_LOST);
    for (const char* f : {"target", "targetid", "targetname", "targetowner"})
        EXPECT_TRUE(events[0][f].isNil()) << f;
}

TEST_F(FocusTest, FocusRoutesTouchesToTheTargetUntilReleased) {
    auto held = display::newRect(nullptr, 100, 100, 50, 50);
    auto other = display::newRect(nullptr, 400, 400, 50, 50);
    int heldTouches = 0, otherTouches = 0;
    held->addEventListener("touch", [&](const Value&) { ++heldTouches; return Value(true); });
    other->addEventListener("touch", [&](const Value&) { ++otherTouches; return Value(true); });

    IFM::setFocus(held, std::nullopt, Value("me"), "qvButtonBase");
    // The point lies outside held, so only the focus can bring this touch there.
    display::input().touch(TouchPhase::Began, 400, 400, 7);  // over `other`, any id
    EXPECT_EQ(heldTouches, 1);
    EXPECT_EQ(otherTouches, 0);

    // Released, the finger stays the holder's (its end reaches nothing under it); the next finger
    // goes where it lands.
    IFM::clearFocus(Value("me"), "qvButtonBase");
    display::input().touch(TouchPhase::Ended, 400, 400, 7);
    EXPECT_EQ(heldTouches, 1);
    EXPECT_EQ(otherTouches, 0);
    display::input().touch(TouchPhase::Began, 400, 400, 8);
    EXPECT_EQ(heldTouches, 1);
    EXPECT_EQ(otherTouches, 1);
}

TEST_F(FocusTest, FocusBoundToOneTouchLeavesOthersToHitTests) {
    // Two fingers are down at once below, so multitouch is switched on before the first of them
    // lands.
    display::input().setMultitouch(true);
    auto held = display::newRect(nullptr, 100, 100, 50, 50);
    auto other = display::newRect(nullptr, 400, 400, 50, 50);
    int heldTouches = 0, otherTouches = 0;
    held->addEventListener("touch", [&](const Value&) { ++heldTouches; return Value(true); });
    other->addEventListener("touch", [&](const Value&) { ++otherTouches; return Value(true); });

    IFM::setFocus(held, 2, Value("pinch"), "pinchGesture");
    EXPECT_EQ(IFM::getFocusId(), 2);
    // Both touches land on other. Id 2 matches the focus and goes to held; id 5 does not match and
    // goes to what lies under it.
    display::input().touch(TouchPhase::Began, 400, 400, 2);
    display::input().touch(TouchPhase::Began, 400, 400, 5);
    EXPECT_EQ(heldTouches, 1);
    EXPECT_EQ(otherTouches, 1);
}

TEST_F(FocusTest, AGoneHolderNoLongerBlocksTheFocus) {
    auto target = display::newRect(nullptr, 100, 100, 50, 50);
    IFM::setFocus(target, std::nullopt, Value(), "qvButtonBase");
    // The local pointer still keeps the object in existence, so it is the removal from the display
    // that frees the focus. No clearFocus call is needed.
    target->removeSelf();
    EXPECT_TRUE(IFM::canGetFocus());
    EXPECT_EQ(IFM::getFocus(), nullptr);

    {
        // Both pointers end with this block. With the events cleared too, only the focus record
        // could still hold the owner, so a nil owner afterwards shows that the record does not
        // keep it alive.
        auto owner = std::make_shared<Owner>();
        auto t2 = display::newRect(nullptr, 100, 100, 50, 50);
        IFM::setFocus(t2, std::nullopt, Value(owner), "qvButtonBase");
        EXPECT_FALSE(IFM::canGetFocus());
        events.clear();  // the announcements hold the owner
    }
    // The record kept neither the owner nor the target alive.
    EXPECT_TRUE(IFM::getFocusOwner().isNil());
}

// While "evtLostInputFocus" runs the released holder is still known; a listener that takes the
// focus then keeps it, and the platform follows it.
TEST_F(FocusTest, TheLostEventSeesTheHolderAndALostListenerMayTakeTheFocus) {
    auto a = display::newRect(nullptr, 100, 100, 50, 50);
    auto b = display::newRect(nullptr, 300, 100, 50, 50);
    bool take = false;
    std::vector<std::string> seen;
    runtime().addEventListener(IFM::EVT_LOST, [&](const Value&) {
        // Noted before the focus may move, so the text shows what a listener finds during the
        // release: "A on a" means that the name and the target are both still set.
        seen.push_back(IFM::getFocusName() + (IFM::getFocus() == a ? " on a" : ""));
        if (take) {
            // Switched off before the nested call, so the listener takes the focus only once.
            take = false;
            IFM::setFocus(b, std::nullopt, Value("b"), "B");
        }
        return Value();
    });
    IFM::setFocus(a, std::nullopt, Value("a"), "A");
    IFM::clearFocus();
    EXPECT_EQ(seen, std::vector<std::string>{"A on a"});
    EXPECT_TRUE(IFM::canGetFocus()) << "forgotten once the listeners ran";
    // The platform's own focus has to go together with the manager's record, or touches would
    // still be sent to a.
    EXPECT_EQ(display::input().focus(1), nullptr);

    IFM::setFocus(a, std::nullopt, Value("a"), "A");
    take = true;
    IFM::clearFocus();
    // By the time the listeners return, b holds the focus, so clearFocus may forget only a.
    // Clearing whatever is held at that point would lose b both here and in the platform.
    EXPECT_EQ(IFM::getFocus(), b);
    EXPECT_EQ(IFM::getFocusName(), "B");
    EXPECT_EQ(display::input().focus(1), b);
    // The second release also saw a as the holder, because the listener takes its note before
    // handing the focus to b.
    EXPECT_EQ(seen.back(), "A on a");
}

TEST_F(FocusTest, MultitouchSwitchReachesThePlatform) {
    // Ends with true again to show that the switch can be turned back on after being off. Reading
    // both the manager and the platform shows that the two agree at each step.
    for (bool on : {true, false, true}) {
        IFM::enableMultitouch(on);
        EXPECT_EQ(IFM::isMultitouchEnabled(), on);
        EXPECT_EQ(display::input().multitouch(), on);
    }
}

}  // namespace
