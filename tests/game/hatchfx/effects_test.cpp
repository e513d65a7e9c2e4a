// The ribbon trail, the fight cloud, the countdown and the hatch tuning table.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/comps/hud/BonusPanel.h"
#include "platform/render/capture.h"
#include "game/comps/weather/BrawlCloud.h"
#include "game/comps/weather/DustCloud.h"
#include "game/comps/effects/confettivfx.h"
#include "platform/physics/physics.h"
#include "game/comps/effects/TrailLineVFX.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"

using platform::tbl;
using platform::Value;

namespace {

// Plays the hatch effects on the engine's virtual clock and compares what they leave on the
// display with worked numbers. Set-up rebuilds the shared state in order: engine and display
// first, then globals and screen metrics, then the random source, the tuning table and the trail
// maker. A test then creates one effect, steps frames or calls its update by hand, and reads
// positions, alphas, scales and callback times. Frames last a thirtieth of a second here, so times
// are checked to within about one frame.
struct EffectsTest : ::testing::Test {
    void SetUp() override {
        platform::engine().reset();
        platform::display::reset();
        platform::display::attachToEngine();
        qvl1000::resetGlobals();
        AS().refresh();
        util::installRandom();
        data::resetTweakHatchSequence();
        comps::TrailLineVFX::registerMaker();  // as the game does at start
    }
    void TearDown() override {
        platform::engine().reset();
        platform::display::reset();
        qvl1000::resetGlobals();
    }
    // Children are numbered from 1 and come in drawing order. A target that lives in the same
    // group is in the list too, so a caller has to drop it.
    static std::vector<double> alphas(const platform::GroupPtr& g) {
        std::vector<double> out;
        for (int i = 1; i <= g->numChildren(); ++i) out.push_back(g->child(i)->alpha());
        return out;
    }
};

// The travel hint's settings.
Value travelTrail(const platform::GroupPtr& g, const platform::DisplayObjectPtr& target) {
    // With line_alpha_decay 0.5 the segments start at 1, 0.5 and 0. With alpha_decay 0.1 a resting
    // head loses a tenth of its alpha each second. The two zero decays keep damping and thickness
    // the same along the trail.
    return tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                {"target", Value(std::static_pointer_cast<platform::Object>(target))},
                {"maxlines", 10},
                {"thickness", 8},
                {"damping", 0.2},
                {"line_damping_decay", 0},
                {"alpha_decay", 0.1},
                {"line_alpha_decay", 0.5},
                {"line_thickness_decay", 0}});
}

TEST_F(EffectsTest, AMovingTrailShowsTwoSegmentsThenAlternatesDrawnAndPulledNodes) {
    auto g = platform::display::newGroup();
    auto finger = platform::display::newRect(g, 100, 100, 4, 4);
    comps::TrailLineVFX trail(travelTrail(g, finger));
    finger->setPosition(200, 100);
    trail.update(1 / 30.0);  // away from (0, 0): moving on the first frame
    EXPECT_EQ(trail.headalpha, 1);
    // Segments 1 to 9: 1, 0.5, 0, then node 4 skipped (and pulled onto node 3), 0, skipped, ...
    auto a = alphas(g);
    // The target plus six lines: ten nodes make nine segments, and 1, 2, 3, 5, 7 and 9 are drawn
    // while 4, 6 and 8 are skipped.
    ASSERT_EQ(a.size(), 1u + 6u);
    // The last child is the finger, whose own alpha is no part of the ribbon.
    EXPECT_EQ(std::vector<double>(a.begin(), a.end() - 1), (std::vector<double>{1, 0.5, 0, 0, 0, 0}));
    EXPECT_EQ(g->child(g->numChildren()).get(), finger.get());  // the target stays in front of its lines
    // The vector counts from 0, so index 3 is node 4, the first skipped one, and index 2 is node
    // 3.
    EXPECT_EQ(trail.trailPoints[3].x, trail.trailPoints[2].x);
    // Standing still: the head fades by 0.1 a second and the nodes close in.
    for (int i = 0; i < 30; ++i) trail.update(1 / 30.0);
    // Thirty updates of 1/30 s add up to one second: 1 - 0.1 = 0.9. The tolerance takes up the
    // rounding of the repeated sum.
    EXPECT_NEAR(trail.headalpha, 0.9, 1e-9);
    EXPECT_NEAR(trail.trailPoints[1].x, 200, 1);
    finger->setPosition(210, 100);
    trail.update(1 / 30.0);
    // One moving frame brings the head straight back to full alpha; there is no gradual return.
    EXPECT_EQ(trail.headalpha, 1);
}

