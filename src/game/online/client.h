#pragma once
// The online world's client core: one request at a time through the native library
// (APP.matLibrary), checked before sending, polled while it runs and answered once.
//
// A request's checks run first; the common two come first: no library or no registered result
// handler gives kResultInvalidInitialization, a taken slot (APP.session.qvNestaraListener)
// kResultFloodProtection. A failed check sends nothing, leaves the slot alone and reports the
// code to the request's own listener 2000 ms later (1000 ms for "usereferralcode"). A request
// that passes takes the slot, goes to the library and is checked 1000 ms later and then once a
// second; after B.NESTARA_TIMEOUT re-checks it ends as kResultUnavailableMaintenance. Every
// record reaches its listener through the application's result handler (addonNestara).
// A failure of a call without a listener is dropped: it never reaches the listener of the
// request that holds the slot.

#include <functional>
#include <string>

#include "platform/value/value.h"

namespace util {
class matLibrary;
}

namespace online {

using ResultFn = std::function<void(const platform::Value& result)>;

// The library, when loaded and a result handler is registered; else null.
std::shared_ptr<util::matLibrary> library();
// No library or no result handler: every request answers kResultInvalidInitialization.
bool closed();
bool socialActionIsPending();

// The one road of every request. `failure` is the first failed check of the request's own
// (0: none); `sent` goes to the library's `operation`.
struct Request {
    const char* request = "";
    const char* operation = "";
    platform::Value sent;
    int failure = 0;
    // A call without a listener is dropped (nothing sent, nobody answered).
    bool needsListener = false;
    // Without the library: nothing sent, nobody answered.
    bool silentWithoutLibrary = false;
    // Runs right after sending (the heart's event).
    std::function<void()> afterSend;
};
void send(const Request& r, ResultFn listener);

// Schedules the next check of a progress record (retrycount + 1, or the time-out).
void socialActionSetupNextPoll(const platform::Value& progress);
platform::Value socialActionGetLastResultData();
bool socialActionResultDataAvailable();

// The version setters: they hand their record to the library and return its code
// (kResultInvalidInitialization without it).
int socialActionSetClientVersion();
int socialActionSetUsingEmbeddedCredentials(bool on);
int socialActionSetUsingStagingServer(bool on);

// The dialog of a result code: an Ok popup with the code's texts (looked up once, so a later
// change of language keeps them); -10 offers the forced download (or, within 900 s of a finished
// one, the incompatible-version dialog); any other code opens nothing and never calls done. The
// dialog opens 50 ms later; a `wanted` that answers false then (its scene has gone) opens nothing.
// A -6 says nobody answered when the request last sent ended by its checks' time-out, as known now.
void openNestaraResultDialog(int code, ResultFn done = nullptr, std::function<bool()> wanted = nullptr);
// The same for an answer record: its resultcode, and its own `noAnswer` (a request sent since
// changes nothing of what it says).
void openNestaraAnswerDialog(const platform::Value& answer, ResultFn done = nullptr, std::function<bool()> wanted = nullptr);
// A download offer's text (a key with a "%s" for the size): the size in whole megabytes when the
// content downloader knows it, else the text without its "(%s)".
std::string downloadOfferBody(const std::string& key);
// Forced downloads finished within the last 900 000 ms.
int forcedDownloadCount();
void resetForcedDownloads();

// A record made by the client: {name, request, resultcode}.
platform::Value clientRecord(const std::string& request, int code);

}  // namespace online
