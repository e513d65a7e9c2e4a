// What the manager answers about the player's eggs: encyclopaedia marks, the revive list, the
// profile statistics, the costumed eggs, the longest-serving egg, healthy and runaway shared eggs.
#include "game/data/items/dbmanager.h"
#include <gtest/gtest.h>

#include "game/data/manager/manager_fixture.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"

using namespace testmanager;
using data::models::modelEgg;
using platform::arr;
using platform::jsonDecode;
using platform::jsonEncode;

namespace {

// Tests share a player opened by the base fixture and one standard house to put eggs in. Eggs are
// made through the manager and then altered in their data, so a test can set up states, such as
// hatched or in limbo, without playing through them.
struct EggStatsTest : ManagerFixture {
    std::string house;
    void SetUp() override {
        ManagerFixture::SetUp();
        // The houses are searched only after open(). If several were standard, the last one met
        // would be kept.
        open();
        for (auto& [id, h] : m->houses)
            if (h->data["housetype"] == Value("standard")) house = id;
    }
    // The egg is handed over through the callback, which must run before createEgg returns, or the
    // result is null. The extra fields are written afterwards, straight into the data, so they
    // replace whatever creation put there.
    std::shared_ptr<modelEgg> egg(const char* name, std::initializer_list<std::pair<std::string, Value>> fields = {},
                                  const char* type = "normal") {
        std::shared_ptr<modelEgg> made;
        m->createEgg(tbl({{"houseid", house}, {"basketid", 1}, {"name", name}, {"eggtype", type}}),
                     [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                         made = std::dynamic_pointer_cast<modelEgg>(e);
                     });
        EXPECT_TRUE(made);
        for (auto& [k, v] : fields) made->data.set(k, v);
        return made;
    }
    Value encyc() const { return m->currentuser->data.path("encyc.releasedeggs"); }
};

}  // namespace

// The highest weight above 0 wins: with cute 2 and dark 3 the answer is dark. Where no weight is
// above 0, as with cute -1, or the value is no table at all, the answer is normal.
TEST_F(EggStatsTest, DominantPersonality) {
    struct Case {
        const char* person;
        const char* expect;
    } cases[] = {
        {R"({"normal":0,"cute":0})", "normal"},
        {R"({"normal":0,"cute":2,"dark":3})", "dark"},
        {R"({"cute":2,"dark":2})", "cute"},  // a tie keeps the first met
        {R"({"cute":-1})", "normal"},
        {R"("none")", "normal"},
    };
    for (auto& c : cases) EXPECT_EQ(data::eggmanager::dominantPersonality(jsonDecode(c.person)), c.expect) << c.person;
}

TEST_F(EggStatsTest, EncyclopaediaHomelandMarks) {
    auto e = egg("Fluff", {{"person", tbl({{"cute", 3}})}});
    Value yard = m->currentuser->data["backyard"][1];
    ASSERT_TRUE(yard.isTable());
    // The yard entry names the egg by egg_id. It goes in before the egg is marked, so the new
    // encyclopaedia entry is expected to start with inzoo false.
    yard.set("critters", arr({tbl({{"egg_id", e->_id}})}));
    m->addHatchedEggToEncyclopedia(Value(e));
    m->addHatchedEggToEncyclopedia(Value(e));
    // The list is fetched once and read again after the releases below. That works because a Value
    // refers to the shared table, so later marks show through it.
    Value list = encyc();
    ASSERT_EQ(list.length(), 1u) << "an egg is listed once";
    EXPECT_EQ(list[1]["inzoo"], Value(false));
    EXPECT_EQ(list[1]["personality"], Value("cute"));
    // The foreign id is tried while the mark is still false. After the real release a wrong match
    // could no longer be seen.
    m->critterReleased("someone else");
    EXPECT_EQ(list[1]["inzoo"], Value(false));
    m->critterReleased(e->_id);
    EXPECT_EQ(list[1]["inzoo"], Value(true));
}

