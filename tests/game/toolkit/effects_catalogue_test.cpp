// The effect makers: geometry of the fingers, path timing, sparkle emission.
#include <cmath>

#include "game/addons/addonDisplayEffects.h"
#include "game/util/random.h"
#include "platform/display/sprite.h"
#include "toolkit_fixture.h"

using addons::addonDisplayEffects;
using platform::tbl;
using platform::Value;

namespace {

// Drives one effects engine by hand, with no real time passing. Two clocks have to agree: the
// seconds the engine reads through frameSeconds and the platform clock that frames() moves for
// tweens, timers and sprites. Every test builds a fresh engine, so no record carries over from one
// test to the next.
struct CatalogueTest : ToolkitFixture {
    std::shared_ptr<addonDisplayEffects> fx;
    // Seconds per engine pass. It matches the 50 ms that frames() adds to the clock; change one
    // without the other and the frame counts in the tests no longer fit.
    double frame = 0.05;
    void SetUp() override {
        ToolkitFixture::SetUp();
        util::installRandom();
        fx = addonDisplayEffects::create();
        // Reads the field at each call, so a test may change frame midway. It captures the
        // fixture, which is why TearDown ends the engine first.
        fx->frameSeconds = [this] { return frame; };
    }
    void TearDown() override {
        fx->destroy();
        fx.reset();
        ToolkitFixture::TearDown();
    }
    // One engine pass and one 50 ms frame of the clock.
    void frames(int n) {
        // The order matters: the engine's pass comes before the clock moves, so whatever a tween
        // finishes in this round is seen by the engine in the next one. That is why tests allow a
        // spare frame after a computed duration.
        for (int i = 0; i < n; ++i) {
            fx->update();
            platform::engine().clock.advance(50);
            platform::engine().transitions.step(now());
            platform::engine().timers.step(now());
            platform::SpriteObject::updateAll(now());
        }
    }
    // Returns a shared pointer, so a record held by a test stays readable after the engine drops
    // it. An id no longer active gives null.
    addons::EffectPtr rec(int id) { return fx->GetEffect(id).first; }
};

// The start lies 150 points from the target at the given angle, with y growing downward: x + 150
// cos, y - 150 sin. The expected rotations fit 270 - angle, so 90 gives 180 and 180 gives 90.
TEST_F(CatalogueTest, PointToAimsFromTheAngleAndSwings) {
    struct Case {
        double angle;
        double fx, fy, rotation;  // finger start relative to the point, rotation
    } cases[] = {
        {90, 0, -150, 180},  // above, pointing down
        {0, 150, 0, 270},    // to the right, pointing left
        {180, -150, 0, 90},
    };
    for (const auto& c : cases) {
        int id = *fx->pointto(tbl({{"x", 400}, {"y", 300}, {"angle", c.angle}}));
        auto r = rec(id);
        ASSERT_TRUE(r && r->image);
        EXPECT_NEAR(r->image->x(), 400 + c.fx, 1e-9) << c.angle;
        EXPECT_NEAR(r->image->y(), 300 + c.fy, 1e-9) << c.angle;
        // Brings a negative rotation into 0 to 360 before comparing, so -90 and 270 count as the
        // same direction.
        EXPECT_NEAR(std::fmod(r->image->rotation() + 360, 360), c.rotation, 1e-9) << c.angle;
        EXPECT_EQ(r->image->alpha(), 0);
        fx->CancelID(id);
    }
    // the swing: 250 ms fade, then to 100 points away at half of 1999 ms and back
    int id = *fx->pointto(tbl({{"x", 400}, {"y", 300}, {"angle", 90}}));
    auto r = rec(id);
    double nearest = 1e9, farthest = 0;
    // 50 frames are 2500 ms, more than the 250 ms fade plus the 1999 ms swing. The turn falls at
    // 1249.5 ms, between two samples, hence the 0.5 tolerance on the nearest distance.
    for (int i = 0; i < 50; ++i) {
        frames(1);
        double d = 300 - r->image->y();
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    EXPECT_NEAR(nearest, 100, 0.5);
    EXPECT_NEAR(farthest, 150, 1e-9);
    EXPECT_EQ(r->image->alpha(), 1);
    fx->CancelID(id);
    EXPECT_TRUE(fx->active.empty());
}

// Each leg gets its share of the total by length: 100 and 200 out of 300 points turn 3000 ms into
// 1000 and 2000. There is one entry per point, and the last is 0 because no leg leaves the final
// point.
TEST_F(CatalogueTest, UniformLegTimes) {
    using P = platform::Point;
    struct Case {
        std::vector<P> pts;
        double total;
        std::vector<double> legs;
    } cases[] = {
        {{{0, 0}, {100, 0}, {100, 200}}, 3000, {1000, 2000, 0}},
        {{{5, 5}, {5, 5}, {5, 5}}, 3000, {0, 0, 0}},  // no length: instant legs, never a division by zero
        {{{0, 0}, {30, 40}}, 0, {0, 0}},
        {{{0, 0}}, 1000, {0}},
    };
    for (const auto& c : cases) {
        auto legs = addonDisplayEffects::uniformLegTimes(c.pts, c.total);
        // Stops here on a size mismatch, since the loop below indexes both vectors with the same
        // i.
        ASSERT_EQ(legs.size(), c.legs.size());
        for (size_t i = 0; i < legs.size(); ++i) {
            EXPECT_TRUE(std::isfinite(legs[i]));
            EXPECT_NEAR(legs[i], c.legs[i], 1e-9) << i;
        }
    }
}

TEST_F(CatalogueTest, FollowRunsThePathAndEndsItself) {
    Value path = platform::arr({tbl({{"x", 100}, {"y", 100}}), tbl({{"x", 200}, {"y", 100}}), tbl({{"x", 200}, {"y", 300}})});
    // The offset applies to the drawn position along the whole path: y starts at 100 + 10 and ends
    // at 300 + 10.
    int id = *fx->follow(tbl({{"path", path}, {"totaltime", 3000}, {"offsety", 10}}));
    auto r = rec(id);
    EXPECT_EQ(r->legTimes, (std::vector<double>{1000, 2000, 0}));
    EXPECT_EQ(r->image->x(), 100);
    EXPECT_EQ(r->image->y(), 110);
    // 1000 ms are 20 frames; the 21st is spare. The 41 frames below cover the 2000 ms leg, 40
    // frames, in the same way.
    frames(21);  // first leg done
    EXPECT_NEAR(r->image->x(), 200, 1e-9);
    frames(41);
    EXPECT_NEAR(r->image->y(), 310, 1e-9);
    frames(8);  // fade-out, then the engine's next pass ends it
    EXPECT_FALSE(fx->GetEffect(id).first);
    EXPECT_FALSE(fx->follow(tbl({{"path", platform::arr()}})).has_value());

    // a zero-length path timed by totaltime: instant legs, then the fade-out
    Value still = platform::arr({tbl({{"x", 5}, {"y", 5}}), tbl({{"x", 5}, {"y", 5}})});
    int s = *fx->follow(tbl({{"path", still}, {"totaltime", 1000}}));
    // 500 ms, half of totaltime: the effect is gone this early because its legs take no time.
    frames(10);
    EXPECT_FALSE(fx->GetEffect(s).first);
}

// At 20 passes a second, a rate of 12 is 0.6 of a sparkle per pass. With the remainder carried
// over the sum runs 0.6, 1.2, 0.8, 1.4, 1.0, and a sparkle appears each time it reaches 1.
TEST_F(CatalogueTest, RateTwelveSpawnsZeroOneZeroOneOne) {
    int id = *fx->sparkle(tbl({{"x1", 0}, {"y1", 0}, {"x2", 100}, {"y2", 100}}));
    auto r = rec(id);
    std::vector<size_t> counts;
    size_t before = 0;
    for (int i = 0; i < 20; ++i) {
        fx->update();  // no clock time passes: no sparkle dies
        // The growth in size equals the number spawned only because nothing is removed meanwhile;
        // a shrinking list would wrap this unsigned difference.
        counts.push_back(r->sparkles.size() - before);
        before = r->sparkles.size();
    }
    EXPECT_EQ(std::vector<size_t>(counts.begin(), counts.begin() + 5), (std::vector<size_t>{0, 1, 0, 1, 1}));
    EXPECT_EQ(r->sparkles.size(), 12u);  // one second of frames
}

TEST_F(CatalogueTest, TrailStopsOnNullTypeAndEndsWhenItsSparklesDie) {
    auto truck = platform::display::newRect(nullptr, 100, 100, 50, 50);
    int id = *fx->sparkle(tbl({{"target", Value(truck)}, {"usetrailmode", true}, {"emittype", "distance"}, {"distance", 75},
                               {"minlife", 500}, {"maxlife", 500}, {"cancelwhenfinished", true}}));
    auto r = rec(id);
    frames(3);
    EXPECT_EQ(r->sparkles.size(), 1u) << "a target standing still spawns once";
    // Moves 80 points, just over the distance of 75, so exactly one more sparkle is due.
    truck->setX(180);
    frames(1);
    EXPECT_EQ(r->sparkles.size(), 2u);
    fx->SetEmitType(id, addonDisplayEffects::NullType);
    // A jump of 220 points would be enough to spawn again if emission were still on.
    truck->setX(400);
    frames(1);
    EXPECT_LE(r->sparkles.size(), 2u) << "no spawn after NullType";
    // 600 ms outlast the 500 ms life of the newest sparkle, so the list empties and the effect can
    // end.
    frames(12);
    EXPECT_FALSE(fx->GetEffect(id).first) << "ends once the last sparkle died";

    // a removed target stops the emission the same way
    auto other = platform::display::newRect(nullptr, 100, 100, 50, 50);
    // No cancelwhenfinished here: losing the target is enough to end the effect once its sparkles
    // are gone.
    int id2 = *fx->sparkle(tbl({{"target", Value(other)}, {"usetrailmode", true}, {"minlife", 500}, {"maxlife", 500}}));
    frames(2);
    other->removeSelf();
    auto r2 = rec(id2);
    EXPECT_EQ(r2->emittype, addonDisplayEffects::NullType);
    frames(14);
    EXPECT_FALSE(fx->GetEffect(id2).first);
    EXPECT_FALSE(fx->sparkle(tbl({{"usetrailmode", true}})).has_value());
}

// A turn of 1000 ms is 20 frames, 18 degrees each, so 5 frames make 90 degrees. Starting at the
// right, x 400, direction 1 then stands at the top, y 200, and -1 at the bottom, y 400.
TEST_F(CatalogueTest, CircleTurnsBothWaysWithinAFullTurn) {
    for (double dir : {1.0, -1.0}) {
        int id = *fx->circle(tbl({{"x", 300}, {"y", 300}, {"radius", 100}, {"time", 1000}, {"direction", dir}}));
        auto r = rec(id);
        EXPECT_NEAR(r->image->x(), 400, 1e-9);
        frames(5);  // a quarter turn
        EXPECT_NEAR(r->image->y(), 300 - dir * 100, 1e-6) << "counter-clockwise on screen for 1";
        // Two more full turns, so the angle crosses the wrap in both directions; 360 itself must
        // already read as 0.
        for (int i = 0; i < 40; ++i) {
            frames(1);
            EXPECT_GE(r->angle, 0);
            EXPECT_LT(r->angle, 360);
        }
        fx->CancelID(id);
    }
    EXPECT_FALSE(fx->circle(tbl()).has_value());
}

// All effects share one rectangle in turn, so whatever one fails to put back also shows up under
// the names after it.
TEST_F(CatalogueTest, ObjectEffectsRestoreOnCancel) {
    auto o = platform::display::newRect(nullptr, 100, 200, 40, 40);
    for (const char* name : {"glow", "pulow", "brighten", "enlarge", "bounce", "shake", "singletap", "pinch", "swing"}) {
        Value opts = tbl({{"object", Value(o)}, {"xScale", 1.5}, {"yScale", 1.5}});
        std::optional<int> id;
        std::string n = name;
        if (n == "glow") id = fx->glow(opts);
        if (n == "pulow") id = fx->pulow(opts);
        if (n == "brighten") id = fx->brighten(opts);
        if (n == "enlarge") id = fx->enlarge(opts);
        if (n == "bounce") id = fx->bounce(opts);
        if (n == "shake") id = fx->shake(opts);
        if (n == "singletap") id = fx->singletap(opts);
        if (n == "pinch") id = fx->pinch(opts);
        if (n == "swing") id = fx->swing(opts);
        // Also catches a name in the list that has no matching branch above, before the id is
        // dereferenced.
        ASSERT_TRUE(id) << name;
        frames(70);  // past the bounce's first kick
        fx->CancelID(*id);
        EXPECT_EQ(o->xScale(), 1) << name;
        EXPECT_EQ(o->y(), 200) << name;
        EXPECT_FALSE(o->fillEffect()) << name;
        EXPECT_FALSE(fx->glow(tbl()).has_value());
    }
    int e = *fx->enlarge(tbl({{"object", Value(o)}, {"xScale", 2}, {"yScale", 3}}));
    // Checked before any frame runs: enlarge sets the scale at once instead of tweening to it.
    EXPECT_EQ(o->xScale(), 2);
    EXPECT_EQ(o->yScale(), 3);
    fx->CancelID(e);
    EXPECT_EQ(rec(e), nullptr);
}

// The two effects differ only in place and the loop flag. After the same 52 frames, 2600 ms, one
// has ended and the other still runs.
TEST_F(CatalogueTest, DoubleTapHoldsThenTapsAndLoopsWhenAsked) {
    int once = *fx->doubletap(tbl({{"x", 200}, {"y", 200}}));
    int looping = *fx->doubletap(tbl({{"x", 400}, {"y", 200}, {"loop", true}}));
    auto a = rec(once), b = rec(looping);
    EXPECT_EQ(a->currentsequence, "holdframe1");
    frames(22);  // past the 1000 ms hold
    EXPECT_EQ(a->currentsequence, "lol");
    frames(30);  // the taps, 400 ms and the fade-out
    EXPECT_FALSE(fx->GetEffect(once).first);
    ASSERT_TRUE(fx->GetEffect(looping).first);
    std::vector<std::string> seen;
    for (int i = 0; i < 80; ++i) {
        frames(1);
        // Stores a sequence only when it changes, so four entries mean at least three switches
        // within 4000 ms.
        if (seen.empty() || seen.back() != b->currentsequence) seen.push_back(b->currentsequence);
    }
    EXPECT_GE(seen.size(), 4u) << "hold and double tap alternate until cancelled";
    fx->CancelID(looping);
}

TEST_F(CatalogueTest, TravelMovesOnceAndEndsItself) {
    int id = *fx->travel(tbl({{"x", 500}, {"y", 300}, {"sourcex", 100}, {"sourcey", 100}, {"targetoffsetx", 10},
                              {"time", 300}}));
    auto r = rec(id);
    EXPECT_EQ(r->image->x(), 100);
    EXPECT_EQ(r->image->alpha(), 0);
    // 800 ms are 16 frames, plus one spare. The target offset is added to x only, so the finger
    // stops at 500 + 10.
    frames(17);  // 500 ms fade, 300 ms move
    EXPECT_NEAR(r->image->x(), 510, 1e-9);
    EXPECT_NEAR(r->image->y(), 300, 1e-9);
    frames(14);
    EXPECT_FALSE(fx->GetEffect(id).first);
}

// Calls update() without moving the clock, so the lag depends on passes and not on elapsed time.
// With dampening 0.5 the tail covers half the gap: the target jumps from 0 to 100 and startx
// becomes 50.
TEST_F(CatalogueTest, SimpleTrailLagsAndTapers) {
    EXPECT_FALSE(fx->simpletrail(tbl({{"dampening", 0.5}})).has_value()) << "needs a thickness";
    auto target = platform::display::newRect(nullptr, 0, 0, 10, 10);
    int id = *fx->simpletrail(tbl({{"target", Value(target)}, {"dampening", 0.5}, {"thickness", 10}}));
    auto r = rec(id);
    fx->update();
    EXPECT_FALSE(r->rect->isVisible()) << "a target that stands still draws nothing";
    target->setPosition(100, 0);
    fx->update();
    EXPECT_TRUE(r->rect->isVisible());
    EXPECT_DOUBLE_EQ(r->startx, 50);  // half the way each frame
    auto p = r->rect->pathOffsets();
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->y1, -5);  // the band is the thickness wide at both ends
    EXPECT_DOUBLE_EQ(p->y2, 5);
    EXPECT_DOUBLE_EQ(p->x3, 100);
    fx->CancelID(id);
}

}  // namespace
