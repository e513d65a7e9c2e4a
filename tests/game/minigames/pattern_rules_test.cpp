// The pattern-memory game's rules without a display: the level table, anomaly rounds, how a pattern
// grows, which touches count, the whole-second step clock, the final score and rank, the saved
// record, the states a pause acts in, and the checked tuning.
#include <gtest/gtest.h>

#include <deque>

#include "framework/Lumarind/log_capture.h"
#include "game/minigames/pattern/patternRules.h"
#include "game/minigames/tuning.h"
#include "platform/value/json.h"

namespace {

namespace pt = minigames::pattern;
using platform::tbl;
using platform::Value;

// Draws taken from a list, so a case says what the generator gives.
struct Script {
    // Both lists are used up from the front. Once empty, a unit draw answers 0.99 and a whole draw
    // answers the low bound it was asked for, so a case need only list the draws it cares about.
    std::deque<double> units;
    std::deque<int> wholes;
    int unitCalls = 0, wholeCalls = 0;
    pt::Unit unit() {
        // The callable holds this Script by pointer, so the Script must outlive it. Calls are
        // counted even when the list is empty, which lets a test prove that no draw was made.
        return [this] {
            ++unitCalls;
            const double u = units.empty() ? 0.99 : units.front();
            if (!units.empty()) units.pop_front();
            return u;
        };
    }
    pt::Draw draw() {
        return [this](int a, int b) {
            ++wholeCalls;
            int v = wholes.empty() ? a : wholes.front();
            if (!wholes.empty()) wholes.pop_front();
            // A scripted value outside the asked range fails the test, so a case can't rest on a
            // number the rules never allowed for.
            EXPECT_GE(v, a);
            EXPECT_LE(v, b);
            return v;
        };
    }
};

TEST(PatternRules, TheLevelsSpeedUpFromTwoThirdsToAThirdOverTenLevelsAndTwentyRounds) {
    const auto& lv = pt::levels();
    const int rounds[10] = {5, 7, 9, 12, 15, 16, 17, 18, 19, 20};
    const double rates[10] = {0.65, 0.6, 0.6, 0.55, 0.55, 0.5, 0.45, 0.4, 0.35, 0.35};
    const int caps[10] = {1, 1, 2, 3, 3, 4, 4, 4, 5, 5};
    const double bonus[10] = {1, 1, 2, 2, 2, 2, 2, 3, 3, 3};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(lv[static_cast<size_t>(i)].rounds, rounds[i]);
        EXPECT_DOUBLE_EQ(lv[static_cast<size_t>(i)].rate, rates[i]);
        EXPECT_EQ(lv[static_cast<size_t>(i)].anomalyCap, caps[i]);
        EXPECT_DOUBLE_EQ(lv[static_cast<size_t>(i)].bonus, bonus[i]);
    }
    EXPECT_EQ(lv[0].anomalyChance, 0) << "level 1 has no anomaly rounds";
    // Level numbers start at 1 and are clamped: 0 gives the first entry and 11 the tenth.
    // Comparing addresses also requires level() to return a reference into the table, not a copy.
    EXPECT_EQ(&pt::level(0), &lv[0]);
    EXPECT_EQ(&pt::level(11), &lv[9]);
    EXPECT_STREQ(pt::zoneSound(pt::ZoneCenter), "tap_center");
    // A number without a sound must give an empty string and not null; EXPECT_STREQ tells the two
    // apart.
    EXPECT_STREQ(pt::zoneSound(5), "");
}

