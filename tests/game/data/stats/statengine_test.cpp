/*
 * Runs the stat engine frame by frame and checks what it does to the eggs it holds. Changes gather
 * in an egg's pending map, where getStat already sees them, and a frame writes them to the egg's
 * data with the matching band. Decay and growth go by due times stored in the egg, so a test sets
 * such a time and then steps frames or moves the wall clock. Adding an egg, a resume and a forced
 * remove work off the ticks missed in between. Visits, locks and an application without a view
 * hold this work back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/addons/addonEggtimer.h"
#include "game/data/egg_fixture.h"
#include "framework/qvl1100/qvApplicationBase.h"

using namespace platform;
using data::models::modelEgg;
using data::models::modelUser;
using data::stats::statengine;
using data::stats::WatchedEgg;
using testdata::kNow;

namespace {

// An egg that counts its saves.
class CountingEgg : public modelEgg {
public:
    static std::shared_ptr<CountingEgg> create(const Value& options) { return make<CountingEgg>(options); }
    std::vector<double> saves;  // platform ms of each save
    // Notes the frame clock before handing on to the base class, so the ordinary save still takes
    // place and the egg behaves like any other.
    void onSave() override {
        saves.push_back(engine().clock.platformMs());
        modelEgg::onSave();
    }
};

struct StatEngineTest : eggtest::EggFixture {
    // A watched idle egg of the user, every stat set and its steps derived.
    std::shared_ptr<modelEgg> held(const std::string& id, const std::string& type = "normal") {
        auto egg = newEgg(id, type);
        egg->data.set("status", "idle");
        EXPECT_TRUE(engine->add(egg));
        return egg;
    }
    // Hands out the engine's own entry rather than a copy, so a test can read pending or write
    // into it. The egg has to be held.
    std::shared_ptr<WatchedEgg> we(const modelEgg& egg) { return engine->get(egg); }
    std::vector<std::string> changes;
    // Called by a test that wants the change events; the names are kept in order and with repeats,
    // so a doubled event would show.
    void listenChanges() {
        runtime().addEventListener("evtAchAttributeChange", [this](const Value& e) {
            changes.push_back(e["attr"].str());
            return Value();
        });
    }
};

}  // namespace

TEST_F(StatEngineTest, AddCatchesUp) {
    auto egg = newEgg("E1");
    egg->data.set("status", "idle");
    egg->data.set("adopted", kNow - 7200);
    // moodupdate is the time of the next tick, not of the last. From kNow - 3540 up to and
    // including kNow, 60 ticks fall due at -60 each, which makes the 3600 lost, and the next one
    // is at kNow + 60.
    egg->data.set("moodupdate", kNow - 3600 + 60);  // the last tick an hour ago
    egg->data.set("mood", 30000);
    egg->data.set("feralNotif", Value());
    ASSERT_TRUE(engine->add(egg));
    EXPECT_TRUE(engine->has(*egg));
    EXPECT_EQ(egg->data["mood"].toNumber(), 30000 - 3600);
    // By the rule of getStep, 26400 would be band 3 (see BandIndex); the catch-up stores 2, and
    // this line pins that difference.
    EXPECT_EQ(egg->data["moodstep"].toNumber(), 2);  // the catch-up's own step rule
    EXPECT_EQ(egg->data["moodupdate"].toNumber(), kNow + 60);
    EXPECT_EQ(egg->data["sweettick"].toNumber(), kNow);
    for (const char* z : {"clean1step", "clean2step", "clean3step", "clean4step"})
        EXPECT_GT(egg->data[z].toNumber(), 0) << z;
    // A second add changes nothing.
    egg->data.set("mood", 1);
    // The 1 serves as a marker: a repeated catch-up or a fresh set-up would overwrite it. Add
    // still answers true for an egg it already holds.
    EXPECT_TRUE(engine->add(egg));
    EXPECT_EQ(egg->data["mood"].toNumber(), 1);
    EXPECT_EQ(engine->eggs.size(), 1u);
}

TEST_F(StatEngineTest, CatchUpStopsAtTheFeralMoment) {
    auto egg = newEgg("E1");
    egg->data.set("status", "idle");
    egg->data.set("adopted", 0);
    egg->data.set("moodupdate", kNow - 3600 + 60);
    egg->data.set("mood", 30000);
    // The ticks run from kNow - 3540 to kNow - 600 inclusive, which is 50 of them and 3000 points.
    // The next due time stays one tick after the feral moment instead of moving up to the present.
    egg->data.set("feralNotif", kNow - 600);
    engine->add(egg);
    EXPECT_EQ(egg->data["mood"].toNumber(), 30000 - 3000);
    EXPECT_EQ(egg->data["moodupdate"].toNumber(), kNow - 600 + 60);
}

TEST_F(StatEngineTest, EggsNotHeld) {
    auto dead = newEgg("D");
    dead->data.set("status", "dead");
    // True does not mean that the egg is held: add gives it for dead and hatched eggs too, and
    // remove for an egg that was not there. Ask has, or look at eggs, to learn whether an egg is
    // watched.
    EXPECT_TRUE(engine->add(dead));
    auto hatched = newEgg("H");
    hatched->data.set("status", "hatched");
    EXPECT_TRUE(engine->add(hatched));
    EXPECT_TRUE(engine->eggs.empty());
    // Nothing reaches an egg that is not held.
    engine->adjustPoints(*dead, "food", 100);
    engine->setPoints(*dead, "food", 100);
    EXPECT_TRUE(engine->getStat(*dead, "food").isNil());
    EXPECT_TRUE(engine->remove(dead));
}

TEST_F(StatEngineTest, BandIndex) {
    auto egg = held("E1");
    auto w = we(*egg);
    struct Case {
        const char* stat;
        double value;
        int band;
    };
    // The values sit on the band edges and next to them. An edge does not always belong to the
    // same side: mood 36000 counts to the upper band 2, but 7200 to the lower band 4, and 0 or
    // less is band 5. Jealousy has four steps, so its bottom band is 4, and its 1350 belongs to
    // the upper side.
    const std::vector<Case> cases = {
        {"mood", 50400, 1}, {"mood", 40000, 2},   {"mood", 36000, 2},  {"mood", 35999, 3},   {"mood", 21600, 3},
        {"mood", 7201, 3},  {"mood", 7200, 4},    {"mood", 1, 4},      {"mood", 0, 5},       {"mood", -60, 5},
        {"jealousy", 1440, 1}, {"jealousy", 1350, 2}, {"jealousy", 1349, 3}, {"jealousy", 0, 4},
        {"clean2", 62100, 2}, {"clean2", 62099, 3}, {"clean2", 57600, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(engine->getStep(*w, c.stat, c.value), c.band) << c.stat << " " << c.value;
}

TEST_F(StatEngineTest, ChangesWaitForTheNextFrame) {
    listenChanges();
    auto egg = held("E1");
    egg->data.set("food", 20000);
    egg->data.set("mood", 100);
    engine->adjustPoints(*egg, "food", 100);
    engine->adjustPoints(*egg, "food", -30);
    engine->adjustPoints(*egg, "food", 0);
    // A pending value may lie outside the range; the cut comes with the commit. Here -60 becomes 0
    // with band 5, and further down 99999 becomes 50400.
    engine->setPoints(*egg, "mood", -60);
    // The three food changes build on each other, 20000 + 100 - 30 + 0 = 20070, and getStat
    // prefers this waiting value to the one in the data.
    EXPECT_EQ(engine->getStat(*egg, "food").toNumber(), 20070);
    EXPECT_EQ(egg->data["food"].toNumber(), 20000);
    // Cleared just before the frame, so the count below covers the commit alone: three
    // adjustments, but one event for food.
    changes.clear();
    step();
    EXPECT_EQ(egg->data["food"].toNumber(), 20070);
    EXPECT_EQ(egg->data["mood"].toNumber(), 0);
    EXPECT_EQ(egg->data["moodstep"].toNumber(), 5);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "food"), 1);
    EXPECT_TRUE(we(*egg)->pending.empty());
    // Above the top: cut to max, band 1.
    engine->setPoints(*egg, "food", 99999);
    step();
    EXPECT_EQ(egg->data["food"].toNumber(), 50400);
    EXPECT_EQ(egg->data["foodstep"].toNumber(), 1);
}

TEST_F(StatEngineTest, CleanGoesToTheCleanestZone) {
    auto egg = held("E1");
    // Zones 2 and 3 tie for the highest value, and the first of them wins. 62100 + 5000 = 67100 is
    // above the top step of 65700 and still waits uncut.
    const double zones[] = {60000, 62100, 62100, 7200};
    for (int i = 0; i < 4; ++i) egg->data.set("clean" + std::to_string(i + 1), zones[i]);
    engine->adjustPoints(*egg, "clean", 5000);
    auto w = we(*egg);
    ASSERT_EQ(w->pending.size(), 1u);
    EXPECT_EQ(w->pending.begin()->first, "clean2");
    EXPECT_EQ(w->pending.begin()->second, 67100);
    // Negative with the floor; health at once.
    engine->adjustPoints(*egg, "energy", -999999, true);
    EXPECT_EQ(engine->getStat(*egg, "energy").toNumber(), 0);
    // Health does not pass through pending: the data has 9500 without a frame in between.
    engine->adjustPoints(*egg, "hp", -500);
    EXPECT_EQ(egg->data["hp"].toNumber(), 9500);
    // Setting the family name reaches all four zones, unlike adjustPoints, which picks a single
    // one.
    engine->setPoints(*egg, "clean", 100);
    for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) EXPECT_EQ(engine->getStat(*egg, z).toNumber(), 100) << z;
    // No zone above 0: zone 1.
    for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) w->pending[z] = 0;
    EXPECT_EQ(engine->getNextClean(*w).first, "clean1");
    // With this switch on, the test asks just for a zone of the family and leaves open which one.
    modelUser::B = tbl({{"randomDirtyZones", true}});
    auto [zone, v] = engine->getNextClean(*w);
    EXPECT_EQ(zone.substr(0, 5), "clean");
}

TEST_F(StatEngineTest, SavesOneEggInTurn) {
    std::vector<std::shared_ptr<CountingEgg>> eggs;
    for (const char* id : {"A", "B", "C"}) {
        // Built by hand because newEgg would make a plain modelEgg without the save log.
        auto e = CountingEgg::create(tbl({{"ornew", true}, {"_id", id}}));
        e->loadFromTable();
        e->data.set("status", "idle");
        engine->add(e);
        eggs.push_back(e);
    }
    // 3900 frames are 130 seconds. Each egg is marked dirty again before every frame, so the turn
    // order alone decides when it is saved: A at 30 and 120 seconds, B at 60, C at 90. B's next
    // turn, at 150, lies past the end.
    for (int f = 0; f < 30 * 130; ++f) {
        for (auto& e : eggs) e->dirty = true;
        step();
    }
    // First save once the frame clock passes 30 s, then every 90 s for each egg.
    ASSERT_EQ(eggs[0]->saves.size(), 2u);
    EXPECT_NEAR(eggs[0]->saves[0], 30000, 40);
    // The tolerance grows with the turn because each turn can come about a frame late, and the
    // delays add up.
    EXPECT_NEAR(eggs[1]->saves[0], 60000, 80);
    EXPECT_NEAR(eggs[2]->saves[0], 90000, 120);
    EXPECT_NEAR(eggs[0]->saves[1] - eggs[0]->saves[0], 90000, 120);
    EXPECT_EQ(eggs[1]->saves.size(), 1u);
    EXPECT_EQ(eggs[2]->saves.size(), 1u);
}

TEST_F(StatEngineTest, DecayTicksAndTheTutorialEgg) {
    auto normal = held("N");
    auto tut = held("T", "tutorial");
    for (auto& e : {normal, tut}) {
        e->data.set("food", 20000);
        e->data.set("energy", 20000);
        // All due times are set to the same second, so 31 frames, just over one second, bring
        // exactly one tick of food and energy; the next is a minute later.
        for (const char* k : {"foodupdate", "moodupdate", "energyupdate", "cleanupdate", "jealousyupdate", "sleepupdate"})
            e->data.set(k, kNow + 1);
    }
    step(31);  // past the next tick
    EXPECT_EQ(normal->data["food"].toNumber(), 20000 - 60);
    EXPECT_EQ(normal->data["energy"].toNumber(), 20000 - 60);
    EXPECT_EQ(tut->data["food"].toNumber(), 20000);  // awake, the tutorial egg does not decay
    EXPECT_EQ(tut->data["energy"].toNumber(), 20000);
    // Asleep it gains energy and loses food.
    modelUser::B = tbl({{"sleepEnergyGain", 240}, {"sleepEnergyTick", 15}});
    tut->data.set("status", "sleeping");
    tut->data.set("sleepupdate", kNow);
    tut->data.set("foodupdate", kNow);
    // A single frame does both halves of the work: it runs the ticks that are due and commits what
    // they changed.
    step();
    EXPECT_EQ(tut->data["energy"].toNumber(), 20240);
    EXPECT_EQ(tut->data["food"].toNumber(), 20000 - 60);
}

TEST_F(StatEngineTest, LockedEggWaitsForItsTime) {
    auto egg = held("E1");
    egg->data.set("locked", true);
    // For a locked egg this time marks the end of the lock. After 60 seconds the food tick is long
    // due but has not run; after 310 in all the 300 are over, the lock is gone and food falls.
    egg->data.set("updated", kNow + 300);
    egg->data.set("foodupdate", kNow);
    double food = egg->data["food"].toNumber();
    step(30 * 60);
    EXPECT_EQ(egg->data["food"].toNumber(), food);
    EXPECT_TRUE(egg->isLocked());
    step(30 * 250);
    EXPECT_FALSE(egg->isLocked());
    EXPECT_LT(egg->data["food"].toNumber(), food);
}

TEST_F(StatEngineTest, NothingMovesDuringAVisit) {
    auto egg = held("E1");
    egg->data.set("foodupdate", kNow);
    // Queued before the visit starts, so the test also shows that a visit holds back the commit
    // and not just the decay.
    engine->adjustPoints(*egg, "mood", 10);
    double food = egg->data["food"].toNumber();
    mgr->visiting = true;
    step(30 * 120);
    EXPECT_EQ(egg->data["food"].toNumber(), food);
    EXPECT_FALSE(we(*egg)->pending.empty());
    // A resume catches up at other times; during a visit it must leave the needs alone as well.
    runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    EXPECT_EQ(egg->data["food"].toNumber(), food);
}

TEST_F(StatEngineTest, ResumeCatchesUp) {
    auto egg = held("E1");
    egg->data.set("moodupdate", kNow + 60);
    egg->data.set("mood", 30000);
    // Moves the clock without running frames, as a pause in the background does. Ticks from kNow +
    // 60 to kNow + 7200 are 120 at -60 each, so 7200 points go.
    setWall(kNow + 7200);  // two hours in the background
    runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    EXPECT_EQ(egg->data["mood"].toNumber(), 30000 - 7200);
    EXPECT_EQ(egg->data["sweettick"].toNumber(), kNow + 7200);
}

TEST_F(StatEngineTest, RemoveCatchesUpOnlyWhenForced) {
    auto egg = held("E1");
    egg->data.set("moodupdate", kNow + 60);
    egg->data.set("mood", 30000);
    setWall(kNow + 600);
    // The flag asks for a last catch-up on the way out: 10 ticks in 600 seconds cost 600 mood.
    // Remove then lowers the flag.
    egg->forceUpdate = true;
    engine->remove(egg, true);
    EXPECT_FALSE(engine->has(*egg));
    EXPECT_EQ(egg->data["mood"].toNumber(), 30000 - 600);
    EXPECT_FALSE(egg->forceUpdate);
}

TEST_F(StatEngineTest, GrowthRewardOfTheSweetTick) {
    modelUser::B = tbl({{"EGG_GROWTH_BASE_FOOD_REWARD", 10}, {"EGG_GROWTH_BASE_MOOD_REWARD", 10}, {"EGG_GROWTH_BASE_ENERGY_REWARD", 10}});
    auto house = newHouse();
    auto egg = held("E1");
    egg->data.set("house_id", house->_id);
    for (const char* s : {"food", "mood", "energy"}) egg->data.set(s, 20000);
    egg->data.set("sweettick", kNow - 1);
    // The listener shares ownership of the list, so the list stays valid for as long as the
    // listener is registered.
    auto rewards = std::make_shared<std::vector<double>>();
    runtime().addEventListener("eggStatus", [rewards](const Value& e) {
        if (e["reward"].isNumber()) rewards->push_back(e["reward"].toNumber());
        return Value();
    });
    // Before the tutorial is done the tick passes without a reward.
    step();
    EXPECT_TRUE(rewards->empty());
    // The next tick is counted from the old due time, kNow - 1 + 60, and not from the current
    // clock, so a late frame does not shift the rhythm.
    EXPECT_EQ(egg->data["sweettick"].toNumber(), kNow + 59);
    user->sess("tutAll", "done");
    // The first frame has moved the tick on, so it is made due again. This time the three base
    // rewards of 10 are paid, as one reward of 30.
    egg->data.set("sweettick", kNow - 1);
    step();
    ASSERT_EQ(rewards->size(), 1u);
    EXPECT_EQ((*rewards)[0], 30);
    EXPECT_EQ(egg->data["growthLevel"].toNumber(), 30);
}

// The growth reward's modifiers: sleeping, sleeping at full energy (all three stats), and per stat
// the empty, red or green meter, each multiplying the base reward.
TEST_F(StatEngineTest, GrowthRewardModifiers) {
    modelUser::B = tbl({{"EGG_GROWTH_BASE_FOOD_REWARD", 10}, {"EGG_GROWTH_BASE_MOOD_REWARD", 10}, {"EGG_GROWTH_BASE_ENERGY_REWARD", 10}});
    for (const char* k : {"ENERGY", "MOOD", "FOOD"}) {
        const std::string K = k;
        modelUser::B.set("EGG_GROWTH_REWARD_SLEEPING_" + K + "_MODIFIER", 1.5);
        modelUser::B.set("EGG_GROWTH_REWARD_FULL_ENERGY_SLEEPING_" + K + "_MODIFIER", 1.2);
        modelUser::B.set("EGG_GROWTH_REWARD_RED_MODIFIER_" + K, 0.25);
        modelUser::B.set("EGG_GROWTH_REWARD_EMPTY_MODIFIER_" + K, 0);
        modelUser::B.set("EGG_GROWTH_REWARD_GREEN_MODIFIER_" + K, 1);
    }
    user->sess("tutAll", "done");
    auto house = newHouse();
    auto rewards = std::make_shared<std::vector<double>>();
    runtime().addEventListener("eggStatus", [rewards](const Value& e) {
        if (e["reward"].isNumber()) rewards->push_back(e["reward"].toNumber());
        return Value();
    });
    // kFull is a marker below any real value used here; the loop replaces it with the maximum from
    // the egg's own body.
    constexpr double kGreen = 20000, kRed = 1, kEmpty = 0, kFull = -1;  // kFull: energy's max
    // Each stat's 10 is multiplied by its factors, then the three are added. Asleep at full energy
    // gives 10 * 1.5 * 1.2 = 18 per stat, 54 in all; with food red its part is 18 * 0.25 = 4.5, so
    // 40.5. Awake, full energy changes nothing. An empty meter gives 0, so all empty leaves no
    // reward to announce.
    struct Case {
        const char* what;
        bool asleep;
        double energy, mood, food;
        double reward;  // 0: none offered
    } cases[] = {
        {"awake, all green", false, kGreen, kGreen, kGreen, 30},
        {"asleep", true, kGreen, kGreen, kGreen, 45},
        {"asleep at full energy", true, kFull, kGreen, kGreen, 54},
        {"awake at full energy", false, kFull, kGreen, kGreen, 30},
        {"food red", false, kGreen, kGreen, kRed, 22.5},
        {"food empty", false, kGreen, kGreen, kEmpty, 20},
        {"asleep at full energy, food red", true, kFull, kGreen, kRed, 40.5},
        {"mood and food empty, energy red", false, kRed, kEmpty, kEmpty, 2.5},
        {"all empty", false, kEmpty, kEmpty, kEmpty, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto egg = held("G" + std::to_string(++n));
        egg->data.set("house_id", house->_id);
        const double max = we(*egg)->bodydata["energy"]["max"].toNumber();
        egg->data.set("energy", c.energy == kFull ? max : c.energy);
        egg->data.set("mood", c.mood);
        egg->data.set("food", c.food);
        if (c.asleep) egg->data.set("status", "sleeping");
        egg->data.set("sweettick", kNow - 1);
        rewards->clear();
        // Growth is compared with the level just before the frame, so the check does not depend on
        // what a new egg starts with.
        const double growth = egg->data["growthLevel"].toNumber(0);
        step();
        if (c.reward > 0) {
            ASSERT_EQ(rewards->size(), 1u);
            EXPECT_DOUBLE_EQ((*rewards)[0], c.reward);
        } else {
            EXPECT_TRUE(rewards->empty()) << "nothing to offer";
        }
        EXPECT_DOUBLE_EQ(egg->data["growthLevel"].toNumber(0), growth + c.reward) << "the house's egg grows by it";
        // Takes the egg out so that later frames serve just the egg of the case at hand.
        engine->remove(egg);
    }
}

TEST_F(StatEngineTest, DestroyLetsEveryEggGo) {
    auto a = held("A");
    auto b = held("B");
    // Marked dirty so that the test can see destroy attend to it: the flag is down afterwards, and
    // the published engine is gone too.
    a->dirty = true;
    engine->destroy();
    EXPECT_TRUE(engine->eggs.empty());
    EXPECT_FALSE(engine->running);
    EXPECT_FALSE(a->dirty);
    EXPECT_EQ(data::stats::eggtimer(), nullptr);
}

TEST_F(StatEngineTest, NothingMovesBeforeTheFirstView) {
    auto app = qvl1100::qvApplicationBase::create(tbl({{"delaybegin", true}}));
    auto egg = held("E1");
    engine->adjustPoints(*egg, "mood", 10);
    step(3);
    EXPECT_FALSE(we(*egg)->pending.empty());  // no view yet
    // Until here the application exists without a view and the change stays queued. Once the
    // globals are reset, a single frame commits it.
    qvl1000::resetGlobals();
    step();
    EXPECT_TRUE(we(*egg)->pending.empty());
    app->destroy();
}

TEST_F(StatEngineTest, AddonPublishesAndStartsTheEngine) {
    auto app = qvl1100::qvApplicationBase::create(tbl({{"delaybegin", true}}));
    // The key names the slot in the application's addons, while eggtimer() gives the one published
    // engine. Publishing the new one destroys its predecessor.
    auto made = addons::addonEggtimer::apply(app, tbl({{"key", "timer2"}}));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->running);
    EXPECT_EQ(data::stats::eggtimer(), made);
    EXPECT_EQ(app->addons["timer2"].as<statengine>(), made);
    EXPECT_TRUE(engine->destroyed());  // the one published before
    // The fixture's pointer moves on to the live engine, since the one it held has been destroyed.
    engine = made;
    app->destroy();
}
