#pragma once
// The online family of the game's native library: each request goes as one JSON POST to the
// online world's address (https, or http to 127.0.0.1 only), one at a time. Until its answer the
// held record says "in progress"; the final record is handed once by lastResult, then cleared.
// Answers are outside input: a body that is too long, no JSON, not a record, a code that is no
// whole number or result data that is no record are refused as unreachable; texts and lists
// beyond the limits are cut (logged). Log lines name the request and the code, never a field.
// Wire form: docs/online.md.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/net/http.h"
#include "platform/value/value.h"

namespace platform::net {

struct OnlineSettings {
    std::string address;      // where every request is posted; empty: the library does not load
    Headers headers;          // sent with every request (the credentials)
    double timeoutSeconds = 30;
    size_t maxBodyBytes = size_t(1) << 20;
    size_t maxTextBytes = 4096;
    size_t maxListEntries = 512;
    int maxDepth = 12;
};

// https://..., or http://127.0.0.1[:port]/...
bool onlineAddressAllowed(const std::string& address);

// The codes the library itself answers with (the online world's own codes pass through).
constexpr int kOnlineSuccess = 0;
constexpr int kOnlineInProgress = 2;
constexpr int kOnlineUnreachable = -2;

class OnlineLibrary {
public:
    // nullptr when the settings have no allowed address.
    static std::unique_ptr<OnlineLibrary> open(OnlineSettings settings, Http* http = nullptr);
    ~OnlineLibrary();

    // Fields sent with every request beside the request's own ("client": CV, CONTENT, V, ...).
    void setClientField(const std::string& name, const Value& value);

    // Posts {request, client, fields}; the held record is {name, request, resultcode 2} until
    // the answer. A new request replaces the one under way (its answer is never handed).
    void send(const std::string& request, const Value& fields);
    // The held record: in progress, or the final one (handed once). Nil when none is held.
    Value lastResult();
    bool resultAvailable() const;

    // The answer's checks, open for the tests: the final record of a body.
    Value answerFromBody(const std::string& request, const std::string& body) const;

private:
    OnlineLibrary(OnlineSettings settings, Http* http);
    Value cut(const Value& v, int depth, const std::string& request, bool& cutSomething) const;
    OnlineSettings settings_;
    Http* http_;
    Value client_;
    Value held_;
    RequestId inFlight_ = 0;
    std::shared_ptr<int> alive_;
};

}  // namespace platform::net
