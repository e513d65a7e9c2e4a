#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/core/runtime.h"
#include "platform/core/seams.h"
#include "platform/display/touch.h"

using namespace platform;
using namespace displaytest;
using display::TouchPhase;

namespace {

class Touch : public DisplayTest {
protected:
    // Records which objects saw the touch, answering `consume` for the named ones.
    void listen(const DisplayObjectPtr& o, const std::string& name, bool consume = false) {
        o->name = name;
        o->addEventListener("touch", [this, name, consume](const Value& e) {
            seen.push_back(name);
            events.push_back(e);
            targets.push_back(e["target"].object());  // the table's target changes per object
            return Value(consume);
        });
    }
    bool touch(TouchPhase p, double x, double y, int64_t id = 1) { return display::input().touch(p, x, y, id); }
    std::string seenJoined() const {
        std::string s;
        for (const auto& n : seen) s += (s.empty() ? "" : ",") + n;
        return s;
    }
    std::vector<std::string> seen;
    std::vector<Value> events;
    std::vector<ObjectPtr> targets;
};

std::string names(const std::vector<DisplayObjectPtr>& objs) {
    std::string s;
    for (const auto& o : objs) s += (s.empty() ? "" : ",") + (o->name.empty() ? o->typeName() : o->name);
    return s;
}

}  // namespace

TEST_F(Touch, HitListIsFrontToBackWithGroupsAfterTheirChildren) {
    auto back = rect(nullptr, 0, 0, 200, 200, "back");
    back->setAnchor(0, 0);
    auto g = display::newGroup();
    g->name = "g";
    rect(g, 50, 50, 40, 40, "b");
    rect(g, 60, 60, 40, 40, "c");
    rect(nullptr, 500, 500, 10, 10, "far");
    display::stage()->name = "stage";
    EXPECT_EQ(names(display::hitTest(display::stage(), 55, 55)), "c,b,g,back,stage");
    EXPECT_EQ(names(display::hitTest(display::stage(), 35, 35)), "b,g,back,stage");
    EXPECT_EQ(names(display::hitTest(display::stage(), 150, 150)), "back,stage");
    EXPECT_EQ(names(display::hitTest(display::stage(), 900, 10)), "stage");
}

