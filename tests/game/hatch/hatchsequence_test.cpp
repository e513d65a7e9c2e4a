// The hatch sequence on the virtual clock of the started game: the scene built from its data, the
// script's order and times with a fake host, the delayed-action queue and the actions, the coins
// as presentation, destruction at awkward moments, and the finish inside the button's handler.
#include "game/dialogs/app_fixture.h"
#include "game/hatch/hatch_continue.h"

#include <cctype>
#include <map>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/comps/effects/BadgeReveal.h"
#include "game/comps/hud/BonusPanel.h"
#include "game/hatch/dialogHatch.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/data/models/modelSession.h"
#include "game/fx/partspincoin.h"
#include "game/hatch/hatchparticles.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/hatch/hatchscene.h"
#include "game/hatch/hatchscenedata.h"
#include "game/comps/hud/RewardBanner.h"
#include "game/comps/effects/SparkleText.h"
#include "game/hatch/hatchtitles.h"
#include "game/data/critters/critterData.h"
#include "game/comps/actor/critter.h"
#include "game/data/stats/stattables.h"
#include "game/util/l10n.h"
#include "platform/core/seams.h"
#include "platform/display/textobject.h"

namespace hatch {
platform::Value& debugHatchUnlockValues();
platform::Value& debugHatchBonusValues();
}  // namespace hatch

using namespace testdialogs;
using hatch::hatchscene;

namespace {

struct FakeHost : hatch::HatchHost {
    std::shared_ptr<tutorial::scriptplayer> player;
    int finishes = 0;
    std::function<void()> onFinish;
    std::shared_ptr<tutorial::scriptplayer> getPlayer() override { return player; }
    void finishHatch() override {
        ++finishes;
        if (onFinish) onFinish();
    }
};

const char* const kEvents[] = {"fadeInBG_done", "moveY_done", "shake_done", "glow_done", "glow_done2",
                               "congrats_done", "hatchrewardtext_done", "continuebutton1", "moveY_done2",
                               "unlockegg_fadeout_done", "continuebutton2", "hatchsequencefinished"};

struct HatchSequenceTest : AppFixture {
    FakeHost host;
    std::shared_ptr<hatchscene> scene;
    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<comps::critter> critter;
    Value args;
    std::vector<std::pair<std::string, double>> raises;  // event, ms since the start
    double t0 = 0;

    void TearDown() override {
        if (host.player) host.player->destroy();
        if (scene) scene->destroy();
        scene = nullptr;
        hatch::debugHatchUnlockValues() = Value();
        hatch::debugHatchBonusValues() = Value();
        AppFixture::TearDown();
    }
    static double now() { return platform::engine().clock.platformMs(); }
    // The scene of a fresh egg with the given rewards and unlock set; the script player started.
    bool inTutorial = false;  // the tutorial's hatch, which pays no rewards
    void build(Value rewards, Value unlocks = {}, bool play = true) {
        user()->sess("tutAll", inTutorial ? "" : "done");
        egg = watchedEgg("galaxy");
        ASSERT_TRUE(egg);
        critter = data::critters::getCritterFromEgg(egg.get(), true);
        ASSERT_TRUE(critter);
        makeScene(rewards, unlocks);
        if (!play) return;
        args = Value(platform::Table::make());
        args.set("scene", Value(std::static_pointer_cast<platform::Object>(scene)));
        host.player = tutorial::scriptplayer::create({hatch::hatchScript}, tbl({{"scriptargs", args}}));
        t0 = now();
        for (const char* e : kEvents)
            host.player->registerEvent(e, platform::fn([this](const platform::Args& a) -> Value {
                raises.emplace_back(a[0].toString(""), now() - t0);
                return {};
            }));
    }
    // The scene of the egg and its creature, hidden.
    void makeScene(Value rewards, Value unlocks = {}) {
        critter->ui->setVisible(false);
        auto parent = platform::display::newGroup(nullptr);
        scene = hatchscene::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(parent))},
                                        {"egg", Value(egg)},
                                        {"badge", tbl({{"final", tbl({{"grade", "A"}})}})},
                                        {"rewards", rewards},
                                        {"critter", Value(std::static_pointer_cast<platform::Object>(critter))},
                                        {"unlocks", unlocks}}),
                                   &host);
    }
    // Frames with the host's step: the scene's update after each.
    void frames(double ms) {
        const int n = static_cast<int>(std::ceil(ms / platform::engine().frames.frameMs()));
        for (int i = 0; i < n; ++i) {
            platform::engine().stepFrames(1);
            if (scene && !scene->destroyed()) scene->update();
        }
    }
    double raisedAt(const std::string& e) const {
        for (auto& [n, t] : raises)
            if (n == e) return t;
        return -1;
    }
    // Runs until the script offers the continue button with that event (or 40 s pass).
    void untilContinue(const std::string& ev) {
        for (int i = 0; i < 4000 && scene->continueEvent != ev; ++i) frames(10);
    }
    static Value rewardsOf(double hatchCoins, double care = 0, double golden = 0) {
        return tbl({{"hatch", tbl({{"amount", hatchCoins}})},
                    {"care", tbl({{"amount", care}})},
                    {"teamwork", tbl({{"amount", 0}})},
                    {"enchanted", tbl({{"amount", 0}})},
                    {"golden", tbl({{"amount", golden}})}});
    }
};

}  // namespace

