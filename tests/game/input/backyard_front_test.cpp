// The backyard's buy-yard popup holds taps as well as touches: a tap on it never harvests the tree
// behind it (the coins and the tree's saved stamp stay), while the same tap with no popup does.
#include "game/backyard/backyard_fixture.h"

#include "game/comps/shelf/harvestObject.h"
#include "game/input/front.h"
#include "game/widgets/popups/base.h"

namespace {

using testbackyard::Backyard;
using platform::Value;

TEST_F(Backyard, ATapOnTheBuyYardPopupLeavesTheTreeBehindItAlone) {
    stock(1, {});
    auto s = enter();
    ASSERT_TRUE(s);
    run(800);
    ASSERT_TRUE(s->harvestObjects.count(1));
    auto tree = s->harvestObjects[1];
    ASSERT_TRUE(tree && tree->state == comps::harvestObject::kReady);
    const platform::Point at = tree->group->localToContent(0, -55);  // the crown's touch area
    const double coins = user()->getCoins();
    const Value stamp = user()->getBackyard(Value(1))["harvestObject"];
    s->buyYard();
    run(1000);
    ASSERT_TRUE(popups::getActivePopup()) << "the buy-yard popup is open";
    tap(at.x, at.y);
    run(800);
    EXPECT_EQ(user()->getCoins(), coins) << "nothing harvested behind the popup";
    EXPECT_EQ(tree->state, comps::harvestObject::kReady);
    EXPECT_EQ(user()->getBackyard(Value(1))["harvestObject"], stamp);
    // The popup gone, the same tap harvests: the point was the tree's.
    for (int i = 0; i < 3 && popups::getActivePopup(); ++i) {
        if (auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); p && p->close) p->close(Value());
        run(800);
    }
    ASSERT_FALSE(popups::getActivePopup());
    tap(at.x, at.y);
    run(800);
    EXPECT_GT(user()->getCoins(), coins);
    EXPECT_EQ(tree->state, comps::harvestObject::kGrowing);
}

}  // namespace
