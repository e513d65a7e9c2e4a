#include "game/uiservices/sharePictures.h"

#include <gtest/gtest.h>

#include "game/data/items/dbmanager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/data_fixture.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"
#include "platform/display/image.h"
#include "game/data/models/modelEgg.h"
#include "game/util/l10n.h"

#include <functional>

using platform::Value;
namespace sp = util::sharePictures;

namespace {

struct ShareTest : testdata::DataFixture {
    std::vector<std::string> saved;
    std::vector<Value> shared, events;
    void SetUp() override {
        DataFixture::SetUp();
        platform::display::reset();
        sp::resetServices();
        sp::Services& s = sp::services();
        s.friendCode = [] { return std::string("AB12CD"); };
        s.save = [this](const platform::GroupPtr&, const std::string& f) {
            saved.push_back(f);
            return true;
        };
        s.share = [this](const Value& o) {
            shared.push_back(o);
            return true;
        };
        s.hideLoad = [] {};
        s.analytics = [this](const std::string& e, const Value& d) { events.push_back(platform::tbl({{"event", Value(e)}, {"data", d}})); };
    }
    void TearDown() override {
        sp::resetServices();
        platform::display::reset();
        DataFixture::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform::engine().clock.advance(50);
            platform::engine().timers.step(platform::engine().clock.platformMs());
        }
    }
    void answer(const char* action) { shared.back()["listener"].call({platform::tbl({{"action", Value(action)}})}); }
};

TEST_F(ShareTest, ADoublePressSharesOnce) {
    EXPECT_TRUE(sp::shareReferralCodeNative(platform::tbl({{"view", Value("vAdoption")}})));
    EXPECT_FALSE(sp::shareReferralCodeNative(platform::tbl({{"view", Value("vAdoption")}})));
    frames(3);
    EXPECT_EQ(saved, (std::vector<std::string>{sp::kReferral}));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0]["image"]["filename"], Value(sp::kReferral));
    EXPECT_EQ(shared[0]["image"]["baseDir"], Value("documents"));
    EXPECT_FALSE(shared[0]["message"].str().empty());
    EXPECT_TRUE(sp::waitingForShareSheet());
    answer("sent");
    EXPECT_FALSE(sp::waitingForShareSheet());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["data"]["sent"], Value(true));
    EXPECT_EQ(events[0]["data"]["view"], Value("vAdoption"));
}

TEST_F(ShareTest, ACancelledShareReportsNotSent) {
    sp::shareReferralCodeNative(platform::tbl({{"view", Value("vShelf")}}));
    frames(3);
    answer("cancelled");
    EXPECT_EQ(events[0]["data"]["sent"], Value(false));
    EXPECT_TRUE(sp::shareReferralCodeNative(platform::tbl()));  // the next share may start
}

TEST_F(ShareTest, AnUnsavedPictureStillSharesTheText) {
    sp::services().save = [](const platform::GroupPtr&, const std::string&) { return false; };
    sp::shareReferralCodeNative(platform::tbl());
    frames(3);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_TRUE(shared[0]["image"].isNil());
}

}  // namespace

namespace {

// Texts of a picture's group, in drawing order.
std::vector<std::string> texts(const platform::GroupPtr& g) {
    std::vector<std::string> out;
    for (int i = 1; i <= g->numChildren(); ++i)
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(g->child(i))) out.push_back(t->text());
    return out;
}

TEST_F(ShareTest, MinigameScoreGroupsItsDigitsAndShowsTheDifficultyTile) {
    sp::shareMinigameScore(platform::tbl({{"score", Value(1234567)}, {"view", Value("eggbalance")}, {"difficulty", Value("medium")}}));
    auto pic = sp::lastPicture();
    ASSERT_TRUE(pic);
    auto t = texts(pic);
    EXPECT_NE(std::find(t.begin(), t.end(), "1,234,567"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "REFERRAL_DIFFICULTY_MEDIUM"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "MINIGAME_DISPLAY_NAME_EGG_BALANCE"), t.end());
    frames(3);
    EXPECT_EQ(saved, (std::vector<std::string>{sp::kMinigame}));
    answer("sent");
    sp::shareMinigameScore(platform::tbl({{"score", Value(50)}, {"view", Value("vuvirezu")}}));
    auto single = texts(sp::lastPicture());
    EXPECT_EQ(std::count_if(single.begin(), single.end(), [](const std::string& s) { return s.rfind("REFERRAL_DIFFICULTY", 0) == 0; }), 0);
}

}  // namespace