TEST_F(HatchSequenceTest, TheSceneLoadsItsDataHiddenWithTheShellBelowTheScreen) {
    build(rewardsOf(100), {}, false);
    for (const char* name : {"BG", "god_rays", "unlockegg_glow"}) {
        auto o = scene->getObjectByName(name);
        ASSERT_TRUE(o) << name;
        EXPECT_FALSE(o->isVisible()) << name;
    }
    for (int n = 1; n <= 7; ++n) EXPECT_TRUE(scene->getObjectByName("layer2d_" + std::to_string(n))) << n;
    EXPECT_EQ(scene->cachedItems.masks.size(), 24u);
    EXPECT_EQ(scene->cachedItems.pieces.size(), 24u);
    auto shell = scene->getObjectByName("egg");
    ASSERT_TRUE(shell);
    EXPECT_DOUBLE_EQ(shell->xScale(), 0.7);
    EXPECT_DOUBLE_EQ(shell->y(), AS().height + shell->height() * 0.7 / 2 + 80);
    EXPECT_EQ(scene->getObjectByName("critter"), critter->ui);
    // The data as given: three rising systems with their exact speeds, 39-track bursts, ray 1's
    // fade-out ending at 0, 24 crack masks without a zero pivot.
    const auto& sys = hatch::data::HatchRisingSystem();
    ASSERT_EQ(sys.size(), 3u);
    EXPECT_EQ(sys[0].VEL, -320.0 / 7);
    EXPECT_EQ(sys[1].VEL, -256);
    EXPECT_EQ(sys[2].VEL, -3200.0 / 3);
    EXPECT_EQ((std::vector<int>{sys[0].NUM_PARTICLES, sys[1].NUM_PARTICLES, sys[2].NUM_PARTICLES}), (std::vector<int>{20, 15, 7}));
    for (auto tl : {hatch::data::hatchbursttimeline(), hatch::data::unlockbursttimeline()}) {
        ASSERT_EQ(tl.size(), 39u);
        EXPECT_EQ(tl[2].starttime, 600);
        EXPECT_EQ(tl[2].endtime, 0);
    }
    const auto& cracks = hatch::data::eggcrackmasks();
    ASSERT_EQ(cracks.masknames.size(), 24u);
    EXPECT_EQ(cracks.masknames[0], "art/eggmain/hatch/crackmask01.png");
    EXPECT_EQ(cracks.masknames[23], "art/eggmain/hatch/crackmask24.png");
    EXPECT_EQ(cracks.localpos[3], (std::pair<double, double>{47, -160}));
    for (auto [x, y] : cracks.localorigin) EXPECT_FALSE(x == 0 && y == 0);
}

