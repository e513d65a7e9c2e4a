// The exerciser's checks, each shown a record that breaks its rule on purpose: the wallet of a real
// session paying twice for one input (the fault planted here, never in the game), a saved game that
// missed a change, a game started again with other needs or fewer creatures than it showed.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "checks.h"
#include "game/data/manager/manager_fixture.h"
#include "game/services/stepReport.h"
#include "platform/core/engine.h"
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

// Another player's house as the online world answers a visit: two eggs, a house, a creature.
constexpr const char* kVisited = R"({"CV": 5, "UN": "Rowan", "EID": "E77", "AI": 4, "H": 12, "B2H": 3,
  "sharedData": {"_id": "OTHER", "activeHouse": 3,
    "houses": {"Ab3x_": {"_id": "Ab3x_", "housetype": 1}},
    "eggs": [{"_id": "Eg1__", "name": "Pipsqueak", "slot": 2, "eggtype": 1}, {"_id": "Eg2__", "name": "Moss", "slot": 4, "eggtype": 1}],
    "backyard": [{"template": 1, "critters": [{"type": 1, "perst": 1, "slot": 1}]}]}})";

// A kill during a visit: the game shows the visited player's eggs, houses and creature, and the
// player buys a ticket there. The live record is the player's own (a visited creature shown is the
// visit's), so the kill is judged as anywhere: the file must hold the ticket and the charms paid,
// and nothing of the visited player. Each way the save may break that is planted here in turn.
struct ExerciserVisit : ExerciserMoney {
    // The live record as the streamed run answers with it, of this fixture's manager.
    Value answer() { return util::stepReport::game(*m); }
};

TEST_F(ExerciserVisit, AKillDuringAVisitIsJudgedByThePlayersOwnAndTheFileHoldsNothingOfTheVisit) {
    m->saveAll();
    const Value home = answer();
    m->enterVisitMode(platform::jsonDecode(kVisited));
    ASSERT_TRUE(m->isVisiting());
    ASSERT_TRUE(record()["user"]["backyard"][1]["critters"][1].isTable()) << "the record shows the visited yard";
    user->adjustCharms(tbl({{"charms", -5}}));
    user->giveTickets(1);
    const Value shown = answer();
    ASSERT_TRUE(shown["visit"].isTable()) << "the report says a visit runs";
    EXPECT_EQ(shown["visit"]["player"].toString(""), "Rowan");
    EXPECT_EQ(platform::jsonEncode(shown["visit"]["eggs"]), R"(["Eg1__","Eg2__"])");
    // The visited yard's creatures stand by their number there: the first is "1".
    ASSERT_TRUE(shown["visit"]["creatures"]["1"].isString()) << platform::jsonEncode(shown["visit"]);
    EXPECT_TRUE(shown["creatures"]["1"].isNil()) << "the visited creature is not the player's";
    EXPECT_EQ(platform::jsonEncode(shown["creatures"]), platform::jsonEncode(home["creatures"]));
    EXPECT_EQ(shown["tickets"].toNumber(-1), home["tickets"].toNumber(-1) + 1);
    auto judged = [&] {
        const Value saved = readBack();
        const std::string f = exercise::visitFault(shown, saved);
        return f.empty() ? exercise::killFault(shown, util::stepReport::summary(saved)) : f;
    };
    // Planted: the visit's changes left in memory, as when the frame's end wrote nothing during a visit.
    std::string f = judged();
    EXPECT_EQ(f.rfind("after a kill the save differs from what the game showed", 0), 0u) << f;
    EXPECT_NE(f.find("\"tickets\":" + std::to_string(static_cast<int>(home["tickets"].toNumber()))), std::string::npos) << f;
    // The game's own frame end: the player's own changes, the visit left out.
    platform::engine().stepFrame();
    EXPECT_EQ(judged(), "");
    // Planted: the record written as the visit shows it (no swap to the player's own around the write).
    m->saveLocalSession();
    f = judged();
    EXPECT_EQ(f.rfind("after a kill during a visit of Rowan the save holds the visited player's egg Eg1__", 0), 0u) << f;
    // The visit over, nothing is the visit's.
    m->leaveVisitMode();
    EXPECT_TRUE(answer()["visit"].isNil());
}

