// The egg's rules over time: catch-up across absences, predictions, care effects, status,
// report card and shared eggs, with the wall clock moved by minutes, days and months.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/data/egg_fixture.h"
#include "game/views/care/vKitchen.h"

using namespace platform;
using data::models::modelEgg;
using data::models::modelUser;
using testdata::kNow;

namespace {

// The largest signed 32-bit value, 2^31 - 1. The predictions return it when the target is not
// reached on the present course, so the tests compare with it exactly.
constexpr double kNeverT = 2147483647;
// The clock, the update fields and the rates are all in seconds, so these spans can be added to
// kNow directly.
constexpr double kMinute = 60, kHour = 3600, kDay = 86400;

// Fixture with rates simple enough to work out the expected values by hand. Awake food, mood and
// energy also lose 1 point a second, so for them a distance in points equals a time in seconds.
// Changing a rate here shifts the numbers in the catch-up, prediction and month-away tests
// together.
struct EggRulesTest : eggtest::EggFixture {
    // Tuning with whole, easy rates: each meter's base growth is 1 point a second.
    void SetUp() override {
        // The base set-up has to run first. The tuning table is replaced right after it, so values
        // the base may have put there do not reach these expectations.
        EggFixture::SetUp();
        modelUser::B = tbl({});
        for (const char* k : {"FOOD", "MOOD", "ENERGY", "JEALOUSY", "CLEAN"}) {
            std::string K = k;
            // The reward counts per tick of 60 seconds: 60 points / 60 s is the 1 point a second.
            tune("EGG_GROWTH_BASE_" + K + "_REWARD", 60);
            tune("EGG_GROWTH_REWARD_GREEN_MODIFIER_" + K, 1);
            // The three bands earn at 1, 0.5 and 0. A meter spending 100 s in the red band
            // therefore gives 50 points, and an empty one gives nothing however long it stays
            // empty.
            tune("EGG_GROWTH_REWARD_RED_MODIFIER_" + K, 0.5);
            tune("EGG_GROWTH_REWARD_EMPTY_MODIFIER_" + K, 0);
            // A factor of 1 keeps sleep from changing growth by itself, so the sleeping cases
            // differ from the awake ones just in which way energy moves.
            tune("EGG_GROWTH_REWARD_SLEEPING_" + K + "_MODIFIER", 1);
        }
        // 240 points per 15-second tick is a rise of 16 points a second while asleep, the figure
        // behind the sleeping expectations.
        tune("sleepEnergyGain", 240);
        tune("sleepEnergyTick", 15);
        // These two scale a scrub on a zone that is already fairly clean: a soap worth 100 gives
        // 50 with the first and 25 with the second.
        tune("ALREADY_CLEAN_MOD", 0.5);
        tune("SPARKLY_CLEAN_MOD", 0.25);
        tune("REPORT_CARD_TALLY_COOLDOWN", 3600);
    }
    static void tune(const std::string& k, const Value& v) { modelUser::B.set(k, v); }

