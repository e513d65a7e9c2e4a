#include <gtest/gtest.h>

#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/lake/lake_fixture.h"
#include "game/util/l10n.h"
#include "game/views/online/vAvatarList.h"
#include "game/views/online/vNestaraProfile.h"
#include "platform/display/textobject.h"

namespace testlake {
namespace {

using game::views::vNestaraProfile;
namespace plaques = game::views::profilePlaques;

const plaques::Minigame* game(const char* record) {
    static const auto all = plaques::minigames();
    for (const auto& g : all)
        if (g.record == record) return &g;
    return nullptr;
}

using ProfileMinigames = LakeWorld;

// The shipped table: six games in the order of the plaques, each with its flag and caption.
TEST_F(ProfileMinigames, TheShippedTableListsTheSixGames) {
    const auto all = plaques::minigames();
    std::vector<std::string> records;
    for (const auto& g : all) records.push_back(g.record);
    EXPECT_EQ(records, (std::vector<std::string>{"mgEggBalance", "mgRorarizariz", "mgRirevIde", "mgDovovazadev",
                                                 "mgDozodaderidav", "mgVuvirEzu"}));
    for (const auto& g : all) {
        EXPECT_EQ(g.flag.rfind("MINIGAME_ENABLED_", 0), 0u) << g.record;
        EXPECT_NE(L(g.caption), g.caption) << "English for " << g.caption;
    }
}

// Each game's rank is its own: the best difficulty of egg balance and code-breaking, else the
// saved highest rank, else the high score against the game's tiers (a score at a tier earns it).
TEST_F(ProfileMinigames, EachGamesRankComesFromItsOwnRecord) {
    auto& B = data::models::modelUser::B;
    ASSERT_TRUE(B.isTable());
    B.set("DOVOVAZADEV_TIER_1", 200);
    B.set("DOVOVAZADEV_TIER_2", 2000);
    B.set("DOVOVAZADEV_TIER_3", 8000);
    const Value eggBalance3 = tbl({{"mgebHighestRank_easy", 1}, {"mgebHighestRank_medium", 3}, {"mgebHighestRank_hard", 2}});
    const struct {
        const char* game;
        Value record;
        int rank;
    } cases[] = {
        {"mgEggBalance", eggBalance3, 3},
        {"mgEggBalance", tbl({{"mgebHighestRank_hard", 2}}), 2},
        {"mgEggBalance", Value(), 0},
        {"mgRorarizariz", eggBalance3, 0},  // egg balance's stars never light code-breaking's
        {"mgRorarizariz", tbl({{"stats", arr({tbl({{"highestRank", 1}}), tbl({{"highestRank", 3}}), tbl()})}}), 3},
        {"mgRorarizariz", tbl({{"stats", arr({tbl({{"highestRank", 2}})})}}), 2},
        {"mgDovovazadev", tbl({{"highestRank", 2}, {"highScore", 9000}}), 2},
        {"mgDovovazadev", tbl({{"highScore", 199}}), 0},
        {"mgDovovazadev", tbl({{"highScore", 200}}), 1},
        {"mgDovovazadev", tbl({{"highScore", 2000}}), 2},
        {"mgDovovazadev", tbl({{"highScore", 8001}}), 3},
        {"mgDovovazadev", tbl(), 0},
        // Saved files are outside input: ranks are whole numbers 0..3.
        {"mgDovovazadev", tbl({{"highestRank", 7}}), 3},
        {"mgDovovazadev", tbl({{"highestRank", -2}}), 0},
        {"mgEggBalance", tbl({{"mgebHighestRank_easy", Value("3")}}), 0},
    };
    for (const auto& c : cases) {
        const auto* g = game(c.game);
        ASSERT_TRUE(g) << c.game;
        EXPECT_EQ(plaques::rankOf(*g, c.record), c.rank) << c.game << " " << c.record.toString("");
    }
    // A tier missing from the tuning is never reached by a score.
    B.set("DOVOVAZADEV_TIER_3", Value());
    EXPECT_EQ(plaques::rankOf(*game("mgDovovazadev"), tbl({{"highScore", 1e9}})), 2);
}

TEST(ProfileLayout, RowsOfFourCentredAndStacked) {
    const auto at = plaques::layout(10, 960, 200, 202);
    ASSERT_EQ(at.size(), 10u);
    // Rows of four, four and two; each centred on the list's width.
    EXPECT_DOUBLE_EQ(at[0].first, (960 - 848) / 2.0 + 100);
    EXPECT_DOUBLE_EQ(at[3].first, 960 - at[0].first);
    EXPECT_DOUBLE_EQ(at[8].first, (960 - 416) / 2.0 + 100);
    EXPECT_DOUBLE_EQ(at[9].first, 960 - at[8].first);
    EXPECT_DOUBLE_EQ(at[0].second, 101);
    EXPECT_DOUBLE_EQ(at[4].second, 101 + 210);
    EXPECT_DOUBLE_EQ(at[9].second, 101 + 420);
    EXPECT_TRUE(plaques::layout(0, 960, 200, 202).empty());
}

TEST(ProfileLayout, ThePersonalityLine) {
    EXPECT_EQ(plaques::personalityLine(tbl({{"personality", "cute"}, {"count", 3}})), "cute: 3");
    EXPECT_EQ(plaques::personalityLine(tbl({{"count", 0}})), "0");
    EXPECT_EQ(plaques::personalityLine(Value()), "0");
}

struct Profile : LakeWorld {
    std::shared_ptr<vNestaraProfile> enter() {
        app->gotoView("views.vNestaraProfile");
        run(1200);
        return std::dynamic_pointer_cast<vNestaraProfile>(app->getCurrentView());
    }
};

TEST_F(Profile, WithoutAnOnlineNameOnlyTheBackButtonShows) {
    user()->data["nestara"].set("userName", "");
    auto s = enter();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->backButton);
    EXPECT_FALSE(s->header);
    EXPECT_FALSE(s->list);
    EXPECT_TRUE(s->plaques.empty());
}

// A player with nothing hearted or hatched: the normal egg's pictures, zeros and the no-hearts
// caption; then a plaque per enabled game with its stars lit up to the saved rank.
TEST_F(Profile, PlaquesShowTheSessionsFameAndEachEnabledGamesStars) {
    auto& B = data::models::modelUser::B;
    for (const auto& g : plaques::minigames()) B.set(g.flag, true);
    user()->setDataTable("mgEggBalance", tbl({{"mgebHighestRank_medium", 2}}));
    user()->setDataTable("mgRorarizariz", tbl({{"stats", arr({tbl({{"highestRank", 3}})})}}));
    auto s = enter();
    ASSERT_TRUE(s && s->header);
    ASSERT_EQ(s->plaques.size(), 10u);
    EXPECT_EQ(s->userName->text(), "Pipfan");
    EXPECT_EQ(s->plaques[0].plaqueText->text(), L("NESTARA_FAME_NO_HEARTS"));
    EXPECT_EQ(s->plaques[0].frameText->text(), "0");
    EXPECT_EQ(s->plaques[1].frameText->text(), "0");
    EXPECT_EQ(s->plaques[3].frameText->text(), "0");
    auto lit = [&](size_t i) {
        int n = 0;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NE(s->plaques[i].starsOn[k]->isVisible(), s->plaques[i].starsOff[k]->isVisible());
            n += s->plaques[i].starsOn[k]->isVisible() ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(lit(4), 2);
    EXPECT_EQ(lit(5), 3);
    EXPECT_EQ(lit(6), 0);
    // Stars light from the left.
    EXPECT_TRUE(s->plaques[4].starsOn[0]->isVisible());
    EXPECT_FALSE(s->plaques[4].starsOn[2]->isVisible());
    // The last row holds two plaques, centred under the first rows.
    const double mid = s->list->width() / 2;
    EXPECT_NEAR((s->plaques[8].group->x() + s->plaques[9].group->x()) / 2, mid, 0.01);
    EXPECT_GT(s->plaques[8].group->y(), s->plaques[4].group->y());
    // A game switched off in the tuning has no plaque.
    app->gotoView("views.vNhood");
    run(1500);
    B.set("MINIGAME_ENABLED_EGG_JAM", false);
    s = enter();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->plaques.size(), 9u);
}

// The most hearted egg names the plaque with its hearts and type; its personality counts once hatched.
TEST_F(Profile, TheMostHeartedEggNamesItsPlaque) {
    auto a = watchedEgg("galaxy");
    auto b = watchedEgg("sprout");
    ASSERT_TRUE(a && b);
    a->data.set("hearts", 4);
    a->data.set("name", "Comet");
    b->data.set("hearts", 9);
    b->data.set("name", "Fern");
    auto s = enter();
    ASSERT_TRUE(s && s->plaques.size() >= 4u);
    EXPECT_EQ(s->plaques[0].plaqueText->text(), "Fern");
    EXPECT_EQ(s->plaques[0].frameText->text(), "9");
    EXPECT_EQ(s->stats["hearted"]["eggtype"].toString(""), "sprout");
}

// The header's avatar opens the avatar chooser, except while visiting another player's house.
TEST_F(Profile, TheAvatarOpensTheChooserExceptWhileVisiting) {
    for (bool visiting : {true, false}) {
        data::models::appSession().set("visiting", visiting);
        auto s = enter();
        ASSERT_TRUE(s && s->avatarFrame);
        tapOn(*s->avatarFrame);
        s.reset();
        run(1500);
        const bool chooser = std::dynamic_pointer_cast<game::views::vAvatarList>(app->getCurrentView()) != nullptr;
        EXPECT_EQ(chooser, !visiting) << "visiting " << visiting;
        data::models::appSession().set("visiting", false);
        app->gotoView("views.vNhood");
        run(1500);
    }
}

}  // namespace
}  // namespace testlake
