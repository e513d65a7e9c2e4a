// The keyframe player: end types of the play head, frames between keys, applying to the target.
#include "game/util/KeyframePlayer.h"

#include <gtest/gtest.h>

#include "platform/display/display.h"

using util::Keyframe;
using util::KeyframePlayer;

namespace {

// Checks the keyframe player in three steps: how the play head moves and ends, which frame lies at
// a given time, and how that frame changes a display object. The head tests work on the range 1 to
// 3, and play comes before setTime because play itself puts the head at one end of the range.
// Frames are computed by the static frameAt without a player, and a channel with no value stays
// absent, so the target keeps its own.
struct EndCase {
    const char* name;
    int endtype, direction, loopcount;
    double start, dt;
    double wantTime;
    int wantDirection;
    bool wantDone;
};

TEST(KeyframePlayerTest, EndTypesOfThePlayHead) {
    // Ping-pong reflects the overshoot: 2.5 + 0.75 = 3.25 is 0.25 too far, giving 2.75 with the
    // direction turned. A loop carries it over by the range's length, 3.25 - 2 = 1.25, and a stop
    // holds the head at 3.
    const EndCase cases[] = {
        {"ping-pong forward past the end", KeyframePlayer::PINGPONG, 1, 1, 2.5, 0.75, 2.75, -1, false},
        {"ping-pong backward past the start", KeyframePlayer::PINGPONG, -1, 1, 1.3, 0.5, 1.2, 1, false},
        {"loop forward", KeyframePlayer::LOOP, 1, 1, 2.5, 0.75, 1.25, 1, false},
        {"loop backward", KeyframePlayer::LOOP, -1, 1, 1.25, 0.5, 2.75, -1, false},
        {"stop forward", KeyframePlayer::STOP, 1, 1, 2.5, 0.75, 3, 1, true},
        {"stop backward", KeyframePlayer::STOP, -1, 1, 1.25, 0.5, 1, -1, true},
        {"count with plays left wraps", KeyframePlayer::COUNT, 1, 2, 2.5, 0.75, 1.25, 1, false},
        {"count on its last play stops", KeyframePlayer::COUNT, 1, 1, 2.5, 0.75, 3, 1, true},
        {"count backward with plays left", KeyframePlayer::COUNT, -1, 2, 1.25, 0.5, 2.75, -1, false},
        {"inside the range nothing ends", KeyframePlayer::STOP, 1, 1, 1.5, 0.5, 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = std::make_shared<KeyframePlayer>();
        p->setLength(1, 3);
        p->play({c.direction, c.endtype, c.loopcount});
        p->setTime(c.start);
        p->advance(c.dt);
        EXPECT_DOUBLE_EQ(p->getTime(), c.wantTime);
        EXPECT_EQ(p->playbackdirection, c.wantDirection);
        EXPECT_EQ(p->isDone, c.wantDone);
    }
}

TEST(KeyframePlayerTest, CountTwoPlaysTheRangeTwiceThenStopsAtTheEnd) {
    auto p = std::make_shared<KeyframePlayer>();
    p->setLength(1, 3);
    p->play({1, KeyframePlayer::COUNT, 2});
    int steps = 0;
    // The limit of 100 steps keeps a player that never finishes from hanging the test.
    while (!p->isDone && steps < 100) {
        p->advance(0.5);
        ++steps;
    }
    // The fifth step reaches 3.5 and wraps to 1.5, steps six to eight go on to 3, and the ninth
    // passes the end with no plays left and stops.
    EXPECT_EQ(steps, 9) << "a play ends only once the head passes the end: 4 steps reach 3, the 5th wraps";
    EXPECT_DOUBLE_EQ(p->getTime(), 3);
}

TEST(KeyframePlayerTest, PlayStartsAtTheRangeEndOfItsDirection) {
    KeyframePlayer p;
    EXPECT_TRUE(p.paused);
    EXPECT_TRUE(p.isDone);
    // Without setLength the range is already 1 to 3, so playing backward starts at 3. The plain
    // call below goes back to forward and STOP.
    p.play({-1});
    EXPECT_DOUBLE_EQ(p.getTime(), 3);
    EXPECT_FALSE(p.paused || p.isDone);
    p.play();
    EXPECT_DOUBLE_EQ(p.getTime(), 1);
    EXPECT_EQ(p.playbackendtype, KeyframePlayer::STOP);
}

// Fills only the time and x; the other channels stay unset, which lets the tests look for absent
// ones.
Keyframe key(double t, double x) {
    Keyframe k;
    k.keytime = t;
    k.x = x;
    return k;
}

TEST(KeyframePlayerTest, FramesAtKeysBetweenAndOutside) {
    Keyframe a = key(1, 10), b = key(2, 20), c = key(4, 0);
    a.isVisible = true, b.isVisible = false;
    a.color = {{1, 0, 0}}, b.color = {{0, 0, 1}};
    a.a = 0.2;  // b has no opacity
    // A curve belongs to the key where a span begins, so it shapes only the way from 2 to 4;
    // between 1 and 2 the motion stays linear, 12.5 at 1.25.
    b.tween = platform::easing::inQuad;
    const util::KeyframeList keys{a, b, c};
    struct Case {
        double t, x;
        bool hasVisible, visible;
    } cases[] = {
        {0, 10, true, true},    // before the first: the first key
        {1, 10, true, true},    // on a key
        {1.25, 12.5, true, true},
        {1.75, 17.5, true, false},  // visibility switches past the middle
        {2, 20, true, false},
        {3, 15, false, false},  // eased by the earlier key's curve: 20 - 20 * 0.25
        {9, 0, false, false},   // after the last
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.t);
        Keyframe f = KeyframePlayer::frameAt(keys, cs.t);
        ASSERT_TRUE(f.x);
        EXPECT_DOUBLE_EQ(*f.x, cs.x);
        EXPECT_EQ(f.isVisible.has_value(), cs.hasVisible);
        // The value may be read only when it is present: the last key has no visibility, so frames
        // from 3 on carry none.
        if (cs.hasVisible) {
            EXPECT_EQ(*f.isVisible, cs.visible);
        }
    }
    Keyframe mid = KeyframePlayer::frameAt(keys, 1.5);
    ASSERT_TRUE(mid.color);
    EXPECT_DOUBLE_EQ((*mid.color)[0], 0.5);
    EXPECT_DOUBLE_EQ((*mid.color)[2], 0.5);
    EXPECT_FALSE(mid.a) << "a channel one key lacks is absent";
    EXPECT_FALSE(KeyframePlayer::frameAt(keys, 1).y);
}

TEST(KeyframePlayerTest, FrameIsAppliedOverTheBaselineAndLeavesAbsentChannels) {
    // The target starts away from the defaults, so a frame that replaced its values instead of
    // building on them would show.
    auto r = platform::display::newRect(nullptr, 100, 50, 10, 10);
    r->setScale(2, 2);
    r->setRotation(30);
    r->setAlpha(0.7);
    auto p = std::make_shared<KeyframePlayer>();
    p->setTarget(nullptr);  // ignored
    p->setTarget(r);
    Keyframe k1 = key(1, 5), k2 = key(3, 25);
    k1.xScale = 1, k2.xScale = 2;
    // Both animations feed the same target: this one gives x and x scale, the second one the
    // rotation.
    p->addAnimation({k1, k2});
    Keyframe spin;
    spin.keytime = 1;
    spin.rotation = 15;
    p->addAnimation({spin});
    p->play();
    p->advance(1);
    // The head is at 2, halfway between the keys, so x is 15 and is added to 100. The scale of 1.5
    // is multiplied with the starting 2, and the rotation is added, 30 + 15.
    EXPECT_DOUBLE_EQ(r->x(), 115);
    EXPECT_DOUBLE_EQ(r->xScale(), 3);
    EXPECT_DOUBLE_EQ(r->yScale(), 2) << "no y scale in the keys";
    EXPECT_DOUBLE_EQ(r->rotation(), 45);
    EXPECT_DOUBLE_EQ(r->alpha(), 0.7);
    EXPECT_DOUBLE_EQ(r->y(), 50);
    p->advance(5);  // stops at the end and freezes there
    EXPECT_TRUE(p->isDone);
    EXPECT_DOUBLE_EQ(r->x(), 125);
    // Sets the time that update moves by, so a player still running would leave 3.
    p->frameSeconds = [] { return 1.0; };
    p->update();
    EXPECT_DOUBLE_EQ(p->getTime(), 3) << "a done player does not move";
}

}  // namespace
