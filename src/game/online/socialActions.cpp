/*
 * Checks the fields of social requests and hands each request to sendRequest with a kind string, a
 * table and the caller's callback. A request that fails its check is never sent; its callback gets
 * a table holding just a resultcode, from a timer, so a refusal made here arrives after the
 * calling function has returned. The Valentine sending and the event removal do their own checks
 * and refuse after 1 ms, while the visit requests share one helper that refuses after 2000 ms. The
 * invitation answer and the parent mail are passed on unchecked.
 */
#include "game/online/socialActions.h"

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace online {

using platform::tbl;
using platform::Value;

namespace {

// The callback is copied into the timer's closure, so it outlives the caller's frame. An empty
// callback is allowed: the timer then does nothing.
void refuse(ResultFn callback, int code) {
    platform::engine().timers.performWithDelay(1, [callback, code](const Value&) {
        if (callback) callback(tbl({{"resultcode", code}}));
    });
}

// Any number counts as present, 0 included, so a numeric TS passes; a string must be non-empty.
// Nil, booleans and tables fail.
bool hasText(const Value& record, const char* field) {
    const Value v = record[field];
    return v.isString() ? !v.str().empty() : v.isNumber();
}

}  // namespace

void socialActionSendValentine(const std::string& receiver, const std::string& houseType, const std::string& itemId,
                               ResultFn callback) {
    // The receiver is not part of this check.
    if (houseType.empty() || itemId.empty()) {
        refuse(std::move(callback), NR::kResultInvalidParameter);
        return;
    }
    auto user = data::models::sessionUser();
    std::string sender = user ? user->data["nestara"]["userName"].toString("") : "";
    // RU joins the parts with '#': house type "barn" and receiver "ann" give "VG#barn#ann".
    Value event = tbl({{"EID", "VG"},
                       {"RU", "VG#" + houseType + "#" + receiver},
                       {"SU", sender},
                       {"EP1", houseType},
                       {"EP2", itemId},
                       {"TS", platform::engine().clock.wallSeconds()}});
    sendRequest("sendvalentine", event, std::move(callback));
}

void socialActionRemoveEvents(const Value& events, ResultFn callback) {
    // A value that is no table counts as an empty list and is refused the same way.
    const size_t n = events.isTable() ? events.length() : 0;
    if (n == 0) {
        refuse(std::move(callback), NR::kResultInvalidParameter);
        return;
    }
    // The whole list is checked before anything is sent, so one bad record holds back the good
    // ones too. Indices start at 1.
    for (size_t i = 1; i <= n; ++i) {
        Value e = events[static_cast<int>(i)];
        bool ok = e.isTable() && hasText(e, "RU") && hasText(e, "SU") && hasText(e, "TS") && hasText(e, "EID");
        if (ok && e["EID"].toString("") == "VG") ok = hasText(e, "EP1") && hasText(e, "EP2");
        if (!ok) {
            Log::warn("Nestara: removeevents refused: event {} lacks a field", static_cast<double>(i));
            refuse(std::move(callback), NR::kResultInvalidParameter);
            return;
        }
    }
    sendRequest("removeevents", events, std::move(callback));
}

void socialActionAcceptMultiplayerInvite(const Value& request, ResultFn callback) {
    sendRequest("acceptmultiplayerinvite", request, std::move(callback));
}

void socialActionRequestParentEmail(const std::string& email, const std::string& userName) {
    sendRequest("requestparentemail", tbl({{"EM", email}, {"UN", userName}}), nullptr);
}

namespace {

void refuseLater(ResultFn callback, int code) {
    platform::engine().timers.performWithDelay(2000, [callback, code](const Value&) {
        if (callback) callback(tbl({{"resultcode", code}}));
    });
}

// Refuses at the first missing field, so the log names just that one. True means the request was
// handed to sendRequest, not that it succeeded; the callback goes down exactly one of the two
// paths.
bool sendIfComplete(const char* kind, const Value& request, std::initializer_list<const char*> fields, ResultFn callback) {
    for (const char* f : fields)
        if (!hasText(request, f)) {
            Log::warn("Nestara: {} refused: {} is missing", kind, f);
            refuseLater(std::move(callback), NR::kResultInvalidParameter);
            return false;
        }
    sendRequest(kind, request, std::move(callback));
    return true;
}

}  // namespace

void socialActionTrickOrTreat(const Value& request, ResultFn callback) {
    sendIfComplete("trickortreat", request, {"UN"}, std::move(callback));
}

void socialActionHeartEgg(const Value& request, ResultFn callback) {
    // The event goes out without waiting for the answer, and not at all when a field is missing.
    // numHearts is a change rather than a total, as in the event the share step dispatches.
    if (sendIfComplete("heartegg", request, {"UN", "B"}, std::move(callback)))
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggHearted"}, {"username", request["UN"]}, {"numHearts", 1}}));
}

void socialActionGetRandomEgg(const Value& request, ResultFn callback) {
    sendIfComplete("randomegg", request, {"RID"}, std::move(callback));
}

void socialActionGetValentinesCount(const std::string& userName, const std::string& houseName, ResultFn callback) {
    sendIfComplete("valentinescount", tbl({{"UN", userName}, {"house", houseName}}), {"UN", "house"}, std::move(callback));
}

void socialActionGetValentinesGiftList(const std::string& userName, const std::string& houseName, ResultFn callback) {
    sendIfComplete("valentinesgiftlist", tbl({{"UN", userName}, {"house", houseName}}), {"UN", "house"}, std::move(callback));
}

void takeMultiplayerEggLock(const Value& request, ResultFn callback) {
    // Only CEID and UN are checked here; a request without localUser is still sent.
    sendIfComplete("lockmultiplayeregg", request, {"CEID", "UN"}, std::move(callback));
}

}  // namespace online
