/*
 * Drives the cover flow list without a window: touches and single frames go in, and positions,
 * scales and events are read back. The row's place is nx; item i rests where nx equals restFor(i),
 * one spacing (snapon) lower per item, and sidx is the item nearest to the snap point. A touch
 * becomes a drag past a dead zone, takes the shared input focus and sets nx; after release, step()
 * carries the row on and settles it. Item events are held back until loadingComplete(), so tests
 * call it before they expect reports.
 */
#include "framework/qvl1100/ui/controls/qvCoverFlow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/display.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/ui/controls/touch_fixture.h"
#include "framework/utils/InputFocusManager.h"

namespace {

using platform::tbl;
using platform::Value;
using qvl1100::qvCoverFlow;
namespace focus = utils::InputFocusManager;

// Frame length passed to step(), in seconds.
constexpr double kFrame = 1.0 / 30;

// The game's usual layout factors, a list 800 wide (snap point at x 400), items 100 apart at y 300.
Value gameOptions(double snapon = 100) {
    // xd, yd and sd are the limits that shift, rise and shrinking approach with distance; xf, yf
    // and sf set how fast they get there.
    return tbl({{"width", 800.0}, {"height", 400.0}, {"snapon", snapon}, {"xd", 584.0}, {"xf", 2.06},
                {"yd", 180.0}, {"yf", 1.2}, {"sf", 1.75}, {"sd", 0.6}});
}

class CoverFlowTest : public touchfx::TouchWorld {
protected:
    // Leaves the list in its loading state, so a test chooses when reports begin.
    std::shared_ptr<qvCoverFlow> makeList(int items, Value options = gameOptions()) {
        auto cf = qvCoverFlow::create(options);
        for (int i = 0; i < items; ++i) {
            auto r = platform::display::newRect(nullptr, 0, 300, 50, 50);
            r->name = "item" + std::to_string(i + 1);
            // Items hide and show themselves, as the game's items do.
            r->addEventListener(qvCoverFlow::HIDE_EVENT, [o = r.get()](const Value&) {
                o->setVisible(false);
                return Value();
            });
            r->addEventListener(qvCoverFlow::SHOW_EVENT, [o = r.get()](const Value&) {
                o->setVisible(true);
                return Value();
            });
            cf->addItem(Value(r));
            itemEvents.on(r, qvCoverFlow::HIDE_EVENT);
            itemEvents.on(r, qvCoverFlow::SHOW_EVENT);
        }
        // Attached after the items are in; a test that must see reports made while adding starts
        // with makeList(0) and adds its own.
        listEvents.on(cf->ui, qvCoverFlow::SNAPPED_EVENT);
        listEvents.on(cf->ui, qvCoverFlow::MOVING_EVENT);
        return cf;
    }
    // Items are numbered from 1, as in sidx and the events, while list counts from 0.
    static platform::DisplayObjectPtr item(const qvCoverFlow& cf, int i) { return cf.list[i - 1].display(); }
    std::vector<int> snappedIdx() const {
        std::vector<int> out;
        // Keeps the order of the reports, so that tests can check the sequence and not just the
        // last item.
        for (const auto& e : listEvents.events)
            if (e.get("name").str() == qvCoverFlow::SNAPPED_EVENT) out.push_back(static_cast<int>(e.get("idx").toInt()));
        return out;
    }
    // Runs frames of the list until it rests (or the limit), returning the frames run.
    static int settle(qvCoverFlow& cf, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            cf.step(kFrame);
            // Both conditions are needed: a row that turns round has no speed for a moment without
            // being at rest, and one passing through a rest position still has speed.
            if (std::fabs(cf.vx) < 0.01 && std::fabs(cf.nx - cf.restFor(cf.sidx)) < 0.01) return i + 1;
        }
        // Reaching the limit is not reported as a failure, so callers check the position
        // themselves.
        return limit;
    }

    // List and item events are kept apart, so counts of "snapped" and "moving" are not mixed with
    // hide and show.
    touchfx::EventRecorder listEvents, itemEvents;
};

