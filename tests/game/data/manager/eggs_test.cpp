// Creating, loading and unloading eggs through the manager.
#include <gtest/gtest.h>

#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "platform/core/modules.h"
#include "framework/qvl1000/utils/qvMath.h"
#include "game/util/random.h"

using namespace testmanager;
using platform::arr;
using data::models::modelEgg;

namespace {

// Tests get an opened session and the id of the player's standard house. Eggs are made through
// create(), which also checks that the id given to the callback is the egg's own.
struct EggsTest : ManagerFixture {
    std::string house;  // the user's standard house
    void SetUp() override {
        ManagerFixture::SetUp();
        open();
        // ids() returns a C++ vector counting from 0, so this is the third house in the user's
        // list, unlike the Value lists, which count from 1.
        house = ids(m->currentuser->data["houses"])[2];
    }
    // The egg the callback was given.
    std::shared_ptr<modelEgg> create(const Value& options) {
        // As the pointer is returned right after createEgg, the callback has to run within that
        // call. A failed creation shows as null, which the tests assert on.
        std::shared_ptr<modelEgg> made;
        m->createEgg(options, [&](const Value& id, const std::shared_ptr<data::models::modelBase>& egg, const Value&) {
            made = std::dynamic_pointer_cast<modelEgg>(egg);
            EXPECT_EQ(id, made->data["_id"]);
        });
        return made;
    }
};

TEST_F(EggsTest, AdoptedEggIsRegisteredEverywhere) {
    // Personality weights come in two forms, perst keyed by name and personality keyed by index.
    // Both end up in person: cute 4 from the first, and 2 under the name that index 3 stands for.
    auto egg = create(tbl({{"houseid", house}, {"basketid", 2}, {"name", "Pip"}, {"eggtype", "ember"},
                           {"perst", tbl({{"cute", 4}})}, {"personality", tbl({{"3", 2}})}}));
    ASSERT_TRUE(egg);
    const std::string id = egg->_id;
    EXPECT_EQ(m->eggs[id], egg);
    // The tables are compared by identity. The session record holds the egg's own table, so later
    // changes to the egg need no copying into the record.
    EXPECT_EQ(record()["eggs"][id.c_str()].table(), egg->data.table());
    EXPECT_EQ(ids(m->currentuser->data["eggs"]), std::vector<std::string>{id});
    EXPECT_EQ(m->currentuser->data["eggsAdopted"], Value(1));
    // The index is the user's adoption count after this egg was added, hence 1 for the first.
    EXPECT_EQ(egg->data["adoptIndex"], Value(1));
    EXPECT_EQ(egg->data["user_id"], Value(m->currentuser->_id));
    EXPECT_EQ(egg->data["house_id"], Value(house));
    EXPECT_EQ(egg->data["slot"], Value(2));
    EXPECT_EQ(egg->data["name"], Value("Pip"));
    EXPECT_EQ(egg->data["eggtype"], Value("ember"));
    EXPECT_EQ(egg->data["person"]["cute"], Value(4));
    EXPECT_EQ(egg->data["person"][data::stats::stattables::personalityFromIndex(3).c_str()], Value(2));
    EXPECT_EQ(egg->data["adopted"], Value(testdata::kNow));
    EXPECT_EQ(egg->data["request"]["lastTime"], Value(testdata::kNow));
    EXPECT_EQ(egg->data["hp"], data::stats::stattables::getBody("ember")["maxhp"]);
    EXPECT_EQ(m->getHouseByEgg(*egg), m->houses[house]);
    EXPECT_FALSE(m->currentuser->isBasketGilded(2));
}

// Each case checks five separate effects of creation. A temporary egg is recorded and counted but
// kept out of the manager's map; an egg without a house is not put in the user's list; an
// invitation leaves no trace.
TEST_F(EggsTest, OptionsDecideWhatIsRegistered) {
    struct Case {
        const char* name;
        Value options;
        bool inEggs, inSession, inUserList, adopted, gilded;
    };
    const Case cases[] = {
        {"invitation", tbl({{"houseid", "H"}, {"multiplayerInvite", true}}), false, false, false, false, false},
        {"temporary", tbl({{"houseid", "H"}, {"temporary", true}}), false, true, true, true, false},
        {"no house", tbl({{"basketid", 3}}), true, true, false, true, false},
        {"golden in basket 4", tbl({{"houseid", "H"}, {"basketid", 4}, {"eggtype", "golden"}}), true, true, true, true, true},
        {"golden without a house", tbl({{"basketid", 5}, {"eggtype", "golden"}}), true, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with a houseid get the real house id, known only at run time; the others stay
        // without one. The case is const, but its options can still be set because a Value refers
        // to a shared table.
        if (c.options["houseid"].isString()) c.options.set("houseid", house);
        // The cases run on one user, so counts grow from case to case and each is compared with
        // its own starting point.
        double adoptedBefore = m->currentuser->data["eggsAdopted"].toNumber();
        size_t listBefore = m->currentuser->data["eggs"].length();
        auto egg = create(c.options);
        ASSERT_TRUE(egg);
        EXPECT_EQ(m->eggs.count(egg->_id) == 1, c.inEggs);
        EXPECT_EQ(record()["eggs"][egg->_id.c_str()].isTable(), c.inSession);
        EXPECT_EQ(m->currentuser->data["eggs"].length() == listBefore + 1, c.inUserList);
        EXPECT_EQ(m->currentuser->data["eggsAdopted"].toNumber() == adoptedBefore + 1, c.adopted);
        double basket = c.options["basketid"].toNumber(0);
        // Only cases that name a basket are checked for gilding. They use different baskets, so
        // the one gilded for basket 4 cannot affect the check of basket 5.
        if (basket > 0) {
            EXPECT_EQ(m->currentuser->isBasketGilded(basket), c.gilded);
        }
    }
}

TEST_F(EggsTest, InitialStatsFollowTheBody) {
    // Bodies of the test: one with start values, one without, one with no cleanliness.
    auto meter = [](double max, double baseidx, std::vector<double> vals, Value startval = {}) {
        Value steps = arr();
        for (double v : vals) steps.table()->append(tbl({{"val", v}}));
        Value m = tbl({{"max", max}, {"base", 0}, {"baseidx", baseidx}, {"decay", -60}, {"decayrate", 60}, {"steps", steps}});
        if (!startval.isNil()) m.set("startval", startval);
        return m;
    };
    std::vector<double> five = {50400, 36000, 21600, 7200, 0};
    std::vector<double> clean = {65700, 62100, 61200, 57600, 0};
    std::vector<double> jeal = {1440, 1400, 1350, 0};
    auto body = [&](bool starts, double cleanMax) {
        return tbl({{"maxhp", 9000},
                    {"hatchtime", 100},
                    {"sweettick", 60},
                    {"food", meter(50400, 3, five, starts ? Value(30000) : Value())},
                    {"mood", meter(50400, 3, five)},
                    {"energy", meter(50400, 3, five)},
                    {"clean", meter(cleanMax, 3, clean)},
                    {"jealousy", meter(1440, 2, jeal, starts ? Value(1400) : Value())},
                    {"stages", arr({tbl({{"growth", 10}, {"reward", 1}})})}});
    };
    platform::modules().setLoaded(data::stats::stattables::kModule,
                                  tbl({{"version", 1}, {"body", tbl({{"plain", body(false, 65700)},
                                                                     {"started", body(true, 65700)},
                                                                     {"dusty", body(false, 0)}})}}));
    // The tables are reset after the module is replaced and before any egg is made, so that
    // creation works from the bodies above.
    data::stats::stattables::reset();
    struct Case {
        const char* type;
        double food, mood, energy, clean, jealousy;
        int foodstep, moodstep, energystep, cleanstep, jealousystep;
    };
    // A value's step is the last one whose val is not below it. Energy 0.65 x 21600 = 14040 is
    // under 21600 but over 7200, so step 3; clean 57600 + 50 lies just above step 4 and so gives
    // step 3 too. The start value 30000 falls under 36000, step 2. With a maximum of 0, clean is 0
    // and lands on step 5.
    const Case cases[] = {
        // food: step 5 (0); mood: step 4 (7200); energy: 0.65 x step 3; clean: step 4 + 50
        {"plain", 0, 7200, 0.65 * 21600, 57650, 0, 5, 4, 3, 3, 4},
        {"started", 30000, 7200, 0.65 * 21600, 57650, 1400, 2, 4, 3, 3, 2},
        {"dusty", 0, 7200, 0.65 * 21600, 0, 0, 5, 4, 3, 5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto egg = create(tbl({{"eggtype", c.type}, {"houseid", house}}));
        ASSERT_TRUE(egg);
        Value r = egg->data;
        EXPECT_EQ(r["hp"], Value(9000));
        EXPECT_DOUBLE_EQ(r["food"].toNumber(), c.food);
        EXPECT_DOUBLE_EQ(r["mood"].toNumber(), c.mood);
        EXPECT_DOUBLE_EQ(r["energy"].toNumber(), c.energy);
        EXPECT_DOUBLE_EQ(r["jealousy"].toNumber(), c.jealousy);
        // The body has one clean entry, and it feeds four separate meters on the egg, each with
        // its own step.
        for (const char* k : {"clean1", "clean2", "clean3", "clean4"}) EXPECT_DOUBLE_EQ(r[k].toNumber(), c.clean) << k;
        EXPECT_EQ(r["foodstep"], Value(c.foodstep));
        EXPECT_EQ(r["moodstep"], Value(c.moodstep));
        EXPECT_EQ(r["energystep"], Value(c.energystep));
        EXPECT_EQ(r["jealousystep"], Value(c.jealousystep));
        for (const char* k : {"clean1step", "clean2step", "clean3step", "clean4step"})
            EXPECT_EQ(r[k], Value(c.cleanstep)) << k;
    }
}

TEST_F(EggsTest, NewEggNeverTakesTheIdOfAStoredRecord) {
    // The generator restarts with every run, so the next id may be one made in an earlier run.
    double state = util::scurr();
    std::string next = qvl1000::qvMath::makeRID(5);
    util::randomseed(state);
    Value old = tbl({{"_id", next}, {"name", "Old Timer"}});
    // The record is stored without a live egg, so the clash can be noticed only by looking in the
    // session record, not in the map of loaded eggs.
    record()["eggs"].set(next, old);
    auto egg = create(tbl({{"houseid", house}}));
    ASSERT_TRUE(egg);
    EXPECT_NE(egg->_id, next);
    // The same table must still be there, which shows the new egg did not take the old one's
    // place.
    EXPECT_EQ(record()["eggs"][next.c_str()].table(), old.table());
}

TEST_F(EggsTest, LoadAndUnload) {
    record()["eggs"].set("E1", tbl({{"_id", "E1"}, {"eggtype", "normal"}, {"house_id", house}, {"name", "Pip"}}));
    std::shared_ptr<data::models::modelBase> got;
    // The egg is built from the data passed in, here its session record, and is then found both in
    // the manager's map and through the models' owner.
    m->loadEgg(tbl({{"id", "E1"}, {"data", record()["eggs"]["E1"]}}),
               [&](const Value&, const std::shared_ptr<data::models::modelBase>& egg, const Value&) { got = egg; });
    ASSERT_TRUE(got);
    EXPECT_EQ(m->eggs["E1"], got);
    EXPECT_EQ(data::models::owner()->getEggById("E1"), got);

    bool answered = false;
    // With no data for E2 the callback is still called, with a nil id and no egg. The flag proves
    // this, as the checks inside would be silently skipped if it never ran.
    m->loadEgg(tbl({{"id", "E2"}}), [&](const Value& id, const std::shared_ptr<data::models::modelBase>& egg,
                                        const Value&) {
        answered = true;
        EXPECT_TRUE(id.isNil());
        EXPECT_FALSE(egg);
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(logged("Unable to load egg! E2"));

    m->loadEgg(tbl({{"id", "E1"}, {"data", record()["eggs"]["E1"]}, {"temporary", true}}));
    EXPECT_EQ(m->eggs["E1"], got);  // a temporary egg belongs to its caller

    // The flag is set to false first, so the true found below must come from unloading the egg.
    m->currentuser->data["nestara"].set("shareRequired", false);
    m->unloadEgg("E1");
    EXPECT_FALSE(m->eggs.count("E1"));
    EXPECT_FALSE(data::models::owner()->getEggById("E1"));
    // Unloading drops the live egg from the map and from the owner's lookup, but its stored record
    // stays, so it can be loaded again.
    EXPECT_TRUE(record()["eggs"]["E1"].isTable());
    EXPECT_EQ(m->currentuser->data["nestara"]["shareRequired"], Value(true));
}

TEST_F(EggsTest, EggThatDeletesItselfLeavesTheMapButNotTheSessionRecord) {
    auto egg = create(tbl({{"houseid", house}}));
    ASSERT_TRUE(egg);
    // The id is copied out beforehand, as it is needed to look the egg up after the deletion.
    const std::string id = egg->_id;
    egg->delete_();
    EXPECT_FALSE(m->eggs.count(id));
    EXPECT_TRUE(record()["eggs"][id.c_str()].isTable());
}

TEST_F(EggsTest, EggOfAHouseThatIsNotLoadedHasNoHouse) {
    // An unknown house does not stop the creation. The gap shows only when the house is looked up,
    // which gives null and a log line.
    auto egg = create(tbl({{"houseid", "houseNotThere"}}));
    ASSERT_TRUE(egg);
    EXPECT_FALSE(m->getHouseByEgg(*egg));
    EXPECT_TRUE(logged("Failed to find a house for egg with house_id houseNotThere"));
    EXPECT_EQ(m->getHouseByType("standard"), m->houses[house]);
    EXPECT_FALSE(m->getHouseByType("castleofdoom"));
}

TEST_F(EggsTest, EggLeavingTheNurseryIsKeptInItsList) {
    auto egg = create(tbl({{"houseid", house}}));
    m->addEggToInactiveList(egg, "died");
    EXPECT_EQ(record()["died"][egg->_id.c_str()].table(), egg->data.table());
    // Only known lists are accepted: an unknown name is ignored, and no table is created for it.
    m->addEggToInactiveList(egg, "eaten");
    EXPECT_TRUE(record()["eaten"].isNil());
}

// A house keeps no separate purse here: its 10 coins must show up once, and in full, on the
// current user.
TEST_F(EggsTest, HouseCoinChangesReachTheSessionUser) {
    double before = m->currentuser->getCoins();
    auto h = m->houses[house];
    h->adjustCoins(tbl({{"coins", 10}}));
    EXPECT_EQ(m->currentuser->getCoins(), before + 10);
}

}  // namespace
