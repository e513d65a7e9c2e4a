// The popup engine on the virtual clock: the queue, the opening and closing transitions, the
// backdrop, the enabling of controls, button releases and failed builds.
#include "popup_fixture.h"

using namespace popuptest;

namespace {

TEST_F(PopupTest, QueuedPopupsOpenInOrderTheNextWhileTheLastFades) {
    auto first = ok("one");
    auto second = ok("two");
    auto third = ok("three");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(popups::getActivePopup(), first);
    // The first popup opens at once and isn't counted; the second and third wait.
    EXPECT_EQ(queueSize(), 2u);
    settle();
    EXPECT_TRUE(first->enabled);
    // All three popups are built straight away, but a waiting one stays disabled until its own
    // opening has finished.
    EXPECT_FALSE(second->enabled);

    press(first, "ok");
    // 50 ms is long enough for the release to start the closing and too short for the fade to end,
    // so both popups are in the layer.
    run(50);
    // The second opens at once, on top, while the first still fades underneath.
    EXPECT_EQ(layerSize(), 2u);
    // The closing popup stays the active one until it is destroyed, although the second already
    // lies above it as child 2.
    EXPECT_EQ(popups::getActivePopup(), first);
    EXPECT_EQ(popups::activeLayer()->child(2), second);
    EXPECT_FALSE(first->destroyed);
    settle();
    EXPECT_TRUE(first->destroyed);
    EXPECT_EQ(popups::getActivePopup(), second);
    EXPECT_EQ(queueSize(), 1u);

    // A forced close moves the queue on just as a button does.
    second->close(tbl({{"force", true}}));
    settle();
    EXPECT_EQ(popups::getActivePopup(), third);
    // swoosh2 sounds once for each popup opened and swoosh3 once for each closed. The third is
    // still open, hence three against two.
    EXPECT_EQ(countPlayed("swoosh2"), 3u);
    EXPECT_EQ(countPlayed("swoosh3"), 2u);
}

TEST_F(PopupTest, OpeningCallsOnOpenedThenOnFinishOpenThenTheEvent) {
    std::vector<std::string> order;
    std::vector<Value> opened, closed;
    listen(popups::kOpenedEvent, &opened);
    listen(popups::kClosedEvent, &closed);
    listeners_.push_back(platform::runtime().addEventListener(popups::kOpenedEvent, [&](const Value&) -> Value {
        order.push_back("event");
        return {};
    }));
    // Makes a handler that writes its own name into the shared list, so the list shows the order
    // of the calls.
    auto note = [&](const char* what) {
        return platform::fn([&order, what](const platform::Args&) -> Value {
            order.push_back(what);
            return {};
        });
    };
    // No title given by the caller: the events carry "" though the template shows a ribbon.
    auto p = popups::openTemplate("Ok", tbl({{"body", tbl({{"text", "b"}})}, {"onOpened", note("onOpened")},
                                             {"onFinishOpen", note("onFinishOpen")}}));
    ASSERT_TRUE(p);
    // onOpened runs inside openTemplate, before the clock has moved. The other two come only when
    // the opening transition has ended.
    EXPECT_EQ(order, std::vector<std::string>{"onOpened"});
    settle();
    EXPECT_EQ(order, (std::vector<std::string>{"onOpened", "onFinishOpen", "event"}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["title"].str(), "");
    EXPECT_EQ(opened[0]["body"].str(), "b");
    p->close({});
    // The closed event is sent from within close itself, so it is there before the fade has had
    // any time to run.
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]["title"].str(), "");
}

TEST_F(PopupTest, BackdropTapIsIgnoredInThePopInAndHonouredInAFadeIn) {
    struct Case {
        const char* transition;
        bool closes;
    };
    // An empty name leaves the transition out of the arguments, which gives the default pop-in.
    for (const Case& c : {Case{"", false}, Case{"fadeIn", true}}) {
        Value extra = c.transition[0] ? tbl({{"transition", c.transition}}) : Value();
        auto p = ok("tap", extra);
        ASSERT_TRUE(p);
        // 40 ms puts the tap in the middle of the opening. The assertion after it makes sure the
        // popup isn't enabled yet, or the case would test an ordinary tap.
        run(40);
        ASSERT_FALSE(p->enabled);
        tap(10, 10);  // the backdrop, outside the face
        settle();
        EXPECT_EQ(p->destroyed, c.closes) << c.transition;
        // The popup that ignored the tap finishes opening and ends enabled; the one that accepted
        // it closes and is never enabled.
        EXPECT_EQ(p->enabled, !c.closes) << c.transition;
        if (!p->destroyed) p->close(tbl({{"force", true}}));
        settle();
    }
    // Once open, a backdrop tap closes; with closeOnOutsideTap switched off later, only the callback runs.
    int taps = 0;
    auto p = ok("open", tbl({{"scrimTapCallback", platform::fn([&](const platform::Args&) -> Value {
                                  ++taps;
                                  return {};
                              })}}));
    settle();
    // The flag is looked at on every tap, so changing it after the opening takes effect at once.
    p->closeOnOutsideTap = false;
    tap(10, 10);
    settle();
    EXPECT_FALSE(p->destroyed);
    EXPECT_EQ(taps, 1);
    p->closeOnOutsideTap = true;
    tap(10, 10);
    settle();
    EXPECT_TRUE(p->destroyed);
    // The closing tap runs the callback too, so the count rises whether or not the popup closes.
    EXPECT_EQ(taps, 2);
}