TEST_F(CoverFlowTest, LaysItemsOutByDistanceFromTheSnapPoint) {
    auto cf = makeList(6);
    cf->loadingComplete();
    // Sets the row directly and calls onMove() for one layout pass, without the motion of step()
    // changing nx first.
    cf->nx = cf->snapcenter;
    cf->onMove();
    struct Row {
        // Distance from the snap point in spacings. The shift fits xd * (1 - 1 / xf^a): for a = 1,
        // 584 * (1 - 1 / 2.06) = 300.5. The rise follows the same rule, 180 * (1 - 1 / 1.2) = 30,
        // and the scale is 1 - 0.6 * (1 - 1 / 1.75) = 0.743. Being faded out is not being hidden:
        // at 4 the alpha is 0 but the hide event comes further out.
        int a;
        double dx, rise, scale, alpha;
        bool visible;
    };
    // Items after the snap point go right.
    const Row rows[] = {
        {0, 0, 0, 1, 1, true},           {1, 300.5, 30.0, 0.743, 1, true},     {2, 446.4, 55.0, 0.596, 0.96, true},
        {3, 517.2, 75.8, 0.512, 0.12, true}, {4, 551.6, 93.2, 0.464, 0, true}, {5, 568.3, 107.7, 0.437, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("a = " + std::to_string(r.a));
        auto it = item(*cf, r.a + 1);
        EXPECT_NEAR(it->x() - 400, r.dx, 0.05);
        // y grows downwards, so a rise is the base line of 300 minus y.
        EXPECT_NEAR(300 - it->y(), r.rise, 0.05);
        EXPECT_NEAR(it->xScale(), r.scale, 0.0005);
        EXPECT_NEAR(it->yScale(), r.scale, 0.0005);
        EXPECT_NEAR(it->alpha(), r.alpha, 0.005);
        EXPECT_EQ(it->isVisible(), r.visible);
    }
    // Items before the snap point mirror them to the left.
    cf->nx = cf->restFor(6);
    cf->onMove();
    // With the sixth item at the snap point, item 5 is one spacing away and item 1 is five, so
    // they show the first and last rows of the table mirrored.
    EXPECT_NEAR(400 - item(*cf, 5)->x(), 300.5, 0.05);
    EXPECT_NEAR(400 - item(*cf, 1)->x(), 568.3, 0.05);
    EXPECT_EQ(cf->sidx, 6);
}

TEST_F(CoverFlowTest, ScalesFromEachItemsOwnFirstScale) {
    auto cf = qvCoverFlow::create(gameOptions());
    auto big = platform::display::newRect(nullptr, 0, 300, 50, 50);
    big->setScale(2, 2);
    cf->addItem(Value(big));
    cf->addItem(Value(platform::display::newRect(nullptr, 0, 300, 50, 50)));
    cf->nx = cf->restFor(2);
    cf->onMove();
    // One spacing from the snap point the factor is 0.743, so an item that came in at scale 2
    // shows at 1.486.
    EXPECT_NEAR(big->xScale(), 2 * 0.743, 0.001);
    cf->nx = cf->restFor(1);
    cf->onMove();
    // Returning gives exactly 2 again: the factor applies to the scale stored when the item was
    // added. Scaling the current value would shrink the item a little more on every pass.
    EXPECT_NEAR(big->xScale(), 2.0, 1e-9);
}

TEST_F(CoverFlowTest, WhileLoadingItemsArePlacedButNotToldAndTheRowDoesNotMove) {
    // Starts empty so that the recorders are in place before the first addItem(). These items have
    // no hide listener and therefore stay visible when told to hide.
    auto cf = makeList(0);
    for (int i = 0; i < 6; ++i) cf->addItem(Value(platform::display::newRect(nullptr, 0, 300, 50, 50)));
    // The furthest travel is one spacing per item after the first: -(6 - 1) * 100.
    EXPECT_NEAR(cf->maxr, -500, 1e-9);
    EXPECT_LT(cf->list[5].display()->xScale(), 0.45);  // placed and scaled at once
    EXPECT_TRUE(cf->list[5].display()->isVisible());
    // At five spacings a finished list would have this item at alpha 0, so fading also waits for
    // loading to end.
    EXPECT_DOUBLE_EQ(cf->list[5].display()->alpha(), 1);  // not faded
    double before = cf->nx;
    for (int i = 0; i < 10; ++i) cf->step(kFrame);
    EXPECT_DOUBLE_EQ(cf->nx, before);
    EXPECT_TRUE(listEvents.events.empty());

    // The first report comes with loading complete; the far item is told to hide.
    int hidden = 0;
    cf->list[5].display()->addEventListener(qvCoverFlow::HIDE_EVENT, [&](const Value& e) {
        ++hidden;
        EXPECT_EQ(e.get("target").object(), cf->list[5].display());
        // Checked inside the listener, because afterwards the order of the two events could no
        // longer be seen.
        EXPECT_EQ(listEvents.count(qvCoverFlow::SNAPPED_EVENT), 1);  // "snapped" first
        return Value();
    });
    cf->loadingComplete();
    ASSERT_EQ(listEvents.count(qvCoverFlow::SNAPPED_EVENT), 1);
    EXPECT_EQ(listEvents.events[0].get("idx").toInt(), 1);
    // An old index of 0 means that no item was nearest before; real items start at 1.
    EXPECT_EQ(listEvents.events[0].get("oldidx").toInt(), 0);
    EXPECT_EQ(hidden, 1);
    // An item that does not hide itself is told again on every pass.
    cf->onMove();
    EXPECT_EQ(hidden, 2);

    // Locked again: no more item events until the next completion.
    cf->unlockForLoading();
    // Locking sends nothing itself; the third hide comes from the layout pass that the next
    // completion makes.
    EXPECT_EQ(hidden, 2);
    cf->loadingComplete();
    EXPECT_EQ(hidden, 3);
}

// With no items there is no nearest one to aim at, so sidx keeps 0. Thirty frames give a bad
// division time to show up as a value that is not finite.
TEST_F(CoverFlowTest, AnEmptyListReportsNothingAndStaysPut) {
    auto cf = makeList(0);
    cf->loadingComplete();
    for (int i = 0; i < 30; ++i) cf->step(kFrame);
    EXPECT_EQ(cf->sidx, 0);
    EXPECT_TRUE(listEvents.events.empty());
    EXPECT_TRUE(std::isfinite(cf->nx));
}

TEST_F(CoverFlowTest, AMissingSpacingIsAnErrorWithAUsableFallback) {
    auto cf = qvCoverFlow::create(tbl({{"width", 800.0}}));
    EXPECT_TRUE(log->has("snapon must be a distance above 0"));
    // The error is logged and not thrown, and the list goes on with this spacing, so it still
    // finds its first item below.
    EXPECT_DOUBLE_EQ(cf->snapon, 240);
    cf->addItem(Value(platform::display::newRect(nullptr, 0, 0, 10, 10)));
    cf->loadingComplete();
    EXPECT_EQ(cf->sidx, 1);
}

TEST_F(CoverFlowTest, NineFingerPointsNeitherDragNorReport) {
    auto cf = makeList(5);
    cf->loadingComplete();
    listEvents.clear();
    double nx = cf->nx;
    EXPECT_TRUE(touch(400, 200, "began"));   // the list takes the touch down...
    // 391 is 9 points from the start, one short of the 10 that begin a drag in the next test. The
    // false result lets the touch go on to others, so a tap with a slight wobble still works.
    EXPECT_FALSE(touch(391, 200, "moved"));  // ...but lets short moves pass
    EXPECT_FALSE(touch(391, 200, "ended"));
    EXPECT_EQ(listEvents.count(qvCoverFlow::MOVING_EVENT), 0);
    EXPECT_DOUBLE_EQ(cf->nx, nx);
    EXPECT_TRUE(focus::canGetFocus());
}

TEST_F(CoverFlowTest, ADragHoldsTheFocusAndMovesTheRowFasterThanTheFinger) {
    auto cf = makeList(5);
    cf->loadingComplete();
    cf->nx = cf->snapcenter;
    listEvents.clear();
    touch(400, 200, "began");
    // 10 points is the first distance that counts as a drag, and it is measured from where the
    // finger went down, not from the edge of the dead zone.
    EXPECT_TRUE(touch(390, 200, "moved"));
    EXPECT_EQ(listEvents.names(), std::vector<std::string>({"moving"}));
    EXPECT_TRUE(cf->hasfocus);
    EXPECT_EQ(focus::getFocusName(), "qvCoverFlow");
    // The focus holds both the list object, as owner, and its display group, which receives the
    // touches.
    EXPECT_EQ(focus::getFocusOwner().object(), cf);
    EXPECT_EQ(focus::getFocus(), cf->ui);
    // The row moves 1.2 times as far as the finger: 10 points become 12, and the 150 points below
    // become 180.
    EXPECT_NEAR(cf->nx, cf->snapcenter - 12, 1e-9);
    // Outside the list the row still follows: the focus brings every touch.
    EXPECT_TRUE(touch(250, 900, "moved"));
    EXPECT_NEAR(cf->nx, cf->snapcenter - 180, 1e-9);
    EXPECT_EQ(cf->sidx, 3);  // 1.8 items along: the third is nearest
    EXPECT_TRUE(touch(250, 900, "ended"));
    EXPECT_FALSE(cf->hasfocus);
    EXPECT_TRUE(focus::canGetFocus());
    // "moving" marks the start of a drag and is not repeated for later moves.
    EXPECT_EQ(listEvents.count(qvCoverFlow::MOVING_EVENT), 1);
}

TEST_F(CoverFlowTest, DragsStopTenPointsBeyondEitherEnd) {
    struct Case {
        // Distance of the finger from its start. With five items maxr is -400, so the row is held
        // between +10 and -410; the inside case is -50 * 1.2 = -60.
        const char* name;
        double fingerDx;
        double offset;  // nx - snapcenter
    } cases[] = {
        {"past the first item", 300, 10},
        {"past the last item", -900, -400 - 10},
        {"inside", -50, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cf = makeList(5);
        cf->loadingComplete();
        cf->nx = cf->snapcenter;
        touch(400, 200, "began");
        // The finger moves on in small steps, as a real one does; once dragging, it may leave the list.
        double step = c.fingerDx > 0 ? 25 : -25;
        // Starts inside the list, so the drag has the focus before the finger passes the edge; a
        // first move straight to -500 would be outside it.
        for (double dx = step; std::fabs(dx) <= std::fabs(c.fingerDx); dx += step) touch(400 + dx, 200, "moved");
        EXPECT_NEAR(cf->nx - cf->snapcenter, c.offset, 1e-9);
        touch(400 + c.fingerDx, 200, "ended");
        // Each round puts a new list in the same place; the old one must go, or it could take the
        // next round's touches.
        cf->destroy();
    }
}

TEST_F(CoverFlowTest, AtAnEndTheVelocityIsReversedAndScaledDown) {
    auto cf = makeList(3);
    cf->loadingComplete();
    cf->sidx = 3;
    // Three items give maxr = -200, so the row starts 8 points past the last one and is put back
    // on the end.
    cf->nx = cf->snapcenter + cf->maxr - 8;
    cf->vx = -100;
    cf->fx = 0;
    cf->step(0);  // a frame of no time: only the end rule changes the velocity
    EXPECT_DOUBLE_EQ(cf->nx, cf->snapcenter + cf->maxr);
    // At an end the speed is multiplied by -0.05: -100 becomes 5, and 40 at the other end becomes
    // -2. That small rebound keeps the row from bouncing.
    EXPECT_DOUBLE_EQ(cf->vx, 5);
    cf->nx = cf->snapcenter + 6;
    cf->sidx = 1;
    cf->vx = 40;
    cf->step(0);
    EXPECT_DOUBLE_EQ(cf->nx, cf->snapcenter);
    EXPECT_DOUBLE_EQ(cf->vx, -2);
}

TEST_F(CoverFlowTest, ReleasedBeyondTheLastItemItSpringsBackToIt) {
    auto cf = makeList(4);
    cf->loadingComplete();
    cf->nx = cf->snapcenter;
    touch(400, 200, "began");
    // A frame follows each move, so the list has a speed at release. The finger travels 500
    // points, 600 for the row, which is well past the 310 at which it is held.
    for (int x = 380; x >= -100; x -= 40) {
        touch(x, 200, "moved");
        cf->step(kFrame);
    }
    touch(-100, 200, "ended");
    double farthest = 0;
    for (int i = 0; i < 200; ++i) {
        cf->step(kFrame);
        farthest = std::min(farthest, cf->nx - cf->snapcenter);
    }
    EXPECT_EQ(cf->sidx, 4);
    EXPECT_NEAR(cf->nx, cf->restFor(4), 0.01);
    // Four items give maxr = -300, so the speed built up against the stop must not carry the row
    // below -310.
    EXPECT_GE(farthest, cf->maxr - 10);  // never farther out than the drag itself was held
}

TEST_F(CoverFlowTest, AFastReleaseCarriesTheRowAcrossSeveralItems) {
    auto cf = makeList(12);
    cf->loadingComplete();
    cf->nx = cf->snapcenter;
    cf->step(kFrame);
    // Drops the first report, the one with old index 0, so the chain checked at the end starts
    // from item 1.
    listEvents.clear();
    touch(600, 200, "began");
    // 20 points pass the dead zone, so the three moves below are all part of the drag.
    touch(580, 200, "moved");
    int beforeDrag = 1;
    for (int i = 1; i <= 3; ++i) {
        cf->step(kFrame);
        // 100 points a frame is 3000 a second. From 600 to 280 the finger covers 320 points, so
        // the row goes 384, or 3.84 spacings, and the drag alone ends nearest item 5; anything
        // beyond that comes from momentum.
        touch(580 - i * 100, 200, "moved");
    }
    int atRelease = cf->sidx;
    touch(280, 200, "ended");
    settle(*cf);
    EXPECT_GE(cf->sidx, atRelease + 2);
    EXPECT_NEAR(cf->nx, cf->restFor(cf->sidx), 0.01);
    // One report for every change of the nearest item, each a new one, the last where it rests.
    auto seen = snappedIdx();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), cf->sidx);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);
    // Each report names the item before it.
    int previous = beforeDrag;
    // Each old index has to equal the index of the report before it, so a listener can keep its
    // own state from the events alone without missing a change.
    for (const auto& e : listEvents.events) {
        if (e.get("name").str() != qvCoverFlow::SNAPPED_EVENT) continue;
        EXPECT_EQ(e.get("oldidx").toInt(), previous);
        previous = static_cast<int>(e.get("idx").toInt());
    }
}

