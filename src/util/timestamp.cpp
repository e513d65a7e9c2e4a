/*
 * Turns a fixed-layout date and time string into seconds since the epoch, reading its fields as
 * local time. Bad input is logged and gives 0, while nil or empty text gives 0 silently.
 */
#include "util/timestamp.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <string>

#include "Lumarind/lmLog.h"
#include "qvl1000/qvServices.h"

namespace util {

namespace {

// Does no length check, so the caller must have confirmed that s covers the range.
bool digits(const std::string& s, size_t from, size_t n, int& out) {
    out = 0;
    for (size_t i = from; i < from + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

int currentYear() {
    // Goes through the wallSeconds service, so a replaced clock also decides the year.
    std::time_t now = static_cast<std::time_t>(std::floor(qvl1000::services().wallSeconds()));
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

}  // namespace

double makeTimeStamp(const platform::Value& text) {
    if (text.isNil() || (text.isString() && text.str().empty())) return 0;
    const std::string s = text.toString();
    int y, mo, d, h, mi, se;
    // The length test comes first, which makes the fixed indexes valid; the trailing Z is
    // optional.
    bool shape = (s.size() == 19 || (s.size() == 20 && s[19] == 'Z')) && s[4] == '-' && s[7] == '-' &&
                 s[10] == 'T' && s[13] == ':' && s[16] == ':';
    if (!shape || !digits(s, 0, 4, y) || !digits(s, 5, 2, mo) || !digits(s, 8, 2, d) || !digits(s, 11, 2, h) ||
        !digits(s, 14, 2, mi) || !digits(s, 17, 2, se) || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 ||
        mi > 59 || se > 60) {
        Log::error("makeTimeStamp: not a time stamp of the form 2016-01-01T00:00:00Z: {}", s);
        return 0;
    }
    // Year 0000 means the current year.
    if (y == 0) y = currentYear();
    std::tm t{};
    // tm counts years from 1900 and months from 0: 2016-01 becomes 116 and 0.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = se;
    // -1 lets mktime work out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    std::time_t secs = std::mktime(&t);
    if (secs == static_cast<std::time_t>(-1)) {
        Log::error("makeTimeStamp: cannot place {} in local time", s);
        return 0;
    }
    return static_cast<double>(secs);
}

}  // namespace util
