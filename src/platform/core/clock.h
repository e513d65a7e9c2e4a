#pragma once
// The platform clock (milliseconds since start, real or virtual), the injectable wall clock
// (seconds since the epoch) and calendar conversions in the style the game expects
// (os.date / os.time: months 1-12, wday 1 = Sunday, yday 1-based).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace platform {

struct DateRecord {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int min = 0;
    int sec = 0;
    int wday = 5;    // 1 = Sunday
    int yday = 1;    // 1 = 1 January
    bool isdst = false;
};

class Clock {
public:
    // Starts at 0 now, wall clock = system time; a virtual clock stays at 0 until advanced, its wall
    // clock starting at virtualWallStart() (or at wallStart) and running with it.
    explicit Clock(bool virtualClock = false);
    Clock(bool virtualClock, double wallStart);

    // Milliseconds since the clock started (fractional on the real clock).
    double platformMs() const;

    // A virtual clock moves only through advance / setPlatformMs. Switching keeps the current reading.
    void setVirtual(bool on);
    bool isVirtual() const { return virtual_; }
    void advance(double ms);           // virtual only; negative or non-finite steps are ignored
    void setPlatformMs(double ms);     // virtual only; never goes backwards

    // Wall clock in seconds since the epoch: system time by default; once set to a fixed value
    // it stays there on the real clock and runs with the clock when virtual (a virtual clock with
    // the system wall clock starts from the system time when it turned virtual).
    double wallSeconds() const;
    void setWallSeconds(double seconds);
    void setWallOffset(double seconds);  // added to whatever the wall clock reads
    double wallOffset() const { return offset_; }
    void useSystemWall();                // back to system time (the offset stays)
    bool wallIsFixed() const { return fixed_; }
    // What the wall clock reads with no fixed value and no offset: the system time, or on a
    // virtual clock the system time it started from plus the virtual time since.
    double systemWall() const;

    DateRecord localDate() const;  // of wallSeconds()
    DateRecord utcDate() const;

private:
    double realMs() const;
    double virtualMs_ = 0;
    int64_t startNs_ = 0;
    bool virtual_ = false;
    bool fixed_ = false;
    double wallAnchor_ = 0;  // wall seconds at msAnchor_ (fixed, or virtual with system wall)
    double msAnchor_ = 0;
    double offset_ = 0;
    double sysAnchor_ = 0;  // system wall at sysMsAnchor_ (virtual only)
    double sysMsAnchor_ = 0;
};

// System wall time in seconds (fractional).
double systemWallSeconds();

// Every read of the machine's own clocks (the system wall time, a real platform clock) is told to
// this handler with what was read; nothing by default. Tests set one that fails a test reading the
// machine's clock without asking for it.
using MachineClockHandler = std::function<void(const char* what)>;
void setMachineClockHandler(MachineClockHandler handler);

// Where a new virtual clock's wall clock starts: the system time at that moment, unless set (tests
// set one start for the process, so their virtual wall clocks never read the machine's).
void setVirtualWallStart(double seconds);
double virtualWallStart();

// Calendar of a time in seconds (fractions dropped toward minus infinity).
DateRecord localDate(double seconds);
DateRecord utcDate(double seconds);

// Seconds of a calendar record read as local time, normalising out-of-range fields (month 13,
// day 0, minute 75 ...). dstHint: 1 = summer time, 0 = standard, -1 = let the zone decide.
// Returns false when the record cannot be represented.
bool localToSeconds(const DateRecord& rec, int dstHint, double& out);

// Value forms: {year, month, day, hour, min, sec, wday, yday, isdst}.
Value dateToValue(const DateRecord& rec);
// Reads year, month and day (required) and hour (default 12), min, sec (default 0), isdst
// (boolean, optional) the way os.time does. Numbers must be whole and fit an int.
bool dateFromValue(const Value& t, DateRecord& rec, int& dstHint, std::string* err = nullptr);

// True when every conversion of pattern is one this layer knows (see clock.cpp); err says which
// conversion is refused.
bool validTimePattern(std::string_view pattern, std::string* err = nullptr);
// strftime of a time: local or UTC. An invalid pattern gives false (and err), out is then empty.
bool formatTime(std::string_view pattern, double seconds, bool utc, std::string& out, std::string* err = nullptr);
// Convenience: empty on an invalid pattern (logged once per pattern).
std::string formatTime(std::string_view pattern, double seconds, bool utc = false);

// os.date: "*t" / "!*t" give the calendar table, a leading "!" means UTC, anything else is a
// pattern. nil (and a log line) for an invalid pattern.
Value osDate(std::string_view format, double seconds);
// os.time(t): seconds of a calendar table read as local time; nil on a bad table.
Value osTime(const Value& t);

}  // namespace platform