TEST_F(CoverFlowTest, ADisabledListSwallowsTouchesAndStays) {
    auto cf = makeList(5);
    cf->loadingComplete();
    // Disabled means that touches are answered with true but not acted on, so what lies under the
    // list does not get them either.
    cf->senabled = false;
    double nx = cf->nx;
    EXPECT_TRUE(touch(400, 200, "began"));
    EXPECT_TRUE(touch(200, 200, "moved"));
    EXPECT_TRUE(touch(200, 200, "ended"));
    EXPECT_DOUBLE_EQ(cf->nx, nx);
    EXPECT_EQ(listEvents.count(qvCoverFlow::MOVING_EVENT), 0);
    EXPECT_TRUE(focus::canGetFocus());
}

TEST_F(CoverFlowTest, SharesEveryTouchFirstAndLetsItemsAnswerFirst) {
    std::vector<std::string> shared;
    auto options = gameOptions();
    // The callback sees the touches that reach the list. Its return value is empty, so it does not
    // claim them.
    options.set("sharewith", platform::fn([&](const platform::Args& a) {
                    shared.push_back(a[0].get("phase").str());
                    return Value();
                }));
    auto cf = makeList(3, options);
    cf->loadingComplete();
    touch(400, 200, "began");
    touch(300, 200, "moved");
    touch(300, 200, "ended");
    EXPECT_EQ(shared, std::vector<std::string>({"began", "moved", "ended"}));

    // An item that takes its touch keeps a short one (its tap) from the list.
    auto front = item(*cf, 1);
    // Returning true claims the touch for the item. The list and the shared callback then hear
    // nothing, which is why the count stays at 3 after a move of 4 points.
    front->addEventListener("touch", [](const Value&) { return Value(true); });
    listEvents.clear();
    const double nx = cf->nx, x = front->x(), y = front->y();
    touch(x, y, "began");
    touch(x - 4, y, "moved");
    touch(x - 4, y, "ended");
    EXPECT_DOUBLE_EQ(cf->nx, nx);
    EXPECT_EQ(shared.size(), 3u);

    // Past the list's dead zone the finger is the list's: it hears the touch from where it began,
    // and the drag moves it.
    touch(x, y, "began");
    touch(x - 100, y, "moved");
    touch(x - 200, y, "moved");
    ASSERT_GE(shared.size(), 4u);
    // The list is given the "began" it missed before the moves, so the drag is measured from the
    // original point and the shared callback sees a complete sequence.
    EXPECT_EQ(shared[3], "began");
    EXPECT_NE(cf->nx, nx);
    touch(x - 200, y, "ended");
}

