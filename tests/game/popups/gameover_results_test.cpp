// The minigames' results popup on the GameOver template: each tier box's look by what was reached
// now and before, the turns 250 ms apart, the button row after them, the high-score dress and the
// two buttons.
#include "game/widgets/Banner.h"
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

// Whole frames up to the last one not past a time of the platform's clock (ms).
void stepUntil(double ms) {
    while (platform::engine().clock.platformMs() + 1000.0 / 30 <= ms) platform::engine().stepFrames(1);
}

Look lookOf(const popups::Popup& p, int i) {
    const std::string box = "box" + std::to_string(i);
    auto g = p.childNamed(box);
    auto check = popups::child(*g, "check");
    auto count = p.childNamed("charmCount" + std::to_string(i));
    return {g->alpha(), check->isVisible() && check->alpha() > 0.99, count->isVisible() && count->alpha() > 0};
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
        {"one reached before, one now", 6000, 1200, {on, off, off}, {on, on, off}, 1000},
        {"all three now", 25000, 0, {off, off, off}, {on, on, on}, 2000},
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
            auto g = p->childNamed("box" + std::to_string(i));
            for (const char* part : {"text", "box", "earned"}) {
                const auto t = popups::child(*g, part)->contentBounds();
                EXPECT_GE(t.xMin, sheet.xMin + 10) << i << " " << part;
                EXPECT_LE(t.xMax, sheet.xMax - 10) << i << " " << part;
            }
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

// A tier turns at its own place in the row, tier i at i x 250 ms, whatever came before it: the
// unearned picture gives way to the earned one, the green threshold comes in shrinking over the
// old one, the check and the box fade to full over 500 ms; the buttons wait for (n + 1) x 500 ms.
TEST_F(PopupTest, ResultsTurnEachNewTierAtItsOwnQuarterSecond) {
    struct Case {
        const char* what;
        double score, best;
        int turning;        // the first new tier
        double buttonsFrom;  // ms
    } cases[] = {
        {"three new", 25000, 0, 1, 1500 + 500},
        {"the third after two before", 25000, 6000, 3, 1000},
    };
    const platform::Color green{0.29, 0.627, 0.141, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = rp::open(result(c.score, c.best));
        ASSERT_TRUE(p);
        const std::string box = "box" + std::to_string(c.turning);
        auto unearned = popups::child(*p->childNamed(box), "box");
        auto won = popups::child(*p->childNamed(box), "earned");
        auto check = popups::child(*p->childNamed(box), "check");
        auto greenText = std::dynamic_pointer_cast<platform::TextObject>(popups::child(*p->childNamed(box), "textEarned"));
        ASSERT_TRUE(unearned && won && check && greenText);
        EXPECT_EQ(greenText->fill().color.g, green.g);
        EXPECT_EQ(greenText->font(), popups::kit::fontAndes());
        EXPECT_DOUBLE_EQ(greenText->size(), 25);
        const double gx = greenText->xScale(), gy = greenText->yScale();
        auto row = p->childNamed("buttons");
        double t0 = platform::engine().clock.platformMs();
        auto until = [&t0](double ms) { stepUntil(t0 + ms); };
        // Just before its turn nothing has moved.
        until(rp::kTierStep * c.turning - 40);
        EXPECT_DOUBLE_EQ(unearned->alpha(), 1);
        EXPECT_DOUBLE_EQ(won->alpha(), 0);
        EXPECT_DOUBLE_EQ(greenText->alpha(), 0);
        EXPECT_GT(gy / gx, 1.3) << "made 1.5 times wider and twice as tall";
        // Half-way through the 250 ms cross-fade, a quarter through the check's and the box's.
        until(rp::kTierStep * c.turning + 125);
        EXPECT_GT(won->alpha(), 0.3);
        EXPECT_LT(won->alpha(), 0.7);
        EXPECT_GT(check->alpha(), 0.1);
        EXPECT_LT(check->alpha(), 0.4);
        EXPECT_LT(p->childNamed(box)->alpha(), 0.7);
        // Everything turned; the green text at its size 1000 ms after the popup was made.
        until(std::max(rp::kTierStep * c.turning + 600, rp::kGreenShrink + 40));
        EXPECT_DOUBLE_EQ(unearned->alpha(), 0);
        EXPECT_DOUBLE_EQ(won->alpha(), 1);
        EXPECT_DOUBLE_EQ(check->alpha(), 1);
        EXPECT_DOUBLE_EQ(p->childNamed(box)->alpha(), 1);
        EXPECT_DOUBLE_EQ(greenText->alpha(), 1);
        EXPECT_DOUBLE_EQ(popups::child(*p->childNamed(box), "text")->alpha(), 0);
        EXPECT_NEAR(greenText->xScale(), greenText->yScale(), 1e-9) << "its own proportions again";
        p->close(tbl({{"force", true}}));
        settle();
        // The buttons, in a popup of their own: hidden until their time, then in over 250 ms.
        p = rp::open(result(c.score, c.best));
        row = p->childNamed("buttons");
        t0 = platform::engine().clock.platformMs();
        until(c.buttonsFrom - 40);
        EXPECT_DOUBLE_EQ(row->alpha(), 0);
        until(c.buttonsFrom + 125);
        EXPECT_GT(row->alpha(), 0.2);
        EXPECT_LT(row->alpha(), 0.8);
        until(c.buttonsFrom + 300);
        EXPECT_DOUBLE_EQ(row->alpha(), 1);
        p->close(tbl({{"force", true}}));
        settle();
    }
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
