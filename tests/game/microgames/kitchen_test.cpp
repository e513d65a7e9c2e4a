// Feeding in the kitchen: the circling gesture around the mouth, the open mouth, the feed, the
// splat, dizziness and puking, food drags that never make a microgame, timers that outlive the
// room, and circle counts that are no whole numbers.
#include <cmath>
#include <functional>

#include "game/microgames/mg_fixture.h"

#include "game/addons/addonTutorial.h"
#include "game/data/tuning/balancing.h"
#include "game/data/models/modelEgg.h"
#include "game/data/stats/stattables.h"
#include "game/tutorial/tutorialobjects.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "game/views/care/svKitchen.h"
#include "game/widgets/infobubble.h"

namespace testmg {
namespace {

using game::views::svKitchen;

struct Kitchen : MgFixture {
    std::shared_ptr<svKitchen> room() const { return std::dynamic_pointer_cast<svKitchen>(s->sv); }
    // The egg is indifferent to tangelos (fruit, orange).
    void tastes(const char* like, const char* dislike) {
        egg->data.set("basePref", tbl({{"like", tbl({{like, true}})}, {"dislike", tbl({{dislike, true}})}, {"indifferent", tbl({})}}));
    }
    // Points of `turns` clockwise circles (on the screen) around the mouth, radius 150, from the left.
    std::vector<platform::Point> circles(double turns, double from = 5) const {
        std::vector<platform::Point> out;
        const double cx = room()->cx, cy = room()->cy;
        for (double d = from; d <= from + 360 * turns; d += 10) {
            const double t = (d - 180) * M_PI / 180;
            out.push_back({cx + 150 * std::cos(t), cy + 150 * std::sin(t)});
        }
        return out;
    }
    void enterKitchen(double count = 3) {
        give("fdtangelo", "food", count);
        enter("kitchen");
        ASSERT_TRUE(room()) << "the kitchen is the real room";
        openTab("food");
    }
    // Out of the shelf (past its close line, right of the egg), then round the path.
    void circle(const std::vector<platform::Point>& path) {
        dragItem("fdtangelo", {{room()->cx + 220, room()->cy + 20}}, false);
        follow(path);
    }
    void follow(const std::vector<platform::Point>& path) {
        for (const auto& p : path) step(TouchPhase::Moved, p.x, p.y);
    }
};

TEST_F(Kitchen, TwoCirclesOpenTheMouthAndADropOnItFeedsTheEgg) {
    record({"evtEggFeedingSuccess", "evtEggFeedingFailed", "evtItemUsed"});
    tastes("meat", "dairy");
    enterKitchen();
    const double food0 = egg->stat("food").toNumber();
    auto path = circles(2.1);
    circle(path);
    EXPECT_FALSE(s->mg) << "a food drag makes no microgame";
    EXPECT_EQ(room()->circmax, 2);
    EXPECT_EQ(room()->circcur, 2);
    EXPECT_GT(room()->readytimer, 0) << "the mouth is open";
    EXPECT_EQ(s->actor->getMood(), "eatWant");
    const auto m = mouthPoint();
    step(TouchPhase::Moved, m.x, m.y);
    step(TouchPhase::Ended, m.x, m.y);
    EXPECT_EQ(seen("evtEggFeedingSuccess"), 1);
    EXPECT_EQ(seen("evtEggFeedingFailed"), 0);
    EXPECT_EQ(countOf("fdtangelo"), 2);
    EXPECT_EQ(s->actor->getMood(), "eatHappy");
    EXPECT_EQ(egg->data["foodTracker"]["fdtangelo"]["count"].toNumber(), 1);
    // The sticker tracker counts the kitchen's feed: the stats page's favourite food.
    EXPECT_EQ(egg->data["foodsEaten"]["fdtangelo"].toNumber(0), 1);
    EXPECT_EQ(egg->getFavorites()["food"], Value("fdtangelo"));
    run(300);
    EXPECT_GT(egg->stat("food").toNumber(), food0);
    run(3000);
    EXPECT_EQ(s->actor->getMood(), "default");
}

// The hint finger fades in at the swirl, circles it clockwise (a quarter turn in 500 ms, radius
// 200) while the food is held, and fades out with the swirl at the drop.
TEST_F(Kitchen, TheHintFingerCirclesTheSwirlWhileFoodIsHeld) {
    enterKitchen();
    dragItem("fdtangelo", {{room()->cx + 220, room()->cy + 20}}, false);
    auto r = room();
    ASSERT_TRUE(r->swirl) << "the first drag event shows the swirl";
    ASSERT_TRUE(r->finger && r->finger->ui && r->finger->hand);
    run(300);
    EXPECT_EQ(r->finger->action, "circle");
    EXPECT_TRUE(r->finger->ui->isVisible());
    EXPECT_NEAR(r->finger->hand->alpha(), 1, 1e-6);
    auto angle = [&] {
        const double dx = r->finger->hand->x() - r->swirl->x(), dy = r->finger->hand->y() - r->swirl->y();
        EXPECT_NEAR(std::hypot(dx, dy), 200, 1e-6) << "on the circle round the swirl";
        return std::atan2(dy, dx) * 180 / M_PI;
    };
    const double a0 = angle();
    run(500);
    // y grows downward: a growing angle turns clockwise on the screen.
    EXPECT_NEAR(std::remainder(angle() - a0 - 90, 360), 0, 8);
    const auto p = r->swirl->localToContent(0, 0);
    step(TouchPhase::Ended, p.x + 300, p.y + 200);
    run(400);
    EXPECT_FALSE(r->swirl) << "the drop hides the swirl";
    EXPECT_EQ(r->finger->action, "none") << "the circle stopped and its fade-out ran";
    EXPECT_NEAR(r->finger->hand->alpha(), 0, 1e-6);
}

TEST_F(Kitchen, ADropOnTheBodyWithTheMouthShutSplatsAndDirtiesTheEgg) {
    record({"evtEggFeedingSuccess", "evtEggFeedingFailed"});
    tastes("meat", "dairy");
    enterKitchen();
    const double clean0 = egg->stat("clean1").toNumber() + egg->stat("clean2").toNumber() + egg->stat("clean3").toNumber() +
                          egg->stat("clean4").toNumber();
    auto at = eggPoint();
    at.y += 40;
    dragItem("fdtangelo", {{at.x + 200, at.y}, {at.x, at.y}});
    EXPECT_EQ(seen("evtEggFeedingFailed"), 1);
    EXPECT_EQ(countOf("fdtangelo"), 2) << "the splatted food is gone";
    EXPECT_EQ(s->actor->getMood(), "sadclosed");
    run(300);
    const double clean1 = egg->stat("clean1").toNumber() + egg->stat("clean2").toNumber() + egg->stat("clean3").toNumber() +
                          egg->stat("clean4").toNumber();
    EXPECT_LT(clean1, clean0);
}

// The kitchen with the shipped hint rules, every counted hint already seen but the splat's.
struct KitchenHints : Kitchen {
    void SetUp() override {
        addons::addonTutorial::registersGameRules() = true;
        Kitchen::SetUp();
        addons::addonTutorial::setProgress("FeedFailedTip", 0);
    }
    void TearDown() override {
        Kitchen::TearDown();
        addons::addonTutorial::registersGameRules() = false;
    }
};

// The first splat after the tutorial tells why the food was lost (the mouth opens only after the
// circles); later ones say nothing again.
TEST_F(KitchenHints, TheFirstSplatSaysTheFoodWantsTheCirclesFirst) {
    auto says = [] {
        auto o = tutorial::tutorialobjects::load();
        auto b = o ? o->zaruBubble : nullptr;
        return b && b->ui() && b->ui()->isVisible() && b->ui()->alpha() > 0 && b->text ? b->text->text : std::string();
    };
    tastes("meat", "dairy");
    enterKitchen();
    auto splat = [&] {
        auto at = eggPoint();
        at.y += 40;
        dragItem("fdtangelo", {{at.x + 200, at.y}, {at.x, at.y}});
    };
    // The shop-keeper comes in first; then his line stays for its time.
    auto within = [&](int ms, const std::function<bool()>& done) {
        for (int t = 0; t < ms && !done(); t += 100) run(100);
        return done();
    };
    splat();
    EXPECT_TRUE(within(8000, [&] { return says() == L("TUT_ZARU_FEED_FAILED"); })) << says();
    EXPECT_NE(L("TUT_ZARU_FEED_FAILED").find("circle"), std::string::npos) << "it names the circles";
    EXPECT_TRUE(within(20000, [&] { return says().empty(); })) << "the line goes after its time";
    openTab("food");
    splat();
    EXPECT_FALSE(within(8000, [&] { return !says().empty(); })) << "only the first splat speaks";
}

// With two circles needed: circles 2 and 3 open the mouth, 4 makes the egg dizzy, 5 sick; a drop
// on a dizzy egg dirties it but keeps the food.
TEST_F(Kitchen, CirclingOnMakesTheEggDizzyThenSick) {
    tastes("meat", "dairy");
    enterKitchen();
    auto path = circles(4.1);
    circle(path);
    EXPECT_TRUE(s->actor->isDizzy());
    EXPECT_EQ(room()->readytimer, 0);
    auto at = eggPoint();
    step(TouchPhase::Moved, at.x, at.y + 40);
    step(TouchPhase::Ended, at.x, at.y + 40);
    EXPECT_EQ(countOf("fdtangelo"), 3) << "a dizzy egg splats nothing";
    run(3500);
    EXPECT_FALSE(s->actor->isDizzy());
    openTab("food");
    path = circles(5.1);
    circle(path);
    EXPECT_TRUE(s->actor->isPuking());
    step(TouchPhase::Ended, 900, 100);
}

// Puking costs 5 % of the type's most health and 250 food (the tummy medicine is no item of the
// medicine table), and the egg cannot die while it pukes; outside the puking spell it can again.
TEST_F(Kitchen, PukingCostsHealthAndFoodAndHoldsOffDeathWhileItLasts) {
    tastes("meat", "dairy");
    enterKitchen();
    egg->data.set("hp", 6000);
    egg->data.set("food", 30000);
    run(100);
    const double maxhp = data::stats::stattables::getBody("normal")["maxhp"].toNumber();
    ASSERT_GT(maxhp, 0);
    auto path = circles(4.1);
    circle(path);
    ASSERT_TRUE(s->actor->isDizzy());
    step(TouchPhase::Ended, 900, 100);
    run(3500);
    openTab("food");
    const double hp = egg->data["hp"].toNumber(), food = egg->data["food"].toNumber();
    path = circles(5.1);
    circle(path);
    ASSERT_TRUE(s->actor->isPuking());
    EXPECT_TRUE(egg->data["immortal"].truthy()) << "no death while puking";
    run(50);  // the food change commits on the next frame
    EXPECT_NEAR(egg->data["hp"].toNumber(), hp - 0.05 * maxhp, 1);
    EXPECT_NEAR(egg->data["food"].toNumber(), food - 250, 5) << "250 and the few seconds' decay";
    step(TouchPhase::Ended, 900, 100);
    run(3500);
    EXPECT_FALSE(s->actor->isPuking());
    EXPECT_FALSE(egg->data["immortal"].truthy());
}

TEST_F(Kitchen, CounterClockwiseCirclingNeverOpensTheMouth) {
    tastes("meat", "dairy");
    enterKitchen();
    auto path = circles(3);
    std::reverse(path.begin(), path.end());
    circle(path);
    EXPECT_EQ(room()->circcur, 0);
    EXPECT_EQ(room()->readytimer, 0);
    step(TouchPhase::Ended, 900, 100);
}

// The busy clearing and the mood restores of a feed outlive the kitchen left at once.
TEST_F(Kitchen, TimersOutlivingTheKitchenDoNothing) {
    tastes("meat", "dairy");
    enterKitchen();
    auto path = circles(2.1);
    circle(path);
    const auto m = mouthPoint();
    step(TouchPhase::Moved, m.x, m.y);
    step(TouchPhase::Ended, m.x, m.y);
    ASSERT_EQ(countOf("fdtangelo"), 2);
    s->gotoRoom("bathroom", true);
    run(100);
    EXPECT_FALSE(s->actor->busy) << "cleared when the kitchen closed";
    EXPECT_FALSE(s->tmpDFN);
    s->actor->setMood("surprised");
    run(5500);
    EXPECT_EQ(s->actor->getMood(), "surprised") << "no restore from a closed kitchen";
    app->gotoView("views.vNursery");
    run(500);
}

TEST_F(Kitchen, CircleCountsThatAreNoWholeNumbersTakeTheShippedOnes) {
    Value b = data::balancing::B();
    struct Case {
        Value v;
        int want;
    };
    const Case cases[] = {{Value(2.5), 2}, {Value("3"), 2}, {Value(-1), 2}, {Value(1000), 2}, {Value(4), 4}, {Value(0), 0}};
    for (const auto& c : cases) {
        b.set("CIRCLE_COUNT_INDIFF", c.v);
        EXPECT_EQ(svKitchen::circlesFor(2), c.want) << c.v.toString();
    }
    b.set("CIRCLE_COUNT_INDIFF", 2);
}

}  // namespace
}  // namespace testmg