TEST_F(CoverFlowTest, AnotherControlTakingTheFocusEndsTheDrag) {
    auto cf = makeList(5);
    cf->loadingComplete();
    touch(400, 200, "began");
    touch(300, 200, "moved");
    ASSERT_TRUE(cf->hasfocus);
    auto other = platform::display::newRect(nullptr, 10, 10, 5, 5);
    auto owner = std::make_shared<platform::Object>();
    // Takes the focus while the finger is still down, so the list gets no "ended" and has to
    // finish its drag on the loss of focus alone.
    focus::setFocus(other, std::nullopt, Value(owner), "qvButtonBase");
    EXPECT_FALSE(cf->hasfocus);
    // The list must not release a focus it no longer holds; doing so would cut off the new owner.
    EXPECT_EQ(focus::getFocusName(), "qvButtonBase");  // not released by the list
    settle(*cf);
    // The interrupted row is not left between items: it settles on the nearest one as after a
    // normal release.
    EXPECT_NEAR(cf->nx, cf->restFor(cf->sidx), 0.01);
}

TEST_F(CoverFlowTest, DestroyedMidDragItLetsTheFocusGo) {
    auto cf = makeList(3);
    cf->loadingComplete();
    touch(400, 200, "began");
    touch(300, 200, "moved");
    ASSERT_FALSE(focus::canGetFocus());
    cf->destroy();
    // A focus still held by a destroyed list would block every other control from getting it.
    EXPECT_TRUE(focus::canGetFocus());
    EXPECT_FALSE(touch(250, 200, "moved"));
}

