// The scrapbook and the egg stats page on the started game: the rows of past eggs by egg type,
// their order, cells and marks, the facts of one egg, its page turn and the way back.
#include <map>

#include "game/care/care_fixture.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/hud/momentumScroll.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/stats/stattables.h"
#include "game/uiservices/replays.h"
#include "game/views/collections/vEggStats.h"
#include "game/views/collections/vScrapbook.h"
#include "platform/display/dump.h"
#include "platform/display/textobject.h"

namespace testcare {
namespace {

using game::views::vEggStats;
using game::views::vScrapbook;

struct Books : CareFixture {
    // A past egg of the type in the session's hatched map, hatched `daysAgo` days ago.
    void pastEgg(const std::string& id, const std::string& type, double daysAgo, double hatchSeconds = 5400) {
        Value rec(egg->data.table()->deepCopy());
        const double now = data::models::modelBase::now();
        rec.set("_id", id);
        rec.set("eggtype", type);
        rec.set("name", id);
        rec.set("updated", now - daysAgo * 86400);
        rec.set("adopted", now - daysAgo * 86400 - hatchSeconds);
        if (!app->manager->session()["hatched"].isTable()) app->manager->session().set("hatched", tbl());
        app->manager->session()["hatched"].set(id, rec);
    }
    std::shared_ptr<vScrapbook> scrapbook() {
        app->gotoView("views.vScrapbook");
        run(500);
        return std::dynamic_pointer_cast<vScrapbook>(app->currentView);
    }
    static platform::Point centre(const platform::DisplayObjectPtr& o) {
        const auto b = o->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
};

// While a screen recording runs, its indicator hides in each of the three books and shows again
// when the book closes; without a recording it is left alone.
TEST_F(Books, TheRecordingIndicatorHidesWhileABookIsOpen) {
    ASSERT_TRUE(app->replays && app->replays->indicator);
    auto& r = *app->replays;
    for (const char* view : {"views.vScrapbook", "views.vBadgeBox", "views.vStickerbook"}) {
        for (const bool recording : {true, false}) {
            SCOPED_TRACE(std::string(view) + (recording ? " recording" : " not recording"));
            r.recording = recording;
            r.indicator->setVisible(recording);
            app->gotoView(view);
            run(1500);
            EXPECT_FALSE(r.indicator->isVisible());
            // Shown again as the book goes (in a scene with a wallet, the wallet then takes the
            // corner), so the book itself is closed here.
            ASSERT_TRUE(app->currentView);
            app->currentView->destroy();
            EXPECT_EQ(r.indicator->isVisible(), recording);
            app->gotoView("views.vNursery");
            run(1500);
        }
    }
    r.recording = false;
    r.indicator->setVisible(false);
}

TEST_F(Books, HatchTimesAndPastNamesReadAsDesigned) {
    struct Case { double seconds; long n; const char* unit; };
    for (const Case c : {Case{30, 1, "minute"}, Case{59.6 * 60, 60, "minutes"}, Case{90 * 60, 2, "hours"}, Case{80 * 60, 1, "hour"},
                         Case{0, 1, "minute"}, Case{150, 3, "minutes"}}) {
        const auto [n, unit] = vEggStats::hatchTime(c.seconds);
        EXPECT_EQ(n, c.n) << c.seconds;
        EXPECT_EQ(unit, c.unit) << c.seconds;
    }
    EXPECT_EQ(vEggStats::pastNamesLine(platform::arr({"Bean", "Sprout"})), L("SCRAPBOOK_PAST_NAMES") + " Bean, Sprout");
    EXPECT_EQ(vEggStats::pastNamesLine(platform::arr()), L("SCRAPBOOK_PAST_NAMES") + " " + L("SCRAPBOOK_NONE"));
}

// Thirteen rows in the egg-type order; a type's eggs newest first in alternating cells; a row
// without eggs says so and does not scroll sideways; a row whose eggs fit does not either.
TEST_F(Books, TheScrapbookListsEveryTypeWithItsEggsNewestFirst) {
    pastEgg("older", "galaxy", 3);
    pastEgg("newer", "galaxy", 1);
    pastEgg("g1", "golden", 1);
    pastEgg("g2", "golden", 2);
    pastEgg("g3", "golden", 3);
    auto s = scrapbook();
    ASSERT_TRUE(s);
    const auto& types = data::stats::stattables::eggCosts();
    ASSERT_EQ(s->rows.size(), 13u);
    for (size_t r = 0; r < s->rows.size(); ++r) EXPECT_EQ(s->rows[r].eggtype, types[static_cast<int>(r + 1)]["eggtype"].toString());
    EXPECT_EQ(s->eggIds, (std::vector<std::string>{"newer", "older", "g1", "g2", "g3"}));
    EXPECT_EQ(s->rows[0].cellNames, (std::vector<std::string>{"bg_hatched_blue", "bg_hatched_white"}));
    EXPECT_EQ(s->rows[1].cellNames, (std::vector<std::string>{"bg_hatched_white", "bg_hatched_brown", "bg_hatched_white"}));
    EXPECT_TRUE(s->rows[0].scroller);
    EXPECT_EQ(s->rows[0].leftLimit, 0) << "two eggs fit in the row";
    const auto& empty = s->rows[2];
    EXPECT_TRUE(empty.noEgg);
    EXPECT_FALSE(empty.scroller);
    // The list scrolls until its last row reaches the screen's bottom.
    ASSERT_TRUE(s->rowScroller);
    const double window = AS().screen.bottom - s->top;
    EXPECT_NEAR(s->rowScroller->bottomLimit - s->rowScroller->topLimit, 13 * vScrapbook::rowHeight() - window, 0.01);
}

// The type the last collection named bounces its mark in once its row is in view, and the setting
// clears then; another type with a collected sticker shows its mark at once.
// Fault mended: one side frame stopped short of the screen's bottom while the other reached it;
// both now run from the same top to the bottom, one each side of the window.
TEST_F(Books, TheScrapbooksSideFramesBothReachTheScreensBottom) {
    auto s = scrapbook();
    ASSERT_TRUE(s && s->group());
    auto left = platform::display::findByName(s->group(), "sideLeft");
    auto right = platform::display::findByName(s->group(), "sideRight");
    ASSERT_TRUE(left && right);
    const auto l = left->contentBounds(), r = right->contentBounds();
    EXPECT_DOUBLE_EQ(l.yMin, r.yMin);
    EXPECT_GE(l.yMax, AS().screen.bottom - 0.5);
    EXPECT_GE(r.yMax, AS().screen.bottom - 0.5);
    EXPECT_LT(l.xMax, AS().content.centerX);
    EXPECT_GT(r.xMin, AS().content.centerX);
}

TEST_F(Books, TheNamedTypesMarkWaitsUntilItsRowIsInView) {
    user()->setStickerState(tbl({{"eggtype", "golden"}}), 2);
    user()->setStickerState(tbl({{"eggtype", "coral"}}), 2);  // names coral
    ASSERT_EQ(app->manager->getLSItem("attIconEggtype"), Value("coral"));
    auto s = scrapbook();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rows[1].mark->alpha(), 1) << "golden: at once";
    EXPECT_EQ(s->rows[12].mark->alpha(), 0) << "coral: below the screen";
    EXPECT_EQ(s->bounceGroup, s->rows[12].button);
    EXPECT_EQ(s->rows[0].mark->alpha(), 0) << "galaxy has nothing waiting";
    s->ScrollView->setY(s->rowScroller->topLimit);
    s->eggTypeScroll->setY(s->rowScroller->topLimit);
    run(100);
    EXPECT_FALSE(s->bounceGroup);
    EXPECT_EQ(s->rows[12].mark->alpha(), 1);
    EXPECT_TRUE(app->manager->getLSItem("attIconEggtype").isNil());
}

// A tap on an egg opens its stats page: its facts on top; two swipes left leave the card
// uncovered, a swipe right brings the facts back; the back button opens the scrapbook.
TEST_F(Books, AnEggsStatsPageTurnsToItsCardAndLeadsBack) {
    pastEgg("past", "galaxy", 1, 90 * 60);
    auto s = scrapbook();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->eggs.size(), 1u);
    ASSERT_FALSE(s->actors.empty());
    const auto at = centre(s->actors[0]->ui);
    tap(at.x, at.y);
    run(1500);
    auto st = std::dynamic_pointer_cast<vEggStats>(app->currentView);
    ASSERT_TRUE(st);
    ASSERT_TRUE(st->egg);
    EXPECT_EQ(st->egg->_id, "past");
    ASSERT_TRUE(st->favoriteLine[1]);
    EXPECT_EQ(st->favoriteLine[1]->text(), L("SCRAPBOOK_NO_FAVORITE")) << "it never ate";
    EXPECT_FALSE(st->favoriteIcon[1]);
    ASSERT_TRUE(st->statsLine[2]);
    EXPECT_EQ(st->statsLine[2]->text(), L("SCRAPBOOK_HATCH_TIME") + " 2 hours");
    EXPECT_TRUE(st->card);
    auto& as = AS();
    auto swipe = [&](double from, double to) {
        touch(platform::display::TouchPhase::Began, from, as.content.centerY);
        touch(platform::display::TouchPhase::Moved, (from + to) / 2, as.content.centerY);
        touch(platform::display::TouchPhase::Moved, to, as.content.centerY);
        touch(platform::display::TouchPhase::Ended, to, as.content.centerY);
    };
    swipe(800, 300);
    swipe(800, 300);  // during the turn: ignored
    run(800);
    EXPECT_EQ(st->factsui->x(), -as.screen.width);
    swipe(800, 300);
    run(800);
    EXPECT_EQ(st->factsui->x(), -as.screen.width) << "a second turn away stays";
    swipe(300, 800);
    run(800);
    EXPECT_EQ(st->factsui->x(), 0);
    ASSERT_TRUE(st->btnBack);
    const auto b = centre(st->btnBack);
    tap(b.x, b.y);
    run(1500);
    EXPECT_TRUE(std::dynamic_pointer_cast<vScrapbook>(app->currentView));
}


// Fault mended: back from an egg's stats page the scrapbook stood at its first row again, however
// far the player had scrolled to reach the egg.
TEST_F(Books, BackFromAnEggsStatsPageTheRowsStandWhereTheyWere) {
    const auto& types = data::stats::stattables::eggCosts();
    ASSERT_GE(types.length(), 5u);
    pastEgg("low", types[5]["eggtype"].toString(), 1);
    auto s = scrapbook();
    ASSERT_TRUE(s && s->ScrollView);
    const double start = s->ScrollView->y();
    auto& as = AS();
    touch(platform::display::TouchPhase::Began, as.content.centerX, 560);
    for (double y = 540; y >= 200; y -= 20) {
        touch(platform::display::TouchPhase::Moved, as.content.centerX, y);
        run(34);
    }
    touch(platform::display::TouchPhase::Ended, as.content.centerX, 200);
    run(2000);
    const double scrolled = s->ScrollView->y();
    ASSERT_LT(scrolled, start - vScrapbook::rowHeight()) << "scrolled down past a row";
    ASSERT_FALSE(s->actors.empty());
    const auto at = centre(s->actors[0]->ui);
    tap(at.x, at.y);
    run(1500);
    auto st = std::dynamic_pointer_cast<vEggStats>(app->currentView);
    ASSERT_TRUE(st && st->btnBack);
    const auto b = centre(st->btnBack);
    tap(b.x, b.y);
    run(1500);
    auto back = std::dynamic_pointer_cast<vScrapbook>(app->currentView);
    ASSERT_TRUE(back && back != s);
    EXPECT_NEAR(back->ScrollView->y(), scrolled, 0.5);
    EXPECT_NEAR(back->eggTypeScroll->y(), scrolled, 0.5) << "the type column with it";
    // Opened afresh, it starts at its first row.
    app->gotoView("views.vNhood");
    run(1500);
    auto fresh = scrapbook();
    ASSERT_TRUE(fresh);
    EXPECT_NEAR(fresh->ScrollView->y(), start, 0.5);
}

}  // namespace
}  // namespace testcare