    std::shared_ptr<modelEgg> idleEgg(const std::string& id = "E1") {
        auto egg = newEgg(id);
        // The status is written straight into the record, past setStatus, so preparing an egg does
        // not itself run a status change.
        egg->data.set("status", "idle");
        return egg;
    }
    // Collects the events of a name, in order.
    std::shared_ptr<std::vector<Value>> capture(const std::string& name) {
        // The list is shared between the listener and the test. The listener holds its own
        // reference, so the list stays valid after this helper returns, and events that arrive
        // later still show up in it.
        auto got = std::make_shared<std::vector<Value>>();
        runtime().addEventListener(name, [got](const Value& e) {
            got->push_back(e);
            return Value();
        });
        return got;
    }
    std::shared_ptr<std::vector<std::string>> order(std::initializer_list<const char*> names) {
        auto got = std::make_shared<std::vector<std::string>>();
        for (const char* n : names) {
            std::string name = n;
            runtime().addEventListener(name, [got, name](const Value&) {
                got->push_back(name);
                return Value();
            });
        }
        return got;
    }
    // Runs calculateStat for one meter up to an end time and returns the new value first and the
    // growth earned second. With update false the results are computed but the record stays as it
    // was.
    static std::pair<double, double> catchUp(modelEgg& egg, const std::string& stat, double end, bool update = true) {
        modelEgg::StatOptions o;
        o.stat = stat;
        o.endtime = end;
        o.updatedata = update;
        return egg.calculateStat(o);
    }
};

// ---- Catch-up ----

struct CatchUpCase {
    const char* name;
    const char* stat;
    double value;
    // The band number stored with the meter: 1 is the fullest and 5 is empty. It has to fit the
    // starting value, because the record keeps the two side by side.
    int step;
    // Sleeping turns energy from a falling meter into a rising one.
    bool asleep;
    double span;  // seconds after the last tick
    // wantGrowth may be written as an unrounded sum of its bands; the test rounds it before
    // comparing, as the growth returned is a whole number.
    double wantValue, wantGrowth;
};

// Each row crosses a different set of band borders. The full food meter shows the whole path:
// 50400 - 7200 = 43200 s in green at 1, then 7200 s in red at 0.5, giving 43200 + 3600 = 46800,
// and the rest of the month adds nothing. Sleeping energy climbs the other way: 7200 / 16 = 450 s
// in red, then 150 s in green, giving 225 + 150 = 375.
TEST_F(EggRulesTest, CatchUpTable) {
    const CatchUpCase cases[] = {
        {"awake mood, green for an hour", "mood", 36000, 2, false, kHour, 32400, 3600},
        {"mood 100 falls to 0 in 100 s, the rest earns nothing", "mood", 100, 4, false, kHour, 0, 50},
        {"clean never decays", "clean2", 61200, 3, false, 30 * kDay, 61200, 0},
        {"a full meter over a month: green, then red, then empty", "food", 50400, 1, false, 30 * kDay, 0,
         43200 + 7200 * 0.5},
        {"a few minutes", "energy", 21600, 3, false, 5 * kMinute, 21300, 300},
        {"asleep energy 0 rises 16/s, red then green", "energy", 0, 5, true, 600, 9600, 450 * 0.5 + 150},
        {"asleep energy stops at the maximum", "energy", 50000, 1, true, kDay, 50400, kDay},
        {"jealousy decays 0.4/s", "jealousy", 1440, 1, false, 100, 1400, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto egg = idleEgg(std::string("E_") + c.stat);
        if (c.asleep) egg->data.set("status", "sleeping");
        // Catch-up does not reach back before the adoption, so the egg is adopted a year earlier
        // to keep that limit out of these cases.
        egg->data.set("adopted", kNow - 365 * kDay);
        egg->data.set(c.stat, c.value);
        egg->data.set(std::string(c.stat) + "step", c.step);
        // The four clean zones have a value and a step each but share one cleanupdate field. The
        // family name is needed for the update field and for the band lookup, the full name for
        // the rest.
        std::string fam = std::string(c.stat).rfind("clean", 0) == 0 ? "clean" : c.stat;
        // The update field holds the next tick: the interval starts one decayrate (60 s) before it.
        egg->data.set(fam + "update", kNow + 60);
        // Read before the catch-up, because the call adds the earned growth to this level.
        double level = egg->data["growthLevel"].toNumber();
        auto [v, g] = catchUp(*egg, c.stat, kNow + c.span);
        EXPECT_DOUBLE_EQ(v, c.wantValue);
        EXPECT_DOUBLE_EQ(g, std::round(c.wantGrowth));
        EXPECT_EQ(egg->data[c.stat].toNumber(), c.wantValue);
        // The stored step must agree with the band of the new value, or later readers of the step
        // would see an outdated band.
        EXPECT_EQ(egg->data[(std::string(c.stat) + "step").c_str()].toNumber(), egg->getStepFromVal(fam, c.wantValue));
        // The next tick is stamped one minute after the end of the interval. Running the catch-up
        // again from there starts exactly where this one stopped, so no second is charged twice.
        EXPECT_EQ(egg->data[(fam + "update").c_str()].toNumber(), kNow + c.span + 60);
        // The level check covers food, mood and energy. The sum stops at 129600, the size of the
        // first stage.
        if (fam != "clean" && fam != "jealousy" && g > 0) {
            EXPECT_EQ(egg->data["growthLevel"].toNumber(), std::min(level + g, 129600.0));
        }
    }
}

TEST_F(EggRulesTest, CatchUpCoversOnlyTimeSinceAdoption) {
    auto egg = idleEgg();
    setWall(kNow + 7 * kDay);
    // Seven days lie between the last tick and now, but just the last ten minutes belong to this
    // owner. The interval starts at the later of the two times, so 600 s are charged: 36000 - 600
    // = 35400.
    egg->data.set("adopted", wall() - 10 * kMinute);
    egg->data.set("moodupdate", kNow);  // older than the adoption
    egg->data.set("mood", 36000);
    egg->data.set("moodstep", 2);
    auto [v, g] = catchUp(*egg, "mood", wall());
    EXPECT_EQ(v, 36000 - 600);
    EXPECT_EQ(g, 600);
}

TEST_F(EggRulesTest, EmptyOrNegativeIntervalOnlyRoundsAndStampsTheTick) {
    auto egg = idleEgg();
    egg->data.set("adopted", 0);
    egg->data.set("food", 1234.6);
    egg->data.set("foodstep", 4);
    // This puts the start of the interval almost a day after its end. The meter must neither rise
    // from a negative span nor earn growth; 1234.6 is still rounded to 1235, and the tick is
    // brought back to a minute after the end.
    egg->data.set("foodupdate", kNow + kDay);
    auto [v, g] = catchUp(*egg, "food", kNow);
    EXPECT_EQ(v, 1235);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(egg->data["foodupdate"].toNumber(), kNow + 60);
    // Without updatedata nothing is written.
    egg->data.set("food", 30000);
    catchUp(*egg, "food", kNow + kDay, false);
    EXPECT_EQ(egg->data["food"].toNumber(), 30000);
}

// ---- Predictions ----

TEST_F(EggRulesTest, Predictions) {
    auto egg = idleEgg();
    egg->data.set("mood", 36000);
    // An awake meter falls, so a target above the present value is out of reach.
    EXPECT_EQ(egg->timeToValue("mood", 40000), kNeverT);
    EXPECT_EQ(egg->timeToRed("mood"), 36000 - 7200);
    // The flag makes the prediction start from a full meter instead of the present value: 43200 s
    // rather than 28800 s.
    EXPECT_EQ(egg->timeToRed("mood", true), 50400 - 7200);
    EXPECT_EQ(egg->timeToEmpty("mood"), 36000);
    // Clean does not decay on the standard body: never.
    for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) egg->data.set(z, 65700);
    EXPECT_EQ(egg->timeToRed("clean"), kNeverT);
    // From here energy rises. A meter already above the red mark will not come down to it, while
    // one standing exactly on the mark counts as there and gives 0.
    egg->data.set("status", "sleeping");
    egg->data.set("energy", 30000);
    EXPECT_EQ(egg->timeToRed("energy"), kNeverT);
    egg->data.set("energy", 7200);
    EXPECT_EQ(egg->timeToRed("energy"), 0);
    // 1600 points at 16 a second take 100 s. The next line asks for a value below the present one,
    // which a rising meter does not reach.
    EXPECT_EQ(egg->timeToSleepEnergyVal(7200 + 1600), 100);
    EXPECT_EQ(egg->timeToSleepEnergyVal(100), kNeverT);
    // 43200 points at 16 a second, which is 2700 s or 45 minutes.
    EXPECT_EQ(egg->timeToEnergyMax(), (50400 - 7200) / 16.0);
}

// The prediction has to work piece by piece, since the earning rate changes whenever a meter
// enters another band. It returns the time at which the summed points fill the stage, or the
// sentinel when the meters run empty first.
TEST_F(EggRulesTest, TimeToNextGrowthStage) {
    auto egg = idleEgg();
    for (const char* k : {"food", "mood", "energy"}) egg->data.set(k, 50400);
    egg->data.set("growthLevel", 0);
    // Three green meters earn 3 points a second; each turns red after 43200 s, exactly when the
    // stage (129600) fills.
    EXPECT_DOUBLE_EQ(egg->timeToNextGrowthStage(), 43200);
    egg->data.set("growthLevel", 100000);
    // 29600 points are left and all three meters stay green for the whole stretch, so a single
    // rate of 3 a second applies: about 9867 s.
    EXPECT_DOUBLE_EQ(egg->timeToNextGrowthStage(), 29600 / 3.0);
    // The red band earns half: past the red mark the rate drops to 1.5.
    egg->data.set("growthLevel", 0);
    for (const char* k : {"food", "mood", "energy"}) egg->data.set(k, 7200 + 1000);
    // 1000 s at 3/s = 3000, then 7200 s at 1.5/s = 10800, then nothing: never reached.
    EXPECT_EQ(egg->timeToNextGrowthStage(), kNeverT);
    // 4500 points are left. The green part gives 3000 in 1000 s, and the other 1500 take a further
    // 1000 s at the red rate.
    egg->data.set("growthLevel", 129600 - 3000 - 1500);
    EXPECT_DOUBLE_EQ(egg->timeToNextGrowthStage(), 1000 + 1000);
    egg->data.set("growthLevel", 129600);
    EXPECT_EQ(egg->timeToNextGrowthStage(), 0);
}

// ---- Care effects ----

TEST_F(EggRulesTest, ScrubbingScalesByTheZoneBand) {
    struct Case {
        double zone, want;
    } cases[] = {{61200, 61200 + 25}, {62100, 62200}, {57600, 57650}, {61199, 61249}, {40000, 40100}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        auto egg = idleEgg("S" + std::to_string(n++));
        egg->data.set("clean1", c.zone);
        // Meter changes go through the engine, which holds watched eggs; without this the scrub
        // would be dropped.
        ASSERT_TRUE(egg->watch());
        // The last argument picks the zone, here clean1.
        EXPECT_TRUE(egg->applyItem(tbl({{"id", "soap"}, {"clean", 100}}), 1, false, 1));
        EXPECT_EQ(egg->stat("clean1").toNumber(), c.want);
        egg->unwatch();
    }
}

TEST_F(EggRulesTest, HealthPersonalityAndGrowth) {
    auto egg = idleEgg();
    egg->data.set("hp", 9000);
    // The count of 3 does not multiply health: 9000 gains 500, not 1500. The second pill would
    // reach 10300 and is held at 10000.
    egg->applyItem(tbl({{"id", "pill"}, {"hp", 500}}), 3);
    EXPECT_EQ(egg->data["hp"].toNumber(), 9500);
    egg->applyItem(tbl({{"id", "pill"}, {"hp", 800}}), 1);
    EXPECT_EQ(egg->data["hp"].toNumber(), 10000);

    egg->data.path("person").set("cute", 20);
    // Personality values may arrive as text. "12" is read as a number, and "lots", which is none,
    // contributes nothing.
    Value hat = tbl({{"id", "hat"}, {"person", tbl({{"cute", 50}, {"dark", "12"}, {"nerdy", "lots"}})}});
    // Taking the hat off subtracts its values: 20 - 50 would be -30 and is held at 0. Because of
    // that floor, putting it on afterwards starts from 0 and gives 2 x 50 = 100.
    egg->applyItem(hat, 1, false, 0, /*remove*/ true);
    EXPECT_EQ(egg->data.path("person.cute").toNumber(), 0);
    EXPECT_EQ(egg->data.path("person.nerdy").toNumber(), 0);
    egg->applyItem(hat, 2);
    EXPECT_EQ(egg->data.path("person.cute").toNumber(), 100);
    EXPECT_EQ(egg->data.path("person.dark").toNumber(), 24);

    // Growth takes the multiplier, never the sign.
    egg->data.set("growthLevel", 10);
    egg->applyItem(tbl({{"id", "book"}, {"growth", 5}}), 2, false, 0, true);
    EXPECT_EQ(egg->data["growthLevel"].toNumber(), 20);
}

// The hatching time is moved by shifting the creation time, with a day between the two. Once that
// day has passed an item with a hatch time is refused as a whole, so its health bonus is not
// applied either.
TEST_F(EggRulesTest, HatchTimeItems) {
    auto egg = idleEgg();  // created now; hatches at now + 86400
    EXPECT_TRUE(egg->applyItem(tbl({{"id", "slow"}, {"hatchTime", 3600}})));
    EXPECT_EQ(egg->data["created"].toNumber(), kNow + 3600);
    EXPECT_TRUE(egg->applyItem(tbl({{"id", "fast"}, {"hatchTime", -10 * kDay}})));
    EXPECT_EQ(egg->data["created"].toNumber(), kNow - kDay);  // ready now at the soonest
    setWall(kNow + 2 * kDay);
    egg->data.set("hp", 100);
    EXPECT_FALSE(egg->applyItem(tbl({{"id", "late"}, {"hatchTime", 60}, {"hp", 50}})));
    EXPECT_EQ(egg->data["hp"].toNumber(), 100);
    EXPECT_EQ(egg->data["created"].toNumber(), kNow - kDay);
}

TEST_F(EggRulesTest, FoodFeedsTheTrackerAndTheSharedFeed) {
    auto egg = idleEgg();
    egg->data.set("isMultiplayer", true);
    Value feed = arr({});
    // The feed starts longer than the 33 entries addToActivityFeed keeps. Feeding appends without
    // trimming, so two apples bring it to 42.
    for (int i = 0; i < 40; ++i) feed.table()->append(tbl({{"user", "x"}, {"activityId", 3}, {"timestamp", kNow}}));
    egg->data.set("MultiEggFeed", feed);
    auto used = capture("evtItemUsed");
    Value apple = tbl({{"id", "fdapple"}, {"food", 100}, {"type", 1}});
    egg->applyItem(apple);
    setWall(kNow + 5 * kMinute);
    egg->applyItem(apple);
    EXPECT_EQ(egg->data["MultiEggFeed"].length(), 42u);
    Value last = egg->data["MultiEggFeed"][42];
    // Kind 4 is the feeding entry; its extra list carries the item's id first.
    EXPECT_EQ(last["activityId"].toNumber(), 4);
    EXPECT_EQ(last["user"].str(), "me");
    EXPECT_EQ(last["extra"][1].str(), "fdapple");
    // The tracker keeps a count per food and the time of the latest meal, not of the first.
    EXPECT_EQ(egg->data.path("foodTracker.fdapple.count").toNumber(), 2);
    EXPECT_EQ(egg->data.path("foodTracker.fdapple.timestamp").toNumber(), kNow + 5 * kMinute);
    // The flag records that the shared egg has changes still to be uploaded.
    EXPECT_TRUE(egg->multiplayerSave);
    ASSERT_EQ(used->size(), 2u);
    EXPECT_TRUE((*used)[0]["item"] == apple);
    // The user remembers the last item per item type. The same id again raises the count, and
    // another id of that type starts over at 1.
    EXPECT_EQ(user->data.path("lastItemUsed.1.consecutiveCount").toNumber(), 2);
    egg->applyItem(tbl({{"id", "fdpear"}, {"food", 1}, {"type", 1}}));
    EXPECT_EQ(user->data.path("lastItemUsed.1.consecutiveCount").toNumber(), 1);
    EXPECT_EQ(user->data.path("lastItemUsed.1.id").str(), "fdpear");
    // Silent: no event, no last-item update.
    egg->applyItem(tbl({{"id", "fdplum"}, {"food", 1}, {"type", 1}}), 1, false, 0, false, true);
    EXPECT_EQ(used->size(), 3u);
    EXPECT_EQ(user->data.path("lastItemUsed.1.id").str(), "fdpear");
}

// For a watched egg, adjust changes the live meter that stat() reads. The announcement and the
// share mark do not depend on the egg being watched.
TEST_F(EggRulesTest, AdjustGoesThroughTheEngineAndMarksSharing) {
    auto egg = idleEgg();
    auto attr = capture("evtEggAttribute");
    egg->adjust("mood", -50);  // not watched: dropped, but the event and the mark happen
    EXPECT_EQ(attr->size(), 1u);
    EXPECT_TRUE(user->isShareRequired());
    ASSERT_TRUE(egg->watch());
    double before = egg->stat("mood").toNumber();
    egg->adjust("mood", -50);
    EXPECT_EQ(egg->stat("mood").toNumber(), before - 50);
    // A huge loss ends at 0, not below.
    egg->adjust("mood", -1e9, true);
    EXPECT_EQ(egg->stat("mood").toNumber(), 0);
}

// adjustUnwatched writes to the record directly, so it has to do itself what the engine does for
// watched eggs: hold the value within its range and recompute the step. Food at 50000 plus 1000
// stops at 50400 and gets step 1; mood falling to 0 gets step 5.
TEST_F(EggRulesTest, AdjustUnwatchedAndDirectSet) {
    struct Case {
        const char* stat;
        double from, delta, want;
        int step;
    } cases[] = {{"food", 21600, 100, 21700, 3}, {"food", 50000, 1000, 50400, 1}, {"jealousy", 1000, 360, 1360, 3},
                 {"mood", 7200, -7200, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stat);
        auto egg = idleEgg();
        egg->data.set(c.stat, c.from);
        egg->adjustUnwatched(c.stat, c.delta);
        EXPECT_EQ(egg->data[c.stat].toNumber(), c.want);
        EXPECT_EQ(egg->data[(std::string(c.stat) + "step").c_str()].toNumber(), c.step);
    }
    auto egg = idleEgg("E2");
    egg->adjustUnwatched("clean1", 10);  // no body table of its own: nothing
    EXPECT_EQ(egg->data["clean1"].toNumber(), modelEgg::classDefault()["clean1"].toNumber());
    // The family name "clean" stands for the four zones, and the direct set writes each of them.
    egg->set("clean", 100, true);
    for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) EXPECT_EQ(egg->data[z].toNumber(), 100);
    EXPECT_EQ(egg->getMinClean(), 100);
}