TEST_F(CoverFlowTest, LayoutPlacesItemsFlat) {
    auto cf = makeList(3);
    cf->layout();
    // Plain spacing from x 0, without the shift towards the snap point that onMove() applies: 0,
    // 100, 200.
    for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(item(*cf, i)->x(), 100.0 * (i - 1));
}

TEST_F(CoverFlowTest, SpritesAreMovedThroughTheirGroup) {
    auto cf = qvCoverFlow::create(gameOptions());
    auto sprite = qvl1100::qvSpriteBase::create(tbl({{"y", 250.0}}));
    cf->addItem(Value(sprite));
    EXPECT_EQ(sprite->ui->parent(), cf->ui);
    // oy is the item's own y at the time it was added, the base line from which the rise is taken.
    EXPECT_DOUBLE_EQ(cf->list[0].oy, 250);
    // Anything that is not a display item gives an empty result and leaves the list as it was, so
    // callers can test the return value.
    EXPECT_FALSE(cf->addItem(Value("not an item")).truthy());
    EXPECT_EQ(cf->list.size(), 1u);
}

TEST_F(CoverFlowTest, ItemsGoIntoTheGivenGroupOrLayer) {
    auto layer = qvl1000::qv2DLayer::create();
    auto options = gameOptions();
    options.set("itemui", Value(layer));
    auto cf = qvCoverFlow::create(options);
    auto sprite = qvl1100::qvSpriteBase::create();
    cf->addItem(Value(sprite));
    // The sprite goes into the layer in place of the list's own group; positions in a layer count
    // from 1.
    EXPECT_EQ(layer->indexOf(sprite.get()), 1u);
    auto group = platform::display::newGroup();
    options.set("itemui", Value(group));
    auto other = qvCoverFlow::create(options);
    auto rect = platform::display::newRect(nullptr, 0, 0, 5, 5);
    other->addItem(Value(rect));
    EXPECT_EQ(rect->parent(), group);
    options.set("itemui", Value("nowhere"));
    // A wrong "itemui" is logged, and the list can still be created and given an item.
    qvCoverFlow::create(options)->addItem(Value(platform::display::newRect(nullptr, 0, 0, 5, 5)));
    EXPECT_TRUE(log->has("not a group or layer"));
}

