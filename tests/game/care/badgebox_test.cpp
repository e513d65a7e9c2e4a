// The badge box on the started game: the badges' places, the glowing badge placed by a touch
// without its popup, the attention setting, the popup's text by state, and rewards given once.
#include "game/care/care_fixture.h"

#include <functional>

#include "game/addons/addonAchievementTracker.h"
#include "game/widgets/popups/base.h"
#include "game/views/collections/vBadgeBox.h"
#include "platform/display/textobject.h"
#include "platform/text/text.h"

namespace testcare {
namespace {

using game::views::vBadgeBox;

struct BadgeBox : CareFixture {
    addons::addonAchievementTracker& tracker() { return *app->achievements; }
    // The badge completed (and, with collect, its rewards handed out as the wizard does).
    void complete(const std::string& id, bool collect) {
        const Value def = addons::addonAchievementTracker::badges()[Value(id)];
        tracker().updateProgress(id, def["total"].toNumber(1));
        if (tracker().getBadgeState(id).empty()) tracker().badgeCompleted(id);
        if (collect) tracker().collectBadgeRewards(id);
    }
    std::shared_ptr<vBadgeBox> box() {
        app->gotoView("views.vBadgeBox");
        run(500);
        return std::dynamic_pointer_cast<vBadgeBox>(app->currentView);
    }
    static platform::Point centre(const platform::DisplayObjectPtr& o) {
        const auto b = o->contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    // The popup's child of that name, at any depth, or null.
    static platform::DisplayObjectPtr popupChild(const std::string& name) {
        auto g = std::dynamic_pointer_cast<platform::Group>(popups::getActivePopup());
        std::function<platform::DisplayObjectPtr(const platform::GroupPtr&)> walk = [&](const platform::GroupPtr& gr) -> platform::DisplayObjectPtr {
            for (const auto& c : gr->children()) {
                if (c->name == name) return c;
                if (auto cg = std::dynamic_pointer_cast<platform::Group>(c))
                    if (auto f = walk(cg)) return f;
            }
            return nullptr;
        };
        return g ? walk(g) : nullptr;
    }
    std::string popupText(const std::string& child) const {
        auto p = popups::getActivePopup();
        auto g = p ? std::dynamic_pointer_cast<platform::Group>(p) : nullptr;
        std::string out;
        std::function<void(const platform::GroupPtr&)> walk = [&](const platform::GroupPtr& gr) {
            for (const auto& c : gr->children()) {
                if (c->name == child)
                    if (auto t = std::dynamic_pointer_cast<platform::TextObject>(c)) out = t->text();
                if (auto cg = std::dynamic_pointer_cast<platform::Group>(c)) walk(cg);
            }
        };
        if (g) walk(g);
        return out;
    }
};

TEST_F(BadgeBox, BadgesStandByTheirOrderFiveToARow) {
    struct Case { int order, row, col; };
    for (const Case c : {Case{1, 0, 0}, Case{5, 0, 4}, Case{6, 1, 0}, Case{15, 2, 4}}) {
        EXPECT_EQ(vBadgeBox::cellOf(c.order), std::make_pair(c.row, c.col)) << c.order;
    }
    auto b = box();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->achievements.size(), 15u);
    EXPECT_LT(b->achievements["stickemup"].button->x(), b->achievements["bookworm"].button->x());
    EXPECT_NEAR(b->achievements["eggbuddies"].button->x(), b->achievements["stickemup"].button->x(), 1) << "order 6 under order 1";
    EXPECT_GT(b->achievements["eggbuddies"].button->y(), b->achievements["stickemup"].button->y());
    EXPECT_EQ(vBadgeBox::findNextAchievementFromOrder(5).first, "eggbuddies");
    EXPECT_EQ(vBadgeBox::findPrevAchievementFromOrder(1).first, "");
    EXPECT_EQ(b->newBadges, 0);
}

// Two glowing badges: a touch places each without opening its popup; the mark goes off only after
// the second; a later tap opens the popup with the completion text.
TEST_F(BadgeBox, TouchingAGlowingBadgePlacesItAndTheLastTakesTheMarkOff) {
    complete("stickemup", true);
    complete("bookworm", true);
    app->manager->setLSItem("badgesAttIcon", Value(3));
    auto b = box();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->newBadges, 2);
    for (const char* id : {"stickemup", "bookworm"}) {
        ASSERT_TRUE(b->achievements[id].glow) << id;
        const auto at = centre(b->achievements[id].button);
        tap(at.x, at.y);
        run(50);
        EXPECT_EQ(tracker().getBadgeState(id), "pinned") << id;
        EXPECT_FALSE(popups::getActivePopup()) << "placing opens nothing";
        EXPECT_FALSE(b->achievements[id].glow);
        EXPECT_EQ(app->manager->getLSItem("badgesAttIcon"), Value(std::string(id) == "bookworm" ? 1 : 3)) << id;
    }
    run(600);
    const auto at = centre(b->achievements["stickemup"].button);
    tap(at.x, at.y);
    run(600);
    ASSERT_TRUE(popups::getActivePopup());
    EXPECT_EQ(popupText("desc"), addons::addonAchievementTracker::badges()["stickemup"]["complete"].toString());
}

// A completed badge waits for the wizard: it looks like an incomplete one and its popup says so.
TEST_F(BadgeBox, ACompletedBadgeLooksIncompleteAndSaysTheWizardBringsItsRewards) {
    complete("bookworm", false);
    app->manager->setLSItem("badgesAttIcon", Value(2));
    auto b = box();
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->achievements["bookworm"].glow);
    const auto at = centre(b->achievements["bookworm"].button);
    tap(at.x, at.y);
    run(600);
    ASSERT_TRUE(popups::getActivePopup());
    const auto def = addons::addonAchievementTracker::badges()["bookworm"];
    EXPECT_EQ(popupText("desc"), def["incomplete"].toString() + " " + L("BADGEBOX_REZIDIDA"));
    EXPECT_EQ(app->manager->getLSItem("badgesAttIcon"), Value(2)) << "nothing glows: the mark is left alone";
}

