// The exerciser's checks, each shown a record that breaks its rule on purpose: the wallet of a real
// session paying twice for one input (the fault planted here, never in the game), a saved game that
// missed a change, a game started again with other needs or fewer creatures than it showed.

#include <gtest/gtest.h>

#include "checks.h"
#include "game/data/manager/manager_fixture.h"
#include "game/util/stepReport.h"
#include "platform/value/json.h"

namespace {

using exercise::StepMoney;
using platform::arr;
using platform::tbl;
using platform::Value;

struct ExerciserMoney : testmanager::ManagerFixture {
    std::shared_ptr<data::models::modelUser> user;
    void SetUp() override {
        ManagerFixture::SetUp();
        open();
        user = m->currentuser;
        ASSERT_TRUE(user);
        user->adjustCoins(tbl({{"coins", 1000}}));
        user->adjustCharms(tbl({{"charms", 100}}));
        util::stepReport::install();
    }
    // The record the streamed run answers a step with, the wallet's changes since the last one in it.
    Value answer() {
        Value a = platform::jsonDecode(util::stepReport::line());
        a.set("coins", user->getCoins());
        a.set("charms", user->getCharms());
        return a;
    }
    // A store's purchase as a faulty button runs it: each call charges once; `times` calls, as a
    // listener registered twice would make them.
    void buy(double price, int times) {
        for (int i = 0; i < times; ++i) user->adjustCoins(tbl({{"coins", -price}}));
    }
    void reward(double charms, int times) {
        for (int i = 0; i < times; ++i) user->adjustCharms(tbl({{"charms", charms}}));
    }
};

TEST_F(ExerciserMoney, OneInputThatChargesOrPaysTwiceIsCaught) {
    struct Case {
        const char* what;
        std::function<void(ExerciserMoney&)> play;
        const char* fault;  // the start of the failure, or empty
    };
    const Case cases[] = {
        {"one purchase", [](ExerciserMoney& f) { f.buy(50, 1); }, ""},
        {"one purchase charged twice", [](ExerciserMoney& f) { f.buy(50, 2); }, "charged twice in one step: 50 coins at "},
        {"two purchases of the same price from two places", [](ExerciserMoney& f) {
             f.buy(50, 1);
             f.buy(50, 1);
         }, ""},
        {"a reward paid twice", [](ExerciserMoney& f) { f.reward(5, 2); }, "paid twice in one step: 5 charms at "},
    };
    for (const auto& c : cases) {
        const Value before = answer();
        StepMoney step;
        c.play(*this);
        // The step's answers: the change may come in any of them.
        const Value a = answer();
        EXPECT_EQ(exercise::moneyFault(before, a), "") << c.what << ": the amounts match the wallet's events";
        step.add(a);
        step.add(answer());
        const std::string f = step.fault();
        if (!*c.fault) EXPECT_EQ(f, "") << c.what;
        else {
            EXPECT_EQ(f.rfind(c.fault, 0), 0u) << c.what << ": " << f;
            EXPECT_NE(f.find("checks_test.cpp"), std::string::npos) << c.what << ": names the code that changed the wallet: " << f;
        }
    }
}

TEST_F(ExerciserMoney, CoinsMovedWithoutTheWalletsEventAreCaught) {
    const Value before = answer();
    const double was = user->getCoins();
    // Coins written into the record behind the wallet's back: no event carries them.
    user->data.set("coins", was + 70);
    const std::string f = exercise::moneyFault(before, answer());
    EXPECT_EQ(f, "coins went from " + std::to_string(static_cast<int>(was)) + " to " + std::to_string(static_cast<int>(was) + 70) +
                     " but the game logged 0");
}

TEST_F(ExerciserMoney, AKillThatLosesWhatTheGameShowedIsCaught) {
    m->saveAll();
    const Value shown = util::stepReport::summary(record());
    EXPECT_EQ(exercise::killFault(shown, util::stepReport::summary(readBack())), "") << "saved as shown";
    // An item given in memory and never handed to the saver, as a care result kept in its scene.
    Value inv = record()["user"]["inv"];
    ASSERT_TRUE(inv.isTable());
    inv.table()->append(arr({"fdgrapes", Value(), 2, 2}));
    const std::string f = exercise::killFault(util::stepReport::summary(record()), util::stepReport::summary(readBack()));
    EXPECT_EQ(f.rfind("after a kill the save differs from what the game showed", 0), 0u) << f;
    EXPECT_NE(f.find("fdgrapes"), std::string::npos) << f;
}

// What a game started again on a kill's save may differ in, and what it may not.
TEST(ExerciserRestart, OnlyTheGamesOwnRulesMoveWhatItShowed) {
    const Value shown = platform::jsonDecode(R"({"coins": 120, "charms": 4, "items": {"fdgrapes": 2}, "wear": {},
        "gone": ["hatched e1"], "creatures": 1, "tut": {"tutIntro": "done"},
        "eggs": {"e2": {"status": "normal", "stage": 2, "food": 50000, "clean1": 61300}}})");
    struct Case {
        const char* what;
        const char* now;
        const char* fault;
    };
    const Case cases[] = {
        {"as shown", R"({"coins": 120, "charms": 4, "items": {"fdgrapes": 2}, "wear": {}, "gone": ["hatched e1"], "creatures": 1,
            "tut": {"tutIntro": "done"}, "eggs": {"e2": {"status": "normal", "stage": 2, "food": 50000, "clean1": 61300}}})", ""},
        {"needs decayed a little, the status moved on", R"({"coins": 120, "charms": 4, "items": {"fdgrapes": 2}, "wear": {},
            "gone": ["hatched e1"], "creatures": 1, "tut": {"tutIntro": "done"},
            "eggs": {"e2": {"status": "sick", "stage": 2, "food": 49800, "clean1": 61250}}})", ""},
        {"the cleaning lost", R"({"coins": 120, "charms": 4, "items": {"fdgrapes": 2}, "wear": {}, "gone": ["hatched e1"],
            "creatures": 1, "tut": {"tutIntro": "done"}, "eggs": {"e2": {"status": "normal", "stage": 2, "food": 50000, "clean1": 46000}}})",
         "started again, the egg e2's \"clean1\" went from 61300 to 46000"},
        {"a need gone", R"({"coins": 120, "charms": 4, "items": {"fdgrapes": 2}, "wear": {}, "gone": ["hatched e1"], "creatures": 1,
            "tut": {"tutIntro": "done"}, "eggs": {"e2": {"status": "normal", "stage": 2, "clean1": 61300}}})",
         "started again, the egg e2 lost its \"food\""},
        {"the hatched creature gone", R"({"coins": 120, "charms": 4, "items": {"fdgrapes": 2}, "wear": {}, "gone": ["hatched e1"],
            "creatures": 0, "tut": {"tutIntro": "done"}, "eggs": {"e2": {"status": "normal", "stage": 2, "food": 50000, "clean1": 61300}}})",
         "started again, the game holds other than it showed"},
        {"a tutorial step back", R"({"coins": 120, "charms": 4, "items": {"fdgrapes": 2}, "wear": {}, "gone": ["hatched e1"],
            "creatures": 1, "tut": {"tutIntro": "named"}, "eggs": {"e2": {"status": "normal", "stage": 2, "food": 50000, "clean1": 61300}}})",
         "started again, the game holds other than it showed"},
        {"a paid egg's growth not resumed", R"({"coins": 120, "charms": 4, "items": {"fdgrapes": 2}, "wear": {}, "gone": ["hatched e1"],
            "creatures": 1, "tut": {"tutIntro": "done"}, "eggs": {"e2": {"status": "normal", "stage": 1, "food": 50000, "clean1": 61300}}})",
         "started again, the game holds other than it showed"},
    };
    for (const auto& c : cases) {
        const std::string f = exercise::restartFault(shown, platform::jsonDecode(c.now));
        if (!*c.fault) EXPECT_EQ(f, "") << c.what;
        else EXPECT_EQ(f.rfind(c.fault, 0), 0u) << c.what << ": " << f;
    }
}

}  // namespace
