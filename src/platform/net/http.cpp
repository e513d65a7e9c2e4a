/*
 * Runs HTTP requests over libcurl's multi interface, without threads of its own, and reports which
 * network interface is up. A request becomes a Transfer in the live map; poll() or settle() moves
 * the transfers on, libcurl's callbacks gather headers and body in them, and poll() alone turns
 * the results into events for the callers' callbacks. So something must call poll() regularly, or
 * finished requests stay pending. Hosts that failed slowly are remembered in one set, which
 * start(), endEvent() and settle() share to decide what is worth waiting for. Nothing here takes a
 * lock around that state.
 */
#include "platform/net/http.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/net/net_internal.h"

namespace platform::net {

namespace {

// Folds only ASCII A to Z, so the result does not depend on the locale; bytes above 127 must match
// exactly.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

// The result is a view into the caller's buffer. Line ends are stripped only at the back, because
// a header line arrives from libcurl with its CR LF still attached.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// libcurl wants its global setup done before any handle is made, and once is enough however many
// Http objects are built; Impl's constructor calls this first.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The function-local static is built on first use, so it is ready even when other static
// initialisers ask for it.
std::optional<NetworkStatus>& statusOverride() {
    static std::optional<NetworkStatus> s;
    return s;
}

}  // namespace

// A header may occur several times in the list; the first one wins. The pointer refers into the
// caller's list and holds only while that list is unchanged.
const std::string* findHeader(const Headers& headers, std::string_view name) {
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return &v;
    return nullptr;
}

// The return after the switch covers a value outside the enum; the switch has no default, so a
// compiler can warn when a new method is not handled.
const char* methodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get: return "GET";
        case HttpMethod::Post: return "POST";
        case HttpMethod::Put: return "PUT";
        case HttpMethod::Delete: return "DELETE";
    }
    return "GET";
}

const char* httpErrorText(HttpError error) {
    switch (error) {
        case HttpError::None: return "";
        case HttpError::Timeout: return "timeout";
        case HttpError::Refused: return "connection refused";
        case HttpError::Unreachable: return "could not connect";
        case HttpError::HostNotFound: return "host not found";
        case HttpError::TooLarge: return "response too large";
        case HttpError::BadUrl: return "bad url";
        case HttpError::Transport: return "transfer failed";
    }
    return "";
}

struct Http::Impl {
    // libcurl keeps raw pointers to this object and to its request URL, body and error buffer. It
    // is therefore held by unique_ptr and stays at one address until release() has freed the
    // handle.
    struct Transfer {
        RequestId id = 0;
        HttpRequest req;
        HttpCallback cb;
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        Headers responseHeaders;
        std::string body;
        bool tooLarge = false;
        // Set by perform() when libcurl reports the end. The transfer stays in live until poll()
        // delivers its Ended event.
        bool done = false;
        bool outlasted = false;  // outlasted a settle: not waited for again
        CURLcode result = CURLE_OK;
        uint64_t reported = 0;  // body bytes in the last Progress event
        char errbuf[CURL_ERROR_SIZE] = {};
    };

    CURLM* multi = nullptr;
    // Ids start at 1, since start() returns 0 for a request it did not take.
    RequestId nextId = 1;
    // Hosts whose last request failed slowly for want of the network (not found, no connection,
    // timed out, after outlasting a settle or taking a second or more): a settle does not wait for
    // their requests, so a name that takes seconds not to resolve, or a connection that never
    // comes, holds the frames once, not at every request. A quick refusal does not count. An
    // answer from the host clears it.
    static constexpr curl_off_t kSlowFailureUs = 1000000;
    std::set<std::string> failingHosts;

    // "scheme://host:port" of a URL.
    static std::string hostOf(const std::string& url) {
        // The search for the end begins after "://", so the slashes of the scheme do not cut the
        // host short. Without a path, query or fragment the whole URL is the key.
        const size_t scheme = url.find("://");
        const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
        return url.substr(0, url.find_first_of("/?#", from));
    }
    // Ordered by id, so events of one poll come out in the order the requests were made.
    std::map<RequestId, std::unique_ptr<Transfer>> live;
    // True from the start of poll() until its last callback returns. A poll() made from a callback
    // then returns 0, and a settle() only reports and drives nothing.
    bool polling = false;