// The desktop runner's frames and a mouse drag: the list on the application's updaters.
TEST_F(CoverFlowTest, OnTheApplicationsFramesAFlingSettlesOnAnItem) {
    auto app = startApp();
    auto cf = makeList(10);
    // From here the application calls step(), so the test must not call it as well, or the row
    // would move twice a frame.
    app->addUpdater(cf);
    cf->loadingComplete();
    headless->stepFrames(2);
    touch(700, 200, "began");
    // Six moves of 80 points (the first of 20), one per frame. The finger covers 420 points and
    // the row 504, just over five spacings, so the drag ends near item 6 of 10 and leaves room to
    // glide.
    for (int x = 680; x >= 280; x -= 80) {
        touch(x, 200, "moved");
        headless->stepFrames(1);
    }
    touch(280, 200, "ended");
    int atRelease = cf->sidx;
    headless->stepFrames(90);  // three seconds
    EXPECT_GT(cf->sidx, atRelease);
    // The bounds are wider than in settle() because a fixed 90 frames are run, whether or not the
    // row has come fully to rest.
    EXPECT_NEAR(cf->nx, cf->restFor(cf->sidx), 0.5);
    EXPECT_LT(std::fabs(cf->vx), 1);
    EXPECT_EQ(snappedIdx().back(), cf->sidx);
}

}  // namespace
