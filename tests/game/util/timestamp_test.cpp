#include "game/util/timestamp.h"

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
    std::string old;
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
    EXPECT_EQ(log.lines.size(), 5u);
}

}  // namespace