    Impl() {
        globalInit();
        multi = curl_multi_init();
    }

    ~Impl() {
        // The easy handles must leave the multi handle before it is cleaned up.
        for (auto& [id, t] : live) release(*t);
        live.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    // The handle goes first, because it still points to the header list. Both pointers are
    // cleared, so a second call does nothing, and a null easy marks a transfer whose end was
    // already taken.
    void release(Transfer& t) {
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headerList) {
            curl_slist_free_all(t.headerList);
            t.headerList = nullptr;
        }
    }

    static size_t onBody(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t bytes = size * n;
        // A body of exactly maxResponseBytes is accepted: with a limit of 100 and 90 bytes held,
        // 10 more pass and 11 end the transfer. The flag lets endEvent() tell this from other
        // write errors.
        if (t->body.size() + bytes > t->req.maxResponseBytes) {
            t->tooLarge = true;
            return 0;  // ends the transfer with a write error
        }
        t->body.append(data, bytes);
        return bytes;
    }

    static size_t onHeader(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        // Each path returns the full byte count, as any other value would make libcurl abort the
        // transfer.
        size_t bytes = size * n;
        std::string_view line(data, bytes);
        // A status line starts a new answer (after a redirect or a 100 Continue): forget the old one.
        if (startsWithNoCase(line, "HTTP/")) {
            t->responseHeaders.clear();
            return bytes;
        }
        // Splits at the first colon, so a value such as a time keeps its own colons. The blank
        // line that closes the headers has no colon and is passed over.
        auto colon = line.find(':');
        if (colon == std::string_view::npos) return bytes;
        std::string_view name = trim(line.substr(0, colon));
        if (name.empty()) return bytes;
        t->responseHeaders.emplace_back(std::string(name), std::string(trim(line.substr(colon + 1))));
        return bytes;
    }

    // A line break inside a name or value would start another header line in the request, so
    // start() drops such headers.
    static bool safeHeaderText(std::string_view s) {
        return s.find_first_of("\r\n") == std::string_view::npos;
    }