// Only a touch that began on the backdrop closes the popup: a drag from a part of its face that
// takes no touch (its words), ended over the backdrop, leaves it open.
TEST_F(PopupTest, ADragFromItsFaceEndedOverTheBackdropLeavesItOpen) {
    auto p = ok("words");
    ASSERT_TRUE(p && p->scrim);
    settle();
    // A point of the face where nothing in front of the backdrop listens: the backdrop owns it.
    double fx = -1, fy = -1;
    for (double y = 20; y < 620 && fx < 0; y += 10)
        for (double x = 20; x < 940 && fx < 0; x += 10) {
            bool onFace = false;
            // The walk stops at the backdrop, so only objects in front of it are looked at.
            for (const auto& o : platform::display::hitTest(platform::display::stage(), x, y)) {
                if (o == p->scrim) break;
                // An object in front that listens would take the touch itself, so the point is
                // given up, even if an earlier object had marked it as part of the face.
                if (o->hasEventListener("touch") || o->hasEventListener("tap")) {
                    onFace = false;
                    break;
                }
                // The object hit may lie deep inside the popup, so its parents are followed
                // upwards until the popup itself is met.
                for (const platform::DisplayObject* q = o.get(); q && !onFace; q = q->parentRaw()) onFace = q == p.get();
            }
            if (onFace) fx = x, fy = y;
        }
    ASSERT_GE(fx, 0) << "no part of the face passes the finger to the backdrop";
    auto& in = platform::display::input();
    in.touch(platform::display::TouchPhase::Began, fx, fy, 1);
    // The finger moves in five equal steps and ends exactly on (10, 10). From x = 500 it passes
    // 402, 304, 206 and 108 before reaching 10.
    for (int i = 1; i <= 5; ++i) {
        run(17);
        in.touch(platform::display::TouchPhase::Moved, fx + (10 - fx) * i / 5, fy + (10 - fy) * i / 5, 1);
    }
    // The finger lifts where a tap would close the popup, so only the place where the touch began
    // can keep it open.
    in.touch(platform::display::TouchPhase::Ended, 10, 10, 1);
    settle();
    EXPECT_FALSE(p->destroyed) << "a drag from the face closed it";
    tap(10, 10);
    settle();
    EXPECT_TRUE(p->destroyed) << "a tap on the backdrop itself closes it";
}

TEST_F(PopupTest, TheBackdropStaysCentredAndAtTheTuningOpacity) {
    // Moving the popup to y = 500 would carry its backdrop along, so the backdrop has to make up
    // for the shift to go on covering the screen evenly.
    auto p = ok("low", tbl({{"y", 500}, {"nobg", true}}));
    ASSERT_TRUE(p && p->scrim);
    settle();
    auto b = p->scrim->contentBounds();
    EXPECT_NEAR((b.yMin + b.yMax) / 2, AS().h50, 1e-6);
    EXPECT_NEAR((b.xMin + b.xMax) / 2, AS().w50, 1e-6);
    // The opacity is set even when nobg hides the backdrop: being hidden is a matter of
    // visibility, not of alpha.
    EXPECT_DOUBLE_EQ(p->scrim->alpha(), 0.706);
    EXPECT_FALSE(p->scrim->isVisible()) << "nobg hides it";
    tap(10, 10);
    settle();
    EXPECT_TRUE(p->destroyed) << "an invisible backdrop still closes on a tap";
}

