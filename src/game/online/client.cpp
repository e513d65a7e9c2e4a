/*
 * Sends requests one at a time to the native library and has refusals, progress checks and
 * time-outs pass through the registered result handler. send() fills the slot in
 * session["qvNestaraListener"] and starts a one-second check, which socialActionSetupNextPoll()
 * renews until the retry limit. sendWhenFree() puts a road on top of that: it tries again until
 * the slot is free and ends by an answer, a deadline or cancelWaitedRoad(). The dialog half turns
 * a result code into a popup or a download offer. Poll timer, unanswered flag, current road and
 * download count are function-local statics shared by these functions.
 */
#include "game/online/client.h"

#include "game/online/waits.h"

#include <cmath>
#include <map>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/registration.h"
#include "game/online/sharedEggs.h"
#include "game/services/namedPopups.h"
#include "game/util/byteSizes.h"
#include "game/util/assets.h"
#include "game/util/l10n.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/engine.h"

namespace online {

using platform::tbl;
using platform::Value;
namespace nr = data::nestara;

namespace {

std::shared_ptr<game::Context> app() { return game::context(); }

bool handlerRegistered() {
    auto a = app();
    return a && a->nestara && a->nestara->callback;
}

// Hands a record to the registered handler with a listener (or none).
void toHandler(const Value& record, const Value& listener) {
    auto a = app();
    if (a && a->nestara && a->nestara->callback) a->nestara->callback(record, listener);
}

// Makes a callback storable as a platform value. An empty callback becomes a nil Value, so
// toHandler() passes on no listener, and a call without arguments reaches fn as nil instead of
// reading args[0] out of range.
Value asListener(ResultFn fn) {
    if (!fn) return Value();
    return Value(platform::NativeFunction([fn](const platform::Args& args) -> Value {
        fn(args.empty() ? Value() : args[0]);
        return {};
    }));
}

// The progress checks of the request under way: a new request drops an earlier chain.
platform::TimerHandle& pollTimer() {
    static platform::TimerHandle t;
    return t;
}

// Whether the request last sent ended by the time-out of its checks: nobody answered it.
bool& unanswered() {
    // Raised when socialActionSetupNextPoll() gives up and when a road's deadline passes, lowered
    // by the next send() that gets through its checks. openNestaraResultDialog() reads it because
    // a bare code cannot tell a time-out from real maintenance.
    static bool u = false;
    return u;
}

// The road the player waits on now (sendWhenFree), so the back key can end it.
struct WaitedRoad {
    bool over = false;
    bool sent = false;
    Leave leave = Leave::Always;
    platform::TimerHandle deadline, retry;
    std::function<void()> onCancel;
    std::shared_ptr<std::function<void()>> attempt;  // held here alone: its timers ask through a weak handle
    // Ends the road without telling anybody: calling done or onCancel is the caller's part. The
    // deadline callbacks null their own handle first, so a deadline that has already fired isn't
    // cancelled here.
    void finish() {
        over = true;
        if (deadline) platform::engine().timers.cancel(deadline);
        if (retry) platform::engine().timers.cancel(retry);
        deadline = retry = nullptr;
        attempt = nullptr;
    }
};
std::weak_ptr<WaitedRoad>& waitedRoad() {
    static std::weak_ptr<WaitedRoad> r;
    return r;
}

int& forcedDownloads() {
    static int n = 0;
    return n;
}
platform::TimerHandle& forcedDownloadsTimer() {
    static platform::TimerHandle t;
    return t;
}

// The dialogs' texts, looked up once.
const std::map<int, std::pair<std::string, std::string>>& dialogTexts() {
    static const std::map<int, std::pair<std::string, std::string>> t = [] {
        std::map<int, std::pair<std::string, std::string>> out;
        for (size_t i = 0; i < nr::kResultCodeCount; ++i) {
            nr::DialogKeys k;
            if (nr::dialogKeysFor(nr::kResultCodes[i].value, k)) out[nr::kResultCodes[i].value] = {L(k.title), L(k.body)};
        }
        return out;
    }();
    return t;
}

}  // namespace

Value clientRecord(const std::string& request, int code) { return nr::resultRecord(request, code); }

std::shared_ptr<util::matLibrary> library() {
    auto a = app();
    return a ? a->matLibrary : nullptr;
}

bool closed() { return !library() || !handlerRegistered(); }

// The slot counts as taken when it holds something truthy, which is why send() stores an empty
// function for a request without a listener.
bool socialActionIsPending() {
    auto a = app();
    return a && a->session["qvNestaraListener"].truthy();
}

// The first failed check decides: library or handler, then the slot, then a missing listener, and
// last the request's own failure. So a request with r.failure set still gets
// kResultFloodProtection while another one runs, and its own code is reported only when the slot
// was free.
void send(const Request& r, ResultFn listener) {
    auto lib = library();
    if (!lib && r.silentWithoutLibrary) {
        Log::debug("Nestara: {} not sent: no native library", r.request);
        return;
    }
    int code = 0;
    if (!lib || !handlerRegistered()) code = nr::kResultInvalidInitialization;
    else if (socialActionIsPending()) code = nr::kResultFloodProtection;
    else if (r.needsListener && !listener) {
        Log::debug("Nestara: {} dropped: no listener", r.request);
        return;
    } else code = r.failure;
    if (code != 0) {
        if (!listener) {
            // Nobody to tell; never the listener of the request under way.
            Log::debug("Nestara: {} refused ({}) with no listener; dropped", r.request, code);
            return;
        }
        // toHandler() would have nowhere to deliver the record, so the listener isn't called at
        // all. sendWhenFree() covers this case itself by answering for a closed world without the
        // handler.
        if (!handlerRegistered()) {
            Log::debug("Nestara: {} refused ({}) before a result handler was registered; dropped", r.request, code);
            return;
        }
        Log::info("Nestara: {} refused before sending ({})", r.request, code);
        const double delay = std::string(r.request) == nr::kNestaraRequestUseReferralCode ? 1000 : 2000;
        // r is a reference that may be gone when the timer fires; the record and the listener are
        // therefore made now and captured by value.
        const Value record = clientRecord(r.request, code);
        const Value l = asListener(std::move(listener));
        // The listener travels with the refusal as the handler's second argument. The one in the
        // slot may belong to a request still running and stays out of it.
        platform::engine().timers.performWithDelay(delay, [record, l](const Value&) { toHandler(record, l); });
        return;
    }
    auto a = app();
    // Fills the slot before the library is called, so a send() made from within that call already
    // finds it taken.
    a->session.set("qvNestaraListener", listener ? asListener(std::move(listener)) : Value(platform::NativeFunction([](const platform::Args&) -> Value { return {}; })));
    Log::info("Nestara: {} sent", r.request);
    unanswered() = false;
    if (pollTimer()) platform::engine().timers.cancel(pollTimer());
    lib->nestara(r.operation, r.sent);
    if (r.afterSend) r.afterSend();
    const Value progress = clientRecord(r.request, nr::kResultCheckProgress);
    pollTimer() = platform::engine().timers.performWithDelay(1000, [progress](const Value&) {
        // Cleared before the handler runs: the handler may schedule the next check into this same
        // handle, and clearing it afterwards would lose that timer.
        pollTimer() = nullptr;
        toHandler(progress, Value());
    });
}

// With a limit of 20, a record without retrycount, such as the first one from send(), yields check
// 1, and one with 19 yields check 20. A record with 20 makes 21, which exceeds the limit, so the
// next record is the time-out instead of a check. It too is delivered through the handler, one
// second later.
void socialActionSetupNextPoll(const Value& progress) {
    const double retry = progress["retrycount"].toNumber(0) + 1;
    const double limit = data::models::tuning("NESTARA_TIMEOUT", 20);
    Value next = clientRecord(progress["request"].toString(nr::kNestaraRequestUnknown),
                              retry > limit ? nr::kResultUnavailableMaintenance : nr::kResultCheckProgress);
    next.set("retrycount", retry);
    if (retry > limit) {
        Log::warn("Nestara: {} unanswered after {} checks", progress["request"].toString(), retry);
        // The flag serves dialogs opened from a bare code, the record's noAnswer those opened from
        // the answer itself, which a later send() can't change.
        unanswered() = true;
        next.set("noAnswer", true);
    }
    if (pollTimer()) platform::engine().timers.cancel(pollTimer());
    pollTimer() = platform::engine().timers.performWithDelay(1000, [next](const Value&) {
        pollTimer() = nullptr;
        toHandler(next, Value());
    });
}

bool lastRequestUnanswered() { return unanswered(); }

// With the default of 20 this is 23 000 ms. A request sent at once has its first check after 1 s
// and, if the handler renews checks without delay, its time-out record after 22 s, so the
// request's own time-out arrives before the road's deadline. Time spent waiting for the slot
// counts against the same 23 s.
double waitedRoadMs() { return (data::models::tuning("NESTARA_TIMEOUT", 20) + 3) * 1000; }

// Calls done at most once, with the answer or the deadline's record. onCancel runs only through
// cancelWaitedRoad(); a road pushed out by a newer one ends without either call.
void sendWhenFree(std::function<void(ResultFn)> sendIt, ResultFn done, std::function<void()> onCancel, Leave leave) {
    if (auto old = waitedRoad().lock(); old && !old->over) old->finish();  // one road waits at a time
    auto road = std::make_shared<WaitedRoad>();
    road->onCancel = std::move(onCancel);
    road->leave = leave;
    waitedRoad() = road;
    // The road lives while its last timer (the deadline) waits; everything else asks through a weak handle.
    std::weak_ptr<WaitedRoad> weak = road;
    auto answer = [weak, done](const Value& r) {
        auto held = weak.lock();
        if (!held || held->over) return;  // ended by the back key or the deadline: a late answer is nobody's
        held->finish();
        if (done) done(r);
    };
    if (closed()) {
        // Nothing to wait for: the closed world's answer, as any request gets it.
        road->deadline = platform::engine().timers.performWithDelay(2000, [road, answer](const Value&) {
            road->deadline = nullptr;
            answer(clientRecord(nr::kNestaraRequestUnknown, nr::kResultInvalidInitialization));
        });
        return;
    }
    // However long the slot stays taken and the world silent, the road ends within one request's
    // time-out: a request of the game's own that nobody answers is no fault of the player's.
    road->deadline = platform::engine().timers.performWithDelay(waitedRoadMs(), [road, answer](const Value&) {
        road->deadline = nullptr;
        Log::warn("Nestara: a road the player waits on got no answer in time");
        unanswered() = true;
        Value r = clientRecord(nr::kNestaraRequestUnknown, nr::kResultUnavailableMaintenance);
        r.set("noAnswer", true);
        answer(r);
    });
    road->attempt = std::make_shared<std::function<void()>>();
    *road->attempt = [weak, sendIt, answer] {
        auto r = weak.lock();
        if (!r || r->over) return;
        if (socialActionIsPending()) {
            std::weak_ptr<std::function<void()>> again = r->attempt;
            r->retry = platform::engine().timers.performWithDelay(250, [again](const Value&) {
                if (auto a = again.lock()) (*a)();
            });
            return;
        }
        r->retry = nullptr;
        r->sent = true;
        sendIt(answer);
    };
    // finish() may run during this first call and drop road->attempt; the local copy keeps the
    // function alive until it returns.
    auto first = road->attempt;
    (*first)();
}

// Returns false when there is nothing to leave, so the caller can tell whether a road was ended.
// The library's request isn't stopped and the slot isn't freed here; a late answer finds the road
// over and is dropped.
bool cancelWaitedRoad() {
    auto road = waitedRoad().lock();
    if (!road || road->over || (road->sent && road->leave == Leave::BeforeSent)) return false;
    road->finish();
    Log::info("Nestara: the player left a road that waited on the online world");
    if (road->onCancel) road->onCancel();
    return true;
}

bool waitingOnRoad() {
    auto road = waitedRoad().lock();
    return road && !road->over;
}

Value socialActionGetLastResultData() {
    auto lib = library();
    return lib ? lib->nestaraGetLastResultData() : Value();
}

bool socialActionResultDataAvailable() {
    auto lib = library();
    return lib && lib->nestaraResultDataAvailable();
}

int socialActionSetClientVersion() {
    auto lib = library();
    return lib ? lib->nestaraSetClientVersion(tbl({{"CV", nr::kNestaraClientVersion}})) : nr::kResultInvalidInitialization;
}

namespace {
// Switching on keeps the record. Switching off puts serverVersion and lastRefresh to 0, the same
// value checkValidCode() assumes for a missing version; a user without a nestara table is left
// untouched and isn't marked dirty.
void resetKnownServer(bool on) {
    if (on) return;
    if (auto user = data::models::sessionUser()) {
        Value n = user->data["nestara"];
        if (!n.isTable()) return;
        n.set("serverVersion", 0);
        n.set("lastRefresh", 0);
        user->dirty = true;
    }
}
}  // namespace

int socialActionSetUsingEmbeddedCredentials(bool on) {
    auto lib = library();
    if (!lib) return nr::kResultInvalidInitialization;
    const int code = lib->nestaraSetUsingEmbeddedCredentials(on);
    resetKnownServer(on);
    return code;
}

int socialActionSetUsingStagingServer(bool on) {
    auto lib = library();
    if (!lib) return nr::kResultInvalidInitialization;
    const int code = lib->nestaraSetUsingStagingServer(on);
    resetKnownServer(on);
    return code;
}

int forcedDownloadCount() { return forcedDownloads(); }
void resetForcedDownloads() {
    forcedDownloads() = 0;
    if (forcedDownloadsTimer()) platform::engine().timers.cancel(forcedDownloadsTimer());
    forcedDownloadsTimer() = nullptr;
}

namespace {

// The result dialogs' texts are looked up once, at start: they go in as texts, and only their OK
// answers (a popup closed otherwise, by a scene change, tells nobody).
void okPopup(const std::string& title, const std::string& body, const std::string& icon, std::function<void()> onOk) {
    Value ok = Value(platform::NativeFunction([onOk](const platform::Args&) -> Value {
        if (onOk) onOk();
        return {};
    }));
    Value args = tbl({{"title", tbl({{"text", title}})},
                      {"body", tbl({{"text", body}})},
                      {"closeOnOutsideTap", false},
                      {"buttons", tbl({{"ok", tbl({{"onRelease", ok}})}})}});
    if (!icon.empty()) args.set("icon", tbl({{"filename", icon}}));
    util::namedPopups::openTemplate("Ok", args);
}

bool haveDownloader() {
    auto a = app();
    return a && a->assets;
}

// Without a downloader (no content host on this platform) new content comes only with a new
// build: the player is told so, and the caller goes on as not up to date.
void noDownloader(ResultFn done) {
    Log::info("Nestara: content update required, and no downloader on this build");
    const auto& t = dialogTexts();
    const auto it = t.find(nr::kResultIncompatibleVersion);
    if (it == t.end()) {
        if (done) done(tbl({{"isContentUpToDate", false}}));
        return;
    }
    okPopup(it->second.first, it->second.second, "", [done] {
        if (done) done(tbl({{"isContentUpToDate", false}}));
    });
}

void showDownloadScreen(ResultFn done) {
    auto& hook = contentUpdateHook();
    if (!hook || !haveDownloader()) {
        noDownloader(done);
        return;
    }
    hook([done](const Value& result) {
        // Only a download that ended up to date counts. Another result leaves the count as it is,
        // so the offer can come again.
        if (result["isContentUpToDate"] == Value(true)) {
            ++forcedDownloads();
            if (forcedDownloadsTimer()) platform::engine().timers.cancel(forcedDownloadsTimer());
            forcedDownloadsTimer() = platform::engine().timers.performWithDelay(900000, [](const Value&) {
                forcedDownloadsTimer() = nullptr;
                forcedDownloads() = 0;
            });
        }
        if (done) done(result);
    });
}

}  // namespace

// Worked example: "Update (%s) now" has at = 8. With a size, the two characters of %s are
// replaced; without one, open = 6 and close = 10, so five characters from 6 go and "Update now"
// remains. "Size: %s" has no bracket and loses just the %s.
std::string downloadOfferBody(const std::string& key) {
    std::string t = L(key);
    const size_t at = t.find("%s");
    if (at == std::string::npos) return t;
    auto a = app();
    const double bytes = a && a->assets ? a->assets->bytesAvailable : 0;
    if (bytes > 0) {
        t.replace(at, 2, util::byteSizes::sizeText(bytes));
        return t;
    }
    const size_t open = t.rfind(" (", at), close = t.find(')', at);
    if (open != std::string::npos && close != std::string::npos && open + 2 == at) t.erase(open, close - open + 1);
    else t.erase(at, 2);
    return t;
}

namespace {

// Ends in the download screen, or in done with isContentUpToDate false after a refusal. With
// downloadIcon set the question is skipped and the screen opens at once.
void forcedDownload(ResultFn done) {
    auto a = app();
    if (!haveDownloader()) {
        noDownloader(done);
        return;
    }
    if (a && a->downloadIcon) {
        showDownloadScreen(done);
        return;
    }
    Value ok = Value(platform::NativeFunction([done](const platform::Args&) -> Value {
        showDownloadScreen(done);
        return {};
    }));
    Value cancel = Value(platform::NativeFunction([done](const platform::Args&) -> Value {
        okPopup(L("PACKAGE_DOWNLOAD_NEEDED_TITLE"), L("PACKAGE_DOWNLOAD_NEEDED_BODY"), "art/menus/loading/icon_popup_warning.png",
                [done] {
                    if (done) done(tbl({{"isContentUpToDate", false}}));
                });
        return {};
    }));
    util::namedPopups::openTemplate("OkCancel", tbl({{"title", tbl({{"text", L("PACKAGE_REQUIRED_DOWNLOAD_TITLE")}})},
                                          {"body", tbl({{"text", downloadOfferBody("PACKAGE_REQUIRED_DOWNLOAD_BODY")}})},
                                          {"icon", tbl({{"filename", "art/menus/loading/icon_popup_update.png"}})},
                                          {"closeOnOutsideTap", false},
                                          {"buttons", tbl({{"ok", tbl({{"onRelease", ok}})}, {"cancel", tbl({{"onRelease", cancel}})}})}}));
}

}  // namespace

namespace {
// Whether nobody answered is taken with the code: a request sent in the 50 ms before the dialog
// opens must not turn "isn't answering" into "resting".
void resultDialog(int code, bool noAnswer, ResultFn done, std::function<bool()> wanted) {
    (void)dialogTexts();
    closeRegistrationDialog();
    platform::engine().timers.performWithDelay(50, [code, noAnswer, done, wanted](const Value&) {
        if (wanted && !wanted()) return;
        const auto& t = dialogTexts();
        // The checks' time-out is nobody's maintenance: the world took the request and said nothing.
        if (code == nr::kResultUnavailableMaintenance && noAnswer) {
            okPopup(L("nestaraNoAnswerDialogTitle"), L("nestaraNoAnswerDialogBody"), "", [done] {
                if (done) done(tbl({{"isContentUpToDate", false}}));
            });
            return;
        }
        if (auto it = t.find(code); it != t.end()) {
            okPopup(it->second.first, it->second.second, "", [done] {
                if (done) done(tbl({{"isContentUpToDate", false}}));
            });
            return;
        }
        if (code == nr::kResultContentUpdateRequired) {
            // A new demand for content within 900 s of a successful download would send the player
            // round in circles, so the incompatible-version text comes instead. wanted has already
            // been asked, hence nullptr; that popup takes another 50 ms.
            if (forcedDownloads() == 0) forcedDownload(done);
            else resultDialog(nr::kResultIncompatibleVersion, false, done, nullptr);
        }
    });
}
}  // namespace

void openNestaraResultDialog(int code, ResultFn done, std::function<bool()> wanted) {
    resultDialog(code, unanswered(), std::move(done), std::move(wanted));
}

void openNestaraAnswerDialog(const Value& answer, ResultFn done, std::function<bool()> wanted) {
    resultDialog(static_cast<int>(answer["resultcode"].toNumber(nr::kResultInvalidInitialization)), answer["noAnswer"].truthy(),
                 std::move(done), std::move(wanted));
}

}  // namespace online
