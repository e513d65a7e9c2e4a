#pragma once
// Shared eggs kept in step with the online world: the server locks (refresh pass, asking for a
// lock and deciding whether the player has it), the list update that overwrites the copies held
// elsewhere and pushes the ones held here (a queue while the slot is taken, last in first), the
// retry lists of deletes and updates, and the timers of all of it. A shared egg is named by its
// creator (UN) and number (CEID); numbers are compared as text, since peers send them as text.
// Answers are outside input: list entries pass the egg's peer-record check, times are bounded
// whole numbers.

#include <functional>
#include <optional>
#include <string>

#include "game/online/client.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace online {

using DoneFn = std::function<void()>;

// A creator's egg number as text ("7" for 7 and "7"); "" for anything else.
std::string idText(const platform::Value& v);
bool sameEgg(const platform::Value& ceidA, const platform::Value& unA, const platform::Value& ceidB, const platform::Value& unB);
// A whole number of seconds from 0 to the year 2100, else nothing.
std::optional<double> serverTime(const platform::Value& v);

// ---- Locks ----
// Whether the lock record {eggLock, locktimestamp, currServerTime, inviteAccepted, wasDeleted}
// lets the player (`me`) act: own lock at any age; another's once at least
// MULTIPLAYER_LOCK_UPDATE_TIMER x LOCK_OVERRIDE_MULTIPLIER seconds old, except to withdraw an
// accepted invitation; never for a deleted egg or times that are no server times.
bool lockIsHeld(const platform::Value& record, const platform::Value& request, const std::string& me);
// "requestmultiplayerlock", then "checkmultiplayerlock", which decides: the callback gets
// {haveLock, lockData, resultcode}. An outdated client asks nothing (incompatible-version popup).
void takeMultiplayerEggLock(const platform::Value& request, ResultFn callback, bool quiet = false);
// The lock on a road the player waits on (online::sendWhenFree): asked once the one slot is free, a
// request of the game's own may hold it (asked at once, the lock was refused as a flood: "Slow
// down!"); the back key leaves it only before it is out. `done` hears the lock's answer
// {haveLock, lockData, resultcode} when the road answers, its failure told first unless quiet and
// the cover hidden; a road that ends with no answer (left, or "Nestara isn't answering" shown) hides
// the cover and runs `ended` instead.
void takeLockWhenFree(const platform::Value& request, ResultFn done, DoneFn ended = nullptr, bool quiet = false);
// What a failed lock (a result code below 0) tells the player unless quiet; nothing for the egg
// being unknown or the request refused as invalid.
void lockFailurePopup(double code);
// One "updatelocktimestamp" after the other for every shared egg the player holds; a version or
// content failure ends the pass. `done` once on every path.
void updateAllMultiplayerLocks(DoneFn done);

// ---- The list update ----
// The server's records of every shared egg on the device: held elsewhere (or just handed over) the
// copy is overwritten, held here it is pushed. Held for MP_UPDATE_HOLD seconds unless forced;
// `done` once on every path.
void updateAllMultiplayerEggs(DoneFn done, bool force);
// Overwrites the local copy from a checked list entry (changing hands sets the nursery's marks).
void applyListEntry(data::models::modelEgg& egg, const platform::Value& entry, const std::string& me);
// The update record of an egg {CEID, UN, MultiEggData, MultiEggFeed}.
platform::Value updateRecord(const data::models::modelEgg& egg);
// Sends a record at once, or queues it while the slot is taken.
void pushEggUpdate(const platform::Value& record);
void updateMPEggQueueCallback(const platform::Value& result);

// ---- Timers ----
void createMultiplayerUpdateTimers();
void cancelMultiplayerUpdateTimers();
bool multiplayerUpdateTimersActive();
// One turn of each retry list (what its timer does).
void deleteRetryTurn();
void updateRetryTurn();
// Removes the first entry of a retry list naming the egg (CEID and UN); false when none does.
bool removeRetryEntry(const platform::Value& list, const platform::Value& ceid, const platform::Value& un);

}  // namespace online