TEST_F(Touch, WhatCountsAsAHit) {
    struct Case {
        const char* what;
        std::function<DisplayObjectPtr()> make;
        double x, y;
        bool hit;
    } cases[] = {
        {"inside", [] { return rect(nullptr, 100, 100, 20, 20); }, 105, 105, true},
        {"on the edge", [] { return rect(nullptr, 100, 100, 20, 20); }, 110, 110, true},
        {"outside", [] { return rect(nullptr, 100, 100, 20, 20); }, 111, 100, false},
        {"invisible",
         [] {
             auto r = rect(nullptr, 100, 100, 20, 20);
             r->setVisible(false);
             return r;
         },
         100, 100, false},
        {"invisible but hit-testable",
         [] {
             auto r = rect(nullptr, 100, 100, 20, 20);
             r->setVisible(false);
             r->setHitTestable(true);
             return r;
         },
         100, 100, true},
        // What cannot be seen takes no touch, unless it asks to be hit while invisible.
        {"alpha 0",
         [] {
             auto r = rect(nullptr, 100, 100, 20, 20);
             r->setAlpha(0);
             return r;
         },
         100, 100, false},
        {"alpha 0 but hit-testable",
         [] {
             auto r = rect(nullptr, 100, 100, 20, 20);
             r->setAlpha(0);
             r->setHitTestable(true);
             return r;
         },
         100, 100, true},
        {"child of a group at alpha 0",
         [] {
             auto g = display::newGroup();
             g->setAlpha(0);
             return rect(g, 100, 100, 20, 20);
         },
         100, 100, false},
        // Not drawn: a hit area asks to be hit while it is itself invisible, not while its group is
        // faded out (a tooltip that hid kept its box over the buttons beneath).
        {"hit-testable child of a group at alpha 0",
         [] {
             auto g = display::newGroup();
             g->setAlpha(0);
             auto r = rect(g, 100, 100, 20, 20);
             r->setHitTestable(true);
             return r;
         },
         100, 100, false},
        {"hit-testable child of a hidden group",
         [] {
             auto g = display::newGroup();
             g->setVisible(false);
             auto r = rect(g, 100, 100, 20, 20);
             r->setHitTestable(true);
             return r;
         },
         100, 100, false},
        {"too faint to draw through its groups",
         [] {
             auto g = display::newGroup();
             g->setAlpha(0.04);
             auto r = rect(g, 100, 100, 20, 20);
             r->setAlpha(0.04);
             return r;
         },
         100, 100, false},
        {"faint but drawn",
         [] {
             auto r = rect(nullptr, 100, 100, 20, 20);
             r->setAlpha(0.01);
             return r;
         },
         100, 100, true},
        {"a modal layer in a group that fades in",
         [] {
             auto g = display::newGroup();
             g->setAlpha(0);
             auto r = rect(g, 100, 100, 20, 20);
             display::input().setModal(r);
             return r;
         },
         100, 100, true},

        {"rotated: inside the bounds, outside the box",
         [] {
             auto r = rect(nullptr, 100, 100, 100, 10);
             r->setRotation(45);
             return r;
         },
         130, 70, false},
        {"rotated: on the box",
         [] {
             auto r = rect(nullptr, 100, 100, 100, 10);
             r->setRotation(45);
             return r;
         },
         130, 130, true},
        {"circle: corner of its box", [] { return display::newCircle(nullptr, 100, 100, 20); }, 118, 118, false},
        {"circle: inside", [] { return display::newCircle(nullptr, 100, 100, 20); }, 112, 112, true},
        {"polygon: inside", [] { return display::newPolygon(nullptr, 200, 200, {0, 0, 100, 0, 50, 100}); }, 200, 160,
         true},
        {"polygon: corner of its box", [] { return display::newPolygon(nullptr, 200, 200, {0, 0, 100, 0, 50, 100}); },
         155, 245, false},
        {"zero scale",
         [] {
             auto r = rect(nullptr, 100, 100, 20, 20);
             r->setScale(0, 1);
             return r;
         },
         100, 100, false},
        {"child of an invisible group",
         [] {
             auto g = display::newGroup();
             g->setVisible(false);
             return rect(g, 100, 100, 20, 20);
         },
         100, 100, false},
        {"child outside its container's box",
         [] {
             auto c = display::newContainer(20, 20);
             c->setPosition(100, 100);
             return rect(c, 30, 0, 20, 20);
         },
         130, 100, false},
        {"child inside its container's box",
         [] {
             auto c = display::newContainer(20, 20);
             c->setPosition(100, 100);
             return rect(c, 5, 0, 20, 20);
         },
         108, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        display::reset();
        auto o = c.make();
        auto hits = display::hitTest(display::stage(), c.x, c.y);
        bool found = std::find(hits.begin(), hits.end(), o) != hits.end();
        EXPECT_EQ(found, c.hit);
    }
}

TEST_F(Touch, AListenerAnsweringTrueConsumesOthersPassItOn) {
    auto back = rect(nullptr, 100, 100, 100, 100);
    auto mid = rect(nullptr, 100, 100, 100, 100);
    auto front = rect(nullptr, 100, 100, 100, 100);
    auto unlistened = rect(nullptr, 100, 100, 100, 100);  // in front, but without a listener
    listen(back, "back");
    listen(mid, "mid", true);
    listen(front, "front");
    int global = 0;
    runtime().addEventListener("touch", [&](const Value& e) {
        ++global;
        EXPECT_TRUE(e["target"].isNil());
        return Value();
    });
    EXPECT_TRUE(touch(TouchPhase::Began, 100, 100));
    EXPECT_EQ(seenJoined(), "front,mid");
    EXPECT_EQ(global, 1);  // beside the objects, consumed or not
    seen.clear();
    EXPECT_FALSE(touch(TouchPhase::Began, 400, 400));
    EXPECT_EQ(seenJoined(), "");
    EXPECT_EQ(global, 2);
}

TEST_F(Touch, EventFieldsAndTargetPerObject) {
    auto a = rect(nullptr, 100, 100, 100, 100);
    auto b = rect(nullptr, 100, 100, 100, 100);
    listen(a, "a");
    DisplayObject* targetSeenByB = nullptr;
    b->addEventListener("touch", [&](const Value& e) {
        targetSeenByB = e["target"].object() ? static_cast<DisplayObject*>(e["target"].as<DisplayObject>().get()) : nullptr;
        return Value();
    });
    engine().clock.advance(250);
    touch(TouchPhase::Began, 90, 95, 7);
    touch(TouchPhase::Moved, 120, 110, 7);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(targetSeenByB, b.get());
    const Value& m = events[1];
    EXPECT_EQ(m["name"].str(), "touch");
    EXPECT_EQ(m["phase"].str(), "moved");
    EXPECT_EQ(m["x"].toNumber(), 120);
    EXPECT_EQ(m["y"].toNumber(), 110);
    EXPECT_EQ(m["xStart"].toNumber(), 90);
    EXPECT_EQ(m["yStart"].toNumber(), 95);
    EXPECT_EQ(m["id"].toNumber(), 7);
    EXPECT_EQ(m["time"].toNumber(), 250);
    EXPECT_EQ(targets[1], a);
}

TEST_F(Touch, FocusGetsTheWholeTouchEvenOutsideItsBounds) {
    auto a = rect(nullptr, 100, 100, 50, 50);
    auto b = rect(nullptr, 300, 300, 50, 50);
    listen(a, "a");
    listen(b, "b");
    a->addEventListener("touch", [&](const Value& e) {
        if (e["phase"].str() == "began") display::input().setFocus(a);
        if (e["phase"].str() == "ended") display::input().setFocus(nullptr);
        return Value(true);
    });
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 300, 300);  // over b
    touch(TouchPhase::Ended, 600, 600);  // over nothing
    EXPECT_EQ(seenJoined(), "a,a,a");
    seen.clear();
    touch(TouchPhase::Began, 300, 300);
    EXPECT_EQ(seenJoined(), "b");
}