TEST_F(HatchSequenceTest, LoadersFollowTheDescriptions) {
    build(rewardsOf(0), {}, false);
    struct Case {
        Value d;
        bool loaded;
        bool visible;
        const char* log;
    };
    const Case cases[] = {
        {tbl({{"type", "image"}, {"image", "art/menus/hatch/bghatch.png"}, {"pos", platform::arr({5, 6})}, {"x", 1}, {"alpha", 0}}), true, false, nullptr},
        {tbl({{"type", "image"}, {"image", "art/menus/hatch/bghatch.png"}, {"startvisible", true}, {"color", "nocolour"}}), true, true, nullptr},
        {tbl({{"type", "layer2d"}}), false, false, "no loader found for object in scene"},
        {tbl({{"type", "text"}, {"text", "hi"}, {"color", platform::arr({1, 0, 0, 1})}, {"startvisible", true}}), true, false, nullptr},
    };
    int i = 0;
    for (const auto& c : cases) {
        Value d = c.d;
        d.set("name", "case" + std::to_string(++i));
        scene->loadScene(platform::arr({d}));
        auto o = scene->getObjectByName(d["name"]);
        EXPECT_EQ(static_cast<bool>(o), c.loaded) << i;
        if (c.log) {
            EXPECT_TRUE(log.has(c.log)) << i;
        }
        if (!o) continue;
        EXPECT_EQ(o->isVisible(), c.visible) << i;
    }
    auto first = scene->getObjectByName("case1");
    EXPECT_DOUBLE_EQ(first->x(), 5);  // pos wins over x
    EXPECT_DOUBLE_EQ(first->alpha(), 0);
    EXPECT_EQ(scene->getObjectByName("case2")->userData()["eggColorR"], Value(1));  // unknown name: white

    // The platform's paints pass as given; a value that is no paint is logged and leaves the picture.
    const char* bg = "art/menus/hatch/bghatch.png";
    Value gradient = tbl({{"type", "gradient"}, {"color1", platform::arr({1, 0, 0, 1})}, {"color2", platform::arr({0, 0, 1, 1})}});
    scene->loadScene(platform::arr({tbl({{"type", "image"}, {"name", "painted"}, {"image", bg}, {"fill", gradient},
                                         {"stroke", platform::arr({0, 1, 0, 1})}, {"strokewidth", 3}}),
                                    tbl({{"type", "overlay"}, {"name", "plaid"}, {"image", bg}, {"fill", "plaid"}})}));
    auto painted = scene->getObjectByName("painted");
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->fill().kind, platform::Paint::Kind::Gradient);
    ASSERT_EQ(painted->stroke().kind, platform::Paint::Kind::Color);
    EXPECT_EQ(painted->stroke().color, (platform::Color{0, 1, 0, 1}));
    EXPECT_DOUBLE_EQ(painted->strokeWidth(), 3);
    auto plaid = scene->getObjectByName("plaid");
    ASSERT_TRUE(plaid);
    EXPECT_EQ(plaid->fill().kind, platform::Paint::Kind::Image);
    EXPECT_TRUE(log.has("fill of \"plaid\" is no paint"));
}

TEST_F(HatchSequenceTest, DelayedActionsRunLastQueuedFirstAtTheFirstUpdateDue) {
    build(rewardsOf(0), {}, false);
    auto bg = scene->getObjectByName("BG");
    scene->showObject("BG", tbl({{"delay", 0}}));
    EXPECT_FALSE(bg->isVisible());  // a delay of 0 still waits for the next update
    // Two due in the same frame: the one queued last runs first, so the earlier one wins.
    scene->setPosition("BG", tbl({{"x", 1}, {"delay", 30}}));
    scene->setPosition("BG", tbl({{"x", 2}, {"delay", 30}}));
    frames(20);
    EXPECT_TRUE(bg->isVisible());
    frames(40);
    EXPECT_DOUBLE_EQ(bg->x(), 1);
    scene->fadeInObject("BG", tbl({{"delay", 100}, {"time", 100}}));
    scene->clearDelayedActions();
    bg->setAlpha(0.25);
    frames(300);
    EXPECT_DOUBLE_EQ(bg->alpha(), 0.25);  // the cleared fade never started
}