// The list holds an egg once however often it is added, and removal goes by the egg's id.
TEST_F(EggStatsTest, ReviveList) {
    auto a = egg("A"), b = egg("B");
    m->addDeadEggToReviveList(a);
    m->addDeadEggToReviveList(a);
    m->addDeadEggToReviveList(b);
    EXPECT_EQ(m->revivableEggs.length(), 2u);
    EXPECT_TRUE(m->removeBuriedEggFromReviveList(a->_id));
    // The result tells whether an entry was found, so the second removal of the same egg answers
    // false.
    EXPECT_FALSE(m->removeBuriedEggFromReviveList(a->_id));
    ASSERT_EQ(m->revivableEggs.length(), 1u);
    // Lists count from 1. With A gone, B has moved up to the first place and no gap is left.
    EXPECT_EQ(m->revivableEggs[1]["instanceid"], Value(b->_id));
    // The entry carries the live egg model itself, as the pointer comparison shows, not just its
    // id.
    EXPECT_EQ(m->revivableEggs[1]["eggmodel"].as<modelEgg>(), b);
}

// The figures draw on three sources: the live eggs, and the hatched and died tables of the session
// record. The test adds to them step by step and compiles the statistics anew each time.
TEST_F(EggStatsTest, ProfileStatistics) {
    // Nothing at all.
    m->eggs.clear();
    Value empty = m->compileProfileStatistics();
    EXPECT_EQ(empty["hatchedCount"].toNumber(), 0);
    EXPECT_EQ(empty.path("hearted.count").toNumber(), 0);
    EXPECT_TRUE(empty.path("mostAdopted.eggType").isNil());
    EXPECT_TRUE(empty["adopted"].table()->empty());

    // Only a live tutorial egg: counted nowhere, but it is the hearted egg.
    egg("Tut", {{"hearts", 4}}, "tutorial");
    Value only = m->compileProfileStatistics();
    EXPECT_TRUE(only["adopted"]["tutorial"].isNil());
    EXPECT_EQ(only["adopted"]["normal"].toNumber(), 0);
    EXPECT_EQ(only.path("hearted.name"), Value("Tut"));
    EXPECT_EQ(only.path("hearted.count").toNumber(), 4);
    EXPECT_EQ(only.path("mostAdopted.count").toNumber(), 0);

    egg("Live", {{"hearts", 9}});
    // These are handles on the record's own tables, so the entries set below are seen by the next
    // compile.
    Value hatched = record()["hatched"], died = record()["died"];
    // Dark 2 beats cute 1, so h1 counts as dark. The only weight of h2 is 0, so it counts as
    // hatched but adds to no personality, although dominantPersonality would answer normal for it.
    hatched.set("h1", tbl({{"eggtype", "normal"}, {"person", tbl({{"dark", 2}, {"cute", 1}})}}));
    hatched.set("h2", tbl({{"eggtype", "normal"}, {"person", tbl({{"dark", 0}})}}));
    died.set("d1", tbl({{"eggtype", "normal"}}));
    Value s = m->compileProfileStatistics();
    EXPECT_EQ(s["hatchedCount"].toNumber(), 2);
    // Four adopted: the live egg, h1, h2 and d1. The tutorial egg stays out of the sum.
    EXPECT_EQ(s["adopted"]["normal"].toNumber(), 4);
    EXPECT_EQ(s["hatched"]["normal"].toNumber(), 2);
    EXPECT_EQ(s["personality"]["dark"].toNumber(), 1);
    EXPECT_EQ(s["personality"]["normal"].toNumber(), 0) << "no weight above 0: no personality";
    // Live has 9 hearts against the 4 of Tut, so it takes over as the hearted egg.
    EXPECT_EQ(s.path("hearted.name"), Value("Live"));
    EXPECT_EQ(s.path("mostAdopted.eggType"), Value("normal"));
    EXPECT_EQ(s.path("mostAdopted.count").toNumber(), 4);
    EXPECT_EQ(s.path("mostHatched.personality"), Value("dark"));
}

