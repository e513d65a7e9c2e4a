/*
 * Builds push requests as JSON and sends them to the push service, keeping track of those still in
 * flight. Options pass through bodyOf, which translates texts and works out the delivery time,
 * then createBody, which picks the fields to send, and then post. Both post and cancel go through
 * one send helper that records the request id and hands the decoded reply to a callback. That set
 * of ids is shared state: a reply is delivered only while its id is still in it, which is how
 * cancelling silences late replies. The settings are the other shared state and are checked before
 * each request.
 */
#include "game/addons/addonNotifications.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <locale>
#include <set>
#include <sstream>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"

namespace addons::notifications {

using platform::Value;

namespace {

Settings fromEnvironment() {
    Settings s;
    if (const char* v = std::getenv("HW_PUSH_HOST")) s.host = v;
    if (const char* v = std::getenv("HW_PUSH_APP_ID")) s.appId = v;
    if (const char* v = std::getenv("HW_PUSH_REST_KEY")) s.restKey = v;
    if (const char* v = std::getenv("HW_PUSH_SENDER")) s.sender = v;
    return s;
}

Settings& slot() {
    // The environment is read once, on first use; later changes to the variables have no effect,
    // and setSettings replaces the whole record.
    static Settings s = fromEnvironment();
    return s;
}

std::set<platform::net::RequestId>& flying() {
    static std::set<platform::net::RequestId> ids;
    return ids;
}

// The colon in the prefix ends the address, so a longer host name that merely begins with the same
// digits does not match.
bool loopback(const std::string& host) { return host.rfind("http://127.0.0.1:", 0) == 0 || host == "http://127.0.0.1"; }

Value decode(const std::string& body) {
    Value v = platform::jsonDecode(body);
    // Text that is not a JSON object or list becomes an empty table, so reply handlers can index
    // the reply without checking its type.
    return v.isTable() ? v : platform::tbl();
}

platform::net::RequestId send(platform::net::HttpRequest req, std::function<void(const Value&, bool ok)> done) {
    req.timeoutSeconds = 30;
    req.maxResponseBytes = 64 << 10;
    // With redirects off, a 3xx answer ends here as a failure, since only 200 to 299 counts as ok.
    req.followRedirects = false;
    // The id is known only once request() has returned, after the lambda was made. Sharing it
    // through a pointer lets the lambda read the value assigned later.
    auto id = std::make_shared<platform::net::RequestId>(0);
    *id = platform::net::http().request(std::move(req), [id, done](platform::net::HttpEvent& e) {
        if (e.phase != platform::net::HttpPhase::Ended) return;
        // Cancelled meanwhile: the reply belongs to nobody now.
        if (!flying().erase(*id)) return;
        const bool ok = !e.isError && e.status >= 200 && e.status < 300;
        // A failure is shaped like a reply, with a list `errors` holding the transport's text or,
        // when that is empty, the status: a bare 404 gives "status 404".
        done(ok ? decode(e.body) : platform::tbl({{"errors", platform::arr({e.errorText.empty() ? "status " + std::to_string(e.status) : e.errorText})}}),
             ok);
    });
    // An id of 0 stands for no request and is not recorded, so inFlight does not count it.
    if (*id) flying().insert(*id);
    return *id;
}

}  // namespace

bool Settings::usable() const {
    if (appId.empty() || restKey.empty()) return false;
    return host.rfind("https://", 0) == 0 || loopback(host);
}

const Settings& settings() { return slot(); }
void setSettings(const Settings& s) { slot() = s; }

std::string sendAfter(double utcSeconds) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // The imbued classic locale keeps day and month names English whatever the program's locale.
    // For 0 the result is "Thu Jan 01 1970 00:00:00 GMT-0000 (UTC)". Fractions of a second are
    // dropped by the cast.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&tm, "%a %b %d %Y %X") << " GMT-0000 (UTC)";
    return out.str();
}

Value createBody(const Value& o) {
    Value body = platform::tbl({{"app_id", settings().appId}});
    for (const char* k : {"contents", "headings"})
        if (o[k].isTable()) body.set(k, o[k]);
    if (o["sendAt"].isNumber()) body.set("send_after", sendAfter(o["sendAt"].toNumber()));
    // Segments exclude ids and tags; ids exclude tags.
    if (o["segments"].isTable()) {
        body.set("included_segments", o["segments"]);
    } else if (o["ids"].isTable()) {
        body.set("include_player_ids", o["ids"]);
    } else if (o["tags"].isTable()) {
        Value filters = platform::arr({});
        // Lists in these values count from 1, hence the inclusive bound. A tag without a relation
        // gets "=".
        for (size_t i = 1; i <= o["tags"].length(); ++i) {
            const Value t = o["tags"][static_cast<int>(i)];
            filters.table()->append(platform::tbl({{"key", t["key"]}, {"relation", t["relation"].isNil() ? Value("=") : t["relation"]}, {"value", t["value"]}}));
        }
        body.set("tags", filters);
    }
    if (o["data"].isTable()) body.set("data", o["data"]);
    if (o["buttons"].isTable()) body.set("buttons", o["buttons"]);
    return body;
}

