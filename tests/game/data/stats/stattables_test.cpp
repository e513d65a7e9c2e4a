/*
 * Checks the tables that describe each egg type: the steps and decay of its needs, its growth
 * stages, its price entry and the name lookups. Most tests read the shipped data through getBody.
 * The last tests on bodies call reset and put a table of their own in place of the module, so that
 * the next getBody builds from it. A body that fails its checks is left out with a log line, or
 * keeps its shipped record if an update broke it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/egg_fixture.h"
#include "platform/core/modules.h"

using namespace platform;
namespace st = data::stats::stattables;

namespace {

using StatTablesTest = eggtest::EggFixture;

// Lists the step values from the highest step down as stored. The tables count from 1, hence the
// loop bounds.
std::vector<double> vals(const Value& fam) {
    std::vector<double> out;
    for (size_t i = 1; i <= fam["steps"].length(); ++i) out.push_back(fam["steps"][static_cast<int>(i)]["val"].toNumber());
    return out;
}

}  // namespace

TEST_F(StatTablesTest, StandardBody) {
    Value b = st::getBody("normal");
    ASSERT_TRUE(b.isTable());
    EXPECT_EQ(b["maxhp"].toNumber(), 10000);
    EXPECT_EQ(b["hatchtime"].toNumber(), 86400);
    EXPECT_EQ(b["sweettick"].toNumber(), 60);
    EXPECT_EQ(b["feralModifier"].toNumber(), 0);
    for (const char* f : {"food", "mood", "energy"}) {
        EXPECT_EQ(b[f]["max"].toNumber(), 50400) << f;
        EXPECT_EQ(b[f]["base"].toNumber(), 21600) << f;
        // baseidx points at the step whose value equals base: 21600 is the third of the five. For
        // jealousy it is 2, the step at 1400.
        EXPECT_EQ(b[f]["baseidx"].toNumber(), 3) << f;
        EXPECT_EQ(vals(b[f]), (std::vector<double>{50400, 36000, 21600, 7200, 0})) << f;
        // Each 60 seconds cost 60 points, so a full meter of 50400 would take 50400 seconds, or 14
        // hours, to run down.
        EXPECT_EQ(b[f]["decay"].toNumber(), -60) << f;
        EXPECT_EQ(b[f]["decayrate"].toNumber(), 60) << f;
    }
    EXPECT_EQ(vals(b["clean"]), (std::vector<double>{65700, 62100, 61200, 57600, 0}));
    EXPECT_EQ(b["clean"]["base"].toNumber(), 61200);
    // A decay of 0 means the clean zones do not sink by the regular tick.
    EXPECT_EQ(b["clean"]["decay"].toNumber(), 0);
    Value j = b["jealousy"];
    EXPECT_EQ(vals(j), (std::vector<double>{1440, 1400, 1350, 0}));
    EXPECT_EQ(j["baseidx"].toNumber(), 2);
    EXPECT_EQ(j["decay"].toNumber(), -24);
    EXPECT_EQ(j["requestBaseline"].toNumber(), 1400);
    EXPECT_EQ(j["requestVariance"].toNumber(), 30);
    EXPECT_EQ(j["tantrumBaseline"].toNumber(), 1440);
    EXPECT_EQ(j["tantrumVariance"].toNumber(), 0);
    ASSERT_EQ(b["stages"].length(), 2u);
    EXPECT_EQ(b["stages"][1]["growth"].toNumber(), 129600);
    EXPECT_EQ(b["stages"][2]["reward"].toNumber(), 100);
    EXPECT_EQ(st::getNumGrowthStages("normal"), 2);
}

TEST_F(StatTablesTest, TutorialBodyIsTheStandardOneFaster) {
    Value n = st::getBody("normal"), t = st::getBody("tutorial");
    ASSERT_TRUE(t.isTable());
    // The two must be separate tables. The nil tutorial flag on the standard body below shows that
    // building the tutorial variant did not write into it.
    EXPECT_NE(t, n);
    EXPECT_EQ(t["hatchtime"].toNumber(), 1800);
    EXPECT_EQ(t["tutorial"], Value(true));
    EXPECT_TRUE(n["tutorial"].isNil());
    EXPECT_EQ(t["maxhp"], n["maxhp"]);
    EXPECT_EQ(vals(t["mood"]), vals(n["mood"]));
    EXPECT_EQ(t["iconid"].toNumber(), 1);
}

TEST_F(StatTablesTest, EveryTypeHasABody) {
    const auto& types = st::lookupTypes();
    ASSERT_EQ(types.size(), 13u);
    for (size_t i = 0; i < types.size(); ++i) {
        Value b = st::getBody(types[i]);
        ASSERT_TRUE(b.isTable()) << types[i];
        // The icon number is the type's position in lookupTypes, counted from 1, so reordering
        // that list would break the match.
        EXPECT_EQ(b["iconid"].toNumber(), static_cast<double>(i + 1)) << types[i];
        EXPECT_GE(st::getNumGrowthStages(types[i]), 1) << types[i];
    }
    // An unknown type gives nil and 0 stages instead of an error, so callers have to check for
    // both.
    EXPECT_TRUE(st::getBody("dragonfly").isNil());
    EXPECT_EQ(st::getNumGrowthStages("dragonfly"), 0);
}

TEST_F(StatTablesTest, Personalities) {
    const std::vector<std::string> names = {"normal", "cute", "dark", "nerdy", "pretty", "athletic"};
    // Personalities count from 1, which leaves 0 free to mean "not found"; indexes on either side
    // of the range give an empty name.
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(st::personalityFromIndex(i), names[static_cast<size_t>(i - 1)]);
        EXPECT_EQ(st::indexForPersonality(names[static_cast<size_t>(i - 1)]), i);
    }
    EXPECT_EQ(st::personalityFromIndex(0), "");
    EXPECT_EQ(st::personalityFromIndex(7), "");
    EXPECT_EQ(st::indexForPersonality("grumpy"), 0);
    // A numbered zone is mapped to the family that holds its steps. Health has no step table, so
    // its family is empty.
    EXPECT_EQ(st::familyOf("clean3"), "clean");
    EXPECT_EQ(st::familyOf("jealousy"), "jealousy");
    EXPECT_EQ(st::familyOf("hp"), "");
}

TEST_F(StatTablesTest, BrokenBodiesAreLeftOut) {
    // Every broken body starts as a copy of a good one and gets a single fault, so a refusal can
    // be put down to that fault.
    Value good = qvl1100::qvUTable::deepcopy(platform::modules().require(st::kModule)["body"]["normal"]);
    Value noSteps = qvl1100::qvUTable::deepcopy(good);
    noSteps["food"].set("steps", arr({tbl({{"val", 5}})}));
    Value badIdx = qvl1100::qvUTable::deepcopy(good);
    // 5 is the last of the five mood steps, so the index exists, yet it is refused as a base.
    badIdx["mood"].set("baseidx", 5);
    // Drops the tables already built; without it getBody could go on answering from the shipped
    // data.
    st::reset();
    platform::modules().setLoaded(st::kModule, tbl({{"version", 1},
                                                    {"body", tbl({{"normal", good},
                                                                  {"nosteps", noSteps},
                                                                  {"badidx", badIdx},
                                                                  {"text", "x"},
                                                                  {"tutorial", tbl({{"hatchtime", 60}})}})}}));
    EXPECT_TRUE(st::getBody("normal").isTable());
    EXPECT_TRUE(st::getBody("nosteps").isNil());
    EXPECT_TRUE(st::getBody("badidx").isNil());
    EXPECT_TRUE(st::getBody("text").isNil());
    EXPECT_TRUE(logged("body \"nosteps\" left out: food: fewer than three steps"));
    // The data's tutorial entry lays over the copy of the standard body.
    EXPECT_EQ(st::getBody("tutorial")["hatchtime"].toNumber(), 60);
    EXPECT_EQ(st::getBody("tutorial")["tutorial"], Value(true));

    st::reset();
    platform::modules().setLoaded(st::kModule, tbl({{"version", 1}}));
    EXPECT_TRUE(st::getBody("normal").isNil());
    EXPECT_TRUE(logged("stattables: no body table"));
}

TEST_F(StatTablesTest, TheDownloadedUpdateLandsAfterTheTutorialCopy) {
    // The shipped values are read before the reset, while no update is in place, to have something
    // to compare with.
    const double shippedTutorialHatch = st::getBody("tutorial")["hatchtime"].toNumber();
    const double sugarFood = st::getBody("sugar")["food"]["max"].toNumber();
    st::reset();
    platform::modules().setLoaded(
        st::kUpdateModule,
        tbl({{"data", tbl({{"body", tbl({{"normal", tbl({{"hatchtime", 99}})},
                                         {"sugar", tbl({{"food", tbl({{"max", "lots"}})}})}})}})}}));
    // The tutorial body is copied from the standard one before the update is applied, so the 99
    // reaches normal alone. For sugar, one text in place of a number is enough to reject that
    // body's change.
    EXPECT_EQ(st::getBody("normal")["hatchtime"].toNumber(), 99);
    EXPECT_EQ(st::getBody("tutorial")["hatchtime"].toNumber(), shippedTutorialHatch) << "a change to normal stays out";
    EXPECT_EQ(st::getBody("sugar")["food"]["max"].toNumber(), sugarFood) << "a broken body keeps its shipped record";
    EXPECT_TRUE(logged("broke body \"sugar\""));
}

TEST_F(StatTablesTest, EggCostsInStickerBookOrder) {
    const Value& costs = st::eggCosts();
    // Asserted first because the fixed indexes and the loop below rely on 13 entries.
    ASSERT_EQ(costs.length(), 13u);
    EXPECT_EQ(costs[1]["eggtype"].str(), "galaxy");
    EXPECT_EQ(costs[13]["eggtype"].str(), "coral");
    for (size_t i = 1; i <= 13; ++i) {
        const std::string type = costs[static_cast<int>(i)]["eggtype"].str();
        // The egg index is the position in this list, counted from 1, and the product id leads
        // back to the same type. Unknown names give 0 and an empty string.
        EXPECT_EQ(st::getEggIndex(type), static_cast<int>(i)) << type;
        EXPECT_EQ(st::getEggType(costs[static_cast<int>(i)]["product"].str()), type) << type;
    }
    EXPECT_EQ(st::getEggIndex("nonesuch"), 0);
    EXPECT_EQ(st::getEggType("PZ_PID_Nothing"), "");
}