TEST_F(EggStatsTest, CostumedEggs) {
    // The costume pack comes with downloaded store data; the shipped table has none.
    auto db = comps::dbmanager::instance();
    // The store table has to be loaded before the pack can be put into it.
    db->load(Value("store"));
    db->tables["store"]->data.set("PZ_PID_HalloweenPack",
                                  tbl({{"id", "PZ_PID_HalloweenPack"}, {"type", 270532608}, {"charms", 40},
                                       {"contents", tbl({{"unlock", tbl({{"clothes", arr({"htpumpkinhat", "acbatwings"})}})}})}}));
    auto visual = [](const char* id) { return arr({id, 0, 0, 0, 1}); };
    // Two has only two visuals and none from the pack, so it must not appear in the list.
    auto two = egg("Two", {{"visuals", arr({visual("clx"), visual("cly")})}});
    auto three = egg("Three", {{"visuals", arr({visual("htpumpkinhat"), visual("clx"), visual("cly")})}});
    auto four = egg("Four", {{"visuals", arr({visual("a"), visual("b"), visual("c"), visual("d")})}});
    m->updateCostumedEggList();
    Value list = m->appsession["costumedEggs"];
    ASSERT_EQ(list.length(), 2u);
    EXPECT_EQ(list[1]["eggid"], Value(three->_id));
    // The score is one for each of the three visuals plus 100 for the hat, which the pack unlocks:
    // 103. Four has no costume piece and scores 4 for its four visuals.
    EXPECT_EQ(list[1]["score"].toNumber(), 103);
    EXPECT_EQ(list[2]["eggid"], Value(four->_id));
    EXPECT_EQ(list[2]["score"].toNumber(), 4);
}

TEST_F(EggStatsTest, LongestServingHealthyAndRunawayEggs) {
    // Both the egg map and the user's list of ids are emptied, since the longest-serving egg is
    // looked up from the one in the other.
    m->eggs.clear();
    m->currentuser->data.set("eggs", arr());
    EXPECT_EQ(m->getLongestServingEgg(), nullptr);
    EXPECT_EQ(m->numHealthyEggs(), 0);

    auto old = egg("Old", {{"created", 100}, {"status", "idle"}});
    auto tie = egg("Tie", {{"created", 100}, {"status", "feral"}});
    egg("New", {{"created", 500}, {"status", "sleeping"}});
    egg("Ref", {{"status", "idle"}, {"isReferral", true}});
    egg("Limbo", {{"status", "idle"}, {"inLimbo", true}});
    egg("Gone", {{"status", "hatched"}});
    EXPECT_EQ(m->getLongestServingEgg(), old) << "the first in list order of equal times";
    // Old (idle) and New (sleeping) are counted. Tie is feral and Gone has hatched; Ref and Limbo
    // are idle, but their flags keep them out.
    EXPECT_EQ(m->numHealthyEggs(), 2);

    // Tie is feral but not shared yet. The checks below add one condition at a time: shared, then
    // held by this player.
    EXPECT_FALSE(m->hasFeralMultiplayerEggs());
    tie->data.set("isMultiplayer", true);
    tie->data.set("currentOwner", "someone");
    EXPECT_FALSE(m->hasFeralMultiplayerEggs()) << "held by another player";
    // The holder is named by the player's online-world user name.
    m->currentuser->data.path("nestara").set("userName", "Ann");
    tie->data.set("currentOwner", "Ann");
    EXPECT_TRUE(m->hasFeralMultiplayerEggs());

    // During a visit the user's egg list names the visited eggs, which the home map lacks.
    Value home = tbl({{"eggs", tbl({{old->_id, old}})}});
    m->appsession.set("home", home);
    // An empty table is enough to mark a visit; the eggs are then looked up in the home map set
    // above.
    m->appsession.set("visiting", tbl());
    Value ownList = m->currentuser->data["eggs"];
    m->currentuser->data.set("eggs", arr({"Visited"}));
    // The one listed id is missing from the home map, so there is no answer, even though Old is in
    // that map.
    EXPECT_EQ(m->getLongestServingEgg(), nullptr);
    m->currentuser->data.set("eggs", ownList);
    EXPECT_EQ(m->getLongestServingEgg(), old);
    m->appsession.set("visiting", Value());
    m->appsession.set("home", Value());
}