TEST_F(Touch, FocusPerTouchId) {
    auto a = rect(nullptr, 100, 100, 50, 50);
    auto b = rect(nullptr, 300, 300, 50, 50);
    listen(a, "a");
    listen(b, "b");
    display::input().setMultitouch(true);
    display::input().setFocus(a, 2);
    touch(TouchPhase::Began, 300, 300, 1);
    touch(TouchPhase::Began, 300, 300, 2);
    EXPECT_EQ(seenJoined(), "b,a");
    EXPECT_EQ(display::input().focus(2), a);
    EXPECT_EQ(display::input().focus(1), nullptr);
    display::input().setFocus(nullptr, 2);
    EXPECT_EQ(display::input().focus(2), nullptr);
    // A focused object that is removed no longer takes touches.
    display::input().setFocus(a);
    a->removeSelf();
    seen.clear();
    touch(TouchPhase::Moved, 300, 300, 1);
    EXPECT_EQ(seenJoined(), "b");
}

TEST_F(Touch, MultitouchOffDeliversOneFingerAtATime) {
    auto a = rect(nullptr, 100, 100, 500, 500);
    listen(a, "a");
    touch(TouchPhase::Began, 100, 100, 1);
    touch(TouchPhase::Began, 110, 110, 2);  // refused
    touch(TouchPhase::Moved, 120, 120, 2);
    touch(TouchPhase::Ended, 120, 120, 2);
    touch(TouchPhase::Ended, 100, 100, 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["id"].toNumber(), 1);
    EXPECT_EQ(events[1]["phase"].str(), "ended");
    EXPECT_EQ(display::input().activeTouches(), 0);

    display::input().setMultitouch(true);
    events.clear();
    touch(TouchPhase::Began, 100, 100, 1);
    touch(TouchPhase::Began, 110, 110, 2);
    touch(TouchPhase::Ended, 110, 110, 2);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(display::input().activeTouches(), 1);
}

