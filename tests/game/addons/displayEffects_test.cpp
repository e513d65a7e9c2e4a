// The display effects of the started game: a travel's line trail draws its ribbon, whose maker
// the effect kit registers as the application starts.
#include "game/dialogs/app_fixture.h"

#include "game/addons/addonDisplayEffects.h"

namespace {

using platform::tbl;

struct DisplayEffects : testdialogs::AppFixture {};

TEST_F(DisplayEffects, ATravelsLineTrailDrawsItsRibbonInTheStartedGame) {
    auto& fx = *app->displayeffects;
    auto id = fx.travel(tbl({{"sourcex", 100}, {"sourcey", 100}, {"x", 500}, {"y", 300}, {"time", 300}, {"useLineTrail", true}}));
    ASSERT_TRUE(id);
    auto rec = fx.GetEffect(*id).first;
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->subEffects.size(), 1u);
    auto trail = fx.GetEffect(rec->subEffects[0]).first;
    ASSERT_TRUE(trail);
    EXPECT_EQ(trail->effect, "linetrail");
    EXPECT_TRUE(trail->ribbon) << "the ribbon's maker is registered at start";
    run(100);
    EXPECT_GT(rec->effectGroup->numChildren(), 1) << "the ribbon's lines are drawn behind the finger";
}

}  // namespace