// A record as `base` with `patch` laid over it, key by key ("drop" takes a key away).
Value with(const char* base, const char* patch) {
    Value out = platform::jsonDecode(base);
    std::function<void(Value&, const Value&)> lay = [&](Value& to, const Value& from) {
        from.table()->forEach([&](const Value& k, const Value& v) {
            Value at = to[k.str().c_str()];
            if (v.isString() && v.str() == "drop") to.set(k.str(), Value());
            else if (v.isTable() && at.isTable() && v.length() == 0) lay(at, v);
            else to.set(k.str(), v);
            return true;
        });
    };
    lay(out, platform::jsonDecode(patch));
    return out;
}

struct RestartCase {
    const char* what;
    const char* now;    // laid over what the game showed
    const char* fault;  // the start of the failure, or empty
};

void expectRestarts(const char* shownText, const exercise::Paid& paid, const std::vector<RestartCase>& cases) {
    const Value shown = platform::jsonDecode(shownText);
    for (const auto& c : cases) {
        const std::string f = exercise::restartFault(shown, with(shownText, c.now), paid);
        if (!*c.fault) EXPECT_EQ(f, "") << c.what;
        else EXPECT_EQ(f.rfind(c.fault, 0), 0u) << c.what << ": " << f;
    }
}

constexpr const char* kShown = R"({"coins": 120, "charms": 4, "items": {"fdgrapes": 2}, "wear": {},
    "gone": ["hatched e1", "died e0"], "creatures": {"e1": "normalcute"}, "tut": {"tutIntro": "done"},
    "eggs": {"e2": {"status": "normal", "stage": 2, "food": 50000, "clean1": 61300}}})";
constexpr const char* kOther = "started again, the game holds other than it showed";
constexpr const char* kNotResumed = "started again, the egg e2's paid hatch is not resumed";
constexpr const char* kNotBack = "started again, the egg e2's paid mark is gone, the egg not hatched, and its 3 charms are not back";
constexpr const char* kNoCreature = "started again, the egg e2's paid hatch is gone without its creature";

// What a game started again on a kill's save may differ in, and what it may not.
TEST(ExerciserRestart, OnlyTheGamesOwnRulesMoveWhatItShowed) {
    expectRestarts(kShown, {}, {
        {"as shown", "{}", ""},
        {"the eggs gone listed in another order", R"({"gone": ["died e0", "hatched e1"]})", ""},
        {"needs decayed a little, the status moved on", R"({"eggs": {"e2": {"status": "sick", "food": 49800, "clean1": 61250}}})", ""},
        {"the cleaning lost", R"({"eggs": {"e2": {"clean1": 46000}}})", "started again, the egg e2's \"clean1\" went from 61300 to 46000"},
        {"a need gone", R"({"eggs": {"e2": {"food": "drop"}}})", "started again, the egg e2 lost its \"food\""},
        {"the hatched creature gone", R"({"creatures": {"e1": "drop"}})", kOther},
        {"the creature swapped for another of its egg", R"({"creatures": {"e1": "normalgrumpy"}})", kOther},
        {"one creature gone while another came", R"({"creatures": {"e1": "drop", "e9": "normalcute"}})", kOther},
        {"a tutorial step back", R"({"tut": {"tutIntro": "named"}})", kOther},
        {"a growth stage undone, nothing paid", R"({"eggs": {"e2": {"stage": 1}}})", kOther},
    });
}

