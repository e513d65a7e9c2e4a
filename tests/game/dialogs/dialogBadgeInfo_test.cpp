// The badge card built from the badge's state at opening (complete or in progress), its rewards
// laid from the right, the close button and the back key; the medal's progress sector and its
// redraws.
#include "game/dialogs/app_fixture.h"

#include "game/app/Application.h"
#include "game/addons/addonProgression.h"
#include "game/comps/dialogs/dialogBadgeInfo.h"
#include "game/comps/hud/dynamicbadge.h"
#include "game/comps/hud/progressbar.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/data/models/modelUser.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"
#include "platform/display/image.h"

using namespace testdialogs;
using comps::dialogBadgeInfo;
using comps::dynamicbadge;

namespace {

// Checks the badge card and the medal on it with two badges made for the test. SetUp loads them as
// the AchievementData module and records star as completed for the user, so star opens complete
// and carer in progress. Both use one status callback that reads current and total when called, so
// a test can change the progress under a live medal and see when the medal looks again. open notes
// in keys what the dialog passes to its callback. The sector test needs no game and checks the
// geometry alone.
constexpr double kDone = 1767225600;  // 2026-01-01 00:00 UTC

struct BadgeInfoTest : AppFixture {
    std::vector<std::string> keys;
    // 3 of 7 is about 0.43. The completed star reports the same figures, so a card that went by
    // them would show its progress as 0.43 and not 1.
    double current = 3, total = 7;
    void SetUp() override {
        AppFixture::SetUp();
        Value threeRewards = platform::arr({tbl({{"item", "coins"}, {"quantity", 50}}),
                                            tbl({{"item", "charms"}, {"quantity", 2}}),
                                            tbl({{"item", "ticket"}, {"quantity", 1}})});
        auto status = platform::fn([this](const platform::Args&) -> Value { return platform::arr({current, total}); });
        Value badges = tbl({{"carer", tbl({{"type", "badge"},
                                           {"title", "Carer"},
                                           {"incomplete", "Feed your eggs seven times."},
                                           {"complete", "You fed your eggs seven times."},
                                           {"icon", "art/global_assets/icon/icon_heart.png"},
                                           {"rewards", threeRewards},
                                           {"statusCallback", status}})},
                            {"star", tbl({{"type", "badge"},
                                          {"title", "Star"},
                                          {"incomplete", "Shine."},
                                          {"complete", "You shone."},
                                          {"rewards", platform::arr({tbl({{"item", "coins"}, {"quantity", 10}})})},
                                          {"statusCallback", status}})}});
        platform::modules().setLoaded("AchievementData", tbl({{"badges", badges}}));
        // Only star has an entry here, and that entry makes it complete, whatever its status
        // callback says.
        user()->data.set("achievements", tbl({{"star", tbl({{"completionDate", kDone}, {"state", "completed"}})}}));
    }
    void TearDown() override {
        // The badge table holds a callback that captures this fixture, so it must not stay loaded
        // after the test.
        platform::modules().clearLoaded("AchievementData");
        AppFixture::TearDown();
    }
    static std::shared_ptr<data::models::modelUser> user() { return data::models::sessionUser(); }
    std::shared_ptr<dialogBadgeInfo> open(const char* badge, bool suppressClose = false) {
        auto o = addons::addonDialog::openDialog(
            Value("dialogBadgeInfo"), tbl({{"badge", badge},
                                           {"suppressClose", suppressClose},
                                           {"callback", platform::fn([this](const platform::Args& a) -> Value {
                                                // The key is the second argument. A call without one
                                                // is noted as an empty string, so it still counts as
                                                // a call.
                                                keys.push_back(a.size() > 1 ? a[1].toString("") : "");
                                                return {};
                                            })}}));
        run(50);
        return std::dynamic_pointer_cast<dialogBadgeInfo>(o.dialog);
    }
    // A reward counts as greyed when its icon carries a fill effect; one without an icon does not.
    static bool desaturated(const std::shared_ptr<comps::rewardicon>& r) {
        return r->icon && r->icon->fillEffect() != nullptr;
    }
};

}  // namespace

