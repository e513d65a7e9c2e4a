#include "game/dialogs/app_fixture.h"

#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/widgets/popups/base.h"

using namespace testdialogs;

// A dialog opened over a popup lies in front of it: the back key answers the dialog first, then
// the popup, as the player sees them stacked.
TEST_F(AppFixture, TheBackKeyAnswersWhatLiesInFrontFirst) {
    auto popup = popups::openTemplate("Ok", tbl({{"title", tbl({{"text", "under"}})}}));
    ASSERT_TRUE(popup);
    run(600);
    auto over = comps::dialogOf(addons::addonDialog::openDialog(tbl({{"title", "over"}, {"buttons", platform::arr({})}})).dialog);
    ASSERT_TRUE(over);
    run(600);
    backKey();
    run(600);
    EXPECT_TRUE(over->destroyed()) << "the dialog in front closes first";
    EXPECT_EQ(popups::getActivePopup(), popup) << "the popup below waits";
    backKey();
    run(600);
    EXPECT_FALSE(popups::getActivePopup());
}
