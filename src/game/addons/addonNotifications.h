#pragma once
// The push service's REST interface: create a push (POST /api/v1/notifications) and cancel one
// (DELETE /api/v1/notifications/<id>?app_id=...). Host, app id, REST key and sender number are
// settings from the environment (HW_PUSH_HOST, HW_PUSH_APP_ID, HW_PUSH_REST_KEY, HW_PUSH_SENDER),
// never from the code or assets/, and never logged; without a host, app id and key nothing is sent.
// The host is https, or http on 127.0.0.1 (tests). Requests in flight are kept so that suspending
// cancels them all; a reply that comes after its request was cancelled is dropped.

#include <functional>
#include <map>
#include <string>

#include "platform/net/http.h"
#include "platform/value/value.h"

namespace addons::notifications {

struct Settings {
    std::string host;     // "https://push.example" or "http://127.0.0.1:port"
    std::string appId;    // 36 characters
    std::string restKey;  // 48 Base64 characters
    std::string sender;   // the Android sender number (unused on the desktop)
    bool usable() const;
};
const Settings& settings();
void setSettings(const Settings& s);  // tests, development tools

using ReplyFn = std::function<void(const platform::Value& reply)>;

// "send_after" of a delivery time (UTC seconds): "%a %b %d %Y %X" in the C locale, then
// " GMT-0000 (UTC)".
std::string sendAfter(double utcSeconds);

// The JSON body of a create: {app_id, contents, headings, send_after, tags, included_segments,
// include_player_ids, data, buttons}; fields without a value are left out. `options` as
// PostNotification takes them, with `contents`/`headings` already language records and `sendAt`
// the delivery time (seconds) when delayed.
platform::Value createBody(const platform::Value& options);

// A push text (a key, or a list of a key and its arguments) as a language record {"en" = text};
// only English ships, so the record holds that one language. An unknown key is its own text.
platform::Value languageRecord(const platform::Value& text);
// The create body of PostNotification's options {text, title, delay (s), tags, ids, segments,
// data, buttons}: texts as language records, the delay from now (UTC), in staging and development
// the filter ENV = DEV added; buttons are the phone's (left out here).
platform::Value bodyOf(const platform::Value& options);

// Posts one push; the reply decides: a non-empty "id" calls onSuccess, anything else onFailure.
// 0 when nothing was sent (no settings, the application exiting).
platform::net::RequestId post(const platform::Value& body, ReplyFn onSuccess, ReplyFn onFailure);
// Cancels one push at the service; the decoded reply goes to `done`.
platform::net::RequestId cancel(const std::string& pushId, ReplyFn done);
// Every REST request in flight is cancelled (suspend); none of their replies is delivered.
size_t cancelNetworkRequests();
size_t inFlight();
// Posts and, when the reply comes after `current` turned false (a newer scheduling), cancels the
// push at once; `made` gets the push id of a push that stays.
platform::net::RequestId postGuarded(const platform::Value& body, std::function<bool()> current,
                                     std::function<void(const std::string& id)> made);

}  // namespace addons::notifications
