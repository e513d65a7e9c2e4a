/*
 * Mirrors the runtime's log events to a TCP server as encoded records. init checks the settings,
 * builds the TCP client and registers a log listener; connect then starts the socket, and the
 * state callback answers a made connection with the init record. Later log events pass through
 * onLogEvent to the same client, so init has to come before connect. destroy drops the client and
 * settings, while the listener stays registered until the destructor.
 */
#include "framework/Lumarind/lmClient.h"


#include "framework/Lumarind/lmLog.h"
#include "framework/Lumarind/lmLumarind.h"
#include "framework/Lumarind/lmUtil.h"
#include "framework/qvl1000/qvServices.h"
#include "platform/core/modules.h"

namespace Lumarind {

using platform::tbl;
using platform::Value;

std::shared_ptr<lmClient> lmClient::create() { return std::make_shared<lmClient>(Private{}); }

// The weak pointers held by the callbacks have expired by now, so whatever close() or a late log
// event raises no longer reaches this object.
lmClient::~lmClient() {
    if (logListener_) platform::runtime().removeEventListener(logListener_);
    if (client_) client_->close();
}

bool lmClient::init(const Value& settings) {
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
    // The runtime keeps the log listener until the destructor removes it, so a strong pointer
    // captured there would keep the object alive for good.
    std::weak_ptr<lmClient> weak = weak_from_this();
    lmTCPClient::Options o;
    o.stateCallback = [weak](lmTCPClient&, int newState, int) {
        if (auto self = weak.lock()) self->onState(newState);
    };
    o.readCallback = [](lmTCPClient&, const std::string& line) {
        // The key "read" differs from LOG_KEY, so onLogEvent drops this line and received data is
        // not sent back to the server.
        Log::infok("read", "Data: {}", lmUtil::printable(line));
    };
    if (client_) client_->close();
    client_ = lmTCPClient::create(std::move(o));
    settings_ = s;
    // The listener outlives destroy, so a second init reuses it; adding another would send each
    // log line twice.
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

bool lmClient::connect(const std::string& address, int port) {
    if (connected_) {
        Log::warn("Lumarind: 'connect' called while already connected to {}:{}", address_, port_);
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
    // Set as soon as the attempt has started; only onState tells that the link is up.
    connected_ = true;
    address_ = address;
    port_ = port;
    return true;
}

void lmClient::disconnect() {
    if (!connected_) return;
    if (client_) client_->close();
    connected_ = false;
}

void lmClient::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    initialized_ = false;
    if (client_) client_->close();
    client_.reset();
    settings_ = Value();
}

void lmClient::sendData(const Value&) {
    if (!client_) return;
    const double level = qvl1000::rng().random(0, 3);
    client_->send(lmLumarind::encode(tbl({{"cname", "log"}, {"message", TEST_MESSAGE}, {"level", level}})));
}

void lmClient::onLogEvent(const Value& event) {
    // The TCP client drops what comes while it is off.
    if (destroyed_ || !client_) return;
    Value key = event["key"];
    if (!key.isString() || key.str() != lmLog::LOG_KEY) return;
    client_->send(lmLumarind::encode(tbl({{"cname", "log"}, {"message", event["message"]}, {"level", event["level"]}})));
}

void lmClient::onState(int newState) {
    if (newState != lmTCPClient::STATE_CONNECTED || !client_) return;
    // settings_ is read again at each connection, so it must stay filled until destroy.
    client_->send(lmLumarind::encode(tbl({{"cname", "init"}, {"app", settings_["app"]}, {"mods", settings_["mods"]}})));
}

}  // namespace Lumarind