TEST_F(BadgeInfoTest, ACompleteAndAnUnfinishedBadgeShowTheirOwnState) {
    auto d = open("star");
    ASSERT_TRUE(d && d->dbg);
    EXPECT_TRUE(d->complete);
    EXPECT_EQ(d->dbg->file(), "art/menus/achievements/popup_bdg_description_completed.png");
    EXPECT_TRUE(d->glow);
    EXPECT_TRUE(d->ribbon && d->completedOn && d->checkmark);
    ASSERT_TRUE(d->date);
    // Both sides use dateText, so this checks that the stored completion date is the one shown,
    // not how it is written.
    EXPECT_EQ(d->date->text(), dialogBadgeInfo::dateText(kDone));
    EXPECT_EQ(d->dateOutline.size(), 8u);
    EXPECT_FALSE(d->bar);
    EXPECT_EQ(d->description->text(), "You shone.");
    ASSERT_EQ(d->rewards.size(), 1u);
    // The reward of a completed badge is greyed, while those of the unfinished badge below keep
    // their colours.
    EXPECT_TRUE(desaturated(d->rewards[0]));
    // Completion overrides the 3 of 7 that the status callback would give.
    EXPECT_DOUBLE_EQ(d->badge->lastProgress, 1);
    addons::addonDialog::closeDialog(Value(d->id));

    d = open("carer");
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->complete);
    EXPECT_EQ(d->dbg->file(), "art/menus/achievements/popup_bdg_description.png");
    EXPECT_FALSE(d->glow || d->ribbon || d->checkmark || d->date);
    ASSERT_TRUE(d->bar);
    EXPECT_NEAR(d->bar->fraction, 3.0 / 7, 1e-9);
    EXPECT_EQ(d->description->text(), "Feed your eggs seven times.");
    EXPECT_NEAR(d->badge->lastProgress, 3.0 / 7, 1e-9);
    // Three rewards from right to left, the first against the right reference.
    ASSERT_EQ(d->rewards.size(), 3u);
    for (auto& r : d->rewards) EXPECT_FALSE(desaturated(r));
    // Positions are centres, so the first reward sits half its width left of the right reference.
    // Each step to the next is one full width plus the spacing, further to the left.
    const double bw = d->rewards[0]->box->width();
    EXPECT_NEAR(d->rewards[0]->ui->x(), d->left + dialogBadgeInfo::REWARDS_RIGHT - bw / 2, 1e-6);
    EXPECT_NEAR(d->rewards[0]->ui->x() - d->rewards[1]->ui->x(), bw + dialogBadgeInfo::REWARDS_SPACING, 1e-6);
    EXPECT_GT(d->rewards[1]->ui->x(), d->rewards[2]->ui->x());
    // The title and the description stand right of the medal.
    const double medalRight = d->badge->ui->contentBounds().xMax;
    // One unit of tolerance, as the bounds need not meet exactly.
    EXPECT_GE(d->title->contentBounds().xMin, medalRight - 1);
    EXPECT_GE(d->description->contentBounds().xMin, medalRight - 1);
}

TEST_F(BadgeInfoTest, TheCloseButtonCallsBackButTheBackKeyClosesDirectly) {
    auto d = open("carer");
    ASSERT_TRUE(d && d->closeButton && d->closeButton->ui);
    auto cb = d->closeButton->ui->contentBounds();
    // The button sits in the card's top right corner: their right edges agree here and their top
    // edges on the next line, each within one unit.
    EXPECT_NEAR(cb.xMax, d->dbg->contentBounds().xMax, 1);
    EXPECT_NEAR(cb.yMin, d->dbg->contentBounds().yMin, 1);
    tapOn(*d->closeButton->ui);
    run(300);
    EXPECT_TRUE(d->destroyed());
    EXPECT_EQ(keys, std::vector<std::string>{"cancel"});

    // With suppressClose the card has no close button, so the back key is the way out.
    d = open("carer", true);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->closeButton);
    backKey();
    run(300);
    EXPECT_TRUE(d->destroyed());
    // Still the single "cancel" from the first dialog.
    EXPECT_EQ(keys.size(), 1u);  // no callback from the back key
}

