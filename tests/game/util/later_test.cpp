// A delayed step runs once on its object when due, and never on an object gone or destroyed by then.
#include <gtest/gtest.h>

#include <memory>

#include "game/util/later.h"
#include "platform/core/engine.h"

namespace {

struct Thing {
    bool gone = false;
    int runs = 0;
    bool destroyed() const { return gone; }
};

struct Later : ::testing::Test {
    void SetUp() override { platform::engine().reset(); }
    void TearDown() override { platform::engine().reset(); }
    // Cuts the quotient to whole frames and adds one, so at least the asked time passes: with
    // frames of 20 ms, 50 ms gives 2 + 1 = 3 frames.
    static void runFor(double ms) {
        platform::engine().stepFrames(static_cast<int64_t>(ms / platform::engine().frames.frameMs()) + 1);
    }
};

}  // namespace

TEST_F(Later, RunsOnceWhenDueAndNeverOnAnObjectGoneOrDestroyed) {
    auto alive = std::make_shared<Thing>(), destroyed = std::make_shared<Thing>(), dropped = std::make_shared<Thing>();
    std::weak_ptr<Thing> droppedWatch = dropped;
    // The list's copies of the pointers live only as long as the loop, so later on the test's own
    // variables are the owners it controls.
    for (const auto& t : {alive, destroyed, dropped}) util::later(t, 100, [](Thing& x) { ++x.runs; });
    runFor(50);
    EXPECT_EQ(alive->runs, 0) << "not before its time";
    // This object stays owned by the test, so only its destroyed() answer can stop the step.
    destroyed->gone = true;
    dropped.reset();
    EXPECT_TRUE(droppedWatch.expired()) << "the timer does not keep its object alive";
    runFor(200);
    EXPECT_EQ(alive->runs, 1);
    EXPECT_EQ(destroyed->runs, 0);
}
