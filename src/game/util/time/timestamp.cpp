/*
 * Converts between calendar fields and epoch seconds. makeTimeStamp matches the text against one
 * pattern, checks the ranges, then places the fields either at their stated offset through
 * utcSeconds or in local time through the platform. getCurrentTimeOffset uses utcSeconds the other
 * way round, to measure how far local time is from UTC.
 */
#include "game/util/time/timestamp.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace util {

namespace {

int currentYear() { return platform::engine().clock.localDate().year; }

// Seconds of a calendar read as UTC.
double utcSeconds(const platform::DateRecord& r) {
    // days from civil (Howard Hinnant's algorithm), no time zone involved
    int y = r.year - (r.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // belongs to era -1, not 0.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // Months count from March = 0, with January and February moved to the year before, so a leap
    // day falls at the end of the counted year.
    long mp = (r.month + 9) % 12;
    long doy = (153 * mp + 2) / 5 + r.day - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself era is 4
    // and doe 135080, and 584388 + 135080 - 719468 is 0.
    double days = double(era * 146097 + doe - 719468);
    return days * 86400 + r.hour * 3600 + r.min * 60 + r.sec;
}

bool toInt(const std::string& s, int& out) {
    // Nine digits always fit an int; a longer run could make std::stoi throw.
    if (s.empty() || s.size() > 9) return false;
    out = std::stoi(s);
    return true;
}

}  // namespace

double makeTimeStamp(const platform::Value& text) {
    if (text.isNil() || (text.isString() && text.str().empty())) return 0;
    const std::string s = text.toString();
    static const std::regex form(R"(^(\d{4,})-(\d+)-(\d+)[A-Za-z](\d+):(\d+):(\d+)(\.\d*)?(?:(Z)|([[:punct:]])(.*))?$)");
    std::smatch m;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // The order matters: the pattern must match before the groups are read, and each number must
    // be converted before its range is tested.
    bool ok = std::regex_match(s, m, form) && toInt(m[1], y) && toInt(m[2], mo) && toInt(m[3], d) && toInt(m[4], h) && toInt(m[5], mi) &&
              toInt(m[6], se) && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h <= 23 && mi <= 59 && se <= 60;
    // an offset designator: "+" or "-" and hh[:mm] / hhmm; any other punctuation ends the stamp
    int offsetMinutes = 0;
    bool hasOffset = false;
    if (ok && m[9].matched) {
        const std::string des = m[9], rest = m[10];
        if (des == "+" || des == "-") {
            static const std::regex off(R"(^(\d{2}):?(\d{2})$)");
            std::smatch om;
            ok = std::regex_match(rest, om, off);
            if (ok) {
                int oh = std::stoi(om[1]), omin = std::stoi(om[2]);
                ok = oh <= 14 && omin <= 59;
                // "-05:30" gives -330. The offset is subtracted from the fields later, so 12:00 at
                // -05:30 becomes 17:30 UTC.
                offsetMinutes = (des == "-" ? -1 : 1) * (oh * 60 + omin);
                hasOffset = true;
            }
        } else {
            // A lone punctuation character may end the stamp, but text after it makes the stamp
            // invalid.
            ok = rest.empty();
        }
    }
    if (!ok) {
        Log::error("makeTimeStamp: not a time stamp of the form 2016-01-01T00:00:00Z: {}", s);
        return 0;
    }
    // Filled in at each call, so a stamp with year "0000" moves on with the calendar.
    if (y == 0) y = currentYear();
    platform::DateRecord rec;
    rec.year = y;
    rec.month = mo;
    rec.day = d;
    rec.hour = h;
    rec.min = mi;
    rec.sec = se;
    if (hasOffset) return utcSeconds(rec) - offsetMinutes * 60.0;
    double secs = 0;
    if (!platform::localToSeconds(rec, -1, secs)) {
        Log::error("makeTimeStamp: cannot place {} in local time", s);
        return 0;
    }
    return secs;
}

TimeOffset getCurrentTimeOffset() {
    double now = platform::engine().clock.wallSeconds();
    platform::DateRecord local = platform::localDate(now);
    // Both sides come from the same reading of the clock. Reading the local fields as if they were
    // UTC leaves just the offset: 19800 seconds at five and a half hours ahead, so 330 minutes,
    // "+", "05" and "30".
    double diff = utcSeconds(local) - std::floor(now);  // local minus UTC, in seconds
    long mins = std::lround(diff / 60);
    TimeOffset out;
    out.sign.assign(1, mins < 0 ? '-' : '+');  // not = "-": GCC 12 warns falsely (-Wrestrict)
    // A real offset is under a day; the clamp also keeps the two-digit fields in their buffer.
    const int total = static_cast<int>(std::min(std::labs(mins), 24L * 60 - 1));
    auto twoDigits = [](int v) { return std::string{char('0' + v / 10), char('0' + v % 10)}; };
    out.hours = twoDigits(total / 60);
    out.minutes = twoDigits(total % 60);
    return out;
}

}  // namespace util
