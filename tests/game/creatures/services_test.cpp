// The neighbouring services the creatures and trees use: moon phases, the fly-out, the tree's
// tutorial rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "game/creatures/creatures_fixture.h"
#include "game/data/moonPhases.h"
#include "game/util/datatable.h"
#include "game/util/time/timestamp.h"
#include "game/vfx/flyOutAnimation.h"

using namespace platform;
namespace mp = data::moonPhases;
using Services = creaturetest::CreatureFixture;

// Phases are looked up by a time in seconds, and a row counts from its own second on: at the full
// moon's start the answer is "full", one second earlier still "first". The test resets the moon
// data on entry and on leaving, so nothing looked up here carries over to another test.
TEST_F(Services, MoonPhases) {
    mp::reset();
    const double full = util::makeTimeStamp(Value("2026-01-03T19:00:00"));
    // This is a length in seconds despite its name, so it is added straight to a timestamp to get
    // the window's end.
    const double hours = mp::windowSeconds();
    EXPECT_EQ(mp::getCurrentMoonPhase(full), "full");
    EXPECT_EQ(mp::getCurrentMoonPhase(full - 1), "first");
    EXPECT_EQ(mp::getCurrentMoonPhase(0), "first") << "before the first row";
    auto w = mp::getFullMoonStart(full + 60);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->first, full);
    EXPECT_EQ(w->second, full + hours);
    EXPECT_TRUE(mp::getFullMoonStart(full + hours)) << "the window holds its end";
    EXPECT_FALSE(mp::getFullMoonStart(full + hours + 1));
    EXPECT_FALSE(mp::getFullMoonStart(full - 1));
    // Asked at the very second a full moon starts, the lookup passes over that one and gives the
    // start after it.
    auto next = mp::getNextFullMoonStart(full);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, util::makeTimeStamp(Value("2026-02-01T19:00:00")));
    // The table's first rows, as the game first shipped them.
    const double first = util::makeTimeStamp(Value("2015-04-03T19:00:00"));
    EXPECT_EQ(mp::getCurrentMoonPhase(first - 60), "first");
    EXPECT_EQ(mp::getCurrentMoonPhase(first), "full");
    ASSERT_TRUE(mp::getNextFullMoonStart(first));
    EXPECT_EQ(*mp::getNextFullMoonStart(first), util::makeTimeStamp(Value("2015-05-03T19:00:00")));
    // Computed rows reach the end of 2045; past them, nothing.
    EXPECT_TRUE(mp::getNextFullMoonStart(util::makeTimeStamp(Value("2045-11-01T00:00:00"))));
    EXPECT_FALSE(mp::getNextFullMoonStart(util::makeTimeStamp(Value("2046-01-01T00:00:00"))));
    mp::reset();
}

// The table: the first shipped rows as they were, then every phase in turn to the end of 2045.
TEST_F(Services, TheMoonTableKeepsItsFirstRowsAndGoesRoundThePhasesTo2045) {
    const Value rows = util::loadDataTable(mp::kModule).data["phases"];
    ASSERT_GT(rows.length(), 1400u);
    const char* kept[][2] = {{"2015-04-03", "full"}, {"2015-04-11", "last"}, {"2015-09-04", "last"},
                             {"2015-11-02", "last"}, {"2015-12-24", "full"}, {"2016-01-09", "new"}};
    // The fields are padded with zeros so the text can be compared with the kept dates: 2015, 4
    // and 3 give "2015-04-03".
    auto date = [](const Value& r) {
        char d[16];
        std::snprintf(d, sizeof d, "%04d-%02d-%02d", static_cast<int>(r["year"].toInt(0)), static_cast<int>(r["month"].toInt(0)), static_cast<int>(r["day"].toInt(0)));
        return std::string(d);
    };
    // Date and phase form one key, so a kept row whose date is right but whose phase has changed
    // counts as lost.
    std::set<std::string> have;
    for (size_t i = 1; i <= 39; ++i) have.insert(date(rows[static_cast<int>(i)]) + " " + rows[static_cast<int>(i)]["phase"].toString());
    for (const auto& k : kept) EXPECT_TRUE(have.count(std::string(k[0]) + " " + k[1])) << k[0];
    const std::vector<std::string> cycle = {"full", "last", "new", "first"};
    // Rows count from 1, and the loop stops one short of the last because each row is compared
    // with the one after it.
    for (size_t i = 1; i < rows.length(); ++i) {
        const auto a = std::find(cycle.begin(), cycle.end(), rows[static_cast<int>(i)]["phase"].toString());
        ASSERT_NE(a, cycle.end());
        // The remainder closes the circle: "new" at 2 leads to 3, "first", and "first" at 3 leads
        // to 4 % 4 = 0, "full".
        EXPECT_EQ(rows[static_cast<int>(i + 1)]["phase"].toString(), cycle[(a - cycle.begin() + 1) % 4]) << date(rows[static_cast<int>(i)]);
    }
    EXPECT_EQ(rows[static_cast<int>(rows.length())]["year"].toInt(0), 2045);
}

// Both squares get the same options, and only the second is removed by hand before a frame has
// run. The first shows the normal course: it reaches its target and scale, stays for a while, then
// is removed by the animation.
TEST_F(Services, FlyOutAndItsEarlyRemoval) {
    auto g = display::newGroup();
    auto a = display::newRect(g, 100, 400, 20, 20);
    auto b = display::newRect(g, 100, 400, 20, 20);
    for (auto& o : {a, b}) {
        vfx::flyOutAnimation::Options f;
        f.displayObject = o;
        f.xDelta = 0;
        f.yTarget = 500;
        f.scaleTarget = 0.75;
        f.removeSelf = true;
        vfx::flyOutAnimation::Play(f);
    }
    b->removeSelf();  // gone before its fly-out: nothing of it runs
    step(21);         // 700 ms at 30 frames a second: the drop has ended
    EXPECT_NEAR(a->y(), 500, 1);
    EXPECT_NEAR(a->xScale(), 0.75, 0.01);
    EXPECT_FALSE(a->isRemoved());
    // Another 1.5 seconds at 30 frames a second, enough for the pause after the drop and the
    // removal.
    step(45);
    EXPECT_TRUE(a->isRemoved());
}

