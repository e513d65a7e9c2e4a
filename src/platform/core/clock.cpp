/*
 * Keeps a millisecond clock that is either real or moved by hand, derives a wall clock from it,
 * and converts wall seconds to and from calendar records, Values and formatted text. The virtual
 * wall clock is computed from anchor pairs, a wall time and the millisecond reading at which it
 * held, so advancing the clock moves the wall time without touching the anchors. The offset is
 * kept out of the anchors and added on reading. Calendar and text output share tmOf, and patterns
 * are checked before strftime sees any part of them.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>

#include "platform/core/log.h"

namespace platform {

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Shifts the zero-based month, weekday and year day of std::tm to count from 1. A negative
// tm_isdst, meaning unknown, becomes false.
DateRecord fromTm(const std::tm& tm) {
    DateRecord r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.min = tm.tm_min;
    r.sec = tm.tm_sec;
    r.wday = tm.tm_wday + 1;
    r.yday = tm.tm_yday + 1;
    r.isdst = tm.tm_isdst > 0;
    return r;
}

// Floors instead of truncating, so -0.5 becomes -1, the second that contains it, and not 0. On
// false, out is not written.
bool toTimeT(double seconds, time_t& out) {
    if (!std::isfinite(seconds)) return false;
    double f = std::floor(seconds);
    // Stay well inside what gmtime/localtime can turn into a year that fits an int.
    if (f < -67767976233316800.0 || f > 67767976233316800.0) return false;
    out = static_cast<time_t>(f);
    return true;
}

// A function-local static is built on first use, so the handler can be set or called even while
// other globals are still being initialised.
MachineClockHandler& machineClockHandler() {
    static MachineClockHandler h;
    return h;
}

// An empty std::function tests false, so nothing is called until a handler is set. Callers report
// before they read the clock, which lets a handler that throws stop the read.
void machineClockRead(const char* what) {
    if (auto& h = machineClockHandler()) h(what);
}

double rawSystemWall() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) / 1e6;
}

bool gHasWallStart = false;
double gWallStart = 0;

bool tmOf(double seconds, bool utc, std::tm& tm) {
    time_t t;
    if (!toTimeT(seconds, t)) return false;
    if (utc) return gmtime_r(&t, &tm) != nullptr;
    tzset();  // the zone may have changed (tests set TZ); localtime_r need not look again
    return localtime_r(&t, &tm) != nullptr;
}
}  // namespace

Clock::Clock(bool virtualClock) : Clock(virtualClock, virtualClock ? virtualWallStart() : 0) {}

// Both anchors start at the same wall time with their millisecond anchors at 0, so the wall clock
// and the system line agree until setWallSeconds parts them. A real clock needs no anchors here,
// which is why the other constructor can pass 0 for it.
Clock::Clock(bool virtualClock, double wallStart) : startNs_(steadyNs()), virtual_(virtualClock) {
    if (!virtual_) return;
    wallAnchor_ = sysAnchor_ = std::isfinite(wallStart) ? wallStart : virtualWallStart();
}

double Clock::realMs() const {
    machineClockRead("the real platform clock");
    return static_cast<double>(steadyNs() - startNs_) / 1e6;
}

double Clock::platformMs() const { return virtual_ ? virtualMs_ : realMs(); }

void Clock::setVirtual(bool on) {
    if (on == virtual_) return;
    // Both readings must be taken before virtual_ changes, because platformMs and wallSeconds
    // branch on it. The offset is taken off since wallSeconds adds it again on each read.
    double now = platformMs();
    double wall = wallSeconds() - offset_;
    if (on) {
        // With a fixed wall clock, wall is the fixed value and says nothing about the system time,
        // so that is read separately. Otherwise wall already is the system time.
        sysAnchor_ = fixed_ ? systemWallSeconds() : wall;
        sysMsAnchor_ = now;
        virtualMs_ = now;
        virtual_ = true;
        wallAnchor_ = wall;
        msAnchor_ = now;
    } else {
        // The real clock continues from the virtual reading.
        startNs_ = steadyNs() - static_cast<int64_t>(now * 1e6);
        virtual_ = false;
        // A fixed wall clock freezes at the value it had reached: fixed at 1000 and advanced by
        // 5000 ms, it stays at 1005. One that is not fixed returns to the system time.
        if (fixed_) {
            wallAnchor_ = wall;
            msAnchor_ = now;
        }
    }
}

void Clock::advance(double ms) {
    if (!virtual_ || !std::isfinite(ms) || ms <= 0) return;
    virtualMs_ += ms;
}

void Clock::setPlatformMs(double ms) {
    if (!virtual_ || !std::isfinite(ms) || ms < virtualMs_) return;
    virtualMs_ = ms;
}

double Clock::wallSeconds() const {
    // With wallAnchor_ 1000 at msAnchor_ 2000, a virtual reading of 5000 gives 1003 plus the
    // offset. The fixed case below adds no elapsed time, so it stands still.
    if (virtual_) return wallAnchor_ + (virtualMs_ - msAnchor_) / 1000.0 + offset_;
    if (fixed_) return wallAnchor_ + offset_;
    return systemWallSeconds() + offset_;
}

void Clock::setWallSeconds(double seconds) {
    if (!std::isfinite(seconds)) return;
    fixed_ = true;
    // Taking the offset off makes wallSeconds return exactly the value asked for: with offset 60,
    // setting 1000 stores 940. A later change of offset still shifts the result.
    wallAnchor_ = seconds - offset_;
    msAnchor_ = platformMs();
}

void Clock::setWallOffset(double seconds) {
    if (std::isfinite(seconds)) offset_ = seconds;
}

void Clock::useSystemWall() {
    fixed_ = false;
    // On a virtual clock this rejoins the system line, which setWallSeconds leaves alone, so time
    // advanced while the wall clock was fixed is counted. On a real clock wallSeconds reads the
    // system directly once fixed_ is false.
    wallAnchor_ = systemWall();
    msAnchor_ = platformMs();
}

double Clock::systemWall() const {
    if (virtual_) return sysAnchor_ + (virtualMs_ - sysMsAnchor_) / 1000.0;
    return systemWallSeconds();
}

DateRecord Clock::localDate() const { return platform::localDate(wallSeconds()); }
DateRecord Clock::utcDate() const { return platform::utcDate(wallSeconds()); }

double systemWallSeconds() {
    machineClockRead("the system wall time");
    return rawSystemWall();
}

void setMachineClockHandler(MachineClockHandler handler) { machineClockHandler() = std::move(handler); }

void setVirtualWallStart(double seconds) {
    if (!std::isfinite(seconds)) return;
    gHasWallStart = true;
    gWallStart = seconds;
}

// Uses rawSystemWall, so taking a default start does not call the machine clock handler.
double virtualWallStart() { return gHasWallStart ? gWallStart : rawSystemWall(); }

DateRecord localDate(double seconds) {
    std::tm tm{};
    // A time that cannot be converted gives the default record, 1 January 1970, and not an error.
    if (!tmOf(seconds, false, tm)) return {};
    return fromTm(tm);
}

DateRecord utcDate(double seconds) {
    std::tm tm{};
    if (!tmOf(seconds, true, tm)) return {};
    return fromTm(tm);
}

bool localToSeconds(const DateRecord& rec, int dstHint, double& out) {
    // tm_year counts from 1900; keep the subtraction from overflowing.
    if (rec.year < INT_MIN + 1900) return false;
    std::tm tm{};
    tm.tm_year = rec.year - 1900;
    tm.tm_mon = rec.month - 1;
    tm.tm_mday = rec.day;
    tm.tm_hour = rec.hour;
    tm.tm_min = rec.min;
    tm.tm_sec = rec.sec;
    tm.tm_isdst = dstHint < 0 ? -1 : (dstHint > 0 ? 1 : 0);
    // mktime gives -1 both for failure and for one second before the epoch: tell them apart by
    // a field mktime always rewrites.
    tm.tm_wday = -1;
    // mktime brings fields into range as it converts: month 13 of 2023 goes in as tm_mon 12 and
    // counts as January 2024.
    time_t t = mktime(&tm);
    if (t == static_cast<time_t>(-1) && tm.tm_wday == -1) return false;
    out = static_cast<double>(t);
    return true;
}

Value dateToValue(const DateRecord& r) {
    return tbl({{"year", r.year}, {"month", r.month}, {"day", r.day}, {"hour", r.hour}, {"min", r.min},
                {"sec", r.sec}, {"wday", r.wday}, {"yday", r.yday}, {"isdst", r.isdst}});
}

bool dateFromValue(const Value& t, DateRecord& rec, int& dstHint, std::string* err) {
    // Always returns false, so that a failing check can set the message and leave in one
    // statement.
    auto fail = [&](std::string msg) {
        if (err) *err = std::move(msg);
        return false;
    };
    if (!t.isTable()) return fail("calendar record is not a table");
    auto field = [&](const char* name, int fallback, bool required, int& out) -> bool {
        Value v = t.get(name);
        if (v.isNil()) {
            if (required) return fail(std::string("field '") + name + "' missing in date table");
            out = fallback;
            return true;
        }
        // A number-looking string counts, as it does for os.time.
        double d = v.isString() ? v.toNumber(NAN) : (v.isNumber() ? v.toNumber() : NAN);
        if (!std::isfinite(d) || d != std::floor(d))
            return fail(std::string("field '") + name + "' is not an integer");
        // The range is checked before the cast, because converting a double that does not fit an
        // int is undefined.
        if (d < INT_MIN || d > INT_MAX) return fail(std::string("field '") + name + "' is out-of-bound");
        out = static_cast<int>(d);
        return true;
    };
    // Fields go into a local record, so rec and dstHint are unchanged when one is refused. The
    // chain stops at the first bad field, and err names that one.
    DateRecord r;
    if (!field("year", 0, true, r.year) || !field("month", 0, true, r.month) || !field("day", 0, true, r.day) ||
        !field("hour", 12, false, r.hour) || !field("min", 0, false, r.min) || !field("sec", 0, false, r.sec))
        return false;
    Value dst = t.get("isdst");
    dstHint = dst.isNil() ? -1 : (dst.truthy() ? 1 : 0);
    r.isdst = dstHint > 0;
    rec = r;
    return true;
}

// Conversions passed to strftime. E and O modifiers, %N, %P, %k/%l (GNU) and anything else are
// refused, so text from data never reaches strftime with a conversion it may not know.
static bool knownConversion(char c) {
    switch (c) {
        case 'a': case 'A': case 'b': case 'B': case 'c': case 'C': case 'd': case 'D': case 'e':
        case 'F': case 'g': case 'G': case 'h': case 'H': case 'I': case 'j': case 'm': case 'M':
        case 'n': case 'p': case 'r': case 'R': case 'S': case 't': case 'T': case 'u': case 'U':
        case 'V': case 'w': case 'W': case 'x': case 'X': case 'y': case 'Y': case 'z': case 'Z':
        case '%':
            return true;
        default:
            return false;
    }
}

bool validTimePattern(std::string_view p, std::string* err) {
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%') continue;
        if (i + 1 >= p.size()) {
            if (err) *err = "pattern ends with a lone '%'";
            return false;
        }
        // Stepping over the character after '%' makes "%%d" a literal percent sign followed by a
        // plain d, not a %d conversion.
        char c = p[++i];
        if (!knownConversion(c)) {
            if (err) *err = std::string("invalid conversion specifier '%") + c + "'";
            return false;
        }
    }
    return true;
}

bool formatTime(std::string_view pattern, double seconds, bool utc, std::string& out, std::string* err) {
    out.clear();
    if (!validTimePattern(pattern, err)) return false;
    std::tm tm{};
    if (!tmOf(seconds, utc, tm)) {
        if (err) *err = "time out of range";
        return false;
    }
    // One conversion at a time: no conversion of the known set comes near the buffer size, and an
    // empty result (e.g. %p in some locales) is not mistaken for an error of the whole pattern.
    std::string result;
    char buf[256];
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            result.push_back(pattern[i]);
            continue;
        }
        // The ++i stays in range because validTimePattern has refused a pattern that ends in a
        // lone '%'.
        char directive[3] = {'%', pattern[++i], '\0'};
        size_t n = std::strftime(buf, sizeof buf, directive, &tm);
        result.append(buf, n);
    }
    out = std::move(result);
    return true;
}

std::string formatTime(std::string_view pattern, double seconds, bool utc) {
    std::string out, err;
    if (!formatTime(pattern, seconds, utc, out, &err))
        logOnce("time pattern:" + std::string(pattern), LOG_ERROR, "date format \"" + std::string(pattern) + "\": " + err);
    return out;
}

Value osDate(std::string_view format, double seconds) {
    bool utc = false;
    if (!format.empty() && format.front() == '!') {
        utc = true;
        format.remove_prefix(1);
    }
    // The '!' has been removed by now, so "!*t" arrives here as "*t". Only the first two
    // characters are compared, and what follows them is ignored.
    if (format.substr(0, 2) == "*t") return dateToValue(utc ? utcDate(seconds) : localDate(seconds));
    std::string out, err;
    if (!formatTime(format, seconds, utc, out, &err)) {
        log(LOG_ERROR, "date format \"" + std::string(format) + "\": " + err);
        return {};
    }
    return out;
}

Value osTime(const Value& t) {
    DateRecord rec;
    int dst = -1;
    std::string err;
    if (!dateFromValue(t, rec, dst, &err)) {
        log(LOG_ERROR, "time: " + err);
        return {};
    }
    double s;
    if (!localToSeconds(rec, dst, s)) {
        log(LOG_ERROR, "time: date cannot be represented");
        return {};
    }
    return s;
}

}  // namespace platform
