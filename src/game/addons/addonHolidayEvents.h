#pragma once
// Holiday windows (APP.holidays): whether a named holiday runs now, read by the tutorial's
// `holiday` condition and the notices. "halloween" runs from 1 October to 16 November,
// "valentinesDay" from 1 February to 15 February, each date at 12:00 local time. A clock set back
// before the user record's last update switches every holiday off until it catches up. The
// development environment's global DEBUG_EVENT_NAME forces exactly that holiday on.
//
// scheduleHolidayNotifications: the two local notifications of the next Valentine season not yet
// taken (local setting "valentine" holds the year of the last gift): 1 February 00:00 and
// 14 February 08:00; times already past are not scheduled. The application calls it right after
// the egg manager's notification schedule, which cancels all pending local notifications first.

#include <optional>
#include <string>

#include "platform/value/value.h"

namespace addons {

class addonHolidayEvents : public platform::Object {
public:
    static constexpr const char* kModulePath = "addons.addonHolidayEvents";
    static constexpr const char* kClockBack =
        "Detected that the user set the time back. Disabling all holiday events until their device catches up to the last known good time.";
    const char* typeName() const override { return "addonHolidayEvents"; }

    struct Window {
        int startMonth, startDay, endMonth, endDay;
    };
    static std::optional<Window> windowOf(const std::string& name);

    bool isHolidayEventActive(const std::string& name) const;
    void scheduleHolidayNotifications() const;
};

}  // namespace addons
