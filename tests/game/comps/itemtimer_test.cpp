// The shelves' hold ring and where item pictures go.

#include <gtest/gtest.h>

#include "game/data/items/ItemBase.h"
#include "game/data/data_fixture.h"
#include "platform/display/display.h"

using namespace platform;

namespace {

struct HoldRingTest : testdata::DataFixture {
    void SetUp() override {
        DataFixture::SetUp();
        display::reset();
    }
    void TearDown() override {
        display::reset();
        DataFixture::TearDown();
    }
};

}  // namespace

TEST_F(HoldRingTest, EightSegmentsThenFull) {
    // add() returns false while it still places a segment and true once the ring is full. Eight
    // segments 45 degrees apart, from 0 to 315, close the circle, so the ninth call is the first
    // to return true.
    auto ring = comps::itemtimer::create();
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(ring->add()) << i;
        EXPECT_EQ(ring->imgs.back()->rotation(), 45.0 * i);
    }
    EXPECT_TRUE(ring->add()) << "full: nothing added";
    EXPECT_EQ(ring->imgs.size(), 8u);
    EXPECT_EQ(ring->group()->numChildren(), 8);
    ring->clear();
    // clear() takes the pictures out of the group as well, so the next add() has room again.
    EXPECT_EQ(ring->group()->numChildren(), 0);
    EXPECT_FALSE(ring->add()) << "a cleared ring starts again";
    ring->destroy();
}

TEST_F(HoldRingTest, PicturesGoIntoTheirGroup) {
    auto parent = display::newGroup(), back = display::newGroup(), front = display::newGroup();
    struct Case {
        Value def;
        GroupPtr want;
    };
    // imgb selects the back group and imgf the front one. A plain icon goes to the parent although
    // both groups are passed.
    const std::vector<Case> cases = {
        {tbl({{"id", "a"}, {"imgb", "props/back"}}), back},
        {tbl({{"id", "b"}, {"imgf", "props/front"}}), front},
        {tbl({{"id", "c"}, {"icon", "iap/x"}}), parent},
    };
    for (const auto& c : cases) {
        auto item = comps::ItemBase::create(tbl({{"def", c.def}}));
        auto pic = item->getIcon(parent, false, back, front);
        ASSERT_TRUE(pic) << c.def["id"].str();
        EXPECT_EQ(pic->parent().get(), c.want.get()) << c.def["id"].str();
    }
    // Without the group a definition asks for, the picture goes into the parent.
    auto item = comps::ItemBase::create(tbl({{"def", tbl({{"id", "d"}, {"imgb", "props/back"}})}}));
    EXPECT_EQ(item->getIcon(parent)->parent().get(), parent.get());
    // Large pictures take `pic` at `picscale`.
    auto big = comps::ItemBase::create(tbl({{"def", tbl({{"id", "e"}, {"icon", "a"}, {"pic", "b"}, {"picscale", 0.5}})}}));
    // The missing picture b is logged, yet an object still comes back and carries the scale.
    EXPECT_EQ(big->getIcon(parent, true)->xScale(), 0.5);
    EXPECT_TRUE(logged("unable to find b"));
    // picscale applies to the large picture only, so the small one of the same item stays at 1.
    EXPECT_EQ(big->getIcon(parent, false)->xScale(), 1);
}
