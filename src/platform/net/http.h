#pragma once
// HTTP requests, polled from the frame loop.
//
//   auto id = platform::net::http().get("http://host/path", [](platform::net::HttpEvent& e) {
//       if (e.phase == HttpPhase::Ended && !e.isError && e.status == 200) use(e.body);
//   });
//   ...each frame: platform::net::http().poll();
//
// Transfers advance only inside `poll()`, which never blocks, and every callback runs from inside
// it, on the caller's thread. A request gets zero or more Progress events (only when asked for),
// then exactly one Ended event, unless it is cancelled: after `cancel`/`cancelAll` returns, that
// request delivers nothing more, even if its answer had already arrived. A 404 is an answer, not
// an error: `isError` is set only when no complete answer came (timeout, refused, ...).
// Callbacks may start, cancel or cancel-all requests; a nested `poll()` does nothing. An Http must
// not be destroyed from inside one of its own callbacks.
// Only http:// and https:// URLs are accepted, redirects included.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

// Headers in the order they were given or received; names compare case-insensitively.
using Headers = std::vector<std::pair<std::string, std::string>>;
// The value of the first header of that name, or nullptr.
const std::string* findHeader(const Headers& headers, std::string_view name);

enum class HttpMethod { Get, Post, Put, Delete };
const char* methodName(HttpMethod method);  // "GET", "POST", ...

enum class HttpError {
    None,
    Timeout,       // "timeout"
    Refused,       // "connection refused"
    Unreachable,   // "could not connect"
    HostNotFound,  // "host not found"
    TooLarge,      // "response too large"
    BadUrl,        // "bad url"
    Transport,     // anything else: the transport's message
};
const char* httpErrorText(HttpError error);

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    Headers headers;
    std::string body;              // sent with POST, PUT and (when not empty) DELETE
    double timeoutSeconds = 30;    // whole request, connect included; 0 = none
    bool progress = false;         // deliver Progress events
    size_t maxResponseBytes = size_t(256) << 20;  // a longer body ends the request with TooLarge
    bool followRedirects = true;
    // A request someone waits on holds a headless run's frames to real time while it is out; a
    // probe nobody waits on (the connection check) must not, or every run crawls at wall speed.
    bool paced = true;
};

using RequestId = uint64_t;  // 0 is never a request

enum class HttpPhase { Progress, Ended };

struct HttpEvent {
    RequestId id = 0;
    HttpPhase phase = HttpPhase::Ended;
    HttpMethod method = HttpMethod::Get;
    std::string url;
    int status = 0;                 // HTTP status, 0 when none arrived
    bool isError = false;
    HttpError error = HttpError::None;
    std::string errorText;          // short reason ("timeout"); empty without error
    std::string errorDetail;        // the transport's own message, for logs
    Headers headers;                // response headers of the final answer
    std::string body;               // Ended without error: the whole body; empty on error
    uint64_t bytesTransferred = 0;  // body bytes received so far
    int64_t bytesEstimated = -1;    // announced body size, -1 when unknown

    const std::string* header(std::string_view name) const { return findHeader(headers, name); }
};

// The event is the callback's to keep: it may move the body out.
using HttpCallback = std::function<void(HttpEvent&)>;

class Http {
public:
    Http();
    ~Http();  // drops every request without delivering anything
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts a request; 0 (and a log line) when it cannot be made (empty or non-http(s) URL).
    RequestId request(HttpRequest request, HttpCallback callback);
    RequestId get(std::string url, HttpCallback callback, Headers headers = {});
    RequestId post(std::string url, std::string body, HttpCallback callback, Headers headers = {});
    RequestId del(std::string url, HttpCallback callback, Headers headers = {});

    // True when the request was still able to deliver something; it never will now.
    bool cancel(RequestId id);
    // Cancels every request (used on suspend); returns how many were cancelled.
    size_t cancelAll();

    // Advances every transfer without blocking and delivers the events that are due. Returns the
    // number of events delivered.
    size_t poll();
    // Waits (real time, at most boundMs) until every transfer out has ended, delivering nothing:
    // the next poll() delivers their events. True when none is left running; one still running
    // then (a server holding its answer) is not waited for again. A headless run holds its frames
    // here, so an answer lands on the frame after its request whatever the machine's pace. The
    // requests to a host whose last request failed slowly (outlasted a settle, or took a second or
    // more) for want of the network (not found, no connection, timed out) are not waited for,
    // until the host answers.
    bool settle(double boundMs);

    // Requests that will still deliver an event.
    size_t pending() const;
    // Of those, the ones someone waits on (HttpRequest::paced).
    size_t pacedPending() const;
    bool isPending(RequestId id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process-wide instance the frame step polls.
Http& http();
// True once the process-wide instance is gone (the process is ending): an object destroyed after
// it, at exit, must not cancel through it.
bool httpGone();

// Whether a network looks reachable. On the desktop: a non-loopback interface is up and running
// with an address that is not link-local. `mobile` is whether that path is a cellular one (never
// on the desktop); `via` names the interface.
struct NetworkStatus {
    bool reachable = false;
    bool mobile = false;
    std::string via;
};
NetworkStatus networkStatus();
// Replaces the answer of networkStatus() (tests, simulating offline); nullopt restores the query.
void setNetworkStatusOverride(std::optional<NetworkStatus> status);

}  // namespace platform::net
