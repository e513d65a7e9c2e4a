/*
 * Checks how date texts become Unix seconds and how the zone's offset is split into sign, hours
 * and minutes. Tests that depend on local time build a Zone first, which holds TZ for its scope;
 * the year-zero tests then set the engine's wall clock, and Zone's destructor resets it. Refused
 * texts give 0, and LogCapture counts the lines they log.
 */
#include "game/util/time/timestamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "framework/Lumarind/log_capture.h"
#include "platform/core/engine.h"

using namespace platform;

namespace {

// Sets the local time zone for one test (POSIX rules, so no zone database is needed).
struct Zone {
    // A copy, not the pointer from getenv, because the setenv below may invalidate that pointer.
    std::string old;
    // Tells an unset TZ from an empty one, so the destructor can restore either state exactly.
    bool had;
    explicit Zone(const char* tz) {
        const char* o = std::getenv("TZ");
        had = o != nullptr;
        if (had) old = o;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        if (had) setenv("TZ", old.c_str(), 1);
        else unsetenv("TZ");
        // The C library keeps its zone data until tzset runs again, so restoring the variable
        // alone would not be enough.
        tzset();
        platform::engine().reset();
    }
};

TEST(MakeTimeStamp, ReadsLocalTime) {
    struct Case {
        const char* tz;
        const char* text;
        double expect;
    } cases[] = {
        {"UTC0", "2016-01-01T00:00:00Z", 1451606400},
        {"JST-9", "2016-01-01T00:00:00Z", 1451606400 - 9 * 3600},
        {"UTC0", "2016-10-31T23:59:59", 1477958399},
        {"UTC0", "", 0},
    };
    for (const auto& c : cases) {
        // POSIX offsets count westward: JST-9 is nine hours ahead of UTC, so its midnight comes 9
        // * 3600 seconds earlier. The trailing Z does not make the text UTC.
        Zone z(c.tz);
        EXPECT_EQ(util::makeTimeStamp(Value(c.text)), c.expect) << c.tz << " " << c.text;
    }
    EXPECT_EQ(util::makeTimeStamp(Value()), 0);
}

TEST(MakeTimeStamp, YearZeroIsThisYear) {
    Zone z("UTC0");
    platform::engine().clock.setWallSeconds(1700000000.0);  // 2023-11-14
    EXPECT_EQ(util::makeTimeStamp(Value("0000-10-01T00:00:00Z")), 1696118400);
}

TEST(MakeTimeStamp, RefusesOtherTexts) {
    LogCapture log;
    for (const char* bad : {"2016-01-01", "2016-13-01T00:00:00Z", "2016-01-01 00:00:00Z", "20x6-01-01T00:00:00Z",
                            "2016-01-01T00:00:00+01"}) {
        EXPECT_EQ(util::makeTimeStamp(Value(bad)), 0) << bad;
    }
    // Five refused texts and five lines in all: a refusal is logged as well as answered with 0.
    EXPECT_EQ(log.lines.size(), 5u);
}

}  // namespace

namespace {

TEST(MakeTimeStamp, ChristmasOfYearZeroIsThisYearsLocalMidnight) {
    Zone z("EST5");
    // In EST it is 19:00 on 2025-12-31, so taking the year from UTC would give Christmas 2026.
    platform::engine().clock.setWallSeconds(1767225600.0);  // 2026-01-01 UTC: still 2025 in EST
    EXPECT_EQ(util::makeTimeStamp(Value("0000-12-25T00:00:00Z")), 1766638800);  // 2025-12-25 05:00 UTC
}

TEST(MakeTimeStamp, ReadsTheWholeForm) {
    Zone z("UTC0");
    struct Case {
        const char* text;
        double expect;
    } cases[] = {
        {"2016-01-01T00:00:00.75Z", 1451606400},      // fraction dropped
        {"2016-1-1t0:0:0Z", 1451606400},              // short fields, any letter
        {"02016-01-01T00:00:00Z", 1451606400},        // more year digits
        {"2016-01-01T00:00:00.", 1451606400},         // another punctuation designator
        {"2016-01-01T01:00:00+01:00", 1451606400},    // an explicit offset is honoured
        {"2015-12-31T18:30:00-0530", 1451606400},
        {"2016-01-01T00:00:00+1", 0},
        {"2016-01-01T00:00:00Zjunk", 0},
        {"2016-01-01T00:00:00!junk", 0},
    };
    LogCapture log;
    // Both offset rows land on midnight UTC: 01:00 less one hour, and 18:30 plus 5:30. Only the
    // last three rows are refused, hence three log lines.
    for (const auto& c : cases) EXPECT_EQ(util::makeTimeStamp(Value(c.text)), c.expect) << c.text;
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST(TimeOffset, SignHoursMinutesOfTheZone) {
    struct Case {
        const char* tz;
        const char *sign, *hours, *minutes;
    } cases[] = {{"UTC0", "+", "00", "00"}, {"IST-5:30", "+", "05", "30"}, {"EST5", "-", "05", "00"}};
    for (const auto& c : cases) {
        Zone z(c.tz);
        util::TimeOffset o = util::getCurrentTimeOffset();
        // The sign is the reverse of the one in TZ: IST-5:30 reads as +0530 and EST5 as -0500.
        EXPECT_EQ(o.sign + o.hours + o.minutes, std::string(c.sign) + c.hours + c.minutes) << c.tz;
    }
}

}  // namespace