    // Takes over the request and its callback. Returns 0 when the request cannot be started, and
    // the callback is then never called; the reason goes to the log. No network traffic is waited
    // for here.
    RequestId start(HttpRequest req, HttpCallback cb) {
        if (!multi) {
            detail::log(LogLevel::Error, "http: transfer engine unavailable");
            return 0;
        }
        if (!startsWithNoCase(req.url, "http://") && !startsWithNoCase(req.url, "https://")) {
            detail::log(LogLevel::Warning, "http: refused request to '" + req.url + "': only http and https URLs");
            return 0;
        }
        auto t = std::make_unique<Transfer>();
        t->id = nextId++;
        t->req = std::move(req);
        t->cb = std::move(cb);
        CURL* e = curl_easy_init();
        if (!e) {
            detail::log(LogLevel::Error, "http: could not create a transfer");
            return 0;
        }
        t->easy = e;
        const HttpRequest& r = t->req;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        // perform() gets from a finished handle back to its Transfer through this pointer.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is held to the same two schemes, since the check above sees only the first
        // URL.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Hatchwell");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        if (r.timeoutSeconds > 0) {
            // The product is cut to whole milliseconds, and 0 would mean no limit to libcurl. So
            // 0.0004 s gives 0 and is raised to 1 ms. A timeout of zero or less leaves the total
            // time unlimited.
            long ms = static_cast<long>(r.timeoutSeconds * 1000.0);
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms < 1 ? 1L : ms);
        }

        bool sendBody = false;
        switch (r.method) {
            case HttpMethod::Get: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
            case HttpMethod::Post:
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                sendBody = true;
                break;
            case HttpMethod::Put:
                // Setting the post fields below makes libcurl prepare a POST; the custom request
                // changes just the verb, so the body is still sent under PUT or DELETE.
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
                sendBody = true;
                break;
            case HttpMethod::Delete:
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
                // An empty body sets no post fields, so a plain DELETE goes out without a body,
                // whereas POST and PUT send one of length 0.
                sendBody = !r.body.empty();
                break;
        }
        if (sendBody) {
            // The body lives in the transfer, which outlives the handle.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            // libcurl does not copy this data. The size is given separately, so a body may contain
            // zero bytes.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        }

        bool hasExpect = false;
        for (const auto& [name, value] : r.headers) {
            if (name.empty() || !safeHeaderText(name) || !safeHeaderText(value) ||
                name.find(':') != std::string::npos) {
                detail::log(LogLevel::Warning, "http: dropped a malformed request header '" + name + "'");
                continue;
            }
            if (iequals(name, "Expect")) hasExpect = true;
            // "Name;" is how the transport sends a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headerList = curl_slist_append(t->headerList, line.c_str());
        }
        // No 100-continue round trip for larger bodies.
        if (!hasExpect) t->headerList = curl_slist_append(t->headerList, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            detail::log(LogLevel::Error, "http: could not start the transfer of " + r.url);
            release(*t);
            return 0;
        }
        // A host known to fail slowly starts out as outlasted, so settle() does not wait for this
        // request even once. It still runs and delivers its events as usual.
        if (failingHosts.count(hostOf(r.url))) t->outlasted = true;
        RequestId id = t->id;
        // Only a transfer that was added successfully enters the map; before this point the local
        // unique_ptr owns it.
        live.emplace(id, std::move(t));
        return id;
    }

    // Reads status and length from the handle, so it must run before release(). Status stays at
    // its default when the handle is gone; the estimate is filled in only when the server
    // announced a length.
    HttpEvent baseEvent(const Transfer& t, HttpPhase phase) {
        HttpEvent ev;
        ev.id = t.id;
        ev.phase = phase;
        ev.method = t.req.method;
        ev.url = t.req.url;
        ev.headers = t.responseHeaders;
        ev.bytesTransferred = t.body.size();
        if (t.easy) {
            long code = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
            ev.status = static_cast<int>(code);
            curl_off_t length = -1;
            if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
                ev.bytesEstimated = static_cast<int64_t>(length);
        }
        return ev;
    }

    // Call it once per transfer, before release(). Success here means that the exchange completed:
    // a 404 or 500 also arrives with CURLE_OK and carries its code in status.
    HttpEvent endEvent(Transfer& t) {
        // Built before the body is moved out or cleared, so bytesTransferred still counts what
        // arrived, also on failure.
        HttpEvent ev = baseEvent(t, HttpPhase::Ended);
        CURLcode rc = t.result;
        if (rc == CURLE_OK) {
            // Any completed answer makes settle() wait again for later requests to this host.
            failingHosts.erase(hostOf(t.req.url));
            ev.body = std::move(t.body);
            return ev;
        }
        ev.isError = true;
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            ev.error = HttpError::Timeout;
        } else if (rc == CURLE_COULDNT_CONNECT) {
            long osErr = 0;
            // libcurl gives one code for every failed connection; the system's errno separates a
            // refusal from an unreachable host.
            curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osErr);
            ev.error = osErr == ECONNREFUSED ? HttpError::Refused : HttpError::Unreachable;
        } else if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY) {
            ev.error = HttpError::HostNotFound;
        } else if (rc == CURLE_WRITE_ERROR && t.tooLarge) {
            ev.error = HttpError::TooLarge;
        } else if (rc == CURLE_URL_MALFORMAT || rc == CURLE_UNSUPPORTED_PROTOCOL) {
            ev.error = HttpError::BadUrl;
        } else {
            ev.error = HttpError::Transport;
        }
        curl_off_t tookUs = 0;
        curl_easy_getinfo(t.easy, CURLINFO_TOTAL_TIME_T, &tookUs);
        // A lookup that fails after 3 s is slow (3000000 is at least 1000000) and one that fails
        // after 0.2 s is not, unless the transfer was marked outlasted. A refusal never adds the
        // host, however long it took.
        const bool slow = t.outlasted || tookUs >= kSlowFailureUs;
        if (slow && (ev.error == HttpError::Timeout || ev.error == HttpError::Unreachable || ev.error == HttpError::HostNotFound)) {
            // insert() tells whether the host is new to the set, so the message is logged once and
            // not at every failure.
            if (failingHosts.insert(hostOf(t.req.url)).second)
                detail::log(LogLevel::Info, "http: " + hostOf(t.req.url) + " fails slowly; the frames no longer wait for its requests");
        }
        else if (ev.status > 0)
            failingHosts.erase(hostOf(t.req.url));  // the host answered
        // Transport covers many causes, so it takes libcurl's own text; the other errors have
        // fixed texts.
        ev.errorText = ev.error == HttpError::Transport ? curl_easy_strerror(rc) : httpErrorText(ev.error);
        ev.errorDetail = t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(rc));
        t.body.clear();
        detail::log(LogLevel::Info, std::string("http: ") + methodName(t.req.method) + " " + t.req.url +
                                        " failed: " + ev.errorText + " (" + ev.errorDetail + ")");
        return ev;
    }

    // Moves every transfer on without blocking and marks the ones that ended.
    void perform() {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        // The message belongs to libcurl and is valid only until the handle is removed, so its
        // result is copied out here. Events are left to poll(), which lets settle() call this
        // without running callbacks.
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (!t) continue;
            t->done = true;
            t->result = msg->data.result;
        }
    }

    bool unfinished() const {
        for (const auto& [id, t] : live)
            if (t->easy && !t->done && !t->outlasted) return true;
        return false;
    }

    // Drives the transfers for up to about boundMs and returns true when none is left to wait for.
    // It delivers nothing: the answers it brought in reach their callbacks at the next poll().
    bool settle(double boundMs) {
        if (polling || !multi) return !unfinished();
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(boundMs);
        for (;;) {
            // Runs before the clock is checked, so even a bound of 0 gives the transfers one step.
            perform();
            if (!unfinished()) return true;
            if (std::chrono::steady_clock::now() >= end) break;
            // Sleeps until there is traffic or 10 ms have passed. With a bound of 25 and a silent
            // network the clock is checked at about 0, 10, 20 and 30 ms, so the wait can overrun
            // the bound a little.
            curl_multi_poll(multi, nullptr, 0, 10, nullptr);
        }
        // What is still running has used up its wait: later settles pass it over, and if it fails
        // for want of the network, endEvent() counts it as slow.
        for (auto& [id, t] : live)
            if (t->easy && !t->done) t->outlasted = true;
        return false;
    }

    // Works in two passes: it first collects the events, then calls the callbacks. Callbacks may
    // start or cancel requests, which changes live, so none may run while live is being walked.
    // Returns the number of events delivered.
    size_t poll() {
        if (polling || !multi) return 0;
        polling = true;
        perform();

        std::vector<HttpEvent> due;
        for (auto& [id, tp] : live) {
            Transfer& t = *tp;
            // At most one Progress event per poll, carrying the latest total: a body that grew
            // from 3000 to 5000 and then 7000 bytes since the last poll reports 7000. It comes
            // before the Ended event of the same poll.
            if (t.req.progress && t.easy && t.body.size() != t.reported) {
                due.push_back(baseEvent(t, HttpPhase::Progress));
                t.reported = t.body.size();
            }
            // A released transfer has no handle, so its end is collected only once.
            if (t.done && t.easy) {
                due.push_back(endEvent(t));
                release(t);
            }
        }

        size_t delivered = 0;
        for (HttpEvent& ev : due) {
            // Cancelled by an earlier callback of this poll: it delivers nothing more.
            auto it = live.find(ev.id);
            if (it == live.end()) continue;
            if (ev.phase == HttpPhase::Ended) {
                // The callback is moved out and the entry erased before the call, so inside it
                // isPending() is false for this id and cancel() returns false.
                HttpCallback cb = std::move(it->second->cb);
                live.erase(it);
                if (cb) cb(ev);
            } else {
                HttpCallback cb = it->second->cb;  // a copy: the callback may cancel its own request
                if (cb) cb(ev);
            }
            ++delivered;
        }
        polling = false;
        return delivered;
    }

    // Drops the callback without calling it, so a cancelled request sends no Ended event. False
    // means the id is unknown, already ended or already cancelled.
    bool cancel(RequestId id) {
        auto it = live.find(id);
        if (it == live.end()) return false;
        release(*it->second);
        live.erase(it);
        return true;
    }

    // The count includes requests that have finished but whose Ended event has not been delivered.
    size_t cancelAll() {
        size_t n = live.size();
        for (auto& [id, t] : live) release(*t);
        live.clear();
        return n;
    }
};