TEST_F(PopupTest, ButtonReleasesReadOnReleaseAndCloseWhenUsed) {
    int calls = 0;
    Value keep = platform::fn([&](const platform::Args&) -> Value {
        ++calls;
        return false;
    });
    auto p = popups::openTemplate("OkCancel", tbl({{"buttons", tbl({{"ok", tbl({{"onRelease", keep}})}})}}));
    ASSERT_TRUE(p);
    int wrapped = 0;
    // The original close is kept and called by the wrapper, so the popup still closes properly
    // while the calls are counted.
    auto inner = p->close;
    p->close = [&wrapped, inner](const Value& o) {
        ++wrapped;
        return inner(o);
    };
    settle();
    press(p, "ok");
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(p->destroyed) << "false keeps the popup open";
    // A handler that returns false stops the release before close is called at all.
    EXPECT_EQ(wrapped, 0);
    // A handler replaced in the popup's args after the build is the one the next release calls.
    int later = 0;
    // The handler is looked up in the popup's arguments at each release. A button that kept the
    // one it was built with would raise calls to 2 and leave the popup open.
    p->args["buttons"]["ok"].set("onRelease", platform::fn([&](const platform::Args&) -> Value {
                                     ++later;
                                     return {};
                                 }));
    run(400);  // past the lockout after a release
    press(p, "ok");
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(wrapped, 1) << "the engine closes through the replaced close";
    EXPECT_TRUE(p->destroyed);
}

TEST_F(PopupTest, StartDisabledStaysOffAndOtherControlsAreSwitchedOnByTheOpening) {
    auto p = popups::openTemplate("OkCancel", tbl({{"buttons", tbl({{"ok", tbl({{"startDisabled", true}})}})}}));
    ASSERT_TRUE(p);
    auto okb = std::dynamic_pointer_cast<popups::kit::GameButton>(p->button("ok"));
    auto cancel = std::dynamic_pointer_cast<popups::kit::GameButton>(p->button("cancel"));
    ASSERT_TRUE(okb && cancel);
    // Switched off by hand, without the start-disabled mark, so the end of the opening turns it on
    // again.
    cancel->setEnabled(false);
    settle();
    // The mark outlasts the opening, which enables the other controls and puts this one back to
    // disabled.
    EXPECT_FALSE(okb->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(log.has("restoring disable state"));
    // Cleared after the build, it no longer holds at the next enabling.
    popups::setStartDisabled(*okb, false);
    p->enable();
    EXPECT_TRUE(okb->isEnabled());
}

TEST_F(PopupTest, FailedBuildsLeaveNothingInTheLayerOrTheQueue) {
    Value bad = tbl({{"x", tbl({{"type", "hexagon"}})}});
    // "between" places an object by two others, and here it is given only "a", so the build must
    // fail after "a" and "b" have been described correctly.
    Value between = tbl({{"a", tbl({{"type", "rect"}, {"width", 5}, {"height", 5}})},
                         {"b", tbl({{"type", "rect"}, {"width", 5}, {"height", 5},
                                    {"anchorX", tbl({{"objects", arr({"a"})}, {"alignment", "between"}})}})}});
    // A failed build returns null and logs its reason, so callers must check the result before
    // using it.
    EXPECT_FALSE(popups::create(bad));
    EXPECT_FALSE(popups::create(between));
    EXPECT_FALSE(popups::create(Value()));
    EXPECT_FALSE(popups::openTemplate("NoSuchTemplate"));
    EXPECT_TRUE(log.has("Unsupported object type [hexagon] in popup creation"));
    EXPECT_TRUE(log.has("'between' alignment requires two targets"));
    EXPECT_TRUE(log.has("Unknown popup template [NoSuchTemplate]"));
    // Anything left in the layer would count as an open popup and make all later ones wait.
    EXPECT_EQ(layerSize(), 0u);
    EXPECT_EQ(queueSize(), 0u);
    // So the next popup still opens at once.
    auto p = ok("after");
    EXPECT_EQ(popups::getActivePopup(), p);
}

TEST_F(PopupTest, SwitchingTheSystemOffQueuesAndOnOpens) {
    popups::enableSystem(false);
    // The popup is built and returned while the system is off, but it goes to the queue and not
    // into the layer.
    auto p = ok("later");
    EXPECT_EQ(layerSize(), 0u);
    EXPECT_EQ(queueSize(), 1u);
    // Switching on runs the queue at once, so no settle is needed before the check.
    popups::enableSystem(true);
    EXPECT_EQ(popups::getActivePopup(), p);
}

TEST_F(PopupTest, RecreateOnAnOpenPopupReplacesChildrenByNameAndKeepsTheBackdropAtTheBottom) {
    auto p = ok("first");
    settle();
    // The old object is held here so that it can be compared with its replacement and checked for
    // removal after the popup has let go of it.
    auto oldBody = p->childNamed("body");
    ASSERT_TRUE(p->recreate(popups::templates::get("Ok"), tbl({{"body", tbl({{"text", "again"}})}})));
    auto newBody = p->childNamed("body");
    ASSERT_TRUE(newBody && newBody != oldBody);
    EXPECT_TRUE(oldBody->isRemoved());
    EXPECT_EQ(popups::kit::textOf(*newBody), "again");
    // New children are added while the backdrop is already there. It must stay lowest, or it would
    // cover them and take their touches.
    EXPECT_EQ(p->child(1), p->scrim);
    EXPECT_EQ(popups::getActivePopup(), p);
}

}  // namespace