namespace {

// Every object of a picture, depth first.
void each(const platform::DisplayObjectPtr& o, const std::function<void(const platform::DisplayObjectPtr&)>& f) {
    f(o);
    if (o->isGroup())
        for (const auto& c : static_cast<const platform::Group&>(*o).children()) each(c, f);
}
std::vector<std::string> images(const platform::GroupPtr& g) {
    std::vector<std::string> out;
    each(g, [&](const platform::DisplayObjectPtr& o) {
        if (auto i = std::dynamic_pointer_cast<platform::ImageObject>(o)) out.push_back(i->file());
    });
    return out;
}
bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// In English the score's title takes two lines: both stay clear of the score box under them;
// the friend code's message keeps inside the photo's box, off its border.
TEST_F(ShareTest, TheTitlesAndTheMessageStayClearOfTheirBoxes) {
    util::l10n::load("en");
    sp::shareMinigameScore(platform::tbl({{"score", Value(1234567)}, {"view", Value("eggbalance")}, {"difficulty", Value("medium")}}));
    auto pic = sp::lastPicture();
    ASSERT_TRUE(pic);
    platform::DisplayObjectPtr title, box;
    each(pic, [&](const platform::DisplayObjectPtr& o) {
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o); t && t->text().find("beat") != std::string::npos) title = o;
        if (auto i = std::dynamic_pointer_cast<platform::ImageObject>(o); i && i->file() == "art/menus/hatch/bx_hatch_rewards.png") box = o;
    });
    ASSERT_TRUE(title && box);
    ASSERT_GT(title->contentHeight(), 1.5 * 45) << "two lines";
    EXPECT_LE(title->contentBounds().yMax, box->contentBounds().yMin) << "the box covers the title's last line";
    frames(3);
    answer("sent");
    sp::shareReferralCodeNative(platform::tbl({{"context", Value("shareFriendCode")}, {"view", Value("t")}}));
    auto code = sp::lastPicture();
    ASSERT_TRUE(code);
    platform::DisplayObjectPtr photo, message;
    each(code, [&](const platform::DisplayObjectPtr& o) {
        if (std::dynamic_pointer_cast<platform::ImageObject>(o)) photo = o;
        if (std::dynamic_pointer_cast<platform::TextObject>(o)) message = o;
    });
    ASSERT_TRUE(photo && message);
    const auto p = photo->contentBounds(), m = message->contentBounds();
    EXPECT_GE(m.xMin, p.xMin + 0.09 * p.width()) << "the message starts on the box's border";
    EXPECT_LE(m.xMax, p.xMax - 0.09 * p.width());
    frames(3);
    answer("sent");
    util::l10n::reset();
}

TEST_F(ShareTest, GradeBadgesByGrade) {
    struct Case {
        const char *grade, *file;
    } cases[] = {{"AA", "mpda_aa"}, {"A", "mpda_a"}, {"B", "mpda_b"}, {"C", "mpda_c"}, {"D", "mpda_f"}, {"F", "mpda_f"}, {"", "mpda_f"}};
    for (const auto& c : cases)
        EXPECT_EQ(sp::gradeBadgeImage(c.grade), std::string("art/books/scrapbook/") + c.file + ".png") << c.grade;
}