Value languageRecord(const Value& text) {
    std::string key;
    platform::Args args;
    if (text.isString()) {
        key = text.str();
    } else if (text.isTable() && text[1].isString()) {
        key = text[1].str();
        for (size_t i = 2; i <= text.length(); ++i) args.push_back(text[static_cast<int>(i)]);
    } else {
        // Nil makes createBody leave the field out, so a push without a title simply has no
        // headings.
        return {};
    }
    const std::string english = L(key);
    return platform::tbl({{"en", args.empty() ? english : util::format(english, args)}});
}

Value bodyOf(const Value& o) {
    if (!o.isTable()) return platform::tbl();
    // Copied so that the fields set below do not show up in the caller's table. The copy is
    // shallow and nested lists stay shared, which is why the tags are rebuilt into a new list
    // before one is appended.
    Value options = Value(o.table()->shallowCopy());
    options.set("contents", languageRecord(o["text"]));
    options.set("headings", languageRecord(o["title"]));
    // An infinite or NaN delay is ignored and the push goes out undelayed. Otherwise the time is
    // cut to whole seconds: a clock of 1000.7 and a delay of 60 give 1060.
    if (o["delay"].isNumber() && std::isfinite(o["delay"].toNumber()))
        options.set("sendAt", std::floor(platform::engine().clock.wallSeconds() + o["delay"].toNumber()));
    auto app = game::context();
    // Segments and ids take precedence over tags in createBody, so a filter added beside them
    // would be dropped; it is added only where it counts.
    if (app && app->env >= game::Context::ENV_STAGING && !o["segments"].isTable() && !o["ids"].isTable()) {
        Value tags = platform::arr({});
        for (size_t i = 1; o["tags"].isTable() && i <= o["tags"].length(); ++i) tags.table()->append(o["tags"][static_cast<int>(i)]);
        tags.table()->append(platform::tbl({{"key", "ENV"}, {"relation", "="}, {"value", "DEV"}}));
        options.set("tags", tags);
    }
    options.set("buttons", Value());
    return createBody(options);
}

platform::net::RequestId postGuarded(const Value& body, std::function<bool()> current, std::function<void(const std::string&)> made) {
    return post(
        body,
        [current, made](const Value& reply) {
            const std::string id = reply["id"].str();
            // Asked when the reply arrives, not when the push is sent, because only then is there
            // an id to cancel. An empty `current` keeps every push. If the post fails, `made` is
            // not called.
            if (current && !current()) {
                cancel(id, nullptr);
                return;
            }
            if (made) made(id);
        },
        nullptr);
}

platform::net::RequestId post(const Value& body, ReplyFn onSuccess, ReplyFn onFailure) {
    const Settings& s = settings();
    if (!s.usable()) {
        Log::debug("push: no push service configured; not sent");
        return 0;
    }
    platform::net::HttpRequest req;
    req.method = platform::net::HttpMethod::Post;
    req.url = s.host + "/api/v1/notifications";
    req.headers = {{"Content-Type", "application/json"}, {"Authorization", "Basic " + s.restKey}};
    req.body = platform::jsonEncode(body);
    return send(std::move(req), [onSuccess, onFailure](const Value& reply, bool ok) {
        // A 2xx status is not enough: without a non-empty string id the push could not be
        // cancelled later, so it counts as failed.
        const bool made = ok && reply["id"].isString() && !reply["id"].str().empty();
        if (made) {
            if (onSuccess) onSuccess(reply);
            else Log::debug("push: posted {}", reply["id"].str());
        } else if (onFailure) {
            onFailure(reply);
        } else {
            Log::info("push: the service refused a push");
        }
    });
}

platform::net::RequestId cancel(const std::string& pushId, ReplyFn done) {
    const Settings& s = settings();
    // Nothing is sent and `done` is not called in this case; the returned 0 tells the caller so.
    if (!s.usable() || pushId.empty()) return 0;
    platform::net::HttpRequest req;
    req.method = platform::net::HttpMethod::Delete;
    std::string id;
    // The id becomes part of the URL path, so characters that could end or split it are dropped:
    // "ab/1?c" becomes "ab1c".
    for (char c : pushId)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') id += c;
    req.url = s.host + "/api/v1/notifications/" + id + "?app_id=" + s.appId;
    req.headers = {{"Authorization", "Basic " + s.restKey}};
    return send(std::move(req), [done](const Value& reply, bool) {
        // Called for a failed cancel too, with the `errors` table as the reply.
        if (done) done(reply);
    });
}

size_t cancelNetworkRequests() {
    size_t n = 0;
    for (auto id : flying()) n += platform::net::http().cancel(id) ? 1 : 0;
    // Emptying the set is what drops late replies: their final event finds no id to erase and
    // returns. The count covers only requests whose cancel the HTTP layer confirmed.
    flying().clear();
    return n;
}

size_t inFlight() { return flying().size(); }

}  // namespace addons::notifications
