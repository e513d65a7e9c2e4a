#pragma once
// The haunting of the haunted house: once the player owns it, a phantom egg visits a free basket
// of its nursery from time to time. A haunting lasts HAUNTING_DURATION seconds; when it ends (by
// time, by leaving the adoption, or by adopting the phantom) the next one is drawn after a delay
// that depends on how it ended plus a random part. A haunting needs a free owned basket (fewer
// eggs than owned baskets); without one it is skipped and the next one drawn.
//
// State: the haunted house's record field `haunting` {nextHauntTime, presentDuringEvent,
// phantomAdopted}, and the session values hauntingTimer, hauntEndTimer (platform timers, while the
// game runs), hauntDispatched, queuedHauntingPopup and hauntSuspended.
// Events (no fields): "evtHauntingStarted", "evtHauntingEnded".
// Tuning (the global `B`, seconds): HAUNTING_DURATION, HAUNTING_INITIAL_DELAY,
// HAUNTING_VIEWED_DELAY, HAUNTING_ADOPTED_DELAY, HAUNTING_DELAY_OFFSET (the random part's bound).

#include <functional>
#include <memory>

#include "platform/value/value.h"

namespace data::models {
class modelBase;
}

namespace data::HauntingEvents {

using HousePtr = std::shared_ptr<data::models::modelBase>;

constexpr const char* kStartedEvent = "evtHauntingStarted";
constexpr const char* kEndedEvent = "evtHauntingEnded";

// The shipped tuning where `B` has no usable value.
constexpr double kDuration = 3600;
constexpr double kInitialDelay = 600;
constexpr double kViewedDelay = 3 * 86400;
constexpr double kAdoptedDelay = 7 * 86400;
constexpr double kDelayOffset = 86400;

// Whole wall-clock seconds plus the developer's offset DEBUG_FORCED_TIME (a global, 0 when unset).
double timeNow();
double duration();

// The house among the egg manager's houses whose housetype is "haunted"; nullptr when none.
HousePtr hauntedHouse();
// The haunted house exists and is not "locked".
bool canSetupHauntingEvent();
// Fewer eggs than owned baskets.
bool hasFreeBasket();

// Whether the house's haunting runs: nextHauntTime <= now < nextHauntTime + HAUNTING_DURATION.
bool isHauntingEventActive(const HousePtr& house);

// Brings the house's next haunting and the session timers up to date: a haunting that is over
// draws the next one; a house never haunted is set up only with firstTime (the first visit of its
// nursery); otherwise the start or end timer is (re)armed for the scheduled one.
void setupHauntingTimer(const HousePtr& house, bool firstTime = false);
// Developer shortcut: the start timer cancelled, the house's haunting record made when missing, its
// next haunting set to now, and the timers brought up to date from there.
void debugStartNow(const HousePtr& house);
// The start timer's callback: announces the haunting once (or skips it without a free basket).
void startHauntingEventCallback();
// The end timer's callback: "evtHauntingEnded", then the next haunting.
void stopHauntingEventCallback();
// Ends the current haunting (adopted: the phantom was adopted; fromStop: called at the end by
// time) and draws the next.
void endHauntingEvent(const HousePtr& house, bool adopted, bool fromStop = false);
// The local notifications of the next haunting's start and end (the caller cancelled the
// earlier ones).
void scheduleNotifications();

// Called when the haunting-started popup may be shown (the popup engine sets it); without it the
// popup stays queued.
extern std::function<void()> showQueuedHauntingPopup;
// Whether the scene shown takes the popup at the haunting's start (the neighbourhood not moving
// house, or the nursery); unset: any scene asks.
extern std::function<bool()> sceneTakesPopupNow;

}  // namespace data::HauntingEvents
