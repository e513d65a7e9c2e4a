/*
 * Sends log lines and callers' records to a log server over TCP, each encoded as JSON. init builds
 * the client and registers the log listener, connect starts the socket, and onState queues the
 * init record before raising serverReady_. send and onLogEvent drop everything until that flag is
 * up, so the server hears who is talking first. startFromEnvironment runs the whole sequence from
 * a developer's variable.
 */
#include "framework/Lumarind/lmLumarind.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/Lumarind/lmUtil.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"

namespace Lumarind {

using platform::Value;

std::shared_ptr<lmLumarind> lmLumarind::create() { return std::make_shared<lmLumarind>(Private{}); }

lmLumarind::~lmLumarind() {
    if (logListener_) platform::runtime().removeEventListener(logListener_);
    if (client_) client_->close();
}

// The UTF-8 step runs on the finished JSON text, so it covers keys and values alike.
std::string lmLumarind::encode(const Value& record) { return lmUtil::validUtf8(platform::jsonEncode(record)); }

bool lmLumarind::init(const Value& settings) {
    if (initialized_) {
        Log::warn("Lumarind: attempting to call init when already initialized.");
        return false;
    }
    Value s = settings;
    if (s.isString()) {
        s = platform::modules().require(s.str());
    } else if (!s.isTable()) {
        Log::error("Lumarind: Invalid \"settings\" passed to init: must be a string or table.");
        return false;
    }
    if (!s["app"].isTable()) {
        Log::error("Lumarind: app settings does not contain valid 'app' table.");
        return false;
    }
    if (!s["mods"].isTable()) {
        Log::error("Lumarind: app settings does not contain valid 'mods' table.");
        return false;
    }
    std::weak_ptr<lmLumarind> weak = weak_from_this();
    lmTCPClient::Options o;
    // Both limits are optional: a missing, non-numeric or too small value leaves the TCP client's
    // own default. Testing for 1 or more before the cast keeps out negatives and fractions such as
    // 0.5, which would become 0.
    if (s["timeout"].isNumber() && s["timeout"].toNumber() > 0) o.timeout = s["timeout"].toNumber();
    if (s["maxLineBytes"].isNumber() && s["maxLineBytes"].toNumber() >= 1)
        o.maxLineBytes = static_cast<size_t>(s["maxLineBytes"].toNumber());
    o.stateCallback = [weak](lmTCPClient&, int newState, int) {
        if (auto self = weak.lock()) self->onState(newState);
    };
    o.readCallback = [weak](lmTCPClient&, const std::string& line) {
        if (auto self = weak.lock()) self->onRead(line);
    };
    if (client_) client_->close();
    client_ = lmTCPClient::create(std::move(o));
    settings_ = s;
    // Registered once and kept through destroy; a repeated init must not add a second one, or
    // lines would be sent twice.
    if (!logListener_) {
        logListener_ = platform::runtime().addEventListener(lmLog::LOG_EVENT, [weak](const Value& event) -> Value {
            if (auto self = weak.lock()) self->onLogEvent(event);
            return {};
        });
    }
    destroyed_ = false;
    initialized_ = true;
    return true;
}

bool lmLumarind::connect(const std::string& address, int port) {
    if (connected_) {
        Log::warn("Lumarind: 'connect' called while already connect(ing|ed) to {}:{}", address_, port_);
        return false;
    }
    if (!client_) {
        Log::error("Lumarind: 'connect' called before init.");
        return false;
    }
    std::string reason;
    if (!client_->connect(address, port, false, &reason)) {
        Log::error("Lumarind: Socket didn't connect: '{}'", reason);
        return false;
    }
    connected_ = true;
    // Stored only after a successful start, so the warning above names the connection in use.
    address_ = address;
    port_ = port;
    return true;
}

void lmLumarind::send(const Value& record) {
    if (!serverReady_ || !client_) return;
    client_->send(encode(record));
}

void lmLumarind::disconnect() {
    if (!connected_) return;
    if (client_) client_->close();
    // Stops records until the next connection has queued its init record. client_ is kept, so
    // connect may follow without another init.
    serverReady_ = false;
    connected_ = false;
}

void lmLumarind::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    initialized_ = false;
    serverReady_ = false;
    if (client_) client_->close();
    client_.reset();
    settings_ = Value();
}

void lmLumarind::onLogEvent(const Value& event) {
    if (!serverReady_ || !client_) return;
    Value key = event["key"];
    // Lines logged under a key stay local. That includes the "read" lines from onRead, which would
    // otherwise send the server its own data back.
    if (!key.isString() || key.str() != lmLog::LOG_KEY) return;
    Value msg = platform::tbl({{"cname", "log"}, {"message", event["message"]}, {"level", event["level"]}});
    client_->send(encode(msg));
}

void lmLumarind::onState(int newState) {
    if (newState != lmTCPClient::STATE_CONNECTED || !client_) return;
    Value msg = platform::tbl({{"cname", "init"}, {"app", settings_["app"]}, {"mods", settings_["mods"]}});
    client_->send(encode(msg));
    // Raised after the send, so a line logged while the init record is being queued is dropped
    // instead of overtaking it.
    serverReady_ = true;
}

void lmLumarind::onRead(const std::string& line) { Log::infok("read", "Data: {}", lmUtil::printable(line)); }

std::shared_ptr<lmLumarind> lmLumarind::startFromEnvironment(double env, const Value& settings,
                                                             const lmDevTools::EnvLookup& lookup) {
    std::optional<std::string> value = lmDevTools::setting(lmDevTools::REMOTE_LOG_VARIABLE, env, lookup);
    if (!value) return nullptr;
    std::optional<lmDevTools::Endpoint> at = lmDevTools::parseEndpoint(*value, "127.0.0.1");
    if (!at) {
        Log::error("Lumarind: {} must be host:port, not '{}'", lmDevTools::REMOTE_LOG_VARIABLE, lmUtil::printable(*value));
        return nullptr;
    }
    Value s = settings;
    // The smallest settings that pass init's checks, which want both 'app' and 'mods' to be
    // tables.
    if (s.isNil()) s = platform::tbl({{"app", platform::tbl({{"name", "hatchwell"}})}, {"mods", platform::tbl()}});
    auto remote = create();
    if (!remote->init(s)) return nullptr;
    if (!remote->connect(at->host, at->port)) return nullptr;
    // The caller must hold the result: the callbacks have only weak pointers, so letting go of it
    // removes the listener and closes the connection.
    return remote;
}

}  // namespace Lumarind