TEST_F(EffectsTest, TrailDampingsStayAboveZeroAndOneNodeDrawsNothing) {
    comps::TrailLineVFX defaults(tbl());
    ASSERT_EQ(defaults.trailPoints.size(), 10u);
    EXPECT_EQ(defaults.trailPoints[0].dampening, 1);
    EXPECT_NEAR(defaults.trailPoints[1].dampening, 0.3, 1e-12);
    // Only the first two nodes are pinned to numbers. The others must just stay within (0, 1],
    // however far down the chain they are.
    for (auto& n : defaults.trailPoints) {
        EXPECT_GT(n.dampening, 0);
        EXPECT_LE(n.dampening, 1);
    }
    auto g = platform::display::newGroup();
    // The target here is a plain table with x and y, so a trail can follow something that is not a
    // display object. A segment needs two nodes, and with one the group stays empty.
    comps::TrailLineVFX one(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))}, {"maxlines", 1},
                                 {"target", tbl({{"x", 5}, {"y", 5}})}}));
    one.update(0.1);
    EXPECT_EQ(g->numChildren(), 0);
}

TEST_F(EffectsTest, TravelWithALineTrailDrawsTheRibbonBehindTheFinger) {
    auto fx = addons::addonDisplayEffects::create();
    auto id = fx->travel(tbl({{"sourcex", 100}, {"sourcey", 100}, {"x", 500}, {"y", 300}, {"time", 300}, {"useLineTrail", true}}));
    ASSERT_TRUE(id);
    auto rec = fx->GetEffect(*id).first;
    ASSERT_EQ(rec->subEffects.size(), 1u);
    // The ribbon is an effect of its own with its own id. The travel record holds only that id, so
    // the trail is looked up through the same GetEffect.
    auto trail = fx->GetEffect(rec->subEffects[0]).first;
    ASSERT_TRUE(trail && trail->ribbon);
    EXPECT_EQ(trail->effect, "linetrail");
    // Each round first advances the engine and then the effects, so the update works with the
    // state of the frame just stepped.
    for (int i = 0; i < 20; ++i) {
        platform::engine().stepFrame();
        fx->update();
    }
    // The finger is in front of its lines.
    auto g = rec->effectGroup;
    EXPECT_EQ(g->child(g->numChildren()).get(), rec->image.get());
    EXPECT_GT(g->numChildren(), 1);
    fx->destroy();
}

TEST_F(EffectsTest, TheBrawlEndsOnceWithItsEggIdEvenWhenATouchStopsItEarly) {
    std::vector<Value> over;
    std::vector<double> at;
    platform::runtime().addEventListener(comps::BrawlCloud::kOverEvent, [&](const Value& e) -> Value {
        over.push_back(e["eggid"]);
        at.push_back(platform::engine().clock.platformMs());
        return {};
    });
    auto cloud = comps::BrawlCloud::create(tbl({{"brawlX", 480}, {"brawlY", 320}}));
    EXPECT_FALSE(cloud->group->isVisible());
    cloud->startAnimating(Value("egg7"));
    // 180 frames are six seconds, enough to pass the end at 5.5 s and to show a second event if
    // one were sent.
    platform::engine().stepFrames(30 * 6);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].str(), "egg7");
    // The event can only go out on a frame, so 34 ms allows one frame of 33.3 ms.
    EXPECT_NEAR(at[0], 5500, 34);
    EXPECT_FALSE(cloud->group->isVisible());
    // Early stop by touch: the five-second stop no longer fires a second, id-less event.
    over.clear();
    // The same cloud is started again, so the event has to carry the new id and nothing kept from
    // the first run.
    cloud->startAnimating(Value("egg8"));
    platform::engine().stepFrames(30);
    cloud->touch(tbl({{"phase", "ended"}}));
    // Seven more seconds run well past the point where the untouched brawl would have ended, so a
    // leftover timer would show up as a second entry.
    platform::engine().stepFrames(30 * 7);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].str(), "egg8");
    // No puff keeps moving once hidden.
    double x = cloud->medium[0]->x();
    // The exact comparison holds only if no movement is still running on the hidden puff.
    platform::engine().stepFrames(30);
    EXPECT_EQ(cloud->medium[0]->x(), x);
    cloud->destroy();
}

TEST_F(EffectsTest, TheCountdownFadesInAndFinishesOnceAfterItsFiveFrames) {
    int finished = 0;
    double at = 0;
    auto g = platform::display::newGroup();
    auto sprite = comps::countdownAnimation::play(g, [&] {
        ++finished;
        at = platform::engine().clock.platformMs();
    });
    ASSERT_TRUE(sprite);
    // Read before any frame has run: the sprite starts transparent and the fade needs the clock to
    // move.
    EXPECT_EQ(sprite->alpha(), 0);
    EXPECT_DOUBLE_EQ(sprite->x(), AS().w50);
    EXPECT_DOUBLE_EQ(sprite->y(), AS().h30 - 20);
    platform::engine().stepFrames(16);  // 533 ms
    EXPECT_EQ(sprite->alpha(), 1);
    EXPECT_EQ(sprite->frame(), 1);  // still the three
    // With the 16 frames before, the clock reaches about 4533 ms, past the finish near 3745 ms, so
    // a second call of the callback would be counted.
    platform::engine().stepFrames(30 * 4);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(at, 3745, 34);
    // The sprite takes itself out of its group when it finishes; the caller has nothing to remove.
    EXPECT_EQ(g->numChildren(), 0);
}

