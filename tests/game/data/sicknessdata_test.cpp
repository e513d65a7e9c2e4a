/*
 * Checks the sickness table as it ships, with damaged entries, and with the values that are
 * settled while it loads. The table is kept between calls, so a test that swaps the module or the
 * language calls reset first and lets the next read build it anew. The random draw is then run
 * against the weights of that table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/egg_fixture.h"
#include "game/util/l10n.h"
#include "platform/core/modules.h"

using namespace platform;
namespace sd = data::sicknessData;

namespace {

using SicknessDataTest = eggtest::EggFixture;

}  // namespace

TEST_F(SicknessDataTest, Table) {
    struct Case {
        const char* id;
        const char* cure;
        double weight;
    };
    // The order of the rows matters: cases[0] is compared with list[1], and so on to the end.
    const std::vector<Case> cases = {{"eggterror", "mdblanky", 100},   {"cutepoisoning", "mdcutiecontrol", 0},
                                     {"softboiled", "mdcoldpack", 200}, {"cold", "mdneggquil", 200},
                                     {"polkapox", "mdoatmeal", 200},    {"fakingit", "mdplacebo", 0}};
    const Value& list = sd::data();
    ASSERT_EQ(list.length(), cases.size());
    double total = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        Value r = list[static_cast<int>(i + 1)];
        EXPECT_EQ(r["id"].str(), cases[i].id);
        EXPECT_EQ(r["cure"].str(), cases[i].cure);
        EXPECT_EQ(r["weight"].toNumber(), cases[i].weight);
        EXPECT_EQ(r["duration"].toNumber(), 86400);
        EXPECT_EQ(sd::getData(cases[i].id), r);
        total += r["weight"].toNumber();
    }
    // The weights are shares of their own sum and not percentages: 100 + 0 + 200 + 200 + 200 + 0 =
    // 700. Changing one weight shifts the odds of the others too.
    EXPECT_EQ(total, 700);
    EXPECT_TRUE(sd::getData("none").isNil());
    // Ids are matched with their case, so "Polkapox" does not find "polkapox".
    EXPECT_TRUE(sd::getData("Polkapox").isNil());
    EXPECT_EQ(sd::sicknessTexturePath(), "art/condition/sickness/");
}

TEST_F(SicknessDataTest, BadEntriesAreLeftOut) {
    sd::reset();
    // One sound entry and four to drop: a negative weight, an id that is a number, the id "none",
    // which a healthy egg carries as its sickness, and an entry that is no table.
    platform::modules().setLoaded(sd::kModule, tbl({{"data", arr({tbl({{"id", "ok"}, {"duration", 10}, {"weight", 1}}),
                                                                   tbl({{"id", "neg"}, {"duration", 10}, {"weight", -5}}),
                                                                   tbl({{"id", 4}, {"duration", 10}, {"weight", 1}}),
                                                                   tbl({{"id", "none"}, {"duration", 10}, {"weight", 1}}),
                                                                   "x"})}}));
    EXPECT_EQ(sd::data().length(), 1u);
    EXPECT_TRUE(sd::getData("ok").isTable());
    EXPECT_TRUE(sd::getData("neg").isNil());
}

TEST_F(SicknessDataTest, TextsAndTheColdsParticleCountAreFixedWhenTheTableLoads) {
    ASSERT_TRUE(util::l10n::load("en"));
    util::l10n::setLanguage("en");
    // The names are translated while the table loads, so the reset has to follow the choice of
    // language.
    sd::reset();
    Value cold = sd::getData("cold");
    EXPECT_EQ(cold["nameKey"].str(), "SICKNESS_EGGCOLD");
    EXPECT_EQ(cold["name"].str(), "Egg Cold");
    EXPECT_EQ(cold["descKey"].str(), "SICKNESS_DESC_EGGCOLD");
    Value count = cold["particles"][1]["count"];
    ASSERT_TRUE(count.isNumber());
    EXPECT_GE(count.toNumber(), 3);
    EXPECT_LE(count.toNumber(), 5);
    // The particle count is drawn once, from 3 to 5, and then stays. A new draw on each look-up
    // would almost surely differ somewhere in twenty reads.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sd::getData("cold")["particles"][1]["count"], count);
    // The draw of a sickness never lands on a weight of 0.
    for (int i = 0; i < 200; ++i) {
        // Both excluded ids have weight 0 in the table above; an empty result would mean that the
        // draw ran past the last entry.
        const std::string s = sd::drawSickness();
        EXPECT_NE(s, "cutepoisoning");
        EXPECT_NE(s, "fakingit");
        EXPECT_FALSE(s.empty());
    }
    util::l10n::reset();
}