TEST(PatternRules, AnAnomalyRoundNeedsARoundPastTheMinimumRoomUnderTheCapAndALuckyDraw) {
    pt::Tuning t;
    t.anomalyRoundMin = 2;
    t.anomalyRateMin = 0.7;
    t.anomalyRateMax = 1.3;
    const pt::Level& nine = pt::level(9);  // chance 0.25, cap 5
    struct Case {
        const char* what;
        // The round being set up, and how many anomaly rounds there have been already, which is
        // held against the level's cap.
        int round, had;
        double unit;
        int hundredths;
        std::optional<double> rate;
        // How many unit draws the call may make: 0 where the round or the cap has already ruled an
        // anomaly out, so those are tested before the generator is touched.
        int unitsDrawn;
    } cases[] = {
        {"the minimum round itself", 2, 0, 0.0, 0, std::nullopt, 0},
        {"past it, a draw below the chance", 3, 0, 0.2, 129, 1.29, 1},
        {"a draw at the chance is plain", 3, 0, 0.25, 0, std::nullopt, 1},
        {"the cap reached", 8, 5, 0.0, 0, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        s.units = {c.unit};
        // The plain rows leave the list empty, so their 0 never reaches the range check in draw().
        if (c.hundredths) s.wholes = {c.hundredths};
        auto r = pt::anomalyRate(c.round, c.had, nine, t, s.unit(), s.draw());
        // This has to be an ASSERT: the lines below read c.rate whenever r holds a value.
        ASSERT_EQ(r.has_value(), c.rate.has_value());
        if (r) {
            EXPECT_DOUBLE_EQ(*r, *c.rate);
        }
        EXPECT_EQ(s.unitCalls, c.unitsDrawn);
    }
    // Level 1: never, whatever the draw.
    Script s;
    // 0.0 is the luckiest draw there is, yet it is not below level 1's chance of 0.
    s.units = {0.0};
    EXPECT_FALSE(pt::anomalyRate(4, 0, pt::level(1), t, s.unit(), s.draw()));
    // The rate is drawn in whole hundredths between the bounds.
    Script bounds;
    bounds.units = {0.0};
    bounds.wholes = {70};
    // A draw of its own instead of the script's, so that the bounds asked for can be seen: 0.7 and
    // 1.3 must arrive as exactly 70 and 130.
    pt::anomalyRate(3, 0, nine, t, bounds.unit(), [&](int a, int b) {
        EXPECT_EQ(a, 70);
        EXPECT_EQ(b, 130);
        return a;
    });
}

TEST(PatternRules, APatternGrowsAStepARoundAndANewLevelStartsAfresh) {
    Script s;
    // Two more values than the three rounds need: a stray draw would add a 2 to the pattern and
    // raise wholeCalls above 3.
    s.wholes = {3, 1, 4, 2, 2};
    std::vector<int> p = {9, 9};
    pt::growPattern(p, 1, s.draw());
    EXPECT_EQ(p, (std::vector<int>{3})) << "round 1 empties the pattern first";
    pt::growPattern(p, 2, s.draw());
    pt::growPattern(p, 3, s.draw());
    EXPECT_EQ(p, (std::vector<int>{3, 1, 4}));
    // The pattern already has three steps for round 3, so nothing is added and nothing is drawn.
    pt::growPattern(p, 3, s.draw());
    EXPECT_EQ(p, (std::vector<int>{3, 1, 4})) << "a round set up again keeps its pattern";
    EXPECT_EQ(s.wholeCalls, 3);
    // Playback: step k lights at k (H + G); input opens after the last step's highlight.
    pt::Tuning t;
    // The tuning is left at its defaults, so the numbers below follow them. At rate 0.5 a step is
    // lit for 350 with a gap of 150; three steps open input at 2 * 500 + 350 = 1350, with no gap
    // after the last.
    const auto d = pt::durations(t, 0.5);
    EXPECT_DOUBLE_EQ(d.highlight, 350);
    EXPECT_DOUBLE_EQ(d.stepSeconds, 2.5);
    EXPECT_DOUBLE_EQ(pt::inputOpensAfter(1, d), 350);
    EXPECT_DOUBLE_EQ(pt::inputOpensAfter(3, d), 2 * (350 + 150) + 350);
}

TEST(PatternRules, OnlyATouchBegunAndEndedOnTheSameZoneWhileInputIsOpenCounts) {
    struct Step {
        pt::State state;
        bool began;
        int zone;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Each case must finish with an ended touch, since that is what sets the result compared
        // below.
        std::optional<int> counted;  // of the last step
    } cases[] = {
        {"began and ended on the zone", {{pt::Input, true, 2}, {pt::Input, false, 2}}, 2},
        {"during a tap's feedback", {{pt::TapShown, true, 4}, {pt::TapShown, false, 4}}, 4},
        {"began in playback, ended once input opened", {{pt::Presenting, true, 1}, {pt::Input, false, 1}}, std::nullopt},
        {"ended on another zone", {{pt::Input, true, 1}, {pt::Input, false, 3}}, std::nullopt},
        {"a second finger while one is down", {{pt::Input, true, 1}, {pt::Input, true, 3}, {pt::Input, false, 3}}, std::nullopt},
        {"a touch left over from a round's end", {{pt::Input, true, 1}, {pt::Busy, false, 3}, {pt::Input, true, 2}, {pt::Input, false, 2}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pt::TapJudge j;
        std::optional<int> last;
        for (const auto& st : c.steps) {
            // An earlier end's answer is overwritten by a later one, so in the left-over case the
            // refused end in Busy gives way to the 2 that counts.
            if (st.began) j.began(st.state, st.zone);
            else last = j.ended(st.state, st.zone);
        }
        EXPECT_EQ(last, c.counted);
        // This holds for refused ends too. A touch that stayed remembered would make the next one
        // look like a second finger, and that one would be ignored.
        EXPECT_FALSE(j.tapped()) << "an end forgets the touch";
    }
    // Steps count from 1: step 1 wants zone 2, step 2 wants zone 4, and step 3 is past the end.
    const std::vector<int> pattern = {2, 4};
    EXPECT_EQ(pt::judge(pattern, 1, 2), pt::Verdict::Correct);
    EXPECT_EQ(pt::judge(pattern, 2, 1), pt::Verdict::Wrong);
    EXPECT_EQ(pt::judge(pattern, 3, 4), pt::Verdict::Ignored) << "every step tapped";
}

TEST(PatternRules, TheStepTimeRunsOutAtTheWholeSecondThatUsesItUpAndStandsStillDuringFeedback) {
    struct Case {
        double seconds;
        // A whole second is taken at each change, so 3.25 goes 2.25, 1.25, 0.25 and runs out on
        // the fourth.
        int changes;  // changes of the wall clock's second after input opened
    } cases[] = {{3.25, 4}, {3, 3}, {0.5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        pt::StepClock clock;
        clock.arm(c.seconds, 100);
        int change = 0;
        // Frames every third of a second: the step runs out on the frame of the given change.
        for (int frame = 1; frame <= 30; ++frame) {
            // Integer division moves the second on at frames 3, 6, 9 and so on; 3.25 seconds armed
            // at 100 run out at frame 12, when now is 104.
            const long long now = 100 + frame / 3;
            const bool out = clock.tick(pt::Input, now);
            if (frame % 3 == 0) ++change;
            if (out) {
                EXPECT_EQ(change, c.changes);
                // The last change takes more than is left, 1 from 0.25, and the remainder stops at
                // 0 instead of going negative.
                EXPECT_EQ(clock.left, 0);
                break;
            }
            // Thirty frames hold ten changes, so a clock that never runs out fails here before the
            // loop can end quietly.
            ASSERT_LT(change, c.changes) << "ran out late";
        }
    }
    // Seconds of a tap's feedback are not counted.
    pt::StepClock clock;
    clock.arm(2, 10);
    // The tick during feedback takes nothing but still notes second 15. Without that, the next
    // input tick would see the jump from 10 and charge for it.
    EXPECT_FALSE(clock.tick(pt::TapShown, 15));
    EXPECT_FALSE(clock.tick(pt::Input, 15));
    EXPECT_EQ(clock.left, 2);
    EXPECT_FALSE(clock.tick(pt::Busy, 40)) << "nothing counts outside input";
    EXPECT_EQ(clock.left, 2);
}

TEST(PatternRules, TheScoreAddsARoundBonusPerRoundCompletedAndEachTierIsTestedOnItsOwn) {
    // The bonus is paid for the rounds before the one the game ended in: 20 + 0 * 25 here, and 0 +
    // 19 * 25 = 475 below.
    EXPECT_EQ(pt::finalScore(20, 1, 25), 20) << "a wrong tap in round 1: the taps before it, no bonus";
    EXPECT_EQ(pt::finalScore(0, 20, 25), 19 * 25) << "a won game ends in round 20";
    struct Case {
        double score;
        std::array<double, 3> tiers;
        int rank;
    } cases[] = {
        {99, {100, 400, 1000}, 0}, {100, {100, 400, 1000}, 1}, {1000, {100, 400, 1000}, 3}, {500, {100, 1000, 400}, 2},
    };
    // The rank is the number of tiers reached, and a score equal to a tier reaches it. With tiers
    // out of order, 500 reaches 100 and 400 but not 1000, so it ranks 2.
    for (const auto& c : cases) EXPECT_EQ(pt::rankOf(c.score, c.tiers), c.rank) << c.score;
}

TEST(PatternRules, TheRecordKeepsTheLargerOfEachValueAndReadsBrokenFieldsAsZero) {
    Value saved = tbl({{"highScore", 300}, {"roundsCompleted", "x"}, {"highestRank", 2}});
    Value merged = pt::mergeRecord(saved, 250, 4, 1);
    // Each field is merged separately: 300 beats 250, the unreadable "x" counts as 0 and loses to
    // 4, and 2 beats 1. Comparing the text also fixes the order of the keys.
    EXPECT_EQ(platform::jsonEncode(merged), R"({"highScore":300,"roundsCompleted":4,"highestRank":2})");
    EXPECT_EQ(platform::jsonEncode(pt::mergeRecord(Value(), 0, 0, 0)), platform::jsonEncode(pt::defaultRecord()));
}

TEST(PatternRules, APauseActsInAGameUnderWayButNotWhenBusyOrBeforeAGameHasStarted) {
    struct Case {
        pt::State state;
        bool acts;
    } cases[] = {
        {pt::Presenting, true}, {pt::Opened, false}, {pt::Waiting, false}, {pt::Restart, false}, {pt::Input, true},
        {pt::TapShown, true},   {pt::TimeUp, true},  {pt::Busy, false},    {pt::Paused, true},
    };
    // The message prints the state's number, as these cases carry no text.
    for (const auto& c : cases) EXPECT_EQ(pt::pauseActs(c.state), c.acts) << static_cast<int>(c.state);
}

TEST(PatternRules, DownloadedTuningThatCannotBePlayedKeepsTheShippedValueWithALogLine) {
    LogCapture log;
    Log::debugLevel = Log::LEVEL_DEBUG;
    const Value shipped = minigames::tuning::shippedTable();
    ASSERT_TRUE(shipped["peHighlightDuration"].isNumber()) << "the shipped table holds the game's settings";
    // The first table is the one checked and the second supplies the fallbacks. Given the shipped
    // table as both, nothing may be logged, so the warnings counted at the end all come from the
    // second call.
    const pt::Tuning plain = pt::checkTuning(shipped, shipped);
    EXPECT_EQ(plain.highlight, shipped["peHighlightDuration"].toNumber());
    EXPECT_EQ(plain.tiers[0], shipped["PATTY_EGG_TIER_1"].toNumber());
    EXPECT_TRUE(log.lines.empty());
    // The trip through JSON gives a table of its own, so the bad values set below can't reach the
    // shipped one that serves as the fallback.
    Value down = platform::jsonDecode(platform::jsonEncode(shipped));
    down.set("peHighlightDuration", 0);
    down.set("peTimePerStepDuration", -1);
    down.set("peAnomalyRateMin", 2);  // above the maximum
    down.set("PATTY_EGG_ENERGY_COST_MIN", 9000);
    down.set("PATTY_EGG_CHARMS_2", 1.5);
    down.set("peRoundPulseIterations", 0);
    down.set("pePersistentCircleAlpha", 3);
    down.set("pePointsPerMatch", 40);  // a good value is taken
    const pt::Tuning t = pt::checkTuning(down, shipped);
    EXPECT_EQ(t.highlight, plain.highlight);
    EXPECT_EQ(t.timePerStep, plain.timePerStep);
    // Both ends of a range are compared, since a bad minimum must not disturb its maximum either.
    EXPECT_EQ(t.anomalyRateMin, plain.anomalyRateMin);
    EXPECT_EQ(t.anomalyRateMax, plain.anomalyRateMax);
    EXPECT_EQ(t.energyMin, plain.energyMin);
    EXPECT_EQ(t.energyMax, plain.energyMax);
    // The setting names count from 1 and the array from 0, so PATTY_EGG_CHARMS_2 lands in
    // charms[1].
    EXPECT_EQ(t.charms[1], plain.charms[1]);
    EXPECT_EQ(t.roundPulse.iterations, plain.roundPulse.iterations);
    EXPECT_EQ(t.persistentCircleAlpha, plain.persistentCircleAlpha);
    // Values are judged one by one: the bad ones around it don't cost the download its good one.
    EXPECT_EQ(t.pointsPerMatch, 40);
    int warned = 0;
    for (const auto& l : log.lines)
        if (l.find("pattern tuning:") != std::string::npos) ++warned;
    // Seven bad values were set, so at least seven lines are due; a lower bound leaves room for
    // more than one line about a value.
    EXPECT_GE(warned, 7);
}

}  // namespace