TEST_F(EffectsTest, TheTuningTableHoldsItsValuesAsGiven) {
    const Value& t = data::TweakHatchSequence();
    // An exact count, so adding or dropping a key in the table means changing this number too.
    EXPECT_EQ(t.table()->keyedSize(), 205u);
    // Some rows are plain numbers and others are worked out from the screen metrics, which is why
    // the fixture refreshes those before it resets the table.
    struct Row {
        const char* key;
        double value;
    } rows[] = {{"EggRiseTime", 2430},       {"EggExplodeShellDelay", 1},        {"HatchRayBurstTimeScale", 0.8},
                {"UnlockRayBurstTimeScale", 0.57}, {"FlyCoinsNoFlyCount", 7},     {"RBPartLineSpawnWidthScale", 0.8},
                {"GradeBadgePositionX", AS().w70}, {"HatchRewardTextPositionY", AS().h10 - 25},
                {"RewardBannerPositionY", AS().h20 - 10}, {"SparkleTextPartAlphaRate", -0.01}};
    for (const auto& r : rows) EXPECT_DOUBLE_EQ(data::tweak(r.key), r.value) << r.key;
    // Tables count from 1: this is the first component of the second colour. It is kept as 9 and
    // not brought into 0 to 1, unlike the banner colour below, which is stored as a fraction of
    // 255.
    EXPECT_EQ(t["RBPartTrailTintColors"][2][1].toNumber(), 9);
    EXPECT_DOUBLE_EQ(t["RewardBannerTextHitColor"][1].toNumber(), 59.0 / 255);
    EXPECT_EQ(t["CongratTextFont"].str(), t["RewardBannerTextFont"].str());
}

}  // namespace

namespace {

TEST_F(EffectsTest, ConfettiFliesFromTheCornersAndResetPutsItBackInactive) {
    auto parent = platform::display::newGroup();
    // Without a parent there is nothing to build into, and create answers null instead of an empty
    // effect.
    EXPECT_EQ(comps::confettivfx::create(tbl()), nullptr);
    auto c = comps::confettivfx::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(parent))}}));
    ASSERT_TRUE(c);
    // Two sides of 55 pieces each: indices 0 to 54 start at the left edge and 55 to 109 at the
    // right.
    ASSERT_EQ(c->confetti.size(), 110u);
    ASSERT_EQ(c->smoke.size(), 16u);
    const auto& s = AS().screen;
    for (size_t i = 0; i < c->confetti.size(); ++i) {
        auto& p = c->confetti[i];
        ASSERT_TRUE(p.body);
        EXPECT_FALSE(p.body->isActive());
        EXPECT_TRUE(p.body->isSensor());
        EXPECT_FALSE(p.object->isVisible());
        EXPECT_EQ(p.object->x(), i < 55 ? s.left : s.left + s.width) << i;
        // The last five of each side are streamers, so 50 to 54 and 105 to 109.
        EXPECT_EQ(p.streamer, i % 55 >= 50) << i;
    }
    c->play(false);
    // No engine frame runs here, so the test steps the physics world itself and then calls the
    // frame handler, in that order, for one second in all.
    for (int i = 0; i < 30; ++i) {
        platform::physics::world().step(1 / 30.0);
        c->enterFrame();
    }
    // The left side flies right and up, the right side left.
    EXPECT_GT(c->confetti[0].object->x(), s.left);
    EXPECT_LT(c->confetti[0].object->y(), s.top + s.height);
    // Index 60 is on the right side (60 >= 55) and is an ordinary piece, since 60 % 55 = 5.
    EXPECT_LT(c->confetti[60].object->x(), s.left + s.width);
    EXPECT_TRUE(c->attached());
    c->reset();
    EXPECT_FALSE(c->attached());
    for (auto& p : c->confetti) {
        EXPECT_FALSE(p.body->isActive());
        EXPECT_FALSE(p.object->isVisible());
        EXPECT_EQ(p.object->y(), s.top + s.height);
    }
    EXPECT_EQ(c->smoke[3].image->xScale(), 0.1);
    // Played again after the reset, so the next line removes a group whose handler is attached.
    c->play(false);
    c->group->removeSelf();  // detaches the frame handler at once
    EXPECT_FALSE(c->attached());
    // The physics world is shared by the whole process and the fixture's tear-down does not stop
    // it.
    platform::physics::world().stop();
}

}  // namespace