#if HW_SEAM_CHECKS
// A step the verb table has no verb for, or with an option its verb does not take, is refused when
// it is queued (nothing runs when it comes due); a verb called with one faults as it runs.
TEST_F(HatchSequenceTest, AStepOutsideTheVerbTableOrItsOptionsIsRefusedNamingIt) {
    build(rewardsOf(0), {}, false);
    std::vector<std::string> seen;
    auto old = platform::seams::setFaultHandler([&](const std::string& m) { seen.push_back(m); });
    auto bg = scene->getObjectByName("BG");
    bg->setPosition(10, 10);
    struct Case {
        const char* verb;
        Value name, options;
        const char* message;  // a part of the first fault
    };
    const Case queuedSteps[] = {
        {"explodeShel", Value(), tbl({{"delay", 0}}), "hatch step \"explodeShel\" names no scene verb"},
        {"showObject", Value(), tbl({{"delay", 0}}), "hatch step \"showObject\" names no scene verb"},
        {"setPositon", Value("BG"), tbl({{"delay", 0}, {"x", 5}}), "hatch step \"setPositon\" on \"BG\" names no object verb"},
        {"fadeLayer", Value(), tbl({{"delay", 0}, {"layer", 1}, {"tme", 100}}),
         "options of \"hatch.fadeLayer\" have no \"tme\" (named by hatch step \"fadeLayer\""},
        // A horizontal move announces nothing: a done event on it would never come.
        {"moveObjectX", Value("BG"), tbl({{"delay", 0}, {"to", 5}, {"events", tbl({{"done", "x_done"}})}}),
         "options of \"hatch.moveObjectX\" have no \"events\" (named by hatch step \"moveObjectX\" on \"BG\""},
    };
    for (const auto& c : queuedSteps) {
        seen.clear();
        scene->addDelayedAction(c.verb, c.name, c.options);
        EXPECT_TRUE(scene->delayedActions.empty()) << c.verb;
        ASSERT_FALSE(seen.empty()) << c.verb;
        EXPECT_NE(seen.front().find(c.message), std::string::npos) << seen.front();
    }
    frames(100);
    EXPECT_DOUBLE_EQ(bg->x(), 10);
    // Called directly, the verb checks the same options as it runs.
    seen.clear();
    scene->setPosition("BG", tbl({{"xx", 5}}));
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.front().find("options of \"hatch.setPosition\" have no \"xx\""), std::string::npos) << seen.front();
    // A step that fits is queued and runs.
    seen.clear();
    scene->addDelayedAction("setPosition", "BG", tbl({{"delay", 0}, {"x", 5}}));
    frames(20);
    EXPECT_DOUBLE_EQ(bg->x(), 5);
    platform::seams::setFaultHandler(old);
    EXPECT_TRUE(seen.empty()) << seen.front();
}
#endif

TEST_F(HatchSequenceTest, ActionsEndExactlyAndTheSpinTurnsOnce) {
    build(rewardsOf(0), {}, false);
    auto bg = scene->getObjectByName("BG");
    bg->setPosition(100, 100);
    scene->moveObjectY("BG", tbl({{"to", 300}, {"time", 200}}));
    frames(100);
    EXPECT_NE(bg->y(), 300);
    frames(200);
    EXPECT_DOUBLE_EQ(bg->y(), 300);  // the move holds exactly its end
    scene->setShakeTranslation("BG", tbl({{"amplitude", 16}, {"frequency", 30}, {"decay", 5}, {"time", 300}}));
    frames(100);
    EXPECT_TRUE(bg->x() != 100 || bg->y() != 300);
    frames(300);
    EXPECT_DOUBLE_EQ(bg->x(), 100);  // the shake went back to where it started
    EXPECT_DOUBLE_EQ(bg->y(), 300);
    // A spin of 90 degrees a second turns 90 degrees in a second, not twice that.
    bg->setRotation(0);
    scene->animationRotationBySpeed("BG", tbl({{"to", 90}}));
    frames(1000);
    EXPECT_NEAR(bg->rotation(), 90, 4);
    scene->animationRotationBySpeed("BG", tbl({{"to", 0}}));
    const double stopped = bg->rotation();
    frames(200);
    EXPECT_DOUBLE_EQ(bg->rotation(), stopped);
}

TEST_F(HatchSequenceTest, BonusRowsAreTheNonZeroBonusesThenTheirTotal) {
    struct Case {
        double care, golden;
        std::vector<std::string> kinds;
        double total;
    };
    const Case cases[] = {{0, 0, {"reward_total"}, 0}, {50, 30, {"reward_care", "reward_goldenbed", "reward_total"}, 80}};
    for (const auto& c : cases) {
        build(rewardsOf(100, c.care, c.golden), {}, false);
        std::vector<std::string> kinds;
        for (Value r = scene->getNextBonusContent(); r.isTable(); r = scene->getNextBonusContent()) kinds.push_back(r["reward"].str());
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_DOUBLE_EQ(scene->totalBonuseEarned, c.total);
        if (c.care > 0) {
            EXPECT_EQ(scene->bonuses[1]["badge"], Value("A"));
        }
        scene->destroy();
    }
}

TEST_F(HatchSequenceTest, FlyingCoinsAddExactlyTheRowEvenWhenClearedMidFlight) {
    build(rewardsOf(0), {}, false);
    scene->setRewardTotal(0);
    scene->FlyCoinsToCounter(100);
    auto& f = scene->coinplaneinfo["emitter_flycoins_1"];
    EXPECT_EQ(f.planes, (std::vector<double>{16, 12, 12, 12, 12, 12, 12, 12}));
    frames(4000);
    EXPECT_DOUBLE_EQ(scene->bannerTotal(), 100);
    // Cleared while flying: the carriers still add their shares, at once.
    scene->FlyCoinsToCounter(7);
    EXPECT_EQ(scene->coinplaneinfo["emitter_flycoins_2"].planes.front(), 7);
    frames(300);
    scene->clearLayerParticles(7);
    frames(600);
    EXPECT_DOUBLE_EQ(scene->bannerTotal(), 107);
}

