#include "game/dialogs/app_fixture.h"

#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/services/frontPopups.h"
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

// A word about the screen under it (where a shared picture went) opens at once in front of a
// dialog, as over the hatch; the back key closes it first, and a popup that waits in the queue
// keeps waiting for the dialog instead of opening as the word closes.
TEST_F(AppFixture, AWordInFrontOfADialogOpensAtOnceAndClosesFirst) {
    auto under = comps::dialogOf(addons::addonDialog::openDialog(tbl({{"title", "under"}, {"buttons", platform::arr({})}})).dialog);
    ASSERT_TRUE(under);
    run(600);
    auto queued = popups::openTemplate("Ok", tbl({{"title", tbl({{"text", "queued"}})}}));
    ASSERT_TRUE(queued);
    util::frontPopups::Message m;
    m.title = "SHARE_PICTURE_SAVED_TITLE";
    m.bodyText = "/a/path/picture.png";
    m.inFront = true;
    util::frontPopups::open(m);
    run(600);
    auto word = popups::frontPopup();
    ASSERT_TRUE(word && word != queued) << "the word waits in the queue";
    EXPECT_EQ(word->parent(), popups::activeLayer());
    EXPECT_GT(word->index(), under->ui->index()) << "drawn in front of the dialog";
    EXPECT_EQ(queued->parent(), popups::queueLayer());
    backKey();
    run(600);
    EXPECT_FALSE(word->parent()) << "the back key closes the word first";
    EXPECT_FALSE(under->destroyed()) << "and leaves the dialog";
    EXPECT_EQ(queued->parent(), popups::queueLayer()) << "the queued popup opened over the dialog";
    backKey();
    run(600);
    EXPECT_TRUE(under->destroyed());
    EXPECT_EQ(popups::getActivePopup(), queued) << "the queue goes on once the dialog closed";
    backKey();
    run(600);
}
