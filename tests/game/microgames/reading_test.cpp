// The reading microgame on the started game: a book dragged from the shelf, read page by page.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "game/microgames/mg_fixture.h"
#include "game/data/tuning/balancing.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/microgames/mgReading.h"
#include "platform/core/engine.h"
#include "platform/display/touch.h"

namespace testmg {
namespace {

using microgames::mgReading;

struct Reading : MgFixture {
    void SetUp() override {
        MgFixture::SetUp();
        platform::display::attachToEngine();  // the book's sprites play with the frames, as in the runners
    }
    std::shared_ptr<mgReading> mg() const { return s ? std::dynamic_pointer_cast<mgReading>(s->mg) : nullptr; }
    // The book taken from the shelf, carried out past the shelf's close line and dropped in the
    // middle of the playroom.
    void openBook(const std::string& id, const std::function<void()>& inTheRoom = {}) {
        give(id, "books", 2);
        enter("playroom");
        if (inTheRoom) inTheRoom();
        openTab("books");
        dragItem(id, {{640, 330}, {480, 330}});
        run(300);
    }
    platform::Point hitboxCentre() const { return mg()->hitbox->localToContent(0, 0); }
    // Lifts the corner far enough for the ball to start, waits for `wait`, turns it and lets go.
    void turnPage(bool onTheLastWord) {
        auto m = mg();
        const auto c = hitboxCentre();
        step(TouchPhase::Began, c.x, c.y);
        step(TouchPhase::Moved, c.x - 30, c.y);  // frame 1: the ball starts
        ASSERT_TRUE(m->bouncing);
        if (onTheLastWord) {
            const int n = static_cast<int>(m->words.size());
            for (int i = 0; i < 2000 && m->currentWord != n; ++i) run(17);
            ASSERT_EQ(m->currentWord, n);
        }
        step(TouchPhase::Moved, c.x - 150, c.y);  // frame 5
        step(TouchPhase::Ended, c.x - 150, c.y);
        run(1300);  // judged, cleared, the next sentence shown
    }
};

TEST_F(Reading, ABookReadToTheEndSpendsOneUseAndAppliesTheShareOfPagesRead) {
    record({"evtStartedReading", "evtEggReadingPageSuccess", "evtEggReadingPageFailed", "evtEggReadingSuccess", "bookread",
            "evtStoppedReading"});
    const double growth = egg->data["growthLevel"].toNumber(0);
    openBook("bkborelog");
    auto m = mg();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->started);
    EXPECT_EQ(m->pages, 14);
    EXPECT_EQ(seen("evtStartedReading"), 1);
    turnPage(false);  // failed on purpose: the ball was still on the first word
    EXPECT_EQ(seen("evtEggReadingPageFailed"), 1);
    for (int page = 2; page <= 14; ++page) turnPage(true);
    EXPECT_EQ(seen("evtEggReadingPageSuccess"), 13);
    EXPECT_EQ(seen("evtEggReadingSuccess"), 1);
    EXPECT_EQ(seen("bookread"), 1);
    EXPECT_EQ(countOf("bkborelog"), 1);
    // The sticker tracker counts the book read: the stats page's favourite book.
    EXPECT_EQ(egg->data["booksRead"]["bkborelog"].toNumber(0), 1);
    EXPECT_EQ(egg->getFavorites()["book"], Value("bkborelog"));
    // The book's growth at 13 of 14 pages.
    const double gained = egg->data["growthLevel"].toNumber(0) - growth;  // with the green meters' own growth meanwhile
    EXPECT_GE(gained, 5400.0 * 13 / 14 - 1);
    EXPECT_LT(gained, 5400.0);
    run(2000);  // the book closes and the microgame ends
    EXPECT_EQ(seen("evtStoppedReading"), 1);
    EXPECT_FALSE(s->mg);
}

// Every page read: the plain ratio 1 with the shipped bonus of 0, and the tuning table's perfect
// reading bonus on top when a download sets one.
TEST_F(Reading, APerfectReadingAddsTheTuningTablesBonus) {
    platform::Value b = data::balancing::B();
    ASSERT_TRUE(b.isTable());
    EXPECT_EQ(b["READING_PERFECT_BONUS"], Value(0)) << "shipped";
    b.set("READING_PERFECT_BONUS", 0.5);
    const double growth = egg->data["growthLevel"].toNumber(0);
    openBook("bkborelog");
    ASSERT_TRUE(mg());
    for (int page = 1; page <= 14; ++page) turnPage(true);
    const double gained = egg->data["growthLevel"].toNumber(0) - growth;
    b.set("READING_PERFECT_BONUS", 0);
    EXPECT_GE(gained, 5400.0 * 1.5 - 1);
    EXPECT_LT(gained, 5400.0 * 1.5 + 600) << "the green meters' own growth meanwhile, at most";
    run(2000);
}

TEST_F(Reading, TheHintBlinksThreeTimesAndTheSceneAroundTheBookFades) {
    // A sticker toy in the scene, as the sticker tracker places one.
    openBook("bkborelog", [this] { s->sticker = platform::display::newRect(s->fground, 700, 500, 40, 40); });
    auto m = mg();
    ASSERT_TRUE(m && m->started);
    ASSERT_TRUE(m->hintArrow);
    auto hint = m->hintArrow;
    EXPECT_EQ(hint->parent(), m->bookGroup) << "beside the book";
    double low = 1, high = 0;
    auto& engine = platform::engine();
    for (const double end = engine.timers.now() + 2000; engine.timers.now() < end;) {  // two periods
        low = std::min(low, hint->alpha());
        high = std::max(high, hint->alpha());
        engine.stepFrames(1);
    }
    EXPECT_LT(low, 0.1) << "it blinks";
    EXPECT_NEAR(high, 0.6, 0.05);
    EXPECT_FALSE(hint->isRemoved()) << "still there before its third repeat";
    run(1200);
    EXPECT_TRUE(hint->isRemoved());
    EXPECT_FALSE(m->hintArrow);
    for (const auto& o : std::vector<platform::DisplayObjectPtr>{s->sticker, s->navButton, s->nui})
        if (o) {
            EXPECT_EQ(o->alpha(), 0);
        }
    EXPECT_TRUE(m->stopGame());
    run(2000);
    ASSERT_FALSE(s->mg);
    for (const auto& o : std::vector<platform::DisplayObjectPtr>{s->sticker, s->navButton, s->nui})
        if (o) {
            EXPECT_EQ(o->alpha(), 1);
        }
}

TEST_F(Reading, ClosingEarlySpendsNothing) {
    openBook("bkborelog");
    auto m = mg();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->stopGame());
    run(2000);
    EXPECT_FALSE(s->mg);
    EXPECT_EQ(countOf("bkborelog"), 2);
}