// The rewards are handed out once, however often the collection is asked for.
TEST_F(BadgeBox, ABadgesRewardsAreGivenOnce) {
    const double before = user()->getCharms();
    complete("stickemup", true);
    tracker().collectBadgeRewards("stickemup");
    EXPECT_EQ(user()->getCharms(), before + 3);
    tracker().pinBadge("stickemup");
    tracker().collectBadgeRewards("stickemup");
    EXPECT_EQ(user()->getCharms(), before + 3);
}

// The goal shows every line, however long (the longest goal with the wizard's line waiting for the
// rewards), and the rewards stand under it inside the popup.
TEST_F(BadgeBox, ThePopupsGoalShowsEveryLineAboveTheRewards) {
    complete("stickemup", false);
    for (const char* id : {"stickemup", "heart3x", "egghead"}) {
        auto b = box();
        ASSERT_TRUE(b);
        const auto at = centre(b->achievements[id].button);
        tap(at.x, at.y);
        run(600);
        ASSERT_TRUE(popups::getActivePopup()) << id;
        auto desc = popupChild("desc"), rewardText = popupChild("rewardText"), rewards = popupChild("rewards"),
             bg = popupChild("background");
        ASSERT_TRUE(desc && rewardText && rewards && bg) << id;
        auto text = std::dynamic_pointer_cast<platform::TextObject>(desc);
        ASSERT_TRUE(text) << id;
        const auto whole = platform::text::layout(text->text(), text->font(), text->size(), text->boxWidth(), 0);
        EXPECT_EQ(text->layout().lines.size(), whole.lines.size()) << id << ": no line of the goal is cut";
        EXPECT_GE(rewardText->contentBounds().yMin, desc->contentBounds().yMax) << id;
        EXPECT_LE(rewards->contentBounds().yMax, bg->contentBounds().yMax) << id << ": the rewards inside the popup";
        backKey();
        run(600);
    }
}

// Each badge, a silhouette until it is pinned, carries its name under it, within its column and
// clear of the next row's badges.
TEST_F(BadgeBox, EveryBadgeShowsItsNameUnderIt) {
    auto b = box();
    ASSERT_TRUE(b);
    const double cell = b->achievements["bookworm"].button->x() - b->achievements["stickemup"].button->x();
    for (const auto& [id, badge] : b->achievements) {
        ASSERT_TRUE(badge.label) << id;
        EXPECT_EQ(badge.label->text(), addons::addonAchievementTracker::badges()[Value(id)]["title"].toString()) << id;
        EXPECT_TRUE(badge.label->isVisible());
        const auto lb = badge.label->contentBounds(), bb = badge.button->contentBounds();
        EXPECT_GE(lb.yMin, bb.yMax - 1) << id << ": under the badge";
        EXPECT_LE(lb.width(), cell) << id << ": within its column";
        for (const auto& [other, o] : b->achievements) {
            const auto ob = o.button->contentBounds();
            const bool meet = lb.xMin < ob.xMax && ob.xMin < lb.xMax && lb.yMin < ob.yMax && ob.yMin < lb.yMax;
            EXPECT_FALSE(meet && other != id) << id << "'s name under the badge " << other;
        }
    }
}

}  // namespace
}  // namespace testcare