TEST_F(ShareTest, MomentPicturesSaveUnderTheirNamesWithTheirHosts) {
    // The hatched egg: its creature's title and the grade badge beside it, the pig wizard below.
    Value def = data::models::modelEgg::getCopyOfDefault();
    def.set("eggtype", "sprout");
    auto egg = data::models::modelEgg::create(platform::tbl({{"ornew", true}, {"_id", "share-egg"}, {"default", def}}));
    egg->loadFromTable();
    ASSERT_TRUE(sp::shareEggHatched(platform::tbl({{"egg", Value(egg)}, {"hatchbadge", platform::tbl({{"final", platform::tbl({{"grade", "B"}})}})}, {"view", "vHatch"}})));
    auto pic = sp::lastPicture();
    ASSERT_TRUE(pic);
    auto t = texts(pic);
    EXPECT_TRUE(has(t, "REFERRAL_HATCHED"));
    // The subtitle is the creature's title alone: the title names the personality already.
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& s) { return s.rfind("critTitle_sprout", 0) == 0 && s.back() == '!'; }));
    EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](const std::string& s) { return s.find("Perst") != std::string::npos; }));
    auto im = images(pic);
    EXPECT_TRUE(has(im, "art/books/scrapbook/mpda_b.png"));
    EXPECT_TRUE(has(im, "art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png"));
    EXPECT_TRUE(has(im, "art/global_assets/animation/vfx_spinner.png"));
    frames(3);
    answer("sent");

    // The unlocked egg at its last stage; the actor goes with the picture.
    ASSERT_TRUE(sp::shareUnlocks(platform::tbl({{"unlocks", platform::arr({"PZ_PID_Sugar"})}, {"view", "vHatch"}})));
    pic = sp::lastPicture();
    EXPECT_TRUE(has(texts(pic), "itm_PZ_PID_Sugar"));
    frames(3);
    answer("sent");

    // The badge, twice its size, with the second wizard.
    ASSERT_TRUE(sp::shareAchievement(platform::tbl({{"badgeicon", "art/books/scrapbook/mpda_aa.png"}, {"view", "vStickers"}})));
    pic = sp::lastPicture();
    im = images(pic);
    EXPECT_TRUE(has(im, "art/npc/rezidida/still1.png"));
    EXPECT_FALSE(has(im, "art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png"));
    frames(3);
    answer("cancelled");

    // The lake: no host, the scroll frame; an unknown gift shows no icon and breaks nothing.
    ASSERT_TRUE(sp::shareLakeGift(platform::tbl({{"gift", platform::tbl({{"itemid", "no_such_item"}, {"db", "food"}})}, {"view", "vLake"}})));
    pic = sp::lastPicture();
    im = images(pic);
    EXPECT_FALSE(has(im, "art/npc/rezidida/still1.png"));
    EXPECT_FALSE(has(im, "art/menus/hatch/bx_hatch_bonus.png")) << "the lake's own frame";
    frames(3);
    EXPECT_EQ(saved, (std::vector<std::string>{sp::kHatching, sp::kUnlocks, sp::kAchievement, sp::kLakeGift}));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2]["data"]["sent"], Value(false));
    EXPECT_TRUE(sp::waitingForShareSheet());
    EXPECT_FALSE(sp::shareAchievement(platform::tbl({{"badgeicon", "x.png"}}))) << "one share at a time";
}

// The wizards' gifts: an egg wearing the known gifts with its body and face hidden, the limited-gift
// bubble and the pig wizard; an unknown gift is passed over.
TEST_F(ShareTest, WizardGiftsShowOnlyTheWornGifts) {
    comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
    ASSERT_TRUE(sp::shareWizardGifts(platform::tbl({{"rewards", platform::arr({platform::tbl({{"item", "htpartyhat"}}),
                                                                               platform::tbl({{"item", "no_such_gift"}})})},
                                                    {"view", "vGifts"}})));
    auto pic = sp::lastPicture();
    ASSERT_TRUE(pic);
    EXPECT_TRUE(has(texts(pic), "REFERRAL_GIFTS"));
    bool bubbleText = false;
    each(pic, [&](const platform::DisplayObjectPtr& o) {
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o))
            bubbleText = bubbleText || t->text().find("REFERRAL_GIFTS_LIMITED") != std::string::npos;
    });
    EXPECT_TRUE(bubbleText);
    EXPECT_TRUE(has(images(pic), "art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png"));
    int shownGifts = 0, shownBodies = 0;
    each(pic, [&](const platform::DisplayObjectPtr& o) {
        bool visible = true;
        for (auto p = o.get(); p; p = p->parent().get()) visible = visible && p->isVisible();
        if (!visible) return;
        if (o->userData()["pdat"]["id"].toString() == "htpartyhat") ++shownGifts;
        if (o->name == "body" || o->name == "eyes" || o->name == "mouth") ++shownBodies;
    });
    EXPECT_EQ(shownGifts, 1);
    EXPECT_EQ(shownBodies, 0);
    frames(3);
    EXPECT_EQ(saved, (std::vector<std::string>{sp::kWizardGifts}));
    answer("sent");
}

}  // namespace