TEST_F(Reading, PageCountsWordsAndTurnDistances) {
    struct Count {
        Value pages;
        const char* lang;
        int n;
    } counts[] = {{tbl({{"en", 14}, {"de", 17}}), "de", 17}, {tbl({{"en", 14}, {"de", 17}}), "en", 14},
                  {tbl({{"en", 14}}), "fr", 14},             {tbl({{"en", 14}, {"fr", 0}}), "fr", 14},
                  {tbl({}), "en", 0},                        {Value(), "en", 0}};
    for (const auto& c : counts) EXPECT_EQ(mgReading::pageCount(tbl({{"pages", c.pages}}), c.lang), c.n) << c.lang;
    EXPECT_EQ(mgReading::turnDistance(-10 * -1, 60), 60);   // 10 left, 60 up
    EXPECT_EQ(mgReading::turnDistance(10, 150), 100);      // capped
    EXPECT_EQ(mgReading::turnDistance(80, 150), 80);       // leftward enough: leftward counts
    EXPECT_EQ(mgReading::splitWords("  The  log was bored. ", "en"), (std::vector<std::string>{"The", "log", "was", "bored."}));
    EXPECT_EQ(mgReading::splitWords("「木頭」", "zh_Hant"), (std::vector<std::string>{"「木", "頭」"}));
    EXPECT_EQ(mgReading::splitWords("ab 中", "zh_Hans"), (std::vector<std::string>{"ab", "中"}));
    EXPECT_EQ(mgReading::splitWords("はい いいえ", "ja"), (std::vector<std::string>{"はい", "いいえ"}));
}

TEST_F(Reading, ABookWithoutPagesDoesNotOpenAndSpendsNothing) {
    give("bkborelog", "books", 2);
    enter("playroom");
    auto item = comps::dbmanager::instance();
    (void)item;
    // The book's definition without any page count.
    openTab("books");
    auto icon = shelf()->panel->getItem("bkborelog");
    ASSERT_TRUE(icon && icon->item);
    Value keep = icon->item->def["pages"];
    icon->item->def.set("pages", tbl({}));
    record({"evtReadingMicrogame", "evtStartedReading"});
    dragItem("bkborelog", {{640, 330}, {480, 330}});
    run(300);
    EXPECT_EQ(seen("evtReadingMicrogame"), 1) << "the drag reached the microgame";
    EXPECT_EQ(seen("evtStartedReading"), 0);
    EXPECT_FALSE(s->mg);
    EXPECT_EQ(countOf("bkborelog"), 2);
    icon->item->def.set("pages", keep);
}

}  // namespace
}  // namespace testmg
