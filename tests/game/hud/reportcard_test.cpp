// The report card: counts and grades per row, red labels, the columns of a shared egg seen by
// its second owner, the partner's name and the stamp.
#include "hud_fixture.h"

#include "game/comps/dialogs/ReportCard.h"
#include "game/services/hudCommon.h"

using namespace testhud;
namespace rc = comps::ReportCard;

namespace {

Value grades(double tantrums, double feral = 0) {
    Value l = platform::arr({1, 0, 0});
    return tbl({{"checkpoints", 4}, {"mood", l}, {"energy", l}, {"food", l}, {"clean", l}, {"sick", 0},
                {"tantrum", tantrums}, {"feral", feral}, {"death", 0}});
}

struct ReportCardTest : HudFixture {
    std::shared_ptr<data::models::modelEgg> egg;
    void SetUp() override {
        HudFixture::SetUp();
        egg = watchedEgg();
        ASSERT_TRUE(egg);
        comps::hud::nestara().set("userName", "Me");
    }
    void TearDown() override {
        egg = nullptr;
        HudFixture::TearDown();
    }
};

TEST(ReportCardCells, CountsGradesAndRed) {
    EXPECT_EQ(rc::cellText("tantrum", tbl({{"count", 3}})), "x3");
    EXPECT_EQ(rc::cellText("death", tbl({{"count", "lots"}})), "x0");
    EXPECT_EQ(rc::cellText("mood", tbl({{"grade", "A"}})), "A");
    EXPECT_EQ(rc::cellText("mood", tbl({{"grade", "<script>"}})), "?");
    EXPECT_TRUE(rc::isRed(platform::arr({0.9, 0.2, 0.1})));
    EXPECT_FALSE(rc::isRed(platform::arr({0.9, 0.5, 0.1})));
    EXPECT_FALSE(rc::isRed(platform::arr({"red", 0, 0})));
}

TEST_F(ReportCardTest, ASingleEggShowsItsCountsAndGrades) {
    egg->data.set("grades", platform::arr({grades(3)}));
    auto card = rc::create(tbl({{"egg", Value(egg)}}));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->multiplayer);
    ASSERT_EQ(card->ownCells.size(), 8u);
    EXPECT_EQ(card->ownCells[5]->text(), "x3");  // tantrum
    for (int i = 0; i < 5; ++i) EXPECT_NE(card->ownCells[i]->text().rfind("x", 0), 0u) << i;
    EXPECT_TRUE(card->partnerCells.empty());
    EXPECT_FALSE(card->stampGrade.empty());
    card->group->removeSelf();
}

TEST_F(ReportCardTest, TheSecondOwnerSeesTheirOwnGradesOnTheRight) {
    egg->data.set("isMultiplayer", true);
    egg->data.set("MultiplayerCreator", "Rosa");
    egg->data.set("owners", platform::arr({"Rosa", "Me"}));
    egg->data.set("grades", platform::arr({grades(1), grades(4)}));
    auto card = rc::create(tbl({{"egg", Value(egg)}}));
    ASSERT_TRUE(card && card->multiplayer);
    EXPECT_EQ(card->ownCells[5]->text(), "x4");      // the second record is the player's own
    EXPECT_EQ(card->partnerCells[5]->text(), "x1");  // the creator's on the left
    EXPECT_EQ(card->partnerName, "Rosa");            // not a friend: the name, unknown egg frame
    card->group->removeSelf();
    // No partner name at all.
    egg->data.set("owners", platform::arr({"Me"}));
    auto lonely = rc::create(tbl({{"egg", Value(egg)}}));
    EXPECT_TRUE(lonely->partnerName.empty());
    lonely->group->removeSelf();
}

}  // namespace