TEST_F(HatchSequenceTest, TheBurstsPiecesStartOverTheShellTheyWereCutFrom) {
    build(rewardsOf(0), {}, false);
    auto shell = scene->getObjectByName("egg");
    ASSERT_TRUE(shell);
    const auto centre = shell->localToContent(0, 0);
    const double w = shell->contentWidth();
    scene->explodeShell(tbl({{"layer", 7}}));
    auto l = scene->layer(7);
    ASSERT_TRUE(l);
    int pieces = 0;
    for (const auto& c : l->children()) {
        auto g = c->group();
        if (!g || g->numChildren() == 0) continue;
        // Each piece is a whole copy of the shell under its mask: at the burst it covers the shell.
        const auto b = g->child(1)->contentBounds();
        EXPECT_NEAR((b.xMin + b.xMax) / 2, centre.x, 1) << pieces;
        EXPECT_NEAR((b.yMin + b.yMax) / 2, centre.y, 1) << pieces;
        EXPECT_NEAR(b.width(), w, 1) << pieces;
        ++pieces;
    }
    EXPECT_EQ(pieces, 24);
}

TEST_F(HatchSequenceTest, TheShellsCoinsStayOnScreenLandAndShrinkAway) {
    build(rewardsOf(0), {}, false);
    scene->rewardCoin(tbl({{"count", 30}, {"layer", 4}}));
    auto l = scene->layer(4);
    ASSERT_TRUE(l);
    const auto& screen = AS().screen;
    size_t most = 0;
    for (int i = 0; i < 400; ++i) {  // 12 s
        frames(30);
        size_t coins = 0;
        for (const auto& c : l->children()) {
            auto coin = std::dynamic_pointer_cast<fx::partspincoin>(c);
            if (!coin) continue;
            ++coins;
            // Thrown every way, the box of the screen keeps them: none flies off above or below.
            ASSERT_GE(coin->y, screen.top - 10) << i;
            ASSERT_LE(coin->y, screen.top + screen.height + 10) << i;
        }
        most = std::max(most, coins);
    }
    EXPECT_EQ(most, 30u);
    // Each came to rest on the floor, shrank and died.
    for (const auto& c : l->children()) EXPECT_FALSE(std::dynamic_pointer_cast<fx::partspincoin>(c));
}

// Fault mended: the tutorial's hatch showed "Hatch Reward" and its bonus rows, which the tutorial
// never pays. It shows the creature and its grade only, and flies no coin to a banner.
TEST_F(HatchSequenceTest, TheTutorialsHatchShowsNoRewardItDoesNotPay) {
    inTutorial = true;
    build(rewardsOf(100, 50, 30));
    bool shown = false;
    for (int i = 0; i < 1500 && scene->continueEvent != "continuebutton2"; ++i) {
        frames(1);
        shown = shown || (scene->HatchRewardText && (scene->HatchRewardText->tick || scene->HatchRewardText->transitionDone)) ||
                (scene->RewardBanner && (scene->RewardBanner->inFadeInTransition || scene->RewardBanner->tick));
    }
    ASSERT_EQ(scene->continueEvent, "continuebutton2");
    EXPECT_FALSE(shown) << "no reward title, banner or bonus row";
    for (auto& [n, t] : raises) EXPECT_NE(n, "hatchrewardtext_done");
    EXPECT_DOUBLE_EQ(scene->bannerTotal(), 0);
    EXPECT_TRUE(critter->ui->isVisible());
}

