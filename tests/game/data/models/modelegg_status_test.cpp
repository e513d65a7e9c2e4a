// The egg's status machine, requests and sickness; its report card and hatch reward; shared eggs
// and the check of shared-egg records from peers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/data/egg_fixture.h"

using namespace platform;
using data::models::modelEgg;
using data::models::modelUser;
using testdata::kNow;

namespace {

// Fixture for status and scoring. It sets just the sleep tick and the tally cooldown; tests that
// need grades or multipliers add their own tuning.
struct EggStatusTest : eggtest::EggFixture {
    void SetUp() override {
        EggFixture::SetUp();
        // Assigned after the base set-up, which replaces the whole table instead of adding to it.
        modelUser::B = tbl({{"sleepEnergyTick", 15}, {"REPORT_CARD_TALLY_COOLDOWN", 3600}});
    }
    std::shared_ptr<modelEgg> idleEgg(const std::string& id = "E1") {
        auto egg = newEgg(id);
        egg->data.set("status", "idle");
        return egg;
    }
    // Records events as short tags in the order they arrive, so one comparison checks names,
    // details and sequence together. The list is shared with the listeners and stays valid after
    // the helper returns.
    std::shared_ptr<std::vector<std::string>> order(std::initializer_list<const char*> names) {
        auto got = std::make_shared<std::vector<std::string>>();
        for (const char* n : names) {
            std::string name = n;
            runtime().addEventListener(name, [got, name](const Value& e) {
                std::string tag = name;
                // Lock and unlock announce themselves with the same event but carry a boolean
                // "locked" and no status text, which gives the tag "eggStatus:lock". A plain
                // status change has no such field.
                if (name == "eggStatus") tag += ":" + e["status"].toString() + (e["locked"].isBool() ? "lock" : "");
                if (name == "evtEggCured") tag += e["item"].isNil() ? ":none" : ":item";
                // An egg woken with little energy counts as forced, one with full energy as
                // rested.
                if (name == "evtEggAwakened") tag += e["forced"].toBool() ? ":forced" : ":rested";
                got->push_back(tag);
                return Value();
            });
        }
        return got;
    }
    // Lets the 1 ms timers fire.
    void settle() { step(2); }
    // Tallies are refused until this session entry is set, even forced ones.
    void tutorialDone() { user->data.path("sess").set("tutAll", "done"); }
};

using Events = std::vector<std::string>;

// ---- Status ----

TEST_F(EggStatusTest, SameStatusDoesNotSaveButStillAnnounces) {
    auto egg = idleEgg();
    auto ev = order({"eggStatus"});
    // The clock is moved so that a save would show: saving stamps "updated" with the present time.
    setWall(kNow + 10 * 60);
    egg->setStatus("idle");
    EXPECT_EQ(egg->data["updated"].toNumber(), kNow);  // no save
    EXPECT_TRUE(ev->empty());                          // not before 1 ms
    settle();
    EXPECT_EQ(*ev, Events({"eggStatus:idle"}));
    // The second argument suppresses the announcement but not the save, so the time is stamped
    // while the event count stays at 1.
    egg->setStatus("sick", true);
    EXPECT_EQ(egg->data["updated"].toNumber(), kNow + 600);  // saved at once
    settle();
    EXPECT_EQ(ev->size(), 1u);  // silent
}

TEST_F(EggStatusTest, SleepAndWake) {
    auto egg = idleEgg();
    auto ev = order({"evtEggAsleep", "evtEggAwakened", "eggStatus"});
    egg->sleep();
    EXPECT_EQ(egg->data["sleepstart"].toNumber(), kNow);
    // The first sleep tick is due one sleepEnergyTick, 15 s, after falling asleep.
    EXPECT_EQ(egg->data["sleepupdate"].toNumber(), kNow + 15);
    egg->sleep();  // already asleep: nothing
    settle();
    EXPECT_EQ(*ev, Events({"evtEggAsleep", "eggStatus:sleeping"}));
    egg->data.set("energy", 50400);
    setWall(kNow + 8 * 3600);
    // The waking time may lie before the present. The energy tick is counted from the time passed
    // in, 7 hours, and not from the clock at 8 hours, so the hour awake is still to be charged.
    egg->idle(kNow + 7 * 3600);
    EXPECT_EQ(egg->data["energyupdate"].toNumber(), kNow + 7 * 3600 + 60);
    settle();
    EXPECT_EQ(ev->back(), "eggStatus:idle");
    // Index 2 is the first event after the two from falling asleep: the waking is announced ahead
    // of the new status.
    EXPECT_EQ((*ev)[2], "evtEggAwakened:rested");
    // A sickness wakes a tired egg: forced.
    egg->sleep();
    // Too little energy for a rested waking, so the sickness below must produce the forced one.
    egg->data.set("energy", 100);
    egg->setSickness("eggterror");
    EXPECT_EQ(egg->getStatus(), "sick");
    EXPECT_EQ(egg->data["sicknessTime"].toNumber(), kNow + 8 * 3600);
    EXPECT_TRUE(egg->data["sicknessNotif"].isNil());
    EXPECT_EQ(egg->getSicknessCure().str(), "mdblanky");
    // There is no settle() before this check. The waking event is sent at once, unlike the status
    // event, which waits for its timer.
    EXPECT_NE(std::find(ev->begin(), ev->end(), "evtEggAwakened:forced"), ev->end());
}

// Going feral cures the egg first and passes through idle, so listeners see two status events. A
// sleeping egg is left alone, and the shared feed gets kind 10 for turning feral and kind 11 for
// coming back.
TEST_F(EggStatusTest, FeralTransitions) {
    auto egg = idleEgg();
    egg->data.set("status", "sleeping");
    egg->goFeral();
    EXPECT_EQ(egg->getStatus(), "sleeping");
    egg->data.set("status", "idle");
    // Marked as shared so that the transitions also write to the activity feed.
    egg->data.set("isMultiplayer", true);
    auto ev = order({"evtEggCured", "evtEggFeral", "eggStatus"});
    egg->goFeral();
    settle();
    // "none" means that the cure was not brought about by an item.
    EXPECT_EQ(*ev, Events({"evtEggCured:none", "evtEggFeral", "eggStatus:idle", "eggStatus:feral"}));
    EXPECT_EQ(egg->getLocalGradeTable()["feral"].toNumber(), 1);
    EXPECT_EQ(egg->data["MultiEggFeed"][1]["activityId"].toNumber(), 10);
    ASSERT_FALSE(mgr->analytics.empty());
    EXPECT_EQ(mgr->analytics.back().first, "feralegg");
    egg->goPreFeral();  // feral: nothing
    EXPECT_EQ(egg->getStatus(), "feral");

    // Seeing the feral egg for the first time starts the clock kept in deathupdate. A later call
    // must not move it, or each look would postpone it.
    egg->setSeenFeral();
    EXPECT_EQ(egg->data["deathupdate"].toNumber(), kNow);
    setWall(kNow + 3 * 86400);
    egg->setSeenFeral();  // only the first time
    EXPECT_EQ(egg->data["deathupdate"].toNumber(), kNow);
    egg->goUnferal();
    EXPECT_EQ(egg->getStatus(), "idle");
    EXPECT_EQ(egg->data["seenFeral"], Value(false));
    // The meters restart at the present time, so the three days spent feral are not charged in the
    // next catch-up.
    EXPECT_EQ(egg->data["foodupdate"].toNumber(), kNow + 3 * 86400);
    EXPECT_EQ(egg->data["MultiEggFeed"][2]["activityId"].toNumber(), 11);
    EXPECT_TRUE(egg->session["extraCute"].truthy());
}

// With every step at 3 the chance is 0. One meter a step off gives 0.1, which is then multiplied
// by the body's modifier.
TEST_F(EggStatusTest, FeralChance) {
    auto egg = idleEgg();
    for (const char* k : {"foodstep", "moodstep", "energystep", "clean1step", "clean2step", "clean3step", "clean4step"})
        egg->data.set(k, 3);
    EXPECT_EQ(egg->getFeralChance(), 0);
    egg->data.set("foodstep", 4);
    EXPECT_EQ(egg->getFeralChance(), 0);  // the standard body's feralModifier is 0
    // The body table is copied before it is edited, so the change stays with this egg. With the
    // modifier removed the factor counts as 1 and the 0.1 comes through.
    egg->bodydata = qvl1100::qvUTable::deepcopy(egg->bodydata);
    egg->bodydata.set("feralModifier", Value());
    EXPECT_DOUBLE_EQ(egg->getFeralChance(), 0.1);
}

// die() sets the status, stamps the time and clears the open request immediately, but the engine
// lets go of the egg on a timer. Code running right after die() still finds it watched.
TEST_F(EggStatusTest, DeathUnwatchesOneMillisecondLater) {
    auto egg = idleEgg();
    ASSERT_TRUE(egg->watch());
    egg->data.path("request").set("name", "food");
    egg->die();
    EXPECT_EQ(egg->getStatus(), "dead");
    EXPECT_TRUE(egg->isDead());
    EXPECT_EQ(egg->data["timeOfDeath"].toNumber(), kNow);
    EXPECT_TRUE(egg->data.path("request.name").isNil());
    EXPECT_TRUE(engine->has(*egg));
    settle();
    EXPECT_FALSE(engine->has(*egg));
    auto other = idleEgg("E2");
    // Zero health counts as dead even while the status is still idle.
    other->data.set("hp", 0);
    EXPECT_TRUE(other->isDead());
}

// Locking twice or unlocking an unlocked egg changes nothing and sends no event. Lock events are
// sent at once, without the timer used for status changes.
TEST_F(EggStatusTest, Locking) {
    auto egg = idleEgg();
    auto ev = order({"eggStatus"});
    egg->unlock();  // never locked
    EXPECT_TRUE(ev->empty());
    egg->lock();
    EXPECT_TRUE(egg->isLocked());
    egg->lock();
    EXPECT_EQ(*ev, Events({"eggStatus:lock"}));
    egg->unlock();
    EXPECT_FALSE(egg->isLocked());
    // Unlocking removes the field instead of storing false.
    EXPECT_TRUE(egg->data["locked"].isNil());
    EXPECT_EQ(ev->size(), 2u);
}

// An egg can make requests when idle, sick or preFeral, unless one of the listed fields blocks it.
// makeJealousRequest follows the same rule, so each row checks both against one expected answer.
TEST_F(EggStatusTest, RequestsTable) {
    struct Case {
        const char* name;
        const char* status;
        const char* field;  // a field set to true / a text
        bool can;
    } cases[] = {
        {"idle", "idle", nullptr, true},         {"sick", "sick", nullptr, true},
        {"preFeral", "preFeral", nullptr, true}, {"sleeping", "sleeping", nullptr, false},
        {"feral", "feral", nullptr, false},      {"buried", "buried", nullptr, false},
        {"referral", "idle", "isReferral", false}, {"limbo", "idle", "inLimbo", false},
        {"tantrum", "idle", "tantrum", false},   {"timeout", "idle", "timeout", false},
        {"request", "idle", "request", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto egg = idleEgg(std::string("R") + c.name);
        egg->data.set("status", c.status);
        std::string f = c.field ? c.field : "";
        // The blocking fields differ in shape: a tantrum is recognised by its name, a timeout by
        // an expiry still ahead, a request by its kind. The remaining ones are plain flags.
        if (f == "tantrum") egg->data.path("tantrum").set("name", "kick");
        else if (f == "timeout") egg->data.path("timeout").set("expiry", kNow + 60);
        else if (f == "request") egg->data.path("request").set("kind", "food");
        else if (!f.empty()) egg->data.set(f, true);
        EXPECT_EQ(egg->canMakeRequests(), c.can);
        // One point above the request level, so the outcome of the call depends on the egg's state
        // alone.
        egg->data.set("jealousy", 1401);
        egg->data.set("jealousRequestLevel", 1400);
        auto sib = idleEgg("S" + std::string(c.name));
        egg->makeJealousRequest(5, Value(sib), "hug", "toys");
        EXPECT_EQ(egg->data["jealousRequestItem"].isTable(), c.can);
        if (c.can) {
            // The sibling is passed as an egg object, but the request stores its id.
            EXPECT_EQ(egg->data.path("jealousRequestItem.sibling").str(), sib->_id);
        }
    }
    auto egg = idleEgg("J");
    egg->data.set("jealousy", 1400);
    // Equal to the jealousy set above: the level has to be exceeded, so 1400 against 1400 makes no
    // request.
    egg->data.set("jealousRequestLevel", 1400);
    egg->makeJealousRequest(1, "S", "a", "b");  // not strictly above
    EXPECT_TRUE(egg->data["jealousRequestItem"].isNil());
}

// Records may hold a display name in place of the short id. validateSickness turns the one into
// the other and leaves ids and "none" as they are, so running it on a converted record does no
// harm.
TEST_F(EggStatusTest, SicknessNamesAndCures) {
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {{"Common Egg Cold", "cold"}, {"Polkapox", "polkapox"}, {"Faking It", "fakingit"}, {"cold", "cold"},
                 {"none", "none"}};
    auto egg = idleEgg();
    for (const auto& c : cases) {
        Value rec = tbl({{"sickness", c.from}});
        EXPECT_EQ(egg->validateSickness(rec)["sickness"].str(), c.to);
    }
    // An id without an entry yields nil, the same answer as for a healthy egg, so callers have to
    // handle nil.
    egg->data.set("sickness", "nosuch");
    EXPECT_TRUE(egg->getSicknessCure().isNil());
    egg->data.set("sickness", "none");
    EXPECT_TRUE(egg->getSicknessCure().isNil());
}

// ---- Report card ----

TEST_F(EggStatusTest, TallyWaitsForTheTutorialAndTheCooldown) {
    auto egg = idleEgg();
    // The force flag skips the cooldown but not the tutorial condition, so the card stays empty.
    egg->tallyGrades(true);
    EXPECT_EQ(egg->getLocalGradeTable()["checkpoints"].toNumber(), 0);
    tutorialDone();
    // One meter is put in each band: food at step 1 goes to the first counter, mood at step 4 to
    // the second, energy at step 5 to the third.
    egg->data.set("sickness", "cold");
    egg->data.set("food", 50400);
    egg->data.set("foodstep", 1);
    egg->data.set("mood", 100);
    egg->data.set("moodstep", 4);
    egg->data.set("energystep", 5);
    egg->data.set("clean3step", 4);
    egg->tallyGrades();
    egg->tallyGrades();
    // This is the live table, not a copy: the later tallies are seen through the same variable.
    Value t = egg->getLocalGradeTable();
    EXPECT_EQ(t["checkpoints"].toNumber(), 1);
    EXPECT_TRUE(logged("due to cooldown! 3600 seconds remaining"));
    EXPECT_EQ(t["food"][1].toNumber(), 1);
    EXPECT_EQ(t["mood"][2].toNumber(), 1);
    EXPECT_EQ(t["energy"][3].toNumber(), 1);
    EXPECT_EQ(t["clean"][2].toNumber(), 1);  // the dirtiest zone counts
    EXPECT_EQ(t["sick"].toNumber(), 1);
    egg->tallyGrades(true);
    EXPECT_EQ(t["checkpoints"].toNumber(), 2);
    // Exactly one cooldown later is already allowed. A minute after that tally the next is
    // refused, as the wait starts anew with each one taken.
    setWall(kNow + 3600);
    egg->tallyGrades();
    EXPECT_EQ(t["checkpoints"].toNumber(), 3);
    setWall(kNow + 3600 + 60);
    egg->tallyGrades();
    EXPECT_EQ(t["checkpoints"].toNumber(), 3);
}

TEST_F(EggStatusTest, ScoresAndGrades) {
    // The rows run from the highest threshold to the lowest. A score gets the grade of the first
    // threshold it reaches, and one that reaches none falls to the last row.
    modelUser::B.set("REPORT_CARD_GRADES", arr({tbl({{"threshold", 0.9}, {"grade", "S"}, {"color", "gold"}}),
                                                tbl({{"threshold", 0.5}, {"grade", "B"}, {"color", "blue"}}),
                                                tbl({{"threshold", 0.2}, {"grade", "C"}, {"color", "grey"}})}));
    modelUser::B.set("REPORT_CARD_MODIFIER_GREEN", 1);
    modelUser::B.set("REPORT_CARD_MODIFIER_RED", 0.5);
    modelUser::B.set("REPORT_CARD_MODIFIER_EMPTY", 0);
    auto egg = idleEgg();
    egg->data.set("status", "hatched");
    // No tally yet: one is taken and kept.
    Value s = egg->getNewScores();
    // The tutorial is not marked as done in this test, yet the checkpoint is there: asking for
    // scores on an empty card takes a tally all the same.
    EXPECT_EQ(egg->data["grades"][1]["checkpoints"].toNumber(), 1);
    ASSERT_EQ(s.length(), 1u);
    // Perfect card: every category scores 1, the grade "S" stands, but the final turns into "F".
    egg->setMaxScores();
    s = egg->getNewScores();
    EXPECT_EQ(s[1]["food"]["grade"].str(), "S");
    EXPECT_EQ(s[1]["final"]["score"].toNumber(), 1);
    EXPECT_EQ(s[1]["final"]["grade"].str(), "F");
    // Three tantrums over two checkpoints: 0, never negative; the count is carried.
    Value g = egg->data["grades"][1];
    g.set("checkpoints", 2);
    g.set("tantrum", 3);
    // Both checkpoints were empty, so with the modifier 0 for that band the score is 0, under the
    // lowest threshold of 0.2.
    g.set("food", arr({0, 0, 2}));
    s = egg->getNewScores();
    EXPECT_EQ(s[1]["tantrum"]["score"].toNumber(), 0);
    EXPECT_EQ(s[1]["tantrum"]["count"].toNumber(), 3);
    EXPECT_EQ(s[1]["food"]["grade"].str(), "C");  // below every threshold: the last row
    EXPECT_EQ(egg->getCount("tantrum"), 3);
    // The combined score exists just for shared eggs with two cards.
    EXPECT_TRUE(s["mpfinal"].isNil());
}

// Each bonus is worked out from the base of 100 and not from the others: care "AA" gives 100 x (2
// - 1) = 100, teamwork 100 x 0.25 = 25, golden 100 x 0.5 = 50. If they compounded, teamwork on top
// of care would give 50.
TEST_F(EggStatusTest, SharedEggScoresAndReward) {
    modelUser::B.set("CARE_COIN_MULTIPLIERS", tbl({{"AA", 2}, {"A", 1.5}}));
    modelUser::B.set("COIN_MULTIPLIER_TEAMWORK", 1.25);
    modelUser::B.set("GOLDEN_BASKET_COIN_MULTIPLIER", 1.5);
    auto egg = idleEgg();
    newHouse();
    Value r = egg->getHatchReward("A");
    EXPECT_EQ(r["hatch"]["amount"].toNumber(), 100);
    EXPECT_EQ(r["care"]["amount"].toNumber(), 50);
    for (const char* k : {"teamwork", "golden", "enchanted"}) EXPECT_EQ(r[k]["amount"].toNumber(), 0) << k;
    // A grade missing from the multipliers earns no care bonus.
    EXPECT_EQ(egg->getHatchReward("Z")["care"]["amount"].toNumber(), 0);

    // The golden bonus belongs to the basket, so the egg's slot must match the one gilded on the
    // next line.
    egg->data.set("slot", 2);
    user->gildBasket(2);
    egg->data.set("lastMultiplayerTransfer", kNow - 86400);
    // The creator is another player, which makes the second grade table the local one for the rest
    // of the test.
    egg->data.set("MultiplayerCreator", "friend");
    egg->initializeMultiplayerGrades();
    egg->setMaxScores();
    egg->initializeMultiplayerGrades();
    // The second card is filled by hand with a single green checkpoint for each meter.
    egg->data["grades"][2].set("checkpoints", 1);
    egg->data["grades"][2].set("food", arr({1, 0, 0}));
    egg->data["grades"][2].set("mood", arr({1, 0, 0}));
    egg->data["grades"][2].set("energy", arr({1, 0, 0}));
    egg->data["grades"][2].set("clean", arr({1, 0, 0}));
    r = egg->getHatchReward("AA");
    EXPECT_EQ(r["care"]["amount"].toNumber(), 100);
    EXPECT_EQ(r["teamwork"]["amount"].toNumber(), 25);
    EXPECT_EQ(r["golden"]["amount"].toNumber(), 50);
    Value s = egg->getNewScores();
    // Two cards; "mpfinal" sits beside them under a name and does not count towards the length.
    ASSERT_EQ(s.length(), 2u);
    EXPECT_EQ(s["mpfinal"]["grade"].str(), "AA");
    EXPECT_EQ(egg->getNewOverallGrade(), "AA");
    // The local table of the player who did not create the egg is the second one.
    egg->incrementCount("death");
    EXPECT_EQ(egg->data["grades"][2]["death"].toNumber(), 1);
    EXPECT_EQ(egg->data["grades"][1]["death"].toNumber(), 0);
    Value fin = egg->getFinalScores();
    EXPECT_EQ(fin["entry"]["death"]["count"].toNumber(), 1);
}

// ---- Shared eggs ----

TEST_F(EggStatusTest, ActivityFeedKeepsItsLength) {
    auto egg = idleEgg();
    // Each entry's kind equals its starting position, so after an insertion the kind found at a
    // place tells which entry was removed.
    auto feedOf = [](int n, double ts) {
        Value f = arr({});
        for (int i = 1; i <= n; ++i) f.table()->append(tbl({{"user", "x"}, {"activityId", i}, {"timestamp", ts}}));
        return f;
    };
    // All entries carry the present time, so none is older than now and the first one makes room.
    // With 32 entries, further down, there is still space and nothing is removed.
    egg->data.set("MultiEggFeed", feedOf(33, kNow));
    EXPECT_TRUE(egg->addToActivityFeed(7));
    EXPECT_EQ(egg->data["MultiEggFeed"].length(), 33u);
    EXPECT_EQ(egg->data["MultiEggFeed"][1]["activityId"].toNumber(), 2);  // the first went
    egg->data.set("MultiEggFeed", feedOf(32, kNow));
    egg->addToActivityFeed(7, arr({"old", "new"}));
    EXPECT_EQ(egg->data["MultiEggFeed"].length(), 33u);
    EXPECT_EQ(egg->data["MultiEggFeed"][1]["activityId"].toNumber(), 1);
    // The oldest entry before now goes.
    Value f = feedOf(33, kNow);
    f[5].set("timestamp", kNow - 10);
    // Entry 9 is older than entry 5, so it goes although 5 comes first, and the former tenth entry
    // moves up to place 9.
    f[9].set("timestamp", kNow - 50);
    egg->data.set("MultiEggFeed", f);
    egg->addToActivityFeed(3);
    EXPECT_EQ(egg->data["MultiEggFeed"][9]["activityId"].toNumber(), 10);
    // A missing kind or an extra that is not a table is refused with false.
    EXPECT_FALSE(egg->addToActivityFeed(Value()));
    EXPECT_FALSE(egg->addToActivityFeed(3, "text"));
    EXPECT_TRUE(logged("extraData can only be nil or a table!"));
}

TEST_F(EggStatusTest, OwnershipShineAndClothes) {
    auto egg = idleEgg();
    egg->data.set("currentOwner", "someone");
    // For an egg that is not shared the owner field is not consulted; once shared, it has to name
    // the local player.
    EXPECT_TRUE(egg->isCurrentOwner());
    egg->data.set("isMultiplayer", true);
    EXPECT_FALSE(egg->isCurrentOwner());
    egg->data.set("currentOwner", "me");
    EXPECT_TRUE(egg->isCurrentOwner());
    EXPECT_FALSE(egg->isShiny());
    // A transfer time is what makes an egg shiny, but an explicit false in shinyCreature overrides
    // it.
    egg->data.set("lastMultiplayerTransfer", kNow);
    EXPECT_TRUE(egg->isShiny());
    egg->data.set("shinyCreature", false);
    EXPECT_FALSE(egg->isShiny());

    newHouse();
    // The seventh element names the owner. A piece goes when it belongs to someone else and its
    // sixth element is false, so hatB is removed, while hatA stays because of its flag and hatC
    // because of its owner.
    egg->data.set("visuals", arr({arr({"hatA", 0, 0, 0, 1, true, "friend", 1}), arr({"hatB", 0, 0, 0, 1, false, "friend", 1}),
                                  arr({"hatC", 0, 0, 0, 1, false, "me", 1})}));
    egg->removeUnownedClothes();
    ASSERT_EQ(egg->data["visuals"].length(), 2u);
    EXPECT_EQ(egg->data["visuals"][1][1].str(), "hatA");
    EXPECT_EQ(egg->data["visuals"][2][1].str(), "hatC");
}

// A record without a well-formed id is rejected whole and gives nil. Otherwise the result is built
// field by field: known fields of the right type are kept, others are left out, and bad feed
// entries are dropped singly without losing the rest.
TEST_F(EggStatusTest, PeerRecordsAreChecked) {
    EXPECT_TRUE(modelEgg::validatePeerRecord("text").isNil());
    EXPECT_TRUE(modelEgg::validatePeerRecord(tbl({{"MultiplayerCreator", "bob"}})).isNil());
    // The id contains characters outside the accepted set.
    EXPECT_TRUE(modelEgg::validatePeerRecord(tbl({{"MultiplayerId", "../x"}, {"MultiplayerCreator", "bob"}})).isNil());
    Value feed = arr({});
    for (int i = 0; i < 1000; ++i) feed.table()->append(tbl({{"user", "bob"}, {"activityId", 4}, {"timestamp", kNow}}));
    // The three bad entries are placed at the very end so that they fall within the 33 that are
    // kept.
    feed.set(998, tbl({{"user", "bob"}, {"activityId", 99}, {"timestamp", kNow}}));   // unknown kind
    feed.set(999, tbl({{"user", "bob"}, {"activityId", 4}}));                        // no time
    feed.set(1000, tbl({{"user", "bob"}, {"activityId", 4}, {"timestamp", kNow}, {"extra", arr({tbl()})}}));
    Value rec = tbl({{"MultiplayerId", "mp-1"},
                     {"MultiplayerCreator", "bob"},
                     {"owners", arr({"bob", "me", "eve"})},
                     {"currentOwner", "bob; drop"},
                     {"lastMultiplayerTransfer", "soon"},
                     {"sendEggTime", kNow + 3600},
                     {"isMultiplayer", true},
                     {"inLimbo", "yes"},
                     {"evil", "field"},
                     {"MultiEggFeed", feed}});
    Value out = modelEgg::validatePeerRecord(rec);
    ASSERT_TRUE(out.isTable());
    // Three names came in and two are kept, as a shared egg has two players.
    EXPECT_EQ(out["owners"].length(), 2u);
    EXPECT_TRUE(out["currentOwner"].isNil());
    EXPECT_TRUE(out["lastMultiplayerTransfer"].isNil());
    // A number is accepted here even though it lies an hour ahead of the clock.
    EXPECT_EQ(out["sendEggTime"].toNumber(), kNow + 3600);
    EXPECT_TRUE(out["inLimbo"].isNil());
    EXPECT_TRUE(out["evil"].isNil());
    // The feed is cut before its entries are checked: 33 - 3 = 30. In the other order the 997 good
    // entries would still fill all 33 places.
    EXPECT_EQ(out["MultiEggFeed"].length(), 30u);  // the last 33, less the three bad ones
    EXPECT_TRUE(logged("shared-egg feed entry dropped"));
    EXPECT_TRUE(logged("cut to the last 33"));
}

}  // namespace
