#pragma once
// The hub's background refresh: while the hub is the last scene of the history, one request at a
// time keeps the user's online record (`nestara`) fresh: the top lists, the own activity list
// (pushed), the friends' feed, the philanthropists and the news. Each successful answer runs the
// next step; a step that finds nothing due, a pending request, an outdated client or another
// scene on top sends nothing. Only a failed top-list request is reported (the result dialog, then
// back to the previous scene unless the content was just brought up to date).
//
// Answers are outside input: every entry is checked before it is stored (names and other texts
// within their byte bounds, whole numbers, house types 1 to 3, known activities, clothes the
// clothes table knows); an entry that fails is left out and logged.

#include <string>

#include "platform/value/value.h"

namespace game::views::nestaraHub {

enum class Due { Nothing, TopLists, PushFeed, Feed, Philanthropists, News };

// What one step would send for this record at `now` (seconds) with the application's version,
// the hub on top and no request pending. Order: the top lists (due after nestaraRefreshDelay, or
// at once after an update of the application), the own feed (with an online name and entries),
// the friends' feed (with a name and friends, after NESTARA_FRIENDS_FEED_RETRIEVE_DELAY), the
// philanthropists, the news (each after its delay); nothing while the known server is newer.
Due dueStep(const platform::Value& online, double now, const std::string& version);

// One step: sends what is due, if the hub is the last history entry, its station did not ask to
// stop (the flag is cleared here) and no request is pending.
void checkForOnlineUpdates();
// Set by the hub's station: the next step clears it and sends nothing.
void setCancelBackgroundRequests(bool on);
bool cancelBackgroundRequests();

// Limits of what the lists store.
constexpr size_t kMaxNameBytes = 32;   // a user name
constexpr size_t kMaxTextBytes = 64;   // ids, egg names, item ids, notification ids
constexpr size_t kMaxListEntries = 100;

// The flat top-list answer ("TU1UN", "RU3HT", "TE2EWR" ...) as the three lists
// {topUsers, randomUsers, topEggs}; each list ends at its first missing or refused entry; the
// loop ends after the first n at which all three families are missing.
platform::Value readTopLists(const platform::Value& answer);
// Stores readTopLists(answer) in toplists, lastRefresh = now and lastVersion = version.
void takeTopLists(platform::Value online, const platform::Value& answer, double now, const std::string& version);

}  // namespace game::views::nestaraHub