TEST_F(HatchSequenceTest, WithoutUnlocksTheSequenceRunsInOrderAndEndsAtOnePress) {
    build(rewardsOf(100, 50, 30));
    untilContinue("continuebutton2");
    ASSERT_EQ(scene->continueEvent, "continuebutton2");
    // The events in the script's order, each when its wait and its animation have passed.
    std::vector<std::string> order;
    for (auto& [n, t] : raises) order.push_back(n);
    // The creature's glow (1000 ms) ends before the first title's wipe (100 + 1200 ms).
    EXPECT_EQ(order, (std::vector<std::string>{"fadeInBG_done", "moveY_done", "shake_done", "glow_done", "glow_done2",
                                               "congrats_done", "hatchrewardtext_done"}));
    struct Due {
        const char* ev;
        double ms;
    };
    // 200 + 700; + 2430; + 1000; + 300; glow + ~1 tick + 100 + 1200; the badge and title waits.
    for (const Due& d : {Due{"fadeInBG_done", 900}, Due{"moveY_done", 3330}, Due{"shake_done", 4330},
                         Due{"glow_done", 4630}, Due{"congrats_done", 5950}, Due{"hatchrewardtext_done", 11770}})
        EXPECT_NEAR(raisedAt(d.ev), d.ms, 80) << d.ev;
    // Two bonus rows and the total: two waits of 3800 after the first row at +2600.
    EXPECT_NEAR(now() - t0, 11770 + 500 + 900 + 1200 + 2 * 3800, 150);
    EXPECT_FALSE(scene->getObjectByName("egg")->isVisible());
    EXPECT_TRUE(critter->ui->isVisible());
    frames(4000);
    EXPECT_DOUBLE_EQ(scene->bannerTotal(), 100 + 50 + 30);  // the base and the two rows; the total row flies nothing
    scene->onContinue();
    EXPECT_EQ(host.finishes, 1);
    scene->onContinue();  // a second press in the same frame
    EXPECT_EQ(host.finishes, 1);
    frames(40);
    EXPECT_TRUE(host.player->finished());
}

// The script's badge step plays the reveal: the glow and the particles first, the badge 900 ms in,
// the timeline to its end; then the badge stays until the script hides it.
TEST_F(HatchSequenceTest, TheBadgeIsRevealedNotJustShown) {
    build(rewardsOf(100, 50));
    auto badge = scene->RevealBadge;
    ASSERT_TRUE(badge && badge->glow && badge->badge && badge->layer);
    bool glowBeforeBadge = false, particles = false, badgeSeen = false;
    double revealStart = -1, badgeAt = -1;
    for (int i = 0; i < 3000 && scene->continueEvent != "continuebutton1"; ++i) {
        frames(10);
        if (badge->timeline.running() && revealStart < 0) revealStart = now();
        if (badge->glow->isVisible() && !badge->badge->isVisible()) glowBeforeBadge = true;
        if (badge->layer->group()->isVisible() && badge->updateparticles) particles = true;
        if (badge->badge->isVisible() && !badgeSeen) {
            badgeSeen = true;
            badgeAt = now();
        }
    }
    ASSERT_GE(revealStart, 0) << "the reveal's timeline never ran";
    EXPECT_TRUE(glowBeforeBadge);
    EXPECT_TRUE(particles);
    ASSERT_TRUE(badgeSeen);
    EXPECT_NEAR(badgeAt - revealStart, 900, 60);
    EXPECT_TRUE(badge->completedtimeline);
}

TEST_F(HatchSequenceTest, ThreeUnlocksFollow400msApartEachPictureReplacingTheLast) {
    // The developer override replaces the dialog's set (development builds only).
    Log::debugLevel = Log::LEVEL_WARN;
    app->env = qvl1100::qvApplicationBase::ENV_DEV;
    hatch::debugHatchUnlockValues() = platform::arr({"PZ_PID_Sugar", "PZ_PID_NoSuchEgg", "PZ_PID_Coral", "PZ_PID_Pixie"});
    build(rewardsOf(100), tbl({{"PZ_PID_Golden", true}}));
    untilContinue("continuebutton1");
    ASSERT_EQ(scene->continueEvent, "continuebutton1");
    scene->onContinue();
    EXPECT_EQ(host.finishes, 0);  // the first press only leads on
    // Each unlock's picture replaces the one before; the first follows the glow, the others 400 ms apart.
    auto countPictures = [&] {
        int n = 0;
        for (int i = 1; i <= scene->ui->numChildren(); ++i)
            if (scene->ui->child(i)->userData()["eggName"] == Value("unlockegg")) ++n;
        for (int l = 1; l <= 7; ++l) {
            auto g = scene->layer(l)->group();
            for (int i = 1; i <= g->numChildren(); ++i)
                if (g->child(i)->userData()["eggName"] == Value("unlockegg")) ++n;
        }
        return n;
    };
    std::vector<double> pictures;
    platform::ImageObjectPtr last;
    for (int i = 0; i < 1500 && scene->continueEvent != "continuebutton2"; ++i) {
        frames(10);
        if (scene->unlockedegg != last && scene->unlockedegg) pictures.push_back(now());
        last = scene->unlockedegg;
        if (scene->unlockedegg) {
            EXPECT_LE(countPictures(), 1);
        }
    }
    frames(1000);
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NEAR(pictures[2] - pictures[1], 400, 40);
    // The panel names the last one; the one that is no egg type was skipped with a line.
    EXPECT_NE(scene->BonusPanel->unlockText->text().find(L("pixieEggType")), std::string::npos);
    EXPECT_TRUE(log.has("skipped unlock PZ_PID_NoSuchEgg"));
    EXPECT_TRUE(scene->unlockedegg);
    scene->onContinue();
    EXPECT_EQ(host.finishes, 1);
}

