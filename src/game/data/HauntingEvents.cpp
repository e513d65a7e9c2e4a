/*
 * Runs the cycle of hauntings from one stored moment, nextHauntTime, and arms platform timers from
 * it. setupHauntingTimer is the hub: it draws a new moment when the old haunting is over, then
 * arms the start or end timer. The start callback announces the haunting and arms the end timer;
 * the stop callback sends the ended event and goes through endHauntingEvent, which moves the
 * stored moment into the past and calls the hub again. The house record holds the schedule, while
 * the session holds timers and flags, so both must change together.
 */
#include "game/data/HauntingEvents.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelBase.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/native/notifications.h"
#include "framework/qvl1000/qvGlobals.h"
#include "game/util/l10n.h"
#include "game/util/random.h"

namespace data::HauntingEvents {

using platform::Value;

std::function<void()> showQueuedHauntingPopup;
std::function<bool()> sceneTakesPopupNow;

namespace {

// A tuning value of `B`: downloaded data may hold anything, so only a finite number not below the
// floor counts.
double tuning(const char* key, double shipped, double floor) {
    // Text, NaN, infinity or a number below the floor gives the shipped value: a HAUNTING_DURATION
    // of -5 yields 3600, while 0 is accepted because its floor is 0.
    Value v = qvl1000::global("B")[key];
    double d = v.isNumber() ? v.toNumber() : shipped;
    return std::isfinite(d) && d >= floor ? d : shipped;
}

Value session() { return data::models::appSession(); }

// With make false a house without a record gives nil and stays unchanged, so plain queries leave
// no trace; with make true an empty record is stored in the house first. Callers that write must
// pass true.
Value record(const HousePtr& house, bool make) {
    if (!house || !house->data.isTable()) return {};
    Value r = house->data["haunting"];
    if (!r.isTable()) {
        if (!make) return {};
        house->data.set("haunting", platform::tbl());
        r = house->data["haunting"];
    }
    return r;
}

// Anything but a finite number counts as no haunting scheduled, so the time arithmetic never meets
// NaN or infinity.
Value nextTime(const Value& rec) {
    Value t = rec["nextHauntTime"];
    return t.isNumber() && std::isfinite(t.toNumber()) ? t : Value();
}

bool timerRuns(const char* key) {
    auto h = session()[key].as<platform::TimerRecord>();
    return h && h->running();
}

// Clears the session value even when no timer was there, so timerRuns gives false afterwards and
// setupHauntingTimer is free to arm a new one.
void forgetTimer(const char* key) {
    if (auto h = session()[key].as<platform::TimerRecord>()) platform::engine().timers.cancel(h);
    session().set(key, Value());
}

// Takes seconds, while the engine wants milliseconds; a moment already past is clamped to a delay
// of 0. A timer already held under the key is replaced in the session but not cancelled here.
void startTimer(const char* key, double seconds, void (*callback)()) {
    auto h = platform::engine().timers.performWithDelay(std::max(0.0, seconds) * 1000, [callback](const Value&) { callback(); });
    session().set(key, Value(h));
}

void dispatch(const char* name) { platform::runtime().dispatchEvent(platform::tbl({{"name", name}})); }

}  // namespace

double timeNow() {
    Value offset = qvl1000::global("DEBUG_FORCED_TIME");
    double o = offset.isNumber() && std::isfinite(offset.toNumber()) ? offset.toNumber() : 0;
    return data::models::modelBase::now() + o;
}

double duration() { return tuning("HAUNTING_DURATION", kDuration, 0); }

HousePtr hauntedHouse() {
    auto o = data::models::owner();
    if (!o) return nullptr;
    for (const auto& [id, h] : o->houses)
        if (h && h->data.isTable() && h->data["housetype"] == Value("haunted")) return h;
    return nullptr;
}

bool canSetupHauntingEvent() {
    auto house = hauntedHouse();
    return house && house->data["state"] != Value("locked");
}

// Counts eggs wherever they are, skipping null entries. With 4 baskets, 3 eggs leave room and 4 do
// not; without a session user there are 0 baskets, so the answer is false.
bool hasFreeBasket() {
    auto o = data::models::owner();
    auto user = data::models::sessionUser();
    size_t baskets = user ? user->getBaskets().length() : 0;
    size_t eggs = 0;
    if (o)
        for (const auto& [id, egg] : o->eggs)
            if (egg) ++eggs;
    return eggs < baskets;
}

// The end is exclusive: with a start at 10000 and a duration of 3600, the haunting is active at
// 13599 but not at 13600.
bool isHauntingEventActive(const HousePtr& house) {
    Value next = nextTime(record(house, false));
    if (next.isNil()) return false;
    double now = timeNow();
    return next.toNumber() <= now && now < next.toNumber() + duration();
}

void debugStartNow(const HousePtr& house) {
    if (!house || !house->data.isTable()) return;
    // setupHauntingTimer doesn't touch a start timer that is already running, so one armed for the
    // old moment has to go before the moment changes.
    forgetTimer("hauntingTimer");
    record(house, true).set("nextHauntTime", timeNow());
    house->dirty = true;
    setupHauntingTimer(house);
}

void setupHauntingTimer(const HousePtr& house, bool firstTime) {
    if (!house || !house->data.isTable()) return;
    double now = timeNow();
    Value rec = record(house, false);
    Value next = nextTime(rec);

    // 1. The delay of the next draw, when one is due.
    double delay = 0, randomPart = 1;
    bool forgot = false;
    if (!next.isNil()) {
        // Strictly over: endHauntingEvent relies on this comparison when it backdates the moment.
        // phantomAdopted still describes the haunting that ended, so it is read here, before the
        // new draw clears it.
        if (next.toNumber() + duration() < now) {
            forgot = true;
            bool adopted = rec["phantomAdopted"].truthy();
            delay = adopted ? tuning("HAUNTING_ADOPTED_DELAY", kAdoptedDelay, 0) : tuning("HAUNTING_VIEWED_DELAY", kViewedDelay, 0);
            // The floor of 1 keeps the bound passed to util::random at 1 or more after rounding
            // down.
            randomPart = tuning("HAUNTING_DELAY_OFFSET", kDelayOffset, 1);
        }
    } else if (firstTime) {
        delay = tuning("HAUNTING_INITIAL_DELAY", kInitialDelay, 0);
    } else {
        return;  // never haunted and not its first visit: stays idle
    }

    // 2, 3. The haunting that ran while the game was suspended ended meanwhile.
    rec = record(house, true);
    if (forgot) rec.set("nextHauntTime", Value());
    if (forgot && session()["hauntSuspended"].truthy()) {
        session().set("hauntSuspended", Value());
        // Runs after this call has returned. The stop callback ends the haunting once more, so its
        // draw replaces the one made below.
        platform::engine().timers.performWithDelay(10, [](const Value&) { stopHauntingEventCallback(); });
    }

    // 4. A new draw.
    if (nextTime(rec).isNil()) {
        // On a first visit at 10000 with the shipped delay the next haunting is at 10600 + k, k
        // being drawn with the bound 1. The flags cleared below belong to the previous haunting; a
        // presentDuringEvent left set would make the start callback return at once.
        double k = util::random(std::floor(randomPart));
        rec.set("nextHauntTime", now + delay + k);
        session().set("hauntDispatched", Value());
        rec.set("phantomAdopted", Value());
        rec.set("presentDuringEvent", Value());
        house->dirty = true;
    }

    // 5. The timers of the scheduled haunting.
    double at = nextTime(rec).toNumber();
    if (now < at) {
        // A running timer is kept, so repeated calls, such as on each visit, don't stack timers.
        if (!timerRuns("hauntingTimer")) startTimer("hauntingTimer", at - now, &startHauntingEventCallback);
    } else if (!timerRuns("hauntEndTimer")) {
        if (!session()["hauntDispatched"].truthy()) startHauntingEventCallback();
        else startTimer("hauntEndTimer", at + duration() - now, &stopHauntingEventCallback);
    }
    house->dirty = true;
}

void startHauntingEventCallback() {
    auto house = hauntedHouse();
    if (!house) return;
    Value rec = record(house, true);
    if (rec["presentDuringEvent"].truthy()) return;  // announced before (maybe in an earlier run)
    // Set before the basket check; when the haunting is skipped, the redraw inside
    // endHauntingEvent clears it again.
    rec.set("presentDuringEvent", true);
    house->dirty = true;
    if (!hasFreeBasket()) {
        Log::debug("HAUNTING: no free basket for the phantom egg; this haunting is skipped");
        endHauntingEvent(house, false, true);
        return;
    }
    double at = nextTime(rec).toNumber(timeNow());
    // Measured from the scheduled start, not from now: if the callback runs 600 seconds late with
    // a duration of 3600, the end timer gets 3000 seconds.
    startTimer("hauntEndTimer", at + duration() - timeNow(), &stopHauntingEventCallback);
    // Queued before the hooks are asked, so the request remains when no hook is set or the scene
    // declines.
    session().set("queuedHauntingPopup", true);
    if (showQueuedHauntingPopup && (!sceneTakesPopupNow || sceneTakesPopupNow())) showQueuedHauntingPopup();
    dispatch(kStartedEvent);
    // Tells a later setupHauntingTimer to arm the end timer instead of calling the start callback
    // again.
    session().set("hauntDispatched", true);
}

void stopHauntingEventCallback() {
    forgetTimer("hauntingTimer");
    forgetTimer("hauntEndTimer");
    dispatch(kEndedEvent);
    // Passing fromStop as true keeps endHauntingEvent from scheduling this callback again a second
    // later, which would repeat without end.
    if (auto house = hauntedHouse()) endHauntingEvent(house, false, true);
}

void endHauntingEvent(const HousePtr& house, bool adopted, bool fromStop) {
    forgetTimer("hauntingTimer");
    forgetTimer("hauntEndTimer");
    session().set("hauntDispatched", Value());
    if (!house || !house->data.isTable()) return;
    Value rec = record(house, true);
    // Must be set before setupHauntingTimer runs, which picks the adopted or viewed delay by it.
    rec.set("phantomAdopted", adopted ? Value(true) : Value());
    // Backdates the haunting so that it counts as over. At 10000 with a duration of 3600 it
    // becomes 6399, and 6399 + 3600 = 9999 lies below 10000; without the extra 1 the strict
    // comparison could fail and nothing would be drawn.
    rec.set("nextHauntTime", timeNow() - duration() - 1);
    house->dirty = true;
    setupHauntingTimer(house, false);
    // Leaving the adoption without adopting: the phantom leaves the nursery as at the end by time.
    if (!adopted && !fromStop)
        platform::engine().timers.performWithDelay(1000, [](const Value&) { stopHauntingEventCallback(); });
}

void scheduleNotifications() {
    auto house = hauntedHouse();
    auto user = data::models::sessionUser();
    if (!house || house->data["state"] == Value("locked") || !user || user->getHouseType() != "haunted") return;
    Value next = nextTime(record(house, false));
    // Without a free basket the haunting would be skipped at its start, so nothing is promised to
    // the player.
    if (next.isNil() || !hasFreeBasket()) return;
    auto* notes = platform::notifications();
    if (!notes) return;
    double now = timeNow();
    double at = next.toNumber();
    platform::native::NotificationOptions start;
    start.badge = 1;
    if (now < at) {
        start.alert = L("HAUNT_EVENT_STARTED_DIALOG_BODY");
        notes->schedule(at - now, start);
    }
    // A haunting already under way gets just this notification. At 10000, with a start at 10600
    // and a duration of 3600, the two are due in 600 and 4200 seconds.
    if (now < at + duration()) {
        platform::native::NotificationOptions end;
        end.badge = 1;
        end.alert = L("HAUNT_EVENT_ENDED_DIALOG_BODY");
        notes->schedule(at + duration() - now, end);
    }
}

}  // namespace data::HauntingEvents
