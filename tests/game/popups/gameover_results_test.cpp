// The minigames' results popup on the GameOver template: each tier box's look by what was reached
// now and before, the turns 250 ms apart, the button row after them, the high-score dress and the
// two buttons.
#include "game/comps/Banner.h"
#include "game/minigames/resultsPopup.h"
#include "popup_fixture.h"

using namespace popuptest;
namespace rp = minigames::resultsPopup;

namespace {

rp::Result result(double score, double best) {
    rp::Result r;
    r.score = score;
    r.best = best;
    r.coins = 125;
    r.scoreLabel = "points";
    r.tiers = {rp::Tier{1000, 1}, rp::Tier{5000, 2}, rp::Tier{20000, 3}};
    return r;
}

struct Look {
    double alpha;
    bool check, countShown;
};

Look lookOf(const popups::Popup& p, int i) {
    const std::string box = "box" + std::to_string(i);
    auto g = p.childNamed(box);
    auto check = popups::child(*g, "check");
    auto count = p.childNamed("charmCount" + std::to_string(i));
    return {g->alpha(), check->isVisible() && check->xScale() > 0.99, count->isVisible() && count->alpha() > 0};
}

TEST_F(PopupTest, ResultsTierBoxesTurnByWhatWasReached) {
    const Look off{0.5, false, true}, on{1, true, false};
    struct Case {
        const char* what;
        double score, best;
        Look start[3];          // just after opening
        Look end[3];            // once every turn is over
        double buttonsShownAt;  // ms after opening
    } cases[] = {
        {"nothing reached, now or before", 500, 800, {off, off, off}, {off, off, off}, 0},
        {"one reached before, one now", 6000, 1200, {on, off, off}, {on, on, off}, 500},
        {"all three now", 25000, 0, {off, off, off}, {on, on, on}, 1000},
        {"all three before", 9000, 30000, {on, on, on}, {on, on, on}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = rp::open(result(c.score, c.best));
        ASSERT_TRUE(p);
        for (int i = 1; i <= 3; ++i) {
            Look l = lookOf(*p, i);
            EXPECT_DOUBLE_EQ(l.alpha, c.start[i - 1].alpha) << i;
            EXPECT_EQ(l.check, c.start[i - 1].check) << i;
            EXPECT_EQ(l.countShown, c.start[i - 1].countShown) << i;
        }
        auto row = p->childNamed("buttons");
        EXPECT_EQ(row->alpha() > 0.99, c.buttonsShownAt == 0);
        run(c.buttonsShownAt + rp::kTierTurn + 100);
        EXPECT_GT(row->alpha(), 0.99);
        // Measured once the popup has grown to its size: every threshold stays on the sheet.
        const auto sheet = p->childNamed("background")->contentBounds();
        for (int i = 1; i <= 3; ++i) {
            const auto t = popups::child(*p->childNamed("box" + std::to_string(i)), "text")->contentBounds();
            EXPECT_GE(t.xMin, sheet.xMin + 10) << i;
            EXPECT_LE(t.xMax, sheet.xMax - 10) << i;
        }
        for (int i = 1; i <= 3; ++i) {
            Look l = lookOf(*p, i);
            EXPECT_DOUBLE_EQ(l.alpha, c.end[i - 1].alpha) << i;
            EXPECT_EQ(l.check, c.end[i - 1].check) << i;
            EXPECT_EQ(l.countShown, c.end[i - 1].countShown) << i;
        }
        p->close(tbl({{"force", true}}));
        settle();
    }
}

TEST_F(PopupTest, ResultsTurnNewTiersAQuarterSecondApart) {
    auto p = rp::open(result(25000, 0));
    ASSERT_TRUE(p);
    run(rp::kTierStep + rp::kTierTurn + 20);  // the first turned, the second half-way
    EXPECT_TRUE(lookOf(*p, 1).check);
    EXPECT_LT(lookOf(*p, 2).alpha, 1);
    EXPECT_DOUBLE_EQ(lookOf(*p, 3).alpha, 0.5);
    p->close(tbl({{"force", true}}));
    settle();
}

TEST_F(PopupTest, ResultsDressANewBestAndAnswerTheirButtons) {
    for (bool newBest : {true, false}) {
        SCOPED_TRACE(newBest);
        int quit = 0, replay = 0;
        rp::Result r = result(newBest ? 7000 : 300, newBest ? 4000 : 800);
        r.onQuit = [&] { ++quit; };
        r.onReplay = [&] { ++replay; };
        auto p = rp::open(r);
        ASSERT_TRUE(p);
        settle();
        auto title = popups::field(*p, "title").as<comps::Banner>();
        ASSERT_TRUE(title && title->text);
        EXPECT_EQ(title->text->text(), L(newBest ? "MINIGAME_NEW_HIGH_SCORE" : "MINIGAME_GAME_OVER"));
        auto ribbon = p->childNamed("ribbon");
        EXPECT_EQ(std::dynamic_pointer_cast<platform::ImageObject>(ribbon) != nullptr, newBest) << "the ribbon only for a new best";
        auto scoreVal = std::dynamic_pointer_cast<platform::TextObject>(p->childNamed("scoreVal"));
        ASSERT_TRUE(scoreVal);
        EXPECT_EQ(scoreVal->text(), newBest ? "7,000" : "300");
        EXPECT_EQ(std::dynamic_pointer_cast<platform::TextObject>(p->childNamed("highScoreVal"))->text(), newBest ? "7,000" : "800");
        EXPECT_EQ(scoreVal->fill().color.b > 0.7, newBest) << "blue for a new best";
        run(1500);
        press(p, newBest ? "replay" : "quit");
        settle();
        EXPECT_EQ(quit, newBest ? 0 : 1);
        EXPECT_EQ(replay, newBest ? 1 : 0);
        EXPECT_TRUE(p->destroyed);
    }
}

}  // namespace
