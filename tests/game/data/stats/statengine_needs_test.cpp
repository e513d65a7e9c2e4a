// Transfers between needs on a commit, the spoiled feed entry, forced growth and hatch, and the
// time-travel check on resume.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/egg_fixture.h"
#include "game/data/shell.h"
#include "support/seam_faults.h"
#include "framework/qvl1100/utils/qvUTable.h"

using namespace platform;
using data::models::modelEgg;
using data::stats::WatchedEgg;
using testdata::kNow;

namespace {

// Records what the engine asks of its surroundings: the shell hook puts each opened dialog and its
// options in dialogs, and the listener puts the egg id of each completed stage in completed. The
// tests write egg data directly, then drive the engine by a call, an event or a number of frames.
struct NeedsEngineTest : eggtest::EggFixture {
    std::vector<std::pair<std::string, Value>> dialogs;
    std::vector<std::string> completed;
    void SetUp() override {
        EggFixture::SetUp();
        util::shell::resetHooks();
        util::shell::openDialogHook() = [this](const std::string& name, const Value& o) { dialogs.emplace_back(name, o); };
        runtime().addEventListener("evtEggGrowthStageCompleted", [this](const Value& e) {
            completed.push_back(e["eggid"].str());
            return Value();
        });
    }
    // The dialog hook holds a pointer to this fixture, so it is taken out before the fixture ends;
    // left in place, the next dialog would write into a dead object.
    void TearDown() override {
        util::shell::resetHooks();
        EggFixture::TearDown();
    }
    // The status and any replacement body are set before add, so the engine meets the egg in the
    // form the test wants. An empty body argument leaves the egg the one it was made with.
    std::shared_ptr<modelEgg> held(const std::string& id, const Value& body = {}) {
        auto egg = newEgg(id);
        egg->data.set("status", "idle");
        if (body.isTable()) egg->bodydata = body;
        EXPECT_TRUE(engine->add(egg));
        return egg;
    }
    // The standard body with food steps that pass points on: band 2 (over) gives mood, band 4
    // (red) gives mood and health.
    static Value transferBody() {
        // The deep copy keeps these edits out of the standard tables. s2 and s4 share their tables
        // with b, so setting a key through them changes the body that is returned.
        Value b = qvl1100::qvUTable::deepcopy(data::stats::stattables::getBody("normal"));
        Value s2 = b["food"]["steps"][2], s4 = b["food"]["steps"][4];
        s2.set("att", "mood");
        s2.set("ate", 1);
        s2.set("ats", 100);
        s4.set("att", "mood");
        s4.set("ate", -1);
        s4.set("ats", 10);
        s4.set("hpe", -2);
        s4.set("hps", 100);
        return b;
    }
};

}  // namespace

// Each filled step gives ate points per ats of depth to the stat in att, and hpe per hps to
// health. Falling from 20000 to 6000 lies 1200 below the red top of 7200: 1200 / 10 * -1 = -120
// mood and 1200 / 100 * -2 = -24 health. Rising to 36550 lies 550 above 36000, which counts as 5
// whole units.
TEST_F(NeedsEngineTest, CommitsPassPointsOnOutsideTheSweetBand) {
    struct Case {
        const char* what;
        double from, to;
        double moodDelta, hpDelta;
    };
    // Food bands: 2 is [36000, 50400), 3 sweet, 4 (0, 7200].
    const Case cases[] = {
        {"within the sweet band: nothing", 20000, 25000, 0, 0},
        {"into band 2: units of the new depth", 30000, 36550, 5, 0},
        {"within band 2: the units gained", 36550, 36999, 4, 0},
        {"falling into red: depth 1200", 20000, 6000, -120, -24},
        {"falling within red", 6000, 5000, -100, -20},
        {"rising out of red into sweet: nothing", 5000, 20000, 0, 0},
        {"from over straight to red: band 4's depth only (sweet passed)", 40000, 7000, -20, -4},
    };
    for (const auto& c : cases) {
        auto egg = held("T", transferBody());
        auto we = engine->get(*egg);
        egg->data.set("food", c.from);
        // Food was written straight into the data, past the engine, so the band that fits it is
        // stored by hand; the transfer depends on which band the need came from.
        egg->data.set("foodstep", engine->getStep(*we, "food", c.from));
        egg->data.set("mood", 20000);
        egg->data.set("hp", 10000);
        we->pending["food"] = c.to;
        engine->updateStep(*we, "food");
        // The mood share waits in pending, while health and food are already in the data. The
        // count check comes first because reading a missing key with [] would create it as 0 and
        // look like a loss of 20000.
        double mood = we->pending.count("mood") ? we->pending["mood"] : 20000;
        EXPECT_EQ(mood - 20000, c.moodDelta) << c.what;
        EXPECT_EQ(egg->data["hp"].toNumber() - 10000, c.hpDelta) << c.what;
        EXPECT_EQ(egg->data["food"].toNumber(), c.to) << c.what;
        // The same id is used in each round, so the egg leaves both the engine and the manager
        // before the next one is made.
        engine->remove(egg, true);
        mgr->eggs.erase("T");
    }
}