// Sweet means step 3 in each meter and each zone, so one zone at step 2 is enough to lose it. The
// test writes the steps alone and leaves the values full, which shows that sweetness is read from
// the steps, whereas the red check reads the values.
TEST_F(EggRulesTest, SweetRedAndReset) {
    auto egg = idleEgg();
    egg->resetStats();
    EXPECT_EQ(egg->data["food"].toNumber(), 50400);
    EXPECT_EQ(egg->data["clean3"].toNumber(), 61200);
    EXPECT_EQ(egg->data["hp"].toNumber(), 10000);
    for (const char* k : {"foodstep", "moodstep", "energystep", "clean1step", "clean2step", "clean3step", "clean4step"})
        egg->data.set(k, 3);
    EXPECT_TRUE(egg->isSweet());
    egg->data.set("clean4step", 2);
    EXPECT_FALSE(egg->isSweet());
    EXPECT_TRUE(egg->isSweetByName("food"));
    EXPECT_FALSE(egg->isSweetByName("clean"));
    EXPECT_FALSE(egg->isSweetByName("hp"));
    // The distance is signed: 21600 - 50400 = -28800, negative because the meter is above the
    // sweet spot.
    EXPECT_EQ(egg->distToSweet("food"), 21600 - 50400);
    EXPECT_FALSE(egg->isAnyStatRed());
    egg->data.set("energy", 7199);
    EXPECT_TRUE(egg->isAnyStatRed());
    // Back on the red mark, which is not yet red, so the result below can come just from clean4.
    egg->data.set("energy", 7200);
    for (const char* z : {"clean1", "clean2", "clean3"}) egg->data.set(z, 57600);
    egg->data.set("clean4", 57599);
    EXPECT_TRUE(egg->isAnyStatRed());
}

