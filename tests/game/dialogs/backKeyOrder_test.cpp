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

// A dialog's scrim holds taps as well as touches: a finger on the dialog's body, away from its
// buttons, reaches nothing that listens for taps behind it (the gallery's rows, a scene's boxes).
TEST_F(AppFixture, AFingerOnADialogsBodyReachesNothingBehindIt) {
    int taps = 0, touches = 0;
    auto& as = AS();
    auto behind = platform::display::newRect(nullptr, as.content.centerX, as.content.centerY, as.width, as.height);
    behind->addEventListener("tap", [&](const Value&) -> Value {
        ++taps;
        return true;
    });
    behind->addEventListener("touch", [&](const Value&) -> Value {
        ++touches;
        return true;
    });
    auto d = comps::dialogOf(addons::addonDialog::openDialog(
                                 tbl({{"title", "over"}, {"text", "a body"}, {"buttons", platform::arr({"ok"})}}))
                                 .dialog);
    ASSERT_TRUE(d);
    run(600);
    const auto b = d->gui->contentBounds();
    tap((b.xMin + b.xMax) / 2, b.yMin + (b.yMax - b.yMin) / 4);
    run(300);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(touches, 0);
    EXPECT_FALSE(d->destroyed()) << "the body is no button";
    behind->removeSelf();
}