TEST_F(NeedsEngineTest, TheStandardBodyPassesNothingOn) {
    auto egg = held("N");
    auto we = engine->get(*egg);
    egg->data.set("hp", 10000);
    // 100 is deep in the red band, where the body above would take mood and health. The empty
    // pending map also shows that the committed food entry itself has been taken out.
    we->pending["food"] = 100;
    engine->updateStep(*we, "food");
    EXPECT_TRUE(we->pending.empty());
    EXPECT_EQ(egg->data["hp"].toNumber(), 10000);
}

TEST_F(NeedsEngineTest, JealousyLiftedIntoTheThirdStepSpoilsOnce) {
    auto egg = held("J");
    auto we = engine->get(*egg);
    // The third jealousy step has the value 1350, so going from 1300 to 1360 crosses it, while
    // 1380 stays on the same side.
    egg->data.set("jealousy", 1300);
    we->pending["jealousy"] = 1360;
    engine->updateStep(*we, "jealousy");
    we->pending["jealousy"] = 1380;  // already spoiled: no second entry
    engine->updateStep(*we, "jealousy");
    Value feed = egg->data["MultiEggFeed"];
    ASSERT_EQ(feed.length(), 1u);
    // The number may be stored under activityId or under id; -1 stands for neither, so a nameless
    // entry fails the check.
    EXPECT_EQ(feed[1]["activityId"].toNumber(feed[1]["id"].toNumber(-1)), 13);
}

TEST_F(NeedsEngineTest, ForcedGrowthCarriesTheOvershootAndOpensTheGrowDialog) {
    auto egg = held("G");
    egg->data.set("growthStage", 1);
    // The first stage takes 129600 points, so the 500 above it have to turn up as the level of
    // stage 2. The ready time of 100 seconds ago comes back as timeReadyToGrow before the field is
    // cleared.
    egg->data.set("growthLevel", 129600 + 500);
    egg->data.set("readyToGrowTime", kNow - 100);
    runtime().dispatchEvent(tbl({{"name", "forcegrow"}, {"id", "G"}}));
    EXPECT_EQ(egg->data["growthStage"].toNumber(), 2);
    EXPECT_EQ(egg->data["growthLevel"].toNumber(), 500);
    EXPECT_EQ(egg->data["lastGrowthTime"].toNumber(), kNow);
    EXPECT_TRUE(egg->data["readyToGrowTime"].isNil());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].first, "dialogGrow");
    EXPECT_EQ(dialogs[0].second["fromHouse"], Value(false));
    ASSERT_FALSE(mgr->analytics.empty());
    EXPECT_EQ(mgr->analytics.back().first, "growegg");
    EXPECT_EQ(mgr->analytics.back().second["timeReadyToGrow"].toNumber(), 100);
    // Unknown or missing ids are ignored (a missing one is refused by the seam check, too).
    runtime().dispatchEvent(tbl({{"name", "forcegrow"}, {"id", "nobody"}}));
    {
        // The inner block ends the fault expectation right after the one event that should raise a
        // fault.
        seamtest::ExpectFaults refused;
        runtime().dispatchEvent(tbl({{"name", "forcegrow"}}));
        EXPECT_GE(refused.seen(), 1);
    }
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(egg->data["growthStage"].toNumber(), 2);
}