// The points are x and y in turn, starting with the centre (0, 0) and the middle of the top edge
// (0, -100), with y growing downwards. The sector fills a square of half side 100, so each corner
// that the sweep has passed becomes a point of its own.
TEST(DynamicBadgeSector, StartsAtTwelveAndTurnsClockwiseThroughTheCorners) {
    struct Case {
        double p;
        std::vector<double> points;
    };
    // Half the square's diagonal, about 141.4, is the radius that reaches the corners. For 0.1 the
    // angle is 36 degrees, and sin(36°) times 141.4 gives x of about 83.1 with y on the top edge.
    // For 0.9 it is 324 degrees, which mirrors this to -83.1 after all four corners.
    const double s = std::sqrt(2.0) * 100;
    const Case cases[] = {
        {0.1, {0, 0, 0, -100, std::sin(0.2 * M_PI) * s, -100}},
        {0.5, {0, 0, 0, -100, 100, -100, 100, 100, 0, 100}},
        {0.9, {0, 0, 0, -100, 100, -100, 100, 100, -100, 100, -100, -100, std::sin(1.8 * M_PI) * s, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        auto pts = dynamicbadge::sectorPoints(c.p, 100, 100);
        // The sizes must agree before the loop reads both lists by one index.
        ASSERT_EQ(pts.size(), c.points.size());
        for (size_t i = 0; i < pts.size(); ++i) EXPECT_NEAR(pts[i], c.points[i], 1e-6) << i;
    }
}

TEST_F(BadgeInfoTest, AMedalRedrawsForItsOwnBadgeOnlyAndOnlyWhenItFollowsProgress) {
    auto follow = dynamicbadge::create(tbl({{"badge", "carer"}, {"width", 128}}));
    auto fixed = dynamicbadge::create(tbl({{"badge", "carer"}, {"width", 128}, {"ignoreProgress", true}}));
    ASSERT_TRUE(follow && fixed);
    EXPECT_TRUE(follow->polygon);  // 3 of 7: a sector on the normal frame
    EXPECT_EQ(follow->bg->file(), "art/menus/achievements/bdg_frame_normal_256.png");
    // The frame art is 256 wide and 128 was asked for, hence a scale of one half.
    EXPECT_NEAR(follow->ui->xScale(), 0.5, 1e-9);
    // The callback now gives 5 of 7, but a medal keeps what it last drew until an event for its
    // own badge arrives.
    current = 5;
    platform::runtime().dispatchEvent(tbl({{"name", "evtAchBadgeProgress"}, {"badge", "star"}}));
    // Twice the redraw delay of 100 ms, so a redraw wrongly set off by star's event would have
    // happened by now.
    run(200);
    EXPECT_NEAR(follow->lastProgress, 3.0 / 7, 1e-9);
    platform::runtime().dispatchEvent(tbl({{"name", "evtAchBadgeProgress"}, {"badge", "carer"}}));
    run(50);
    EXPECT_NEAR(follow->lastProgress, 3.0 / 7, 1e-9);  // 100 ms later
    // Now 150 ms after the event, past the delay, so the redraw has read the new count.
    run(100);
    EXPECT_NEAR(follow->lastProgress, 5.0 / 7, 1e-9);
    // ignoreProgress does not blank the medal: it read 3 of 7 when created and keeps it through
    // the event.
    EXPECT_NEAR(fixed->lastProgress, 3.0 / 7, 1e-9);
    // With nothing done yet, a new medal gets the no-progress frame and no sector, and it is
    // greyed because allowDesaturation is set.
    current = 0;
    auto grey = dynamicbadge::create(tbl({{"badge", "carer"}, {"width", 256}, {"allowDesaturation", true}}));
    EXPECT_EQ(grey->bg->file(), "art/menus/achievements/bdg_frame_noprogress_256.png");
    EXPECT_FALSE(grey->polygon);
    EXPECT_TRUE(grey->bg->fillEffect());
    // Destroyed before its badge's event goes out, so a listener left behind would act on a medal
    // that is gone.
    follow->destroy();
    platform::runtime().dispatchEvent(tbl({{"name", "evtAchBadgeComplete"}, {"badge", "carer"}}));
    run(200);  // a destroyed medal ignores it
    // These medals were created outside a dialog, so no closing dialog removes them and the test
    // does it itself.
    fixed->destroy();
    grey->destroy();
}