Http::Http() : impl_(std::make_unique<Impl>()) {}
// Defined here and not in the class, because destroying the unique_ptr needs the complete Impl.
Http::~Http() = default;

RequestId Http::request(HttpRequest request, HttpCallback callback) {
    return impl_->start(std::move(request), std::move(callback));
}

RequestId Http::get(std::string url, HttpCallback callback, Headers headers) {
    HttpRequest r;
    r.url = std::move(url);
    r.headers = std::move(headers);
    return request(std::move(r), std::move(callback));
}

RequestId Http::post(std::string url, std::string body, HttpCallback callback, Headers headers) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    r.headers = std::move(headers);
    return request(std::move(r), std::move(callback));
}

RequestId Http::del(std::string url, HttpCallback callback, Headers headers) {
    HttpRequest r;
    r.method = HttpMethod::Delete;
    r.url = std::move(url);
    r.headers = std::move(headers);
    return request(std::move(r), std::move(callback));
}

bool Http::cancel(RequestId id) { return impl_->cancel(id); }
size_t Http::cancelAll() { return impl_->cancelAll(); }
size_t Http::poll() { return impl_->poll(); }
bool Http::settle(double boundMs) { return impl_->settle(boundMs); }
// Counts requests until their Ended event is delivered, so it can be above zero after settle()
// returned true.
size_t Http::pending() const { return impl_->live.size(); }
size_t Http::pacedPending() const {
    size_t n = 0;
    for (const auto& [id, t] : impl_->live) n += t->req.paced ? 1 : 0;
    return n;
}
bool Http::isPending(RequestId id) const { return impl_->live.count(id) != 0; }