// A kill right after a paid step: the money it took is back with the game as before the step, or
// what it bought is in the game. Each paid step the record shows: an item bought, an insta-hatch
// paid in charms (the egg marked until it hatches), a growth paid in charms.
TEST(ExerciserRestart, APaidStepCutShortResumesOrIsRefunded) {
    struct Step {
        const char* what;
        const char* shown;   // laid over kShown: what the game showed after the step
        const char* before;  // laid over that: the game before the step
        exercise::Paid paid;
        std::vector<RestartCase> cases;
    };
    const char* const kKept = "started again, a paid step's ";
    const Step steps[] = {
        {"an item bought for 30 coins", "{}", R"({"coins": 150, "items": {"fdgrapes": 1}})", {30, 0, {}}, {
            {"the item in the save", "{}", ""},
            {"the coins back, no item", R"({"coins": 150, "items": {"fdgrapes": 1}})", ""},
            {"the coins kept, no item", R"({"items": {"fdgrapes": 1}})", kKept},
            {"the coins back and the item too", R"({"coins": 150})", kOther},
        }},
        {"an insta-hatch paid with 3 charms", R"({"eggs": {"e2": {"hatchPaid": {"charms": 3}}}})", R"({"charms": 7, "eggs": {"e2": {"hatchPaid": "drop"}}})", {0, 3, {}}, {
            // The planted fault: the mark outlived the kill and nothing resumed the hatch.
            {"the egg still marked, no hatch playing", "{}", kNotResumed},
            {"the egg still marked, its hatch playing", R"({"hatching": "e2"})", ""},
            {"the egg still marked, another egg's hatch playing", R"({"hatching": "e9"})", kNotResumed},
            {"the hatch done at the start", R"({"eggs": {"e2": "drop"}, "gone": ["hatched e1", "died e0", "hatched e2"],
                "creatures": {"e2": "normalshy"}})", ""},
            {"the charms back, no mark", R"({"charms": 7, "eggs": {"e2": {"hatchPaid": "drop"}}})", ""},
            {"the charms kept, the mark lost", R"({"eggs": {"e2": {"hatchPaid": "drop"}}})", kNotBack},
            {"one charm of three back, the mark lost", R"({"charms": 5, "eggs": {"e2": {"hatchPaid": "drop"}}})", kNotBack},
            {"the charms kept, the egg gone without its creature", R"({"eggs": {"e2": "drop"}, "gone": ["hatched e1", "died e0", "hatched e2"]})", kNoCreature},
        }},
        {"a growth paid with 2 charms", "{}", R"({"charms": 6, "eggs": {"e2": {"stage": 1}}})", {0, 2, {}}, {
            {"the stage in the save", "{}", ""},
            {"the charms back, the stage as before", R"({"charms": 6, "eggs": {"e2": {"stage": 1}}})", ""},
            {"the charms kept, the stage undone", R"({"eggs": {"e2": {"stage": 1}}})", kKept},
        }},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        const std::string shown = platform::jsonEncode(with(kShown, st.shown));
        exercise::Paid paid = st.paid;
        paid.before = with(shown.c_str(), st.before);
        expectRestarts(shown.c_str(), paid, st.cases);
    }
    // The egg's mark outlives the step that paid: a hatch done at a later start is the same resume.
    const std::string marked = platform::jsonEncode(with(kShown, R"({"eggs": {"e2": {"hatchPaid": {"charms": 3}}}})"));
    expectRestarts(marked.c_str(), {}, {
        {"a marked egg hatched at a later start", R"({"eggs": {"e2": "drop"}, "gone": ["hatched e1", "died e0", "hatched e2"],
            "creatures": {"e2": "normalshy"}})", ""},
        {"a marked egg's hatch playing at a later start", R"({"hatching": "e2"})", ""},
        {"a marked egg refunded at a later start", R"({"charms": 7, "eggs": {"e2": {"hatchPaid": "drop"}}})", ""},
        {"a marked egg left marked at a later start", "{}", kNotResumed},
        {"a marked egg gone without its creature", R"({"eggs": {"e2": "drop"}, "gone": ["hatched e1", "died e0", "hatched e2"]})", kNoCreature},
    });
}

// The money a step took comes from its answers' wallet changes, and only a step that took money
// has a game before it to go back to.
TEST(ExerciserRestart, APaidStepIsTheMoneyItsAnswersTook) {
    const Value before = platform::jsonDecode(kShown);
    const auto paid = exercise::paidStep(before, platform::jsonDecode(R"({"coins": [{"n": -30, "at": "a"}, {"n": 5, "at": "b"}],
        "charms": [{"n": -2, "at": "c"}]})"));
    EXPECT_EQ(paid.coins, 30);
    EXPECT_EQ(paid.charms, 2);
    EXPECT_TRUE(paid.before.isTable());
    EXPECT_FALSE(exercise::paidStep(before, platform::jsonDecode(R"({"coins": [{"n": 5, "at": "b"}], "charms": []})")).before.isTable());
}

}  // namespace