namespace {

TEST_F(PopupTest, ASlidingPanelHearsItsFirstOutsideTouchOnly) {
    int scene = 0, outside = 0, finished = 0;
    // It starts as true, so finding nil at the end proves that the handler ran and was given
    // nothing.
    Value finishArg = Value(true);
    // A full-screen rectangle stands in for the scene. It counts each touch that begins on it, and
    // so shows which touches the panel lets through.
    auto under = platform::display::newRect(platform::display::stage(), 480, 320, 960, 640);
    under->setHitTestable(true);
    under->addEventListener("touch", [&](const Value& e) -> Value {
        if (e["phase"].str() == "began") ++scene;
        return true;
    });
    Value panel = tbl({{"background", tbl({{"type", "rect"}, {"width", 300}, {"height", 600}})}});
    auto p = popups::create(panel, tbl({{"slideTransition", true}, {"x", -200},
                                        {"onFinishOpen", platform::fn([&](const platform::Args& a) -> Value {
                                             ++finished;
                                             finishArg = a.empty() ? Value() : a[0];
                                             return {};
                                         })}}));
    ASSERT_TRUE(p);
    // Set after the build, and still the handler that the first outside touch calls.
    p->onOutTouch = platform::fn([&](const platform::Args&) -> Value {
        ++outside;
        return {};
    });
    // The reference is there as soon as create returns, because the slide starts at once.
    EXPECT_TRUE(p->openTransitionRef);
    settle();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(finishArg.isNil()) << "a sliding panel finishes opening with nothing";
    // The given x of -200 is not where the panel rests: the slide ends at half of invWidth.
    EXPECT_DOUBLE_EQ(p->x(), popups::kit::tuning("invWidth") / 2);
    tap(800, 320);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(scene, 0) << "the first outside touch is consumed";
    tap(800, 320);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(scene, 1) << "later ones pass to the scene";
}

}  // namespace

namespace {

// The item panel's fault: its touch background stayed on the stage at the stage's corner, above
// the scene, and took every touch there (the shelf's tabs and items) after the panel had gone.
TEST_F(PopupTest, ASlidingPanelsTouchBackgroundLiesBehindItsChildrenAndLeavesWithIt) {
    int scene = 0;
    auto under = platform::display::newRect(platform::display::stage(), 480, 320, 960, 640);
    under->setHitTestable(true);
    under->addEventListener("touch", [&](const Value& e) -> Value {
        if (e["phase"].str() == "began") ++scene;
        return true;
    });
    Value panel = tbl({{"background", tbl({{"type", "rect"}, {"width", 500}, {"height", 640}})}});
    // Run twice, because a rebuild replaces the children and could leave the touch background in
    // front of the new ones.
    for (bool rebuilt : {false, true}) {
        SCOPED_TRACE(rebuilt ? "rebuilt while open" : "as built");
        // The round before ended with 3 touches counted, so the count starts again.
        scene = 0;
        auto p = popups::create(panel, tbl({{"slideTransition", true}, {"useContainerGroup", true}}));
        ASSERT_TRUE(p && p->touchbg);
        settle();
        if (rebuilt) {
            ASSERT_TRUE(p->rebuildObject(panel, tbl({})));
        }
        // As a child of the panel the touch background is removed together with it. On the stage
        // it would outlive the panel.
        EXPECT_EQ(p->touchbg->parent().get(), p.get());
        EXPECT_EQ(p->child(1), p->touchbg) << "behind every child";
        tap(100, 100);
        EXPECT_EQ(scene, 0) << "the open panel takes its own touches";
        p->close(tbl({{"force", true}}));
        settle();
        EXPECT_TRUE(p->destroyed);
        // Two points near the corner and one lower down each add one touch, so a background left
        // over any of them would keep the count below 3.
        for (auto [x, y] : {std::pair{100.0, 100.0}, {40.0, 80.0}, {240.0, 600.0}}) tap(x, y);
        EXPECT_EQ(scene, 3) << "once the panel has gone, the scene under it takes every touch";
    }
}

}  // namespace