TEST_F(Touch, TapsCountTogetherWhenQuickAndClose) {
    auto a = rect(nullptr, 100, 100, 200, 200);
    std::vector<int> taps;
    a->addEventListener("tap", [&](const Value& e) {
        taps.push_back(static_cast<int>(e["numTaps"].toInt()));
        EXPECT_EQ(e["target"].object(), a);
        return Value(true);
    });
    auto tapAt = [&](double x, double y, double atMs) {
        engine().clock.setPlatformMs(atMs);
        touch(TouchPhase::Began, x, y);
        touch(TouchPhase::Ended, x + 3, y);
    };
    tapAt(100, 100, 0);
    tapAt(102, 100, 200);   // quick and close: a double tap
    tapAt(100, 100, 1000);  // too late: a new first tap
    tapAt(160, 100, 1100);  // too far
    EXPECT_EQ(taps, (std::vector<int>{1, 2, 1, 1}));
    // Moving more than the tap distance is not a tap.
    engine().clock.setPlatformMs(5000);
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 150, 100);
    touch(TouchPhase::Ended, 100, 100);
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Cancelled, 100, 100);
    EXPECT_EQ(taps.size(), 4u);
}

TEST_F(Touch, KeysAreRuntimeEvents) {
    std::vector<std::string> got;
    runtime().addEventListener("key", [&](const Value& e) {
        got.push_back(e["keyName"].str() + ":" + e["phase"].str());
        return Value(e["keyName"].str() == "back");
    });
    EXPECT_TRUE(display::input().key("back", "down"));
    EXPECT_FALSE(display::input().key("a", "up"));
    EXPECT_EQ(got, (std::vector<std::string>{"back:down", "a:up"}));
}

TEST_F(Touch, AListenerMayRemoveObjectsBeneathDuringDelivery) {
    auto back = rect(nullptr, 100, 100, 100, 100);
    auto front = rect(nullptr, 100, 100, 100, 100);
    listen(back, "back");
    front->addEventListener("touch", [&](const Value&) {
        back->removeSelf();
        return Value();
    });
    touch(TouchPhase::Began, 100, 100);
    EXPECT_EQ(seenJoined(), "");
}

TEST_F(Touch, HitTestsFollowEveryKindOfChangeBelowCachedBounds) {
    auto outer = display::newGroup();
    outer->setPosition(100, 100);
    auto inner = display::newGroup(outer);
    auto a = rect(inner, 0, 0, 10, 10, "a");
    auto b = rect(inner, 20, 0, 10, 10, "b");
    auto hitsAt = [](double x, double y) {
        std::string s;
        for (const auto& o : display::hitTest(display::stage(), x, y))
            if (!o->name.empty()) s += o->name;
        return s;
    };
    EXPECT_EQ(hitsAt(100, 100), "a");
    // Far outside the bounds seen so far.
    a->setPosition(500, 300);
    EXPECT_EQ(hitsAt(600, 400), "a");
    EXPECT_EQ(hitsAt(100, 100), "");
    // Many moves, past the point where the bounds are rebuilt.
    for (int i = 0; i < 1000; ++i) a->setX(i);
    EXPECT_EQ(hitsAt(100 + 999, 400), "a");
    EXPECT_EQ(hitsAt(600, 400), "");
    // A new child, a resized one, a moved group.
    auto c = rect(inner, -300, -50, 10, 10, "c");
    EXPECT_EQ(hitsAt(-200, 50), "c");
    b->setWidth(200);
    EXPECT_EQ(hitsAt(200, 100), "b");
    outer->setY(0);
    EXPECT_EQ(hitsAt(200, 0), "b");
    // Reparented, then removed while listed as changed.
    auto other = display::newGroup();
    other->insert(b);
    EXPECT_EQ(hitsAt(20, 0), "b");
    c->setX(-290);
    c->removeSelf();
    EXPECT_EQ(hitsAt(-190, -50), "");
    // A group that places its children by their bounds shifts them all when one moves.
    auto anchored = display::newGroup();
    anchored->setAnchorChildren(true);
    anchored->setPosition(700, 500);
    auto p = rect(anchored, 0, 0, 10, 10, "p");
    auto q = rect(anchored, 100, 0, 10, 10, "q");
    EXPECT_EQ(hitsAt(650, 500), "p");
    q->setX(200);  // children span -5..205 now: p sits at 700 - 105
    EXPECT_EQ(hitsAt(595, 500), "p");
    EXPECT_EQ(hitsAt(650, 500), "");
}