namespace {

// A screen as the game dumps it: the care scene in its room behind an open popup, the wallet.
Value screen(const char* room, const char* coins, bool popup) {
    auto n = [](const char* type, const char* name, std::initializer_list<double> b, std::vector<Value> kids = {}) {
        Value v = tbl({{"type", type}, {"name", name}, {"isVisible", true}, {"alpha", 1}, {"bounds", arr({})}});
        for (double x : b) v["bounds"].table()->append(x);
        auto k = platform::Table::make();
        for (auto& c : kids) k->append(c);
        v.set("children", Value(k));
        return v;
    };
    Value ok = n("image", "ok", {420, 380, 540, 430});
    ok.set("touchable", true);
    Value wallet = n("group", "coinDisplay", {700, 0, 960, 60}, {tbl({{"type", "text"}, {"text", coins}, {"isVisible", true}, {"alpha", 1},
                                                                      {"bounds", arr({800, 10, 900, 50})}})});
    std::vector<Value> top = {n("group", "Application", {0, 0, 960, 640}, {n("group", "uui", {0, 0, 960, 640}, {n("group", "vGame", {0, 0, 960, 640}, {n("group", room, {0, 0, 960, 640}, {n("image", "floor", {0, 0, 960, 640})})})})}),
                              wallet};
    if (popup)
        top.push_back(n("group", "gActivePopups", {0, 0, 960, 640}, {n("group", "popup", {280, 160, 680, 480}, {n("image", "background", {280, 160, 680, 480}), ok})}));
    return n("stage", "", {0, 0, 960, 640}, top);
}

TEST(ExerciserPopups, ATapOnAPopupsBodyThatChangesWhatLiesBehindIsCaught) {
    double x = 0, y = 0;
    EXPECT_FALSE(exercise::popupBodyTap(screen("kitchen", "1000", false), x, y)) << "no popup, nothing to tap";
    ASSERT_TRUE(exercise::popupBodyTap(screen("kitchen", "1000", true), x, y));
    EXPECT_TRUE(x > 280 && x < 680 && y > 160 && y < 480) << "on the body";
    EXPECT_FALSE(x > 412 && x < 548 && y > 372 && y < 438) << "away from its button";
    const Value game = tbl({{"view", "vGame"}, {"coins", 1000}, {"charms", 5}});
    struct Case {
        const char* what;
        Value after, answer;
        bool fault;
    };
    const Case cases[] = {
        {"nothing changed", screen("kitchen", "1000", true), game, false},
        {"the room behind switched", screen("bathroom", "1000", true), game, true},
        {"the wallet behind changed", screen("kitchen", "1025", true), game, true},
        {"the game paid coins", screen("kitchen", "1000", true), tbl({{"view", "vGame"}, {"coins", 1025}, {"charms", 5}}), true},
        {"the scene changed", screen("kitchen", "1000", true), tbl({{"view", "vNursery"}, {"coins", 1000}, {"charms", 5}}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!exercise::popupTapFault(screen("kitchen", "1000", true), c.after, game, c.answer).empty(), c.fault) << c.what;
}


// The clock moves the eggs' needs while a tap lasts (one decay step of food, mood and energy: 50340
// to 50280); the tap is judged by what it changed beyond that, and held exactly in all else.
TEST(ExerciserPopups, ATapIsJudgedByWhatItChangedNotByWhatTheClockMoved) {
    const exercise::ClockDrift clock = exercise::clockDrift(HW_SOURCE_DIR);
    EXPECT_GE(clock.perTick, 90) << "the fastest need's tick";
    EXPECT_LT(clock.over(0.65), 1000);
    auto game = [](double wall, double food, const char* status = "idle", double stage = 1, double coins = 1000) {
        return tbl({{"view", "vGame"}, {"coins", coins}, {"charms", 5}, {"wall", wall},
                    {"eggs", tbl({{"E1", tbl({{"status", status}, {"stage", stage}, {"food", food}, {"mood", 50340}})}})}});
    };
    const Value before = game(1000, 50340);
    struct Case {
        const char* what;
        Value after;
        bool strict, drifting;  // a fault judged strictly, and with the clock's moves taken out
    };
    const Case cases[] = {
        {"nothing moved", game(1000.65, 50340), false, false},
        {"one decay step of food", game(1000.65, 50280), true, false},
        {"food given (a feed)", game(1000.65, 57540), true, true},
        {"the egg went to sleep", game(1000.65, 50340, "sleeping"), true, true},
        {"the egg grew", game(1000.65, 50340, "idle", 2), true, true},
        {"coins paid", game(1000.65, 50340, "idle", 1, 1025), true, true},
    };
    const Value tree = screen("kitchen", "1000", true);
    // An egg 19 minutes behind, caught up within the tap: 19 decay steps are the clock's.
    Value behind = game(1000, 50340);
    behind["eggs"]["E1"].set("ticked", 1000 - 19 * 60);
    EXPECT_TRUE(exercise::popupTapFault(tree, tree, behind, game(1000.65, 50340 - 19 * 60), clock).empty());
    EXPECT_FALSE(exercise::popupTapFault(tree, tree, behind, game(1000.65, 57540), clock).empty()) << "food given still is";
    for (const auto& c : cases) {
        EXPECT_EQ(!exercise::popupTapFault(tree, tree, before, c.after).empty(), c.strict) << c.what;
        EXPECT_EQ(!exercise::popupTapFault(tree, tree, before, c.after, clock).empty(), c.drifting) << c.what;
    }
}

}  // namespace