TEST_F(HatchSequenceTest, ClosingTheHostInAnyWaitEndsTheScriptAtTheNextTick) {
    // Moments inside the waits on the clock and on events.
    for (double at : {100.0, 600.0, 2000.0, 3400.0, 5000.0, 9000.0}) {
        raises.clear();
        build(rewardsOf(100, 50));
        frames(at);
        args.set("cancel", true);
        host.player->destroy();
        // What the script does shows in the sounds it queues and the rows it takes.
        const auto sounds = scene->sfxList.size();
        const int row = scene->BonusContentIndex;
        const bool banner = scene->RewardBanner->ui->isVisible();
        frames(20);
        EXPECT_TRUE(host.player->finished()) << at;
        frames(15000);
        EXPECT_EQ(scene->sfxList.size(), sounds) << at;
        EXPECT_EQ(scene->BonusContentIndex, row) << at;
        EXPECT_EQ(scene->RewardBanner->ui->isVisible(), banner) << at;
        EXPECT_TRUE(scene->continueEvent.empty()) << at;
        scene->destroy();
        host.player = nullptr;
    }
}

TEST_F(HatchSequenceTest, DestroyedInTheMiddleOfItsEffectsNothingFiresAfterwards) {
    // The coin shower, a title wipe, a delayed flight and a layer fade, each cut short.
    const std::vector<std::function<void(hatchscene&)>> starts = {
        [](hatchscene& s) { s.rewardCoin(tbl({{"count", 30}, {"layer", 4}})); },
        [](hatchscene& s) { s.showCongratText(tbl({{"events", tbl({{"done", "congrats_done"}})}})); },
        [](hatchscene& s) { s.animateCoinsToTotal(tbl({{"reward", "reward_care"}, {"amount", 50}})); },
        [](hatchscene& s) { s.fadeLayer(tbl({{"layer", 2}, {"from", 0}, {"to", 1}, {"time", 500}, {"events", tbl({{"done", "fadeInBG_done"}})}})); },
    };
    for (size_t i = 0; i < starts.size(); ++i) {
        raises.clear();
        build(rewardsOf(100));
        host.player->destroy();  // the script stays out of it; the host's player still answers
        host.player = tutorial::scriptplayer::create({}, {});
        for (const char* e : kEvents)
            host.player->registerEvent(e, platform::fn([this](const platform::Args& a) -> Value {
                raises.emplace_back(a[0].toString(""), now());
                return {};
            }));
        starts[i](*scene);
        frames(i == 2 ? 400 : 100);
        scene->destroy();
        frames(3000);
        EXPECT_TRUE(raises.empty()) << i;
    }
}

TEST_F(HatchSequenceTest, TheDialogFinishesInsideTheButtonsHandlerAndPaysOnce) {
    user()->sess("tutAll", "done");
    auto e = watchedEgg("galaxy");
    ASSERT_TRUE(e);
    const double coins = user()->getCoins();
    platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", e->_id}, {"skipGrow", true}}));
    auto d = std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog());
    ASSERT_TRUE(d && d->scene);
    double reward = 0;
    for (const char* k : {"hatch", "care", "teamwork", "golden", "enchanted"}) reward += d->rewardTable[k]["amount"].toNumber();
    auto s = d->scene;
    // The first hatch after the tutorial unlocks the sprout egg: its page comes after a first continue.
    testhatch::toLastContinue(s, run, [this, s] { tapOn(*s->ContinueButton); });
    ASSERT_EQ(s->continueEvent, "continuebutton2");
    run(1000);  // the button fades in: a button not yet seen takes no touch
    // Press and release on the button itself, and a second touch in the same frame.
    tapOn(*s->ContinueButton);
    tapOn(*s->ContinueButton);
    run(100);
    EXPECT_TRUE(d->destroyed());
    EXPECT_TRUE(s->destroyed());
    EXPECT_EQ(s->finishCalls, 1);
    EXPECT_DOUBLE_EQ(user()->getCoins(), coins + reward);
    EXPECT_EQ(app->getCurrentViewName(), "vBackyard");
}