// ---- One path: a modal layer takes touches and taps ----

// The frontmost object that takes a finger's touch or listens for its tap owns the finger: its
// moves, its end and its tap reach that object or nothing; only one that answers false and has no
// tap listener passes it on.
TEST_F(Touch, AFingerAndItsTapBelongToTheObjectItFirstTouched) {
    enum Listen { None, Passes, Takes };
    struct Case {
        const char* what;
        Listen touch;
        bool tap, modal;
        const char* drawn;  // "", "hidden", "faded", "group faded" (the front one hit-testable)
        const char* seen;   // what each object heard: b m e (began, moved, ended), t (tap)
    };
    const Case cases[] = {
        {"it passes the touch and has no tap listener: the whole finger goes on", Passes, false, false, "", "front:bme back:bmet"},
        {"it takes the touch and has no tap listener: the tap is dropped", Takes, false, false, "", "front:bme"},
        {"it takes the touch and listens for taps", Takes, true, false, "", "front:bmet"},
        {"it passes the touch but listens for taps: it owns the finger", Passes, true, false, "", "front:bmet"},
        {"it listens for taps alone: nothing behind hears the touch", None, true, false, "", "front:t"},
        {"a modal layer without listeners holds both", None, false, true, "", ""},
        {"a modal layer that passes the touch still holds it", Passes, false, true, "", "front:bme"},
        {"it listens for nothing and is no layer: it is not there", None, false, false, "", "back:bmet"},
        {"hidden", Takes, true, false, "hidden", "back:bmet"},
        {"faded out", Takes, true, false, "faded", "back:bmet"},
        {"in a group faded out, though hit-testable", Takes, true, false, "group faded", "back:bmet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        display::reset();
        std::map<std::string, std::string> heard;
        auto make = [&](const DisplayObjectPtr& o, const std::string& name, Listen touch, bool tap) {
            o->name = name;
            if (touch != None)
                o->addEventListener("touch", [&heard, name, touch](const Value& e) {
                    heard[name] += e["phase"].str().substr(0, 1);
                    return Value(touch == Takes);
                });
            if (tap)
                o->addEventListener("tap", [&heard, name](const Value&) {
                    heard[name] += "t";
                    return Value(true);
                });
        };
        auto back = rect(nullptr, 100, 100, 100, 100);
        make(back, "back", Takes, true);
        auto group = display::newGroup(nullptr);
        auto front = rect(group, 100, 100, 100, 100);
        make(front, "front", c.touch, c.tap);
        if (c.modal) display::input().setModal(front);
        const std::string drawn = c.drawn;
        if (drawn == "hidden") front->setVisible(false);
        if (drawn == "faded") front->setAlpha(0);
        if (drawn == "group faded") {
            front->setHitTestable(true);
            group->setAlpha(0);
        }
        touch(TouchPhase::Began, 100, 100);
        touch(TouchPhase::Moved, 104, 100);
        touch(TouchPhase::Ended, 104, 100);
        std::string got;
        for (const auto& name : {"front", "back"})
            if (heard.count(name)) got += std::string(got.empty() ? "" : " ") + name + ":" + heard[name];
        EXPECT_EQ(got, c.seen);
    }
}

// Off the screen nothing is drawn: a finger there reaches only the runtime.
TEST_F(Touch, APartOffTheScreenTakesNoInput) {
    auto edge = rect(nullptr, 0, 100, 40, 40);
    listen(edge, "edge", true);
    edge->addEventListener("tap", [this](const Value&) {
        seen.push_back("tap");
        return Value(true);
    });
    touch(TouchPhase::Began, -10, 100);
    touch(TouchPhase::Ended, -10, 100);
    EXPECT_EQ(seenJoined(), "");
    touch(TouchPhase::Began, 0, 100);
    touch(TouchPhase::Ended, 0, 100);
    EXPECT_EQ(seenJoined(), "edge,edge,tap");
}

// What passed a finger on still hears its later phases where it is hit (a drag-scroll layer over a
// row of buttons); what lies behind the owner, or under the finger only later, hears none.
TEST_F(Touch, LaterPhasesGoToWhatPassedTheFingerOnThenItsOwner) {
    auto later = rect(nullptr, 300, 100, 100, 100, "later");  // where the finger slides to
    auto behind = rect(nullptr, 100, 100, 100, 100, "behind");
    auto owner = rect(nullptr, 100, 100, 100, 100, "owner");
    auto scroller = rect(nullptr, 200, 100, 400, 100, "scroller");
    listen(later, "later", true);
    listen(behind, "behind", true);
    listen(owner, "owner", true);
    int scrollerTakes = 0;  // the scroller takes its first n moves
    scroller->name = "scroller";
    scroller->addEventListener("touch", [&](const Value& e) {
        seen.push_back("scroller");
        return Value(e["phase"].str() == "moved" && scrollerTakes-- > 0);
    });
    touch(TouchPhase::Began, 100, 100);
    EXPECT_EQ(seenJoined(), "scroller,owner");
    seen.clear();
    scrollerTakes = 1;
    touch(TouchPhase::Moved, 120, 100);  // the scroller takes it
    touch(TouchPhase::Moved, 130, 100);  // it passes: the owner, still hit
    touch(TouchPhase::Moved, 300, 100);  // off the owner: the scroller alone, never "later"
    touch(TouchPhase::Ended, 300, 100);
    EXPECT_EQ(seenJoined(), "scroller,scroller,owner,scroller,scroller");
    // A finger that nothing owns reaches nothing it slides onto.
    seen.clear();
    scroller->removeSelf();
    owner->removeSelf();
    behind->removeSelf();
    touch(TouchPhase::Began, 500, 100);
    touch(TouchPhase::Moved, 300, 100);
    touch(TouchPhase::Ended, 300, 100);
    EXPECT_EQ(seenJoined(), "");
}

TEST_F(Touch, AModalObjectTakesTouchesWithoutAListenerAndEndsWhenRemoved) {
    auto back = rect(nullptr, 100, 100, 100, 100);
    listen(back, "back");
    auto scrim = rect(nullptr, 480, 320, 960, 640, "scrim");
    display::input().setModal(scrim);
    EXPECT_TRUE(touch(TouchPhase::Began, 100, 100));
    touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(seenJoined(), "");
    scrim->removeSelf();
    touch(TouchPhase::Began, 100, 100);
    EXPECT_EQ(seenJoined(), "back");
}

// A runtime listener acting on a part of the screen asks whether the point is its own.
TEST_F(Touch, APointIsARuntimeListenersOwnOnlyWhenNothingInFrontTookIt) {
    struct Case {
        const char* what;
        const char* takes;  // "", "front", "behind", "child" (of the area), "modal"
        double x;
        bool own;
    };
    const Case cases[] = {
        {"nothing took it", "", 100, true},
        {"a button in front took it", "front", 100, false},
        {"what took it lies behind the area", "behind", 100, true},
        {"a part of the area took it", "child", 100, true},
        {"a modal layer lies over the area", "modal", 100, false},
        {"the point is outside the area", "", 300, false},
    };
    for (const auto& c : cases) {
        display::reset();
        const std::string takes = c.takes;
        auto behind = rect(nullptr, 100, 100, 100, 100, "behind");
        auto area = display::newGroup(nullptr);
        area->name = "bubble";
        auto cloud = rect(area, 100, 100, 80, 80, "cloud");
        auto part = rect(area, 100, 100, 20, 20, "part");
        auto front = rect(nullptr, 100, 100, 30, 30, "front");
        for (auto& [o, name] : {std::pair{behind, std::string("behind")}, {part, std::string("child")}, {front, std::string("front")}})
            o->addEventListener("touch", [&takes, name](const Value&) { return Value(takes == name); });
        if (takes == "modal") display::input().setModal(rect(nullptr, 480, 320, 960, 640, "scrim"));
        std::vector<bool> answers;
        auto id = runtime().addEventListener("touch", [&](const Value& e) {
            answers.push_back(display::input().isOwnPoint(area, e["x"].toNumber(), e["y"].toNumber(), false));
            return Value();
        });
        touch(TouchPhase::Began, c.x, 100);
        runtime().removeEventListener(id);
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(answers[0], c.own) << c.what;
        (void)cloud;
    }
}

#if HW_SEAM_CHECKS
TEST_F(Touch, AnInputTwoUnrelatedHandlersBothActedOnIsReportedNamingBoth) {
    std::vector<std::string> faults;
    auto was = seams::setFaultHandler([&](const std::string& m) { faults.push_back(m); });
    auto room = display::newGroup(nullptr);
    room->name = "room";
    auto button = rect(room, 100, 100, 60, 60, "bathroom");
    auto bubble = rect(nullptr, 100, 100, 200, 200, "bubble");
    bubble->toBack();  // the button stands in front of the bubble
    button->addEventListener("touch", [](const Value&) { return Value(true); });
    // Acts without asking: both the button and this listener acted on the touch.
    auto id = runtime().addEventListener("touch", [](const Value&) { return Value(true); });
    touch(TouchPhase::Began, 100, 100);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("room/bathroom"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("did not ask"), std::string::npos) << faults[0];
    runtime().removeEventListener(id);
    touch(TouchPhase::Cancelled, 100, 100);
    // Two runtime listeners claiming the same point for two unrelated areas, both acting (the one
    // behind asks first, before the front one's claim).
    faults.clear();
    button->removeSelf();
    auto other = rect(nullptr, 100, 100, 200, 200, "gesture");
    other->toBack();
    for (const auto& area : {DisplayObjectPtr(other), DisplayObjectPtr(bubble)})
        runtime().addEventListener("touch", [area](const Value& e) {
            return Value(display::input().isOwnPoint(area, e["x"].toNumber(), e["y"].toNumber()));
        });
    touch(TouchPhase::Began, 100, 100);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("bubble"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("gesture"), std::string::npos) << faults[0];
    seams::setFaultHandler(was);
}

// One press, two objects: the touch taken by a button, its tap acted on for an unrelated area in
// front of it, each within its own delivery.
TEST_F(Touch, ATapActedOnByAnotherThanItsTouchIsReportedNamingBoth) {
    std::vector<std::string> faults;
    auto was = seams::setFaultHandler([&](const std::string& m) { faults.push_back(m); });
    auto yard = display::newGroup(nullptr);
    yard->name = "yard";
    auto button = rect(yard, 100, 100, 60, 60, "homeland");
    button->addEventListener("touch", [](const Value&) { return Value(true); });
    auto cloud = rect(nullptr, 100, 100, 200, 200, "cloud");  // in front, without listeners
    runtime().addEventListener("tap", [cloud](const Value& e) {
        return Value(display::input().isOwnPoint(cloud, e["x"].toNumber(), e["y"].toNumber()));
    });
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Ended, 100, 100);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("tap at (100, 100)"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("cloud"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("yard/homeland"), std::string::npos) << faults[0];
    // The same press where the button's own tap listener acts is one object's.
    faults.clear();
    cloud->removeSelf();
    button->addEventListener("tap", [](const Value&) { return Value(true); });
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Ended, 100, 100);
    EXPECT_TRUE(faults.empty()) << faults[0];
    seams::setFaultHandler(was);
}
#endif

