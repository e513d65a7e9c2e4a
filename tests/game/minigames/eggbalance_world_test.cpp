// The egg-balance world on the game's own art: the ground stack and its recycling, the distance,
// props that alternate sides, the centred finish prop, the removals, the frame-time guard and a
// destroy that stops everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "game/care/care_fixture.h"
#include "game/art/sheets.h"
#include "game/minigames/eggbalance/ebIndicators.h"
#include "game/minigames/eggbalance/ebRules.h"
#include "game/minigames/eggbalance/scrollingBackground.h"
#include "platform/display/display.h"

namespace {

namespace eb = minigames::eggbalance;
using platform::tbl;
using platform::Value;

// Fixture for the tests that need a display. The parent groups are kept in parents so that
// TearDown can remove them before the base fixture tears down. A test that makes its own group has
// to push it there as well.
struct EggBalanceWorld : testcare::CareFixture {
    // With listen false the world moves only when the test calls onFrame or updateScroll, which
    // keeps the numbers below exact. With true it steps on the platform's frames, as the destroy
    // test needs. The result can be null, so each caller asserts it first.
    std::shared_ptr<eb::ScrollingBackground> make(bool listen = false) {
        auto parent = platform::display::newGroup();
        parents.push_back(parent);
        return eb::ScrollingBackground::create(parent, eb::loadTables().road, listen);
    }
    std::vector<platform::GroupPtr> parents;
    void TearDown() override {
        for (auto& p : parents) p->removeSelf();
        testcare::CareFixture::TearDown();
    }
};

// The guard divides the time from the first stamp to the last by the number of stamps, not by the
// gaps between them. {0, 200} therefore reads as 200 / 2 = 100, though its one gap is 200 ms long.
// An empty list counts as not slow.
TEST(EggBalanceFrameGuard, SlowFramesStopNewProps) {
    struct Case {
        std::deque<double> stamps;
        double max;
        bool slow;
    } cases[] = {
        {{}, 50, false},                         // no stamps yet
        {{0, 16, 33, 50}, 50, false},            // 12.5 ms a stamp
        {{0, 100, 200, 300}, 50, true},          // 75 ms a stamp
        {{0, 200}, 100, false},                  // exactly the limit is not above it
        {{0, 201}, 100, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eb::ScrollingBackground::framesTooSlow(c.stamps, c.max), c.slow) << c.stamps.size() << " stamps";
}

TEST_F(EggBalanceWorld, TheGroundStacksAndTheFirstFrameRecyclesTheTwoLowest) {
    auto w = make();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->chunks.size(), 15u) << "one a terrain frame and eleven more";
    // The drawn height includes the scale, and the spacing derives from it. Chunks 0, 1 and 2
    // start 0.85 h, 0.70 h + 1 and 0.55 h + 2 below y 640; with h = 100 that is 725, 711 and 697,
    // since y grows downward.
    const double h = w->chunks[0]->height() * w->chunks[0]->yScale();
    EXPECT_DOUBLE_EQ(w->chunks[0]->y(), 640 + h * 0.85);
    for (size_t i = 1; i < w->chunks.size(); ++i) EXPECT_NEAR(w->chunks[i - 1]->y() - w->chunks[i]->y(), h * 0.15 - 1, 1e-9);
    // Read before the frame, because recycling puts other chunks above this one and it is then no
    // longer the highest.
    const double top = w->chunks.back()->y();
    w->onFrame(1000);  // the first frame: no time, nothing moves
    EXPECT_EQ(w->getDistance(), 0);
    EXPECT_LT(w->chunks[0]->y(), top) << "the lowest went to the top";
    // Chunk 1 lands above chunk 0, so the two are recycled from the lowest up. The vector is not
    // reordered: index 0 is still the same chunk after its move.
    EXPECT_LT(w->chunks[1]->y(), w->chunks[0]->y());
    EXPECT_GT(w->chunks[2]->y(), 640) << "the third stays";
}

TEST_F(EggBalanceWorld, DistanceFollowsSpeedAndAtSpeedZeroPropsWaitAtTheHorizon) {
    auto w = make();
    ASSERT_TRUE(w);
    w->setScrollSpeed(400);
    w->onFrame(0);
    // onFrame takes a time stamp, not a duration. The stamp of 0 only sets the start; the step is
    // then 500 ms, and 400 a second for half a second gives 200.
    w->onFrame(500);
    EXPECT_DOUBLE_EQ(w->getDistance(), 200);
    w->setScrollSpeed(0);
    // The two removals together empty the road, so the props checked below were made at speed
    // zero.
    w->removeShowingProps();
    w->removeHiddenProps();
    w->frameTimes.clear();  // the two stamps above read as slow frames
    // updateScroll takes the step itself in milliseconds: 600 steps of 16 make 9.6 seconds, time
    // enough for new props while the distance stays put.
    for (int i = 0; i < 600; ++i) w->updateScroll(16);
    EXPECT_DOUBLE_EQ(w->getDistance(), 200);
    ASSERT_FALSE(w->props.empty()) << "props are still made";
    for (const auto& p : w->props) {
        EXPECT_EQ(p.sprite->y(), 0) << "waiting unseen at the top";
        EXPECT_EQ(p.sprite->alpha(), 0);
    }
}

TEST_F(EggBalanceWorld, PropsAlternateSidesWhateverTheyAsk) {
    auto w = make();
    ASSERT_TRUE(w);
    // Hidden props made so far follow the definitions as loaded, so they go before the sides are
    // overwritten.
    w->removeHiddenProps();
    // Every definition asks for the right side.
    for (auto& set : w->propSets)
        for (auto& d : set.defs) d.side = 1;
    // The limit of 3000 steps, 48 seconds of road time, ends the loop even when fewer than 12
    // props appear.
    for (int i = 0; i < 3000 && w->props.size() < 12; ++i) w->updateScroll(16);
    // With fewer than two props the loop below would compare nothing and still pass; four give
    // three neighbouring pairs.
    ASSERT_GE(w->props.size(), 4u);
    for (size_t i = 1; i < w->props.size(); ++i) EXPECT_NE(w->props[i].side, w->props[i - 1].side) << i;
}

TEST_F(EggBalanceWorld, TheFinishLineLeavesOnlyStartedPropsAndMovesAlong) {
    auto w = make();
    ASSERT_TRUE(w);
    w->setScrollSpeed(733);
    for (int i = 0; i < 900; ++i) w->updateScroll(16);
    w->removeHiddenProps();
    // What is left has begun to show, and its number is the baseline for the one prop added below.
    const size_t started = w->props.size();
    for (const auto& p : w->props) EXPECT_GT(p.sprite->alpha(), 0);
    const Value table = art::loadTable("art/minigames/eggbalance/eggbalance");
    auto sheet = art::newSheet("art/minigames/eggbalance/eggbalance");
    auto f = art::getFrameIndex(table, "mg_eb_finishline");
    ASSERT_TRUE(sheet && f);
    w->createSpecificProp(sheet, *f);
    // Set once the finish prop exists, so that the steps below make no random prop behind it.
    w->disableObjects = true;
    ASSERT_EQ(w->props.size(), started + 1);
    // The added prop goes to the front of the list. This reference is used only before the next
    // steps; afterwards the prop is found again by its center flag, since stepping can change the
    // list.
    auto& line = w->props.front();
    EXPECT_TRUE(line.center);
    EXPECT_EQ(line.sprite->x(), 480);
    for (int i = 0; i < 60; ++i) w->updateScroll(16);
    // Growing it is pinned near the centre; no random prop came after it.
    auto it = std::find_if(w->props.begin(), w->props.end(), [](const auto& p) { return p.center; });
    ASSERT_NE(it, w->props.end());
    EXPECT_TRUE(it->hold);
    // The sum comes to 200 + baseW / 3.5, so the pinned place depends on baseW: 980 would give
    // 480, and a smaller value lies further left.
    EXPECT_NEAR(it->sprite->x(), 480 + 240 + it->baseW / 3.5 - 520, 1e-6);
    for (const auto& p : w->props) EXPECT_LE(p.count, it->count);
    // Removing the showing props clears the road for a replay.
    w->removeShowingProps();
    for (const auto& p : w->props) EXPECT_EQ(p.sprite->alpha(), 0);
}

TEST_F(EggBalanceWorld, DestroyStopsItsFrameHandlerAndASecondCallDoesNothing) {
    auto w = make(true);
    ASSERT_TRUE(w);
    w->setScrollSpeed(500);
    run(200);
    const double d = w->getDistance();
    EXPECT_GT(d, 0) << "it steps on the platform's frames";
    // Held here because its parent is looked at after destroy, when the world may have let go of
    // it.
    auto group = w->group;
    w->destroy();
    EXPECT_FALSE(group->parent()) << "its pictures are gone";
    run(200);
    // Compared exactly, without a tolerance: the platform's frames go on, but not one more step
    // may be added.
    EXPECT_EQ(w->getDistance(), d);
    w->destroy();
    EXPECT_TRUE(w->destroyed());
}

TEST_F(EggBalanceWorld, OptionsWithoutImagesAreRefused) {
    auto parent = platform::display::newGroup();
    parents.push_back(parent);
    EXPECT_FALSE(eb::ScrollingBackground::create(parent, tbl({{"speed", 0}}), false));
    // A refused create must leave nothing behind on the parent it was given.
    EXPECT_EQ(parent->numChildren(), 0);
}

// The rise is the value times the bar's height less both margins, with that length held to at
// least 10. 325 - 50 - 0 gives 275, and half of it at 0.5; 40 - 30 - 20 = -10 becomes 10, so the
// marker still climbs on a bar too short for its margins.
TEST(EggBalanceGauge, TheMarkerTravelsTheBarLessItsMarginsAndAtLeastTen) {
    struct Case {
        double barH, top, bottom, value, rise;
    } cases[] = {{325, 50, 0, 1, 275}, {325, 50, 0, 0.5, 137.5}, {325, 50, 0, 0, 0}, {40, 30, 20, 1, 10}, {325, 0, 25, 1, 300}};
    for (const auto& c : cases) {
        const double at0 = eb::SpeedIndicator::markerY(100, c.barH, 20, c.top, c.bottom, 0);
        EXPECT_DOUBLE_EQ(at0 - eb::SpeedIndicator::markerY(100, c.barH, 20, c.top, c.bottom, c.value), c.rise) << c.barH << " " << c.value;
        // The last 10 is half the marker's height of 20, as y is its centre. The first row rests
        // at 100 + 162.5 - 0 - 10 = 252.5.
        EXPECT_DOUBLE_EQ(at0, 100 + c.barH / 2 - c.bottom - 10) << "the marker rests on the bottom margin";
    }
}

TEST_F(EggBalanceWorld, TheGaugeRefusesValuesOutsideItsRangeAndTheDialPointsByTheCompass) {
    auto parent = platform::display::newGroup();
    parents.push_back(parent);
    auto sheet = art::newSheet("art/minigames/eggbalance/eggbalance");
    const Value table = art::loadTable("art/minigames/eggbalance/eggbalance");
    auto bar = art::getFrameIndex(table, "mg_eb_speedometer"), mark = art::getFrameIndex(table, "mg_eb_speedometer_needle");
    ASSERT_TRUE(sheet && bar && mark);
    eb::SpeedIndicator gauge(parent, 100, 300, sheet, *bar, *mark, 50, 0, 0);
    EXPECT_TRUE(gauge.setValue(1));
    // Both ends of 0 to 1 are allowed. A value outside is answered with false and leaves the
    // stored one as it was.
    EXPECT_FALSE(gauge.setValue(1.01));
    EXPECT_FALSE(gauge.setValue(-0.1));
    EXPECT_EQ(gauge.value, 1);
    gauge.destroy();
    gauge.destroy();
    // Degrees run clockwise from straight up, so the tip lies at sin and -cos of the angle, times
    // the strength, times the radius of 25. 180 at 0.5 gives 12.5 downward; at strength 0 the
    // angle makes no difference.
    struct Case {
        double angle, strength, dx, dy;
    } cases[] = {{0, 1, 0, -25}, {90, 1, 25, 0}, {180, 0.5, 0, 12.5}, {270, 1, -25, 0}, {45, 0, 0, 0}};
    for (const auto& c : cases) {
        eb::DirIndicator dial(parent, 200, 200, 25, "Wind");
        dial.setAngleAndForce(c.angle, c.strength);
        ASSERT_TRUE(dial.tipGravity);
        auto b = dial.tipGravity->contentBounds();
        EXPECT_NEAR((b.xMin + b.xMax) / 2 - 200, c.dx, 1e-6) << c.angle;
        EXPECT_NEAR((b.yMin + b.yMax) / 2 - 200, c.dy, 1e-6) << c.angle;
        // Its graphics lie on the stage: hiding the dial's group leaves them shown.
        dial.group->setVisible(false);
        EXPECT_EQ(dial.tipGravity->parent(), std::static_pointer_cast<platform::Group>(platform::display::stage()));
        EXPECT_TRUE(dial.tipGravity->isVisible());
        // Kept so that its parent can be checked after destroy. Because the tip hangs on the
        // stage, removing the dial's group alone would leave it on the screen.
        auto tip = dial.tipGravity;
        dial.destroy();
        EXPECT_FALSE(tip->parent()) << "destroy removes them";
    }
}

// The gauge from its options, with its bar and marker as a sheet's frames, as an image sheet to make,
// or as files: the marker stays on the bar from the start to the finish, and at the finish it has
// climbed the bar's height less its margins. The dial from its options: an angle, or forces, and
// the caption's size.
TEST_F(EggBalanceWorld, TheGaugeAndTheDialTakeEveryFormOfTheirOptions) {
    auto parent = platform::display::newGroup();
    parents.push_back(parent);
    const std::string tablePath = "art/minigames/eggbalance/eggbalance";
    auto sheet = art::newSheet(tablePath);
    const Value table = art::loadTable(tablePath);
    auto bar = art::getFrameIndex(table, "mg_eb_speedometer"), mark = art::getFrameIndex(table, "mg_eb_speedometer_needle");
    ASSERT_TRUE(sheet && bar && mark);
    const Value sheetObj = Value(std::static_pointer_cast<platform::Object>(sheet));
    // Describes a sheet by its file and options, so create has to build the sheet itself, while
    // the first case hands it a finished one.
    const Value made = tbl({{"filename", art::imagePath(tablePath)}, {"options", art::sheetOptions(table)}});
    struct Case {
        const char* what;
        Value bg, fg;
    } cases[] = {
        {"a sheet's frames", tbl({{"sheet", sheetObj}, {"frames", platform::arr({*bar})}}), tbl({{"sheet", sheetObj}, {"frames", platform::arr({*mark})}})},
        {"an image sheet to make", tbl({{"imagesheet", made}, {"frames", platform::arr({*bar})}}), tbl({{"imagesheet", made}, {"frames", platform::arr({*mark})}})},
        {"files", Value("art/global_assets/buttons/btn_quit_small.png"), Value("art/global_assets/icon/icon_charm.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto gauge = eb::SpeedIndicator::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(parent))},
                                                     {"x", 100},
                                                     {"y", 300},
                                                     {"top", 50},
                                                     {"bg", c.bg},
                                                     {"fg", c.fg}}));
        ASSERT_TRUE(gauge->bg && gauge->fg);
        EXPECT_EQ(gauge->bg->parent(), gauge->group);
        // Read before any setValue, so create itself must put the marker at its zero position or
        // the climb below comes out wrong.
        const double y0 = gauge->fg->y();
        ASSERT_TRUE(gauge->setValue(1));
        // Only top is given, so bottom counts as 0: a bar 325 high gives a climb of 275, and one
        // under 60 high gives the least climb of 10.
        EXPECT_NEAR(y0 - gauge->fg->y(), std::max(10.0, gauge->bg->height() - 50), 1e-9);
        // The files are a button and an icon, not a matching bar and marker, so their sizes say
        // nothing about the fit.
        if (std::string(c.what) != "files") {
            // The game's own bar: 325 high, its marker inside it at both ends.
            EXPECT_NEAR(gauge->bg->height(), 325, 4);
            const auto barBox = gauge->bg->contentBounds();
            for (double v : {0.0, 1.0}) {
                gauge->setValue(v);
                const auto m = gauge->fg->contentBounds();
                EXPECT_GE(m.yMin, barBox.yMin) << v;
                EXPECT_LE(m.yMax, barBox.yMax) << v;
            }
        }
        gauge->destroy();
    }
    // An angle without a force means full strength, so 90 lands 25 to the right. Forces are
    // fractions of the radius with positive y downward: 0.5 * 25 = 12.5. With neither, the tip
    // stays in the centre.
    struct Dial {
        Value options;
        double dx, dy;
    } dials[] = {{tbl({{"angle", 90}}), 25, 0}, {tbl({{"xForce", 0}, {"yForce", 0.5}}), 0, 12.5}, {tbl({}), 0, 0}};
    for (const auto& d : dials) {
        Value o = d.options;
        o.set("parent", Value(std::static_pointer_cast<platform::Object>(parent)));
        o.set("x", 200), o.set("y", 200), o.set("radius", 25), o.set("text", "Wind"), o.set("fontsize", 30);
        auto dial = eb::DirIndicator::create(o);
        ASSERT_TRUE(dial->tipGravity && dial->caption);
        auto b = dial->tipGravity->contentBounds();
        EXPECT_NEAR((b.xMin + b.xMax) / 2 - 200, d.dx, 1e-6);
        EXPECT_NEAR((b.yMin + b.yMax) / 2 - 200, d.dy, 1e-6);
        EXPECT_DOUBLE_EQ(dial->caption->size(), 30);
        dial->destroy();
    }
}

}  // namespace
