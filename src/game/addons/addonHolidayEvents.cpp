/*
 * Tells whether a named holiday is running and schedules the local Valentine notifications. Both
 * jobs turn local calendar dates into seconds through one helper and compare them with the
 * engine's wall clock. The object holds no state of its own: the windows are constants, and the
 * user record, the forced name and the year of the last gift are read afresh on each call.
 */
#include "game/addons/addonHolidayEvents.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "game/util/l10n.h"
#include "platform/native/notifications.h"

namespace addons {

namespace {

// Seconds of a local calendar day at an hour, nothing when it cannot be represented.
std::optional<double> at(int year, int month, int day, int hour) {
    platform::DateRecord r;
    r.year = year;
    r.month = month;
    r.day = day;
    r.hour = hour;
    double out = 0;
    if (!platform::localToSeconds(r, -1, out)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<addonHolidayEvents::Window> addonHolidayEvents::windowOf(const std::string& name) {
    if (name == "halloween") return Window{10, 1, 11, 16};
    if (name == "valentinesDay") return Window{2, 1, 2, 15};
    return std::nullopt;
}

bool addonHolidayEvents::isHolidayEventActive(const std::string& name) const {
    const auto w = windowOf(name);
    if (!w) return false;
    auto app = game::context();
    const platform::Value forced = qvl1000::global("DEBUG_EVENT_NAME");
    // A forced name decides alone, ahead of the clock check: with "halloween" forced,
    // "valentinesDay" is off even in February.
    if (app && app->env >= qvl1100::qvApplicationBase::ENV_DEV && forced.isString()) return forced.str() == name;
    const double now = platform::engine().clock.wallSeconds();
    auto user = data::models::sessionUser();
    if (user && user->data["updated"].isNumber() && user->data["updated"].toNumber() > now) {
        Log::info("{}", kClockBack);
        return false;
    }
    const platform::DateRecord today = platform::localDate(now);
    const int endYear = w->endMonth < w->startMonth ? today.year + 1 : today.year;
    const auto start = at(today.year, w->startMonth, w->startDay, 12), end = at(endYear, w->endMonth, w->endDay, 12);
    // Both ends count: in 2024 Halloween is on from 1 October 12:00:00 up to and including 16
    // November 12:00:00, and still off at 11:59 on 1 October. A date that could not be converted
    // leaves the holiday off.
    return start && end && *start <= now && now <= *end;
}

void addonHolidayEvents::scheduleHolidayNotifications() const {
    auto* notes = platform::notifications();
    const double now = platform::engine().clock.wallSeconds();
    const platform::DateRecord today = platform::localDate(now);
    Log::info("Schedule Holiday Notifications : {}/{} ({})", today.month, today.day, today.yday);
    int year = today.yday > 45 ? today.year + 1 : today.year;
    auto app = game::context();
    const double taken = app && app->manager ? app->manager->getLSItem("valentine").toNumber(0) : 0;
    // A gift already taken moves the season on: with 2025 stored and 2025 computed, the notices
    // are for February 2026.
    if (year <= taken) year = static_cast<int>(taken) + 1;
    if (!notes) return;
    struct Notice {
        int day, hour;
        const char* key;
    };
    for (const Notice& n : {Notice{14, 8, "VALENTINE_GIFT_NOTIF"}, Notice{1, 0, "VALENTINE_START_NOTIF"}}) {
        const auto when = at(year, 2, n.day, n.hour);
        // On 5 February the notice of the 1st lies in the past and is skipped, while that of the
        // 14th is still scheduled.
        if (!when || !(*when - now > 0)) continue;
        platform::native::NotificationOptions o;
        o.alert = L(n.key);
        o.badge = 1;
        notes->schedule(*when - now, o);
    }
}

}  // namespace addons