TEST_F(EggRulesTest, CountersAndNames) {
    auto egg = idleEgg();
    egg->incrementFood("fdapple");
    egg->incrementFood("fdapple");
    egg->incrementFood("fdpear");
    egg->incrementBook("bk1");
    Value fav = egg->getFavorites();
    EXPECT_EQ(fav["food"].str(), "fdapple");
    EXPECT_EQ(fav["book"].str(), "bk1");
    EXPECT_TRUE(fav["game"].isNil());
    // Two past names are kept. A third pushes out the oldest, so "A" goes.
    for (const char* n : {"A", "B", "C"}) egg->addPastName(n);
    ASSERT_EQ(egg->getPastNames().length(), 2u);
    EXPECT_EQ(egg->getPastNames()[1].str(), "B");
    EXPECT_EQ(egg->getPastNames()[2].str(), "C");
    // Ten recorded meals of one food are enough to be sick of it; a food without a tracker entry
    // is not affected.
    egg->data.set("foodTracker", tbl({{"fdapple", tbl({{"count", 10}, {"timestamp", kNow}})}}));
    EXPECT_TRUE(egg->isSickOfFood("fdapple"));
    EXPECT_FALSE(egg->isSickOfFood("fdpear"));
}

// How long a food is remembered depends on how often it was eaten: 12 hours for 5 meals, 24 hours
// for 10. An entry goes once its age is strictly greater than that, and the return value is the
// number removed.
TEST_F(EggRulesTest, KitchenForgetsOldMeals) {
    auto egg = idleEgg();
    egg->data.set("foodTracker", tbl({{"a", tbl({{"count", 5}, {"timestamp", kNow}})},
                                      {"b", tbl({{"count", 5}, {"timestamp", kNow + 1}})},
                                      {"c", tbl({{"count", 10}, {"timestamp", kNow - 43200}})},
                                      {"d", tbl({{"count", 10}, {"timestamp", kNow - 43199}})}}));
    setWall(kNow + 43201);  // 12 hours and a second
    EXPECT_EQ(views::vKitchen::clearFoodTracker(*egg), 2);
    EXPECT_TRUE(egg->data.path("foodTracker.a").isNil());
    EXPECT_FALSE(egg->data.path("foodTracker.b").isNil());  // exactly 43200 s: kept
    EXPECT_TRUE(egg->data.path("foodTracker.c").isNil());   // 10 meals, 86401 s
    EXPECT_FALSE(egg->data.path("foodTracker.d").isNil());  // 10 meals, 86400 s
}