TEST_F(NeedsEngineTest, ForcedHatchFillsEachStageInASecondThenOpensTheHatchDialog) {
    auto egg = held("H");
    egg->data.set("growthStage", 1);
    egg->data.set("growthLevel", 0);
    egg->data.set("created", kNow - 10);
    runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", "H"}, {"instahatch", true}}));
    EXPECT_EQ(egg->data["originalcreated"].toNumber(), kNow - 10);
    EXPECT_EQ(egg->data["created"].toNumber(), kNow - 86400);
    // Thirty frames make a second. 15 frames are inside the first fill, 35 in all are past it, and
    // 70 in all are past the second, which leaves spare frames at each check.
    step(15);  // half a second
    EXPECT_EQ(egg->data["growthStage"].toNumber(), 1);
    EXPECT_GT(egg->data["growthLevel"].toNumber(), 0);
    step(20);
    EXPECT_EQ(egg->data["growthStage"].toNumber(), 2);
    EXPECT_TRUE(dialogs.empty());
    step(35);
    // The last stage keeps its full level instead of carrying on into another one, and the dialog
    // opens at that point.
    EXPECT_EQ(egg->data["growthLevel"].toNumber(), 129600);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].first, "dialogHatch");
    EXPECT_EQ(dialogs[0].second["instahatch"], Value(true));
    EXPECT_EQ(engine->tweensRunning(), 0u);
    // skipGrow opens the dialog at once.
    runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", "H"}, {"skipGrow", true}}));
    EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(NeedsEngineTest, ResumeChecksTheClockBeforeTheCatchUp) {
    std::vector<std::string> order;
    // The hook refers to the local list, so it must not outlive the test body; resetHooks below
    // drops it. Comparing the whole list asks for exactly one call, made with true.
    util::shell::timeTravelHook() = [&](bool flag) { order.push_back(flag ? "timeTravel" : "locked"); };
    auto egg = held("R");
    egg->data.set("moodupdate", kNow - 600);
    runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    ASSERT_EQ(order, std::vector<std::string>{"timeTravel"});
    EXPECT_GT(egg->data["moodupdate"].toNumber(), kNow);  // caught up afterwards
    // The default form: a user saved in the future sends the game to the title.
    util::shell::resetHooks();
    user->data.set("updated", kNow + 3600);
    util::shell::timeTravel(true);
    EXPECT_TRUE(util::shell::timeTravelling());
}

// The needs caught up at a resume reach the saved game with the frame that shows them. An egg of
// the tutorial has no ticks of its own to write them later: killed after a resume, its save held
// the needs from before (the exerciser found it, seed 13 on the mid-tutorial save).
TEST_F(NeedsEngineTest, ResumeCatchUpAsksForTheSavedGamesWrite) {
    auto egg = held("R");
    Value sess = egg->data["session"];
    if (!sess.isTable()) {
        // The new table is stored in the egg first and filled through sess afterwards, which works
        // because both refer to the same table.
        sess = tbl({});
        egg->data.set("session", sess);
    }
    sess.set("tutorial", true);
    egg->data.set("moodupdate", kNow - 600);
    const double mood = egg->data["mood"].toNumber();
    const int writes = mgr->sessionWrites;
    // No frame is stepped after this event, so the lower mood and the extra write must both come
    // from the resume itself.
    runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    EXPECT_LT(egg->data["mood"].toNumber(), mood) << "ten minutes away lower the mood";
    EXPECT_GT(mgr->sessionWrites, writes) << "the caught-up needs wait for the next 30-second save";
}