// Closing the hatch or quitting the game in the middle of the sequence leaves no creature behind:
// not in the session, not on the stage, not alive.
TEST_F(HatchSequenceTest, LeftMidwayTheHatchLeavesNoCreatureAlive) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "closed");
        user()->sess("tutAll", "done");
        auto e = watchedEgg("galaxy");
        ASSERT_TRUE(e);
        platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", e->_id}, {"skipGrow", true}}));
        auto d = std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog());
        ASSERT_TRUE(d && d->critter);
        std::weak_ptr<comps::critter> made = d->critter;
        std::weak_ptr<platform::DisplayObject> ui = d->critter->ui;
        run(3000);
        ASSERT_TRUE(ui.lock() && !ui.lock()->isRemoved()) << "the creature waits in the scene";
        if (quit) platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationExit"}}));
        else addons::addonDialog::closeDialog(Value(d->id));
        run(100);
        EXPECT_TRUE(d->destroyed());
        d = nullptr;
        EXPECT_TRUE(data::models::appSession()["critter"].isNil());
        EXPECT_TRUE(made.expired()) << "the creature object lives on";
        if (auto left = ui.lock()) {
            EXPECT_TRUE(left->isRemoved()) << "its picture is still on the stage";
        }
    }
}

// The line under the congratulation names the hatched creature once in every language: the
// creature's title carries its personality's word, so no word of the line is said twice
// ("Süß Süßer Puffling", "かわいいタイプのかわいいパフリング" were).
TEST_F(HatchSequenceTest, TheHatchedLineNamesTheCreatureOnceInEveryLanguage) {
    egg = watchedEgg("normal");
    ASSERT_TRUE(egg);
    const auto& types = data::stats::stattables::lookupTypes();
    const auto& perst = data::stats::stattables::lookupPerst();
    const char* const languages[] = {"de", "en", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"};
    // Words split at spaces and marks; "süß" and "süßer" are one word said twice.
    auto words = [](const std::string& s) {
        std::vector<std::string> out;
        std::string w;
        for (size_t i = 0; i <= s.size(); ++i) {
            const char c = i < s.size() ? s[i] : ' ';
            if (c == ' ' || c == '!' || c == ':' || c == ',' || c == '?') {
                if (!w.empty()) out.push_back(w);
                w.clear();
            } else {
                w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        return out;
    };
    size_t n = 0;
    for (const char* code : languages) {
        ASSERT_TRUE(util::l10n::load(code));
        for (size_t k = 0; k < perst.size(); ++k, ++n) {
            const std::string type = types[n % types.size()], personality = perst[k];
            SCOPED_TRACE(std::string(code) + " " + type + personality);
            egg->data.set("eggtype", type);
            egg->data.set("person", tbl({{personality, 100}}));
            critter = data::critters::getCritterFromEgg(egg.get(), true);
            ASSERT_TRUE(critter);
            makeScene(rewardsOf(10));
            ASSERT_TRUE(scene && scene->YouHatchedText && scene->YouHatchedText->text);
            const std::string line = scene->YouHatchedText->text->text();
            const std::string title = L("critTitle_" + type + personality), word = L(personality + "Perst");
            ASSERT_NE(title, "critTitle_" + type + personality);
            const size_t at = line.find(title);
            EXPECT_NE(at, std::string::npos) << line;
            EXPECT_EQ(line.find(title, at + 1), std::string::npos) << line;
            const size_t said = line.find(word);
            if (said != std::string::npos) {
                EXPECT_EQ(line.find(word, said + 1), std::string::npos) << line;
            }
            const auto w = words(line);
            for (size_t i = 0; i < w.size(); ++i)
                for (size_t j = i + 1; j < w.size(); ++j) {
                    const std::string& shorter = w[i].size() <= w[j].size() ? w[i] : w[j];
                    const std::string& longer = w[i].size() <= w[j].size() ? w[j] : w[i];
                    EXPECT_FALSE(shorter.size() >= 3 && longer.compare(0, shorter.size(), shorter) == 0) << line;
                }
            EXPECT_EQ(line.find("(\uAC00)"), std::string::npos) << line;
            scene->destroy();
            scene = nullptr;
            critter = nullptr;
        }
    }
    ASSERT_TRUE(util::l10n::load("en"));
}