namespace {

// Adds a bonus panel that is already fading in. The panel is made after the base set-up and
// destroyed before the base tear-down, because it needs the engine and display that those two
// reset.
struct BonusPanelTest : EffectsTest {
    std::shared_ptr<comps::BonusPanel> panel;
    void SetUp() override {
        EffectsTest::SetUp();
        panel = comps::BonusPanel::create(tbl({{"x", 480}, {"y", 540}}));
        panel->fadein();
    }
    void TearDown() override {
        panel->destroy();
        EffectsTest::TearDown();
    }
    // Rounds up to whole frames: 220 ms is 6.6 frames, so seven are stepped and about 233 ms pass.
    static void ms(double t) { platform::engine().stepFrames(static_cast<int64_t>(std::ceil(t / (1000.0 / 30)))); }
};

TEST_F(BonusPanelTest, ABonusPopsItsPictureAndShowsItsAmount) {
    panel->setContent(tbl({{"reward", "reward_care"}, {"amount", 250}, {"badge", "B"}}));
    ASSERT_TRUE(panel->picture);  // the content was transparent: set up at once
    EXPECT_NEAR(panel->picture->xScale(), 0.1, 1e-9);
    ms(200);
    EXPECT_NEAR(panel->picture->xScale(), 1.7, 0.05);
    ms(220);
    EXPECT_NEAR(panel->picture->xScale(), 1, 1e-9);
    EXPECT_TRUE(panel->amount->isVisible());
    EXPECT_EQ(panel->amount->text(), "+250");
    EXPECT_FALSE(panel->centredAmount->isVisible());
    // The castle pops to 0.85 and settles at 0.5.
    panel->setContent(tbl({{"reward", "reward_enchantedcastle"}, {"amount", 12500}}));
    ms(400);  // the old content fades out; the new is set up in that frame
    EXPECT_NEAR(panel->picture->xScale(), 0.1, 1e-9);
    ms(200);
    // The pop keeps its proportion to the resting size: 1.7 times 0.5 is 0.85.
    EXPECT_NEAR(panel->picture->xScale(), 0.85, 0.03);
    ms(220);
    EXPECT_NEAR(panel->picture->xScale(), 0.5, 1e-9);
    EXPECT_EQ(panel->amount->text(), "+12,500");
}

// Every bonus row's picture is drawn art, none a stand-in: the grade badge, the teamwork icon,
// the castle's island and the golden bed.
TEST_F(BonusPanelTest, EveryBonusRowShowsItsOwnPicture) {
    const char* kinds[] = {"reward_care", "reward_teamwork", "reward_enchantedcastle", "reward_goldenbed"};
    for (const char* k : kinds) {
        SCOPED_TRACE(k);
        panel->setContent(tbl({{"reward", k}, {"amount", 10}, {"badge", "A"}}));
        // The first content is set up at once and later ones only after the old content has faded;
        // 400 ms covers both cases.
        ms(400);
        ASSERT_TRUE(panel->picture);
        EXPECT_FALSE(panel->picture->isMissing());
        ms(600);
        // Pictures are written only when the variable names a directory, one file per row such as
        // reward_care.png. The 600 ms before it let the pop settle first.
        if (const char* dir = std::getenv("HW_BONUS_SHOTS"))
            platform::render::writeScreenshot(std::string(dir) + "/" + k + ".png");
    }
}

TEST_F(BonusPanelTest, TheTotalIsCentredWithoutAPictureAndALaterSwapWins) {
    panel->setContent(tbl({{"reward", "reward_teamwork"}, {"amount", 5}}));
    ms(500);
    panel->setContent(tbl({{"reward", "reward_goldenbed"}, {"amount", 6}}));
    // 100 ms falls inside the fade-out, so the golden bed is still waiting to be set up when the
    // total replaces it.
    ms(100);
    panel->setContent(tbl({{"reward", "reward_total"}, {"amount", 11}}));  // cancels the swap under way
    ms(900);
    EXPECT_FALSE(panel->picture);
    EXPECT_TRUE(panel->centredAmount->isVisible());
    EXPECT_EQ(panel->centredAmount->text(), "+11");
    EXPECT_EQ(panel->content->alpha(), 1);
    // With no picture to start from, the emit position is the point the panel was created at.
    auto at = panel->getEmitPosition();
    EXPECT_DOUBLE_EQ(at.x, 480);
    EXPECT_DOUBLE_EQ(at.y, 540);
    // A reward with no known row has to hide the texts left from the total, not keep showing +11.
    panel->setContent(tbl({{"reward", "reward_unknown"}}));
    ms(900);
    for (auto& t : {panel->title, panel->amount, panel->centredTitle, panel->unlockText, panel->centredAmount})
        EXPECT_FALSE(t->isVisible());
}

}  // namespace
