/*
 * Opens a message dialog from a plain table, taps its link and follows the change of view until
 * the target is current.
 */
#include "game/dialogs/app_fixture.h"

#include "game/app/Application.h"
#include "game/comps/dialogs/dialogBase.h"

using namespace testdialogs;

// A message dialog's link closes the dialog and opens its view behind the loading overlay.
TEST_F(AppFixture, AMessageLinkOpensItsViewBehindTheLoadingOverlay) {
    auto o = addons::addonDialog::openDialog(tbl({{"title", "News"},
                                                  {"text", "A new egg is waiting."},
                                                  {"linktext", "See the nursery"},
                                                  {"linktarget", "views.vNursery"}}));
    auto d = comps::dialogOf(o.dialog);
    ASSERT_TRUE(d && d->link);
    EXPECT_EQ(d->link->text(), "See the nursery");
    tapOn(*d->link);
    // One short step only, so that the overlay is checked while the view is still on its way.
    run(1);
    EXPECT_TRUE(d->destroyed());
    EXPECT_TRUE(game::APP()->isLoading());
    // Polls for at most 100 steps of 100 ms; the check below fails if the view has not come by
    // then.
    for (int i = 0; i < 100 && game::APP()->getCurrentViewName() != "vNursery"; ++i) run(100);
    EXPECT_EQ(game::APP()->getCurrentViewName(), "vNursery");
}
