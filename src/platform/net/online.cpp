/*
 * Turns game requests into JSON POSTs and keeps one slot, held_, for the outcome. send() cancels
 * the request under way, puts an in-progress record in the slot and starts the new one; its
 * callback, run from the client's poll(), overwrites the slot with the checked answer or an
 * unreachable record. post() builds its request the same way but never touches the slot.
 * answerFromBody() builds a new record from the fields it accepts, with cut() bounding the nested
 * data.
 */
#include "platform/net/online.h"

#include <cmath>

#include "platform/net/net_internal.h"
#include "platform/value/json.h"

namespace platform::net {

namespace {

constexpr const char* kEvent = "nestaraEvent";

Value record(const std::string& request, int code) {
    return tbl({{"name", kEvent}, {"request", request}, {"resultcode", code}});
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// An answer that came but is refused: unreachable as a result, marked so that the game can tell a
// refused answer from none.
Value refused(const std::string& request) {
    Value r = record(request, kOnlineUnreachable);
    r.set("refusedAnswer", true);
    return r;
}

}  // namespace

bool onlineAddressAllowed(const std::string& address) {
    if (startsWith(address, "https://")) return address.size() > 8;
    if (!startsWith(address, "http://127.0.0.1")) return false;
    const char next = address.size() > 16 ? address[16] : '\0';
    return next == '\0' || next == ':' || next == '/';
}

std::unique_ptr<OnlineLibrary> OnlineLibrary::open(OnlineSettings settings, Http* http) {
    if (!onlineAddressAllowed(settings.address)) {
        if (!settings.address.empty()) detail::log(LogLevel::Warning, "online: the address is neither https nor the loopback; not loaded");
        return nullptr;
    }
    return std::unique_ptr<OnlineLibrary>(new OnlineLibrary(std::move(settings), http ? http : &net::http()));
}

// http_ is borrowed: a client passed in must still exist when the destructor cancels a request
// under way.
OnlineLibrary::OnlineLibrary(OnlineSettings settings, Http* http)
    : settings_(std::move(settings)), http_(http), client_(Table::make()), alive_(std::make_shared<int>(0)) {}

OnlineLibrary::~OnlineLibrary() {
    // A library still held at exit (by a static) may outlive the process-wide client.
    if (inFlight_ && !(http_ == &net::http() && net::httpGone())) http_->cancel(inFlight_);
}

void OnlineLibrary::setClientField(const std::string& name, const Value& value) { client_.set(name, value); }

HttpRequest OnlineLibrary::make(const std::string& request, const Value& fields) const {
    HttpRequest req;
    req.method = HttpMethod::Post;
    req.url = settings_.address;
    req.headers = settings_.headers;
    req.headers.emplace_back("Content-Type", "application/json");
    req.body = jsonEncode(tbl({{"request", request}, {"client", client_}, {"fields", fields.isNil() ? Value(Table::make()) : fields}}));
    req.timeoutSeconds = settings_.timeoutSeconds;
    req.maxResponseBytes = settings_.maxBodyBytes;
    // open() checked settings_.address and nothing else; a followed redirect would lead to an
    // address that never went through that check. A 3xx answer therefore ends as a status other
    // than 200.
    req.followRedirects = false;
    return req;
}

void OnlineLibrary::post(const std::string& request, const Value& fields) {
    // Captures the request name but not this, so the callback can still run after the library is
    // destroyed; the destructor cancels inFlight_ alone.
    http_->request(make(request, fields), [request](HttpEvent& e) {
        if (e.phase == HttpPhase::Ended && (e.isError || e.status != 200)) detail::log(LogLevel::Info, "online: " + request + " unanswered");
    });
}

void OnlineLibrary::send(const std::string& request, const Value& fields) {
    if (inFlight_) http_->cancel(inFlight_);
    inFlight_ = 0;
    held_ = record(request, kOnlineInProgress);
    HttpRequest req = make(request, fields);
    std::weak_ptr<int> alive = alive_;
    // Events come only from poll(), so inFlight_ is set before this runs.
    const RequestId id = http_->request(std::move(req), [this, alive, request](HttpEvent& e) {
        // The expiry test has to come first: once the library is gone, reading inFlight_ through
        // this would touch freed memory.
        if (alive.expired() || e.phase != HttpPhase::Ended) return;
        if (e.id != inFlight_) return;
        inFlight_ = 0;
        if (e.isError || e.status != 200) {
            detail::log(LogLevel::Info, "online: " + request + " unanswered (" +
                                            (e.isError ? e.errorText : "status " + std::to_string(e.status)) + ")");
            held_ = record(request, kOnlineUnreachable);
            return;
        }
        held_ = answerFromBody(request, e.body);
    });
    inFlight_ = id;
    if (!id) held_ = record(request, kOnlineUnreachable);
}

Value OnlineLibrary::lastResult() {
    Value r = held_;
    if (r.isTable() && r["resultcode"].toNumber() != kOnlineInProgress) held_ = Value();
    return r;
}

bool OnlineLibrary::resultAvailable() const {
    return held_.isTable() && held_["resultcode"].toNumber() != kOnlineInProgress;
}

Value OnlineLibrary::cut(const Value& v, int depth, const std::string& request, bool& cutSomething) const {
    if (v.isString()) {
        if (v.str().size() <= settings_.maxTextBytes) return v;
        cutSomething = true;
        return Value(v.str().substr(0, settings_.maxTextBytes));
    }
    if (!v.isTable()) return v;
    // The result data itself is depth 0. With maxDepth 12, tables at depths 0 to 11 are copied and
    // a table at depth 12 becomes nil.
    if (depth >= settings_.maxDepth) {
        cutSomething = true;
        return Value();
    }
    Value out(Table::make());
    size_t entries = 0;
    v.table()->forEach([&](const Value& k, const Value& e) {
        // Counted per table, not over the whole answer: with a limit of 512 the 513th entry and
        // later ones are skipped, while nested tables start their own count.
        if (++entries > settings_.maxListEntries) {
            cutSomething = true;
            return;
        }
        Value key = k.isString() ? cut(k, depth + 1, request, cutSomething) : k;
        out.set(key, cut(e, depth + 1, request, cutSomething));
    });
    return out;
}

Value OnlineLibrary::answerFromBody(const std::string& request, const std::string& body) const {
    Value answer;
    // The size is compared first, so an oversized body never reaches the parser.
    if (body.size() > settings_.maxBodyBytes || !jsonDecode(body, answer) || !answer.isTable()) {
        detail::log(LogLevel::Warning, "online: " + request + " answered with no record; refused");
        return refused(request);
    }
    const Value code = answer["resultcode"];
    // The range test keeps the cast to int below in range; 100000 still passes, 100001 is refused.
    if (!code.isInteger() || std::fabs(code.toNumber()) > 100000) {
        detail::log(LogLevel::Warning, "online: " + request + " answered without a whole result code; refused");
        return refused(request);
    }
    // The name and request come from this side, not from the body, and keys of the answer not
    // copied below are left out.
    Value out = record(request, static_cast<int>(code.toNumber()));
    const Value data = answer["resultdata"];
    if (!data.isNil()) {
        if (!data.isTable()) {
            detail::log(LogLevel::Warning, "online: " + request + " answered with result data that is no record; refused");
            return refused(request);
        }
        bool cutSomething = false;
        out.set("resultdata", cut(data, 0, request, cutSomething));
        if (cutSomething) detail::log(LogLevel::Warning, "online: " + request + " answer cut to the limits");
    }
    for (const char* extra : {"cancontinue", "resultavail"})
        if (answer[extra].isNumber() || answer[extra].isBool()) out.set(extra, answer[extra]);
    return out;
}

}  // namespace platform::net