// A child of a scroller, a ring or a dragged scene keeps a short touch as its tap and hands a finger
// that leaves the dead zone to the taker: the child hears "cancelled" and no tap, the taker a began
// at the finger's start and the rest. A taker that refuses leaves the finger with the child; one
// that owns the finger itself keeps it; a focus the child took goes with the hand-over.
TEST_F(Touch, AChildOfADragTakerHandsTheFingerOverPastTheDeadZone) {
    struct Case {
        const char* what;
        double moveTo;       // x of the one move (from 100)
        bool refuses;        // the taker answers its began false
        bool childFocus;     // the child takes the focus on its began
        bool onTaker;        // the finger lands on the taker's bare part
        const char* seen;    // child:... taker:... (b m e c t)
    };
    const Case cases[] = {
        {"a short touch is the child's tap", 105, false, false, false, "child:bmet taker:"},
        {"inside the taker's dead zone the child keeps it, though no tap", 120, false, false, false, "child:bme taker:"},
        {"past the dead zone the taker has it", 140, false, false, false, "child:bc taker:bme"},
        {"a focus the child took goes with it", 140, false, true, false, "child:bc taker:bme"},
        {"a taker that refuses leaves it to the child", 140, true, false, false, "child:bme taker:b"},
        {"the taker's own finger stays its own", 140, false, false, true, "child: taker:bme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        display::reset();
        std::map<std::string, std::string> heard;
        std::vector<Value> takerEvents;
        auto ring = display::newGroup(nullptr);
        rect(ring, 300, 100, 600, 200, "wall");
        auto child = rect(ring, 100, 100, 120, 60, "child");  // the finger's slide stays on it
        ring->name = "ring";
        display::input().setDragTaker(ring, true, 25);
        ring->addEventListener("touch", [&, c](const Value& e) {
            heard["taker"] += e["phase"].str().substr(0, 1);
            takerEvents.push_back(e);
            return Value(!(c.refuses && e["phase"].str() == "began"));
        });
        child->addEventListener("touch", [&, c](const Value& e) {
            heard["child"] += e["phase"].str().substr(0, 1);
            if (c.childFocus && e["phase"].str() == "began") display::input().setFocus(child);
            return Value(true);
        });
        child->addEventListener("tap", [&](const Value&) {
            heard["child"] += "t";
            return Value(true);
        });
        const double x0 = c.onTaker ? 400 : 100;
        touch(TouchPhase::Began, x0, 100);
        touch(TouchPhase::Moved, x0 + c.moveTo - 100, 100);
        touch(TouchPhase::Ended, x0 + c.moveTo - 100, 100);
        EXPECT_EQ("child:" + heard["child"] + " taker:" + heard["taker"], c.seen);
        if (!c.onTaker && !takerEvents.empty()) {
            EXPECT_EQ(takerEvents[0]["x"], Value(100)) << "the taker's began is at the finger's start";
            EXPECT_EQ(takerEvents[0]["target"].object(), ObjectPtr(ring));
        }
        EXPECT_FALSE(display::input().focus(1)) << "no focus is left behind";
    }
}

// The nearest taker above the child asks: a row that scrolls inside a scene that drags takes its
// own rows' fingers, and a taker that is gone takes none.
TEST_F(Touch, TheNearestDragTakerTakesTheFingerAndARemovedOneNone) {
    auto scene = display::newGroup(nullptr);
    auto row = display::newGroup(scene);
    auto child = rect(row, 100, 100, 60, 60, "child");
    rect(scene, 300, 100, 600, 200, "wall")->toBack();
    std::string heard;
    for (const auto& [g, name] : {std::pair{scene, "scene"}, std::pair{row, "row"}}) {
        display::input().setDragTaker(g);
        g->addEventListener("touch", [&heard, n = std::string(name)](const Value& e) {
            heard += n + ":" + e["phase"].str().substr(0, 1) + " ";
            return Value(true);
        });
    }
    listen(child, "child", true);
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 130, 100);
    touch(TouchPhase::Ended, 130, 100);
    EXPECT_EQ(heard, "row:b row:m row:e ");
    heard.clear();
    row->removeSelf();
    auto other = rect(scene, 100, 100, 60, 60, "other");
    listen(other, "other", true);
    display::input().setDragTaker(scene, false);
    seen.clear();
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 130, 100);
    touch(TouchPhase::Ended, 130, 100);
    EXPECT_EQ(heard, "");
    EXPECT_EQ(seenJoined(), "other,other,other") << "set off, the scene takes no finger";
}
