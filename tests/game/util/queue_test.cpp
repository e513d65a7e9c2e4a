/*
 * Checks that the queue numbers its slots from 1 without ever reusing a number, and that the hit
 * tests count a rectangle's edges as inside.
 */
#include "game/util/Queue.h"
#include "game/util/collisions.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/display/display.h"

using platform::Value;

namespace {

TEST(Queue, IndicesOnlyGrow) {
    util::Queue q;
    EXPECT_TRUE(q.isempty());
    // Slots start at 1, which leaves 0 free to mean not found.
    EXPECT_EQ(q.find(Value(1)), 0);
    q.insert(Value("a"));
    q.insert(Value("b"));
    EXPECT_EQ(q.retrieve(), Value("a"));
    EXPECT_EQ(q.retrieve(), Value("b"));
    EXPECT_TRUE(q.isempty());
    EXPECT_EQ(q.numElements(), 0);
    q.insert(Value("c"));
    // Emptying the queue doesn't restart the numbering: "a" had slot 1 and "b" slot 2, so "c" gets
    // 3.
    EXPECT_EQ(q.last, 3);
    EXPECT_EQ(q.at(3), Value("c"));
    q.insert(Value("d"));
    q.insert(Value("e"));
    EXPECT_EQ(q.find(Value("d")), 4);  // the slot's index, not the place from the front
    EXPECT_EQ(q.find(Value("zz")), 0);
    EXPECT_EQ(q.numElements(), 3);
}

TEST(Queue, RefusesNilAndEmptyRetrieve) {
    util::Queue q;
    EXPECT_THROW(q.retrieve(), std::logic_error);
    EXPECT_THROW(q.insert(Value()), std::logic_error);
    // The refused insert must not leave a half-made slot behind.
    EXPECT_TRUE(q.isempty());
}

TEST(HitTests, RectanglesWithMargins) {
    auto root = platform::display::newGroup();
    auto r = platform::display::newRect(root, 100, 100, 40, 20);  // centred: 80..120 x 90..110
    struct Case {
        double x, y, margin;
        bool in;
    } cases[] = {
        {100, 100, 0, true}, {120, 110, 0, true},  {121, 100, 0, false},
        {130, 100, 10, true}, {131, 100, 10, false}, {100, 79, 10, false}, {70, 80, 10, true},
    };
    // The margin widens the rectangle on each side and the widened edge still counts: 120 + 10 =
    // 130 is a hit and 131 isn't, while y = 79 lies just above 90 - 10 = 80.
    for (const auto& c : cases)
        EXPECT_EQ(util::collisions::pointRect(c.x, c.y, *r, c.margin), c.in) << c.x << "," << c.y << " m" << c.margin;
    platform::Bounds b = r->contentBounds();
    // A corner of the object's own bounds is still inside; half a unit further left is not.
    EXPECT_TRUE(util::collisions::screenRect(b.xMin, b.yMax, *r));
    EXPECT_FALSE(util::collisions::screenRect(b.xMin - 0.5, b.yMin, *r));
}

}  // namespace
