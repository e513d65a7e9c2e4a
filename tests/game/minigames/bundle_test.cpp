// The sleep minigame's bundle on the physics world: what the rope's crossings do (the 100 ms lock of
// the game clock, a big rope's two crossings, nothing after parting), one "evtRopeSevered" per
// parting, the halves' removal and its event, the tutorial's sheep, the collision filters as the
// world applies them, and the sheep's delayed resets after the bundle is gone.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/minigames/sleep/bundle.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/physics/physics.h"

namespace {

using minigames::sleep::dreambindle;
using platform::arr;
using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace phys = platform::physics;
// Both the frame table and the image sheet load from this path, so the frame indices looked up in
// one fit the other.
constexpr const char* kAtlas = "art/minigames/sleepmg/sleeping";

// Gives each test a fresh engine, display and physics world, and records the two bundle events in
// arrival order, so a test can check both how many were sent and what they carried.
struct Bundle : ::testing::Test {
    platform::GroupPtr parent;
    dreambindle::Options opts;
    std::vector<Value> severed, released;
    platform::ListenerId l1 = 0, l2 = 0;
    // The engine, display, globals and world are shared by the whole process, so they are reset
    // before anything is built on them; the parent group comes after the display reset because it
    // must belong to the new display.
    void SetUp() override {
        platform::engine().reset();
        disp::reset();
        disp::attachToEngine();
        qvl1000::resetGlobals();
        AS().refresh();
        util::installRandom();
        art::forgetTables();
        phys::world().reset();
        phys::world().start();
        parent = disp::newGroup();
        opts.parent = parent;
        opts.imagedata = art::loadTable(kAtlas);
        opts.imagesheet = art::newSheet(kAtlas);
        // A frame name the table lacks falls back to frame 1, so a missing picture does not stop
        // the setup.
        auto f = [&](const char* n) { return art::getFrameIndex(opts.imagedata, n).value_or(1); };
        auto seq = [&](const char* name, std::initializer_list<const char*> frames) {
            Value fs = arr({});
            // Keys start at 1: k is raised before it is used.
            int k = 0;
            for (auto fr : frames) fs.set(++k, f(fr));
            return tbl({{"name", name}, {"frames", fs}, {"time", 300}});
        };
        opts.sequencedata = arr({seq("default", {"sheep_1"}), seq("surprised", {"sheep_2"}), seq("released", {"sheep_3"}),
                                 seq("intact", {"rope_1"}), seq("frayed", {"rope_2"}), seq("severed", {"rope_3"}),
                                 seq("burning", {"bomb_1", "bomb_2", "bomb_3"})});
        // Both listeners capture the fixture, so their ids are kept and TearDown removes them
        // while the fixture still exists.
        l1 = platform::runtime().addEventListener("evtRopeSevered", [this](const Value& e) -> Value {
            severed.push_back(e);
            return {};
        });
        l2 = platform::runtime().addEventListener("evtParticlesReleased", [this](const Value& e) -> Value {
            released.push_back(e);
            return {};
        });
    }
    void TearDown() override {
        platform::runtime().removeEventListener(l1);
        platform::runtime().removeEventListener(l2);
        phys::world().reset();
        platform::engine().reset();
        disp::reset();
        qvl1000::resetGlobals();
        art::forgetTables();
    }
    // Works on a copy of opts, so the style and tutorial flag of one case do not carry over to the
    // next.
    std::shared_ptr<dreambindle> make(int style, bool tutorial = false) {
        auto o = opts;
        o.style = style;
        o.tutorial = tutorial;
        return dreambindle::create(o);
    }
    // Rounds up to whole frames of 33.3 ms: 50 and 60 ms both become 2 frames (66.7 ms, still
    // inside the lock), 100 ms becomes 3 frames, just enough to leave it, and 0 runs no frame.
    static void advance(double ms) { platform::engine().stepFrames(static_cast<int>(std::ceil(ms / (1000.0 / 30)))); }
};

TEST_F(Bundle, RopeCrossings) {
    struct Cross {
        int segment;
        double afterMs;  // game time since the previous crossing
    };
    // A crossing takes one from the crossed segment and one from the segment above it. Small and
    // bomb ropes start at 1 on each segment and big ropes at 2, so crossing segment 3 of a big
    // rope gives {2, 1, 1, 2, 2}. A cutAt of 0 means the rope has not parted. In the last case
    // segment 3 goes 2, 1, 0, the last step through the crossing of 4; that does not part the
    // rope, as 4 itself still has 1. The next crossing of 3 then parts it and leaves the counts
    // alone.
    struct Case {
        const char* what;
        int style;
        std::vector<Cross> crossings;
        int cutAt;
        std::vector<int> numCuts;  // of segments 1.. after the crossings
    } cases[] = {
        {"a small rope parts at the first crossing", dreambindle::SMALL, {{3, 0}}, 3, {1, 0, 0, 1, 1}},
        {"a second crossing within 100 ms is ignored", dreambindle::SMALL, {{3, 0}, {4, 50}}, 3, {1, 0, 0, 1, 1}},
        {"a crossing after parting does nothing", dreambindle::BOMB, {{2, 0}, {4, 200}}, 2, {0, 0, 1, 1, 1}},
        {"the top segment is never cut", dreambindle::SMALL, {{1, 0}}, 0, {1, 1, 1, 1, 1}},
        {"no such segment", dreambindle::SMALL, {{9, 0}}, 0, {1, 1, 1, 1, 1}},
        {"a big rope frays first", dreambindle::BIG, {{3, 0}}, 0, {2, 1, 1, 2, 2}},
        {"a big rope parts at the second crossing", dreambindle::BIG, {{3, 0}, {3, 100}}, 3, {2, 0, 0, 2, 2}},
        {"within the lock a big rope only frays", dreambindle::BIG, {{3, 0}, {3, 60}}, 0, {2, 1, 1, 2, 2}},
        {"the segment below brought this one to 0", dreambindle::BIG, {{3, 0}, {4, 100}, {3, 100}}, 3, {2, 1, 0, 1, 2}},
    };
    // The expected lists hold five counts each, so another number of segments would make every row
    // wrong.
    ASSERT_EQ(dreambindle::numSegments(), 5);
    for (const auto& c : cases) {
        severed.clear();
        auto b = make(c.style);
        // Counted with the bundle complete, so that parting shows as exactly one joint less.
        const size_t joints = phys::world().jointCount();
        double lockedAt = 0;
        for (const auto& x : c.crossings) {
            advance(x.afterMs);
            // Read again before each crossing that follows the parting, so the comparison below
            // covers that one call alone. It stays 0 while the rope holds, and the check is
            // skipped.
            if (b->isReleased()) lockedAt = b->bindle->cutTime;
            b->onRopeCross(x.segment);
            if (lockedAt != 0) {
                EXPECT_EQ(b->bindle->cutTime, lockedAt) << c.what << ": no sound, no lock after parting";
            }
        }
        EXPECT_EQ(b->bindle->cutAt, c.cutAt) << c.what;
        std::vector<int> cuts;
        for (const auto& s : b->bindle->rope) cuts.push_back(s.numCuts);
        EXPECT_EQ(cuts, c.numCuts) << c.what;
        ASSERT_EQ(severed.size(), c.cutAt ? 1u : 0u) << c.what << ": one event per parting";
        if (c.cutAt) {
            EXPECT_EQ(severed[0]["index"].toNumber(), c.cutAt) << c.what;
            EXPECT_EQ(severed[0]["style"].toNumber(), c.style) << c.what;
            EXPECT_EQ(phys::world().jointCount(), joints - 1) << c.what << ": the parted joint goes";
            EXPECT_EQ(b->bindle->sheep->sequence(), "released") << c.what;
        }
        // Leaves the world empty, which the joint count of the next case relies on.
        b->removeBindle();
        EXPECT_EQ(phys::world().bodyCount(), 0u) << c.what;
        EXPECT_EQ(phys::world().jointCount(), 0u) << c.what;
    }
}

TEST_F(Bundle, AFrayedSegmentIsMirroredAndShowsIt) {
    auto b = make(dreambindle::BIG);
    b->onRopeCross(3);
    // The rope vector counts from 0 and onRopeCross from 1: rope[2] is the crossed segment 3,
    // rope[1] the one above, which frays with it, and rope[3] the one below, which stays intact.
    const auto& seg = b->bindle->rope[2];
    EXPECT_EQ(seg.sprite->sequence(), "frayed");
    EXPECT_EQ(b->bindle->rope[1].sprite->sequence(), "frayed");
    EXPECT_EQ(seg.sprite->xScale(), -1);
    EXPECT_EQ(seg.sprite->yScale(), -1);
    EXPECT_EQ(b->bindle->rope[3].sprite->sequence(), "intact");
}

TEST_F(Bundle, TheHalvesGoOnceAndOnlyAnUnsuppressedItemHalfSendsItsEvent) {
    // The number of events is the total after every removal call in the case, the repeated ones
    // included.
    struct Case {
        int style;
        bool suppress;
        size_t events;
    } cases[] = {{dreambindle::SMALL, false, 1}, {dreambindle::BIG, false, 1}, {dreambindle::PERSONALITY, false, 1},
                 {dreambindle::SMALL, true, 0}};
    for (const auto& c : cases) {
        released.clear();
        auto b = make(c.style);
        b->onRopeCross(3);
        ASSERT_TRUE(b->isReleased() || c.style == dreambindle::BIG);
        // A big rope has only frayed so far; the wait takes it past the lock so that the second
        // crossing counts.
        if (!b->isReleased()) {
            advance(100);
            b->onRopeCross(3);
        }
        b->removeBottomOfBindle(c.suppress);
        // The second call finds the half already gone and must not send the event again.
        b->removeBottomOfBindle(c.suppress);
        ASSERT_EQ(released.size(), c.events) << c.style;
        if (c.events) {
            // The type of person depends on the style: a name for PERSONALITY, which also picks
            // the particle icon, and a number from 1 to 6 for the others.
            const Value person = released[0]["person"];
            if (c.style == dreambindle::PERSONALITY) {
                EXPECT_TRUE(std::set<std::string>({"normal", "athletic", "pretty", "nerdy", "cute", "dark"}).count(person.toString()));
                EXPECT_EQ(b->getParticleArgs()["icon"].toString(), "art/particles/stamps/stamp_" + person.toString() + ".png");
            } else {
                EXPECT_GE(person.toNumber(), 1);
                EXPECT_LE(person.toNumber(), 6);
            }
        }
        EXPECT_TRUE(b->getBottomDone());
        // The getter answers with the string "error" in place of a number once a segment is gone,
        // so callers have to check the type before calculating with it.
        EXPECT_EQ(b->getRopeSegmentX(4).toString(), "error") << "the item half's segments are gone";
        EXPECT_TRUE(b->getRopeSegmentX(2).isNumber()) << "the sheep half's stay";
        // The record is dropped only when both halves are gone. The first call therefore changes
        // nothing, and the one after removeTopOfBindle clears it.
        b->removeBindleHolders();
        EXPECT_TRUE(b->bindle) << "the top half is still there";
        b->removeTopOfBindle();
        b->removeBindleHolders();
        EXPECT_FALSE(b->bindle);
        b->removeBindle();  // nothing left: nothing happens
        b->removeBottomOfBindle(false);
        EXPECT_EQ(released.size(), c.events);
        EXPECT_EQ(phys::world().bodyCount(), 0u);
        EXPECT_EQ(phys::world().jointCount(), 0u);
    }
}

TEST_F(Bundle, TheTutorialSheepIsSmallCentredAndNeverPushed) {
    struct Case {
        bool tutorial;
        bool pushed;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        // Asks for a bomb in both cases, to show that the tutorial flag overrides the requested
        // style.
        auto b = make(dreambindle::BOMB, c.tutorial);
        if (c.tutorial) {
            EXPECT_EQ(b->getStyle(), dreambindle::SMALL);
            EXPECT_EQ(b->getSheepX(), AS().w50);
        }
        // The velocity is compared before and after the touch with no frame run in between, so
        // gravity cannot pass for a push.
        double vx0 = 0, vy0 = 0, vx1 = 0, vy1 = 0;
        b->bindle->sheepBody->getLinearVelocity(vx0, vy0);
        b->onSheepTouch(tbl({{"phase", "began"}, {"x", b->getSheepX() - 10}, {"y", b->getSheepY()}}));
        b->bindle->sheepBody->getLinearVelocity(vx1, vy1);
        EXPECT_EQ(vx1 != vx0 || vy1 != vy0, c.pushed) << c.tutorial;
        EXPECT_EQ(b->bindle->sheep->sequence(), "surprised");
        EXPECT_FALSE(b->bindle->enabled);
        // Locked: a touch does nothing.
        b->onSheepTouch(tbl({{"phase", "began"}, {"x", b->getSheepX() + 10}, {"y", b->getSheepY()}}));
        // This touch came from the other side of the sheep, so a push would have changed the
        // sideways speed.
        double vx2 = 0, vy2 = 0;
        b->bindle->sheepBody->getLinearVelocity(vx2, vy2);
        EXPECT_EQ(vx2, vx1);
        advance(1200);
        EXPECT_EQ(b->bindle->sheep->sequence(), "default");
        EXPECT_TRUE(b->bindle->enabled);
        b->removeBindle();
    }
}

// What the world lets touch: the slicer meets the sheep and the rope (a sensor), never the item.
TEST_F(Bundle, TheFiltersLetTheSlicerTouchSheepAndRopeButNotTheItem) {
    auto b = make(dreambindle::SMALL);
    EXPECT_TRUE(b->bindle->rope[2].body->isSensor());
    EXPECT_FALSE(b->bindle->sheepBody->isSensor());
    EXPECT_TRUE(b->bindle->sheepBody->isFixedRotation());
    // Five segments give six joints, as in a chain with one more body at each end.
    EXPECT_EQ(phys::world().jointCount(), static_cast<size_t>(dreambindle::numSegments() + 1));
    std::set<std::string> touched;
    phys::world().addCollisionListener([&](const phys::CollisionEvent& e) {
        if (e.phase != phys::Phase::Began) return;
        // Either body of the pair may be the one of interest, so both names are noted; a target
        // that is no display object is skipped.
        for (const auto& body : {e.self, e.other})
            if (auto t = std::dynamic_pointer_cast<platform::DisplayObject>(body->target())) touched.insert(t->name);
    });
    auto slicerAt = [&](double x, double y) {
        auto dot = disp::newCircle(parent, x, y, 30);
        dot->name = "slicer";
        phys::BodyOptions o;
        auto s = phys::Shape::circle(30);
        s.filter = {1, 0xFFFF, 0};
        // A kinematic body is not moved by gravity or contacts, so the slicer stays where it was
        // placed during the step.
        o.type = phys::BodyType::Kinematic;
        o.shapes = {s};
        return phys::world().addBody(dot, o);
    };
    // One slicer lies right on the item, so its missing contact comes from the filters and not
    // from distance. The other, on segment 3, shows that contacts are reported at all.
    slicerAt(b->getItemX(), b->getItemY());
    slicerAt(b->getRopeSegmentX(3).toNumber(), b->getRopeSegmentY(3).toNumber());
    phys::world().step(1 / 30.0);
    EXPECT_TRUE(touched.count("rope3"));
    EXPECT_FALSE(touched.count("bindleItem"));
    b->removeBindle();
}

// The sheep's resets are timers; the bundle (or its record) may be gone when they fall due.
TEST_F(Bundle, DelayedResetsAfterARemovalDoNothing) {
    // Three ways to lose the sheep while its timers run: 0 removes the whole bundle, 1 parts the
    // rope and removes just the top half, so the record outlives its sheep, and 2 destroys the
    // bundle object itself.
    for (int how = 0; how < 3; ++how) {
        auto b = make(dreambindle::SMALL);
        b->onSheepTouch(tbl({{"phase", "began"}, {"x", 0}, {"y", 0}}));
        // The event is built by hand with the sheep as both bodies, which starts the collision's
        // reset without a real contact.
        b->onSheepCollision(phys::CollisionEvent{phys::Phase::Began, b->bindle->sheepBody, b->bindle->sheepBody, 1, 1, true, 0, 0, {}});
        if (how == 0) b->removeBindle();
        if (how == 1) {
            b->onRopeCross(2);
            b->removeTopOfBindle();
        }
        if (how == 2) b.reset();
        // Runs 60 frames, long enough for the resets to fall due; one that used the sheep or the
        // bundle unchecked would fail here.
        advance(2000);
        if (b && b->bindle) {
            // A late reset must not bring the sheep back into a record that is still there.
            EXPECT_FALSE(b->bindle->sheep) << how;
        }
    }
}

}  // namespace