namespace {
// A plain bool has no destructor, so httpGone() can still be asked while other statics are being
// destroyed.
bool gHttpGone = false;
}  // namespace

Http& http() {
    // The holder's destructor runs before its member's: the flag is up while the instance goes.
    static struct Holder {
        Http instance;
        ~Holder() { gHttpGone = true; }
    } holder;
    return holder.instance;
}

bool httpGone() { return gHttpGone; }

// Looks at the interfaces only and sends nothing: reachable means that one is up with a usable
// address, not that any server answers. An override is returned before the system is asked.
NetworkStatus networkStatus() {
    if (statusOverride()) return *statusOverride();
    NetworkStatus status;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        detail::log(LogLevel::Warning, std::string("net: cannot list interfaces: ") + std::strerror(errno));
        return status;
    }
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so that is tested before the family
        // is read.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        if (a->ifa_flags & IFF_LOOPBACK) continue;
        int family = a->ifa_addr->sa_family;
        if (family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            // An IPv6 interface gives itself a link-local address without any router, so such an
            // address says nothing about reaching beyond the local link.
            if (IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) || IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) continue;
        } else if (family != AF_INET) {
            continue;
        }
        status.reachable = true;
        status.via = a->ifa_name ? a->ifa_name : "";
        // The first match in the system's order decides via.
        break;
    }
    freeifaddrs(list);
    return status;
}

// Passing nullopt brings back the real lookup.
void setNetworkStatusOverride(std::optional<NetworkStatus> status) { statusOverride() = std::move(status); }

}  // namespace platform::net
