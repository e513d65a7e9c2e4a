/*
 * Reads a fixed-width date and time and has the platform turn it into seconds of local time. The
 * text passes a shape test, then digit and range tests on six fields, before a record is built.
 */
#include "game/util/timestamp.h"

#include <cctype>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace util {

namespace {

// The caller must ensure that from + n stays within the text; on false, out may hold a partial
// number.
bool digits(const std::string& s, size_t from, size_t n, int& out) {
    out = 0;
    for (size_t i = from; i < from + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

int currentYear() { return platform::engine().clock.localDate().year; }

}  // namespace

double makeTimeStamp(const platform::Value& text) {
    if (text.isNil() || (text.isString() && text.str().empty())) return 0;
    const std::string s = text.toString();
    int y, mo, d, h, mi, se;
    // The length test comes first so that the fixed positions after it, up to s[19], exist.
    bool shape = (s.size() == 19 || (s.size() == 20 && s[19] == 'Z')) && s[4] == '-' && s[7] == '-' &&
                 s[10] == 'T' && s[13] == ':' && s[16] == ':';
    // Each field is read before its range is tested, so none is compared unset. A second of 60
    // passes, which admits leap seconds.
    if (!shape || !digits(s, 0, 4, y) || !digits(s, 5, 2, mo) || !digits(s, 8, 2, d) || !digits(s, 11, 2, h) ||
        !digits(s, 14, 2, mi) || !digits(s, 17, 2, se) || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 ||
        mi > 59 || se > 60) {
        Log::error("makeTimeStamp: not a time stamp of the form 2016-01-01T00:00:00Z: {}", s);
        return 0;
    }
    if (y == 0) y = currentYear();
    platform::DateRecord rec;
    rec.year = y;
    rec.month = mo;
    rec.day = d;
    rec.hour = h;
    rec.min = mi;
    rec.sec = se;
    double secs = 0;
    if (!platform::localToSeconds(rec, -1, secs)) {
        Log::error("makeTimeStamp: cannot place {} in local time", s);
        return 0;
    }
    return secs;
}

}  // namespace util