// The upload callback reports whether it took the egg. With no callback or a refusal the flag
// stays set, so the changes are still marked for a later try.
TEST_F(EggRulesTest, SharedEggUploadClearsTheFlagOnlyWhenHandedOver) {
    auto egg = idleEgg();
    egg->data.set("isMultiplayer", true);
    egg->multiplayerSave = true;
    EXPECT_FALSE(views::careScene::uploadSharedEgg(*egg, nullptr));
    EXPECT_TRUE(egg->multiplayerSave);
    EXPECT_FALSE(views::careScene::uploadSharedEgg(*egg, [](modelEgg&) { return false; }));
    EXPECT_TRUE(egg->multiplayerSave);
    EXPECT_TRUE(views::careScene::uploadSharedEgg(*egg, [](modelEgg&) { return true; }));
    EXPECT_FALSE(egg->multiplayerSave);
}

// watch() brings the stored meters up to date in a single step. Each meter needs 50400 s, or 14
// hours, to run empty, so the result for 30 days depends on splitting the span at the band borders
// rather than applying the first rate throughout.
TEST_F(EggRulesTest, WatchAfterAMonthAwayCatchesUpInOneGo) {
    auto egg = idleEgg();
    egg->data.set("adopted", kNow);
    for (const char* k : {"food", "mood", "energy"}) {
        egg->data.set(k, 50400);
        egg->data.set(std::string(k) + "step", 1);
    }
    setWall(kNow + 30 * kDay);
    ASSERT_TRUE(egg->watch());
    for (const char* k : {"food", "mood", "energy"}) {
        EXPECT_EQ(egg->data[k].toNumber(), 0) << k;
        EXPECT_EQ(egg->data[(std::string(k) + "step").c_str()].toNumber(), 5) << k;
        EXPECT_EQ(egg->data[(std::string(k) + "update").c_str()].toNumber(), kNow + 30 * kDay + 60) << k;
    }
    // 3 meters x (43200 green + 7200 red x 0.5) = 140400 points; without an overgrowth modifier
    // the level stops at the first stage's 129600 and the stage counts as completed now.
    EXPECT_EQ(egg->data["growthLevel"].toNumber(), 129600);
    EXPECT_EQ(egg->data["readyToGrowTime"].toNumber(), kNow + 30 * kDay);
    EXPECT_EQ(egg->timeToNextGrowthStage(), 0);
    egg->unwatch();
}

}  // namespace
