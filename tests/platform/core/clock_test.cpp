/*
 * Checks conversion between seconds and calendar records, pattern formatting, the os.date and
 * os.time style functions on tables, and the Clock type. The zone is process-wide state held in
 * TZ, so those tests go through ZoneFixture, which starts each one in UTC, where local and UTC
 * results agree; some then switch to New York. Much of the expected data comes from one instant,
 * kLeapDay. The Clock test needs no zone and moves its virtual time by hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "platform/core/clock.h"
#include "support/real_time.h"

using namespace platform;

namespace {
// Runs a test in a given zone and puts the old one back.
struct ZoneFixture : ::testing::Test {
    std::string saved;
    // Tells a TZ that was unset from one that was set to an empty string, as the two are restored
    // differently.
    bool had = false;
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            had = true;
            // Copied, because the pointer from getenv may not survive the setenv that follows.
            saved = tz;
        }
        useZone("UTC");
    }
    void TearDown() override {
        if (had) setenv("TZ", saved.c_str(), 1);
        else unsetenv("TZ");
        // The C library keeps the zone it has already read; tzset makes it look at TZ again.
        tzset();
    }
    static void useZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // The named zone where the zone database exists, else the same rules as a POSIX string.
    static void useNewYork() {
        struct stat st{};
        // Without a zone database the name would not be found, and the local hours checked below
        // would be wrong. The POSIX form carries its offset and switch dates itself.
        useZone(::stat("/usr/share/zoneinfo/America/New_York", &st) == 0 ? "America/New_York" : "EST5EDT,M3.2.0,M11.1.0");
    }
};

const double kLeapDay = 1709210096;  // Thu 2024-02-29 12:34:56 UTC

// Formats and fails the running test if the pattern is refused, so callers can compare the text
// directly.
std::string fmt(std::string_view p, double t, bool utc = false) {
    std::string out;
    EXPECT_TRUE(formatTime(p, t, utc, out)) << p;
    return out;
}
}  // namespace

TEST_F(ZoneFixture, CalendarRecordsUtcAndLocal) {
    DateRecord epoch = localDate(0);
    EXPECT_EQ(epoch.year, 1970);
    EXPECT_EQ(epoch.wday, 5);  // Thursday, 1 = Sunday
    EXPECT_EQ(epoch.yday, 1);

    DateRecord d = utcDate(kLeapDay + 0.9);  // fractions drop
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(d.hour, 12);
    EXPECT_EQ(d.min, 34);
    EXPECT_EQ(d.sec, 56);
    // Counted from 1: 31 days of January plus 29.
    EXPECT_EQ(d.yday, 60);
    EXPECT_FALSE(d.isdst);

    useNewYork();
    struct Case { double t; int hour; bool dst; const char* zone; };
    // Both instants are noon in New York, one in July and one in January. UTC is therefore 12 + 4
    // = 16 in the first case and 12 + 5 = 17 in the second.
    for (const Case& c : {Case{1720108800, 12, true, "-0400"}, Case{1705338000, 12, false, "-0500"}}) {
        DateRecord l = localDate(c.t);
        EXPECT_EQ(l.hour, c.hour);
        EXPECT_EQ(l.isdst, c.dst);
        EXPECT_EQ(fmt("%z", c.t), c.zone);
        EXPECT_EQ(fmt("%z", c.t, true), "+0000");
        EXPECT_EQ(utcDate(c.t).hour, c.hour + (c.dst ? 4 : 5));
    }
}

TEST_F(ZoneFixture, LocalRecordBackToSecondsNormalises) {
    struct Case { DateRecord rec; double expected; };
    auto rec = [](int y, int mo, int d, int h, int mi, int s) {
        DateRecord r;
        r.year = y, r.month = mo, r.day = d, r.hour = h, r.min = mi, r.sec = s;
        return r;
    };
    const Case cases[] = {
        {rec(2024, 2, 29, 12, 34, 56), kLeapDay},
        {rec(2023, 14, 29, 12, 34, 56), kLeapDay},  // month 14 of 2023 is February 2024
        {rec(2024, 3, 0, 12, 34, 56), kLeapDay},    // day 0 of March is the last of February
        {rec(2024, 2, 29, 11, 94, 56), kLeapDay},   // 94 minutes
        {rec(2024, 2, 29, 12, 35, -4), kLeapDay},
        {rec(1969, 12, 31, 23, 59, 59), -1},        // not mistaken for mktime's failure
    };
    for (const auto& c : cases) {
        double s = 0;
        // -1 leaves it to the library to decide whether daylight time applies.
        ASSERT_TRUE(localToSeconds(c.rec, -1, s));
        // Success is reported apart from the value, since -1 is also a real time: the last second
        // of 1969.
        EXPECT_EQ(s, c.expected) << c.rec.year << "-" << c.rec.month << "-" << c.rec.day;
    }
    useNewYork();
    double s = 0;
    // Noon in July must be read as daylight time, 16:00 UTC. With the winter offset the result
    // would be an hour later.
    ASSERT_TRUE(localToSeconds(rec(2024, 7, 4, 12, 0, 0), -1, s));
    EXPECT_EQ(s, 1720108800);
    ASSERT_TRUE(localToSeconds(rec(2024, 1, 15, 12, 0, 0), -1, s));
    EXPECT_EQ(s, 1705338000);
}

TEST_F(ZoneFixture, StrftimePatterns) {
    struct Case { const char* pattern; const char* expected; };
    const Case cases[] = {
        {"%x", "02/29/24"},
        {"%b", "Feb"},
        {"%a", "Thu"},
        {"%y", "24"},
        {"%X", "12:34:56"},
        {"%a %b %d %Y %X", "Thu Feb 29 2024 12:34:56"},
        {"%z", "+0000"},
        {"100%% at %H:%M", "100% at 12:34"},
        {"", ""},
        {"no conversions", "no conversions"},
    };
    for (const auto& c : cases) EXPECT_EQ(fmt(c.pattern, kLeapDay), c.expected) << c.pattern;
}

TEST_F(ZoneFixture, PatternsFromTextAreValidated) {
    // Conversions strftime may not know (or that read beyond the pattern) are refused, not run.
    for (const char* bad : {"%", "abc%", "%Q", "%Ec", "%Oy", "%5d", "%-d", "%N", "%s%"}) {
        // Starts with old text to prove that a refused pattern clears the output.
        std::string out = "stale", err;
        EXPECT_FALSE(formatTime(bad, kLeapDay, false, out, &err)) << bad;
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(err.empty());
        // The shorter forms have no error channel: this one gives an empty string, osDate a nil.
        EXPECT_EQ(formatTime(bad, kLeapDay), "");
        EXPECT_TRUE(osDate(bad, kLeapDay).isNil());
    }
    std::string out;
    // Far beyond what time_t can hold, so it has to be refused before any conversion.
    EXPECT_FALSE(formatTime("%Y", 1e300, false, out));  // out of range time, no crash
}

TEST_F(ZoneFixture, OsDateAndOsTime) {
    // A leading "!" asks for UTC, and "*t" for a table instead of text.
    Value t = osDate("!*t", kLeapDay);
    EXPECT_EQ(t["year"].toInt(), 2024);
    EXPECT_EQ(t["yday"].toInt(), 60);
    EXPECT_EQ(t["isdst"], Value(false));
    EXPECT_EQ(osDate("!%H", kLeapDay).str(), "12");
    EXPECT_EQ(osTime(t).toNumber(), kLeapDay);  // UTC zone: local = UTC

    // os.time defaults: hour 12, min and sec 0.
    Value noon = tbl({{"year", 2025}, {"month", 1}, {"day", 1}});
    // Noon UTC on 1 January 2025, the hour coming from the default.
    EXPECT_EQ(osTime(noon).toNumber(), 1735732800);

    struct Bad { Value t; const char* why; };
    // Each reason is searched for in the message. 1.5 is no whole number, while 1e12 is whole but
    // too large for the field.
    const Bad bad[] = {
        {tbl({{"year", 2025}, {"month", 1}}), "missing"},
        {tbl({{"year", 2025}, {"month", 1}, {"day", 1.5}}), "not an integer"},
        {tbl({{"year", 2025}, {"month", 1}, {"day", 1e12}}), "out-of-bound"},
        {Value(3), "not a table"},
    };
    for (const auto& b : bad) {
        DateRecord r;
        int dst;
        std::string err;
        EXPECT_FALSE(dateFromValue(b.t, r, dst, &err));
        EXPECT_NE(err.find(b.why), std::string::npos) << err;
        EXPECT_TRUE(osTime(b.t).isNil());
    }
}

TEST(Clock, VirtualClockAndWallClock) {
    // A virtual clock starts at 0 and moves when told to, so exact comparisons hold.
    Clock c(true);
    EXPECT_EQ(c.platformMs(), 0);
    c.advance(100);
    // A negative step is ignored, and so is setting a time earlier than the current 100.
    c.advance(-5);
    c.setPlatformMs(50);  // never back
    EXPECT_EQ(c.platformMs(), 100);

    c.setWallSeconds(kLeapDay);
    EXPECT_EQ(c.wallSeconds(), kLeapDay);
    // 2500 ms of platform time add 2.5 s to the wall time set above.
    c.advance(2500);  // runs with the virtual clock
    EXPECT_DOUBLE_EQ(c.wallSeconds(), kLeapDay + 2.5);
    c.setWallOffset(3600);
    EXPECT_DOUBLE_EQ(c.wallSeconds(), kLeapDay + 2.5 + 3600);
    // 12:34:58.5 plus the offset of 3600 seconds falls in hour 13.
    EXPECT_EQ(c.utcDate().hour, 13);

    testsupport::RealTime realTime("the real clock under test");
    Clock real;
    real.setWallSeconds(1000);
    EXPECT_EQ(real.wallSeconds(), 1000);  // fixed on the real clock
    real.useSystemWall();
    // 1.6e9 lies in September 2020, a floor that a system clock set correctly has passed.
    EXPECT_GT(real.wallSeconds(), 1.6e9);
    real.setVirtual(true);
    // After the switch the time may stand anywhere, so the step is measured from a reading taken
    // now.
    double at = real.platformMs();
    real.advance(10);
    EXPECT_DOUBLE_EQ(real.platformMs(), at + 10);
}
