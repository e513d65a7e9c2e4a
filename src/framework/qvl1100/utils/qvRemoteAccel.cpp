/*
 * Runs a line-based TCP listener on a loopback address, polled from a frame update, and passes
 * complete, non-empty lines to a callback. A successful start leaves a server and a registered
 * update behind; each update accepts a waiting connection first and then steps the current client,
 * whose events come back through onClient. One client is held at a time. Closing releases the
 * sockets and the update together and returns state_ to OFF, which step and close both test before
 * doing anything.
 */
#include "framework/qvl1100/utils/qvRemoteAccel.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/net/socket.h"

namespace qvl1100 {

using Lumarind::lmLog;
using platform::Value;
using platform::net::TcpEvent;
using platform::net::TcpError;
using platform::net::TcpServer;
using platform::net::TcpSocket;

void qvRemoteAccel::init(const Value& options) {
    qvClassBase::init(options);
    Value p = options["port"];
    // Only a whole number from 0 to 65535 replaces the port; 70000 or 80.5 leaves port_ as it was.
    if (p.isNumber() && p.isInteger() && p.toNumber() >= 0 && p.toNumber() <= 65535) port_ = static_cast<int>(p.toInt());
    Value m = options["maxLineBytes"];
    if (m.isNumber() && m.toNumber() >= 1) maxLineBytes_ = static_cast<size_t>(m.toNumber());
    Value fn = options["onRead"];
    if (fn.isFunction()) onRead = [fn](const std::string& line) { fn.call({Value(line)}); };
    else onRead = defaultOnRead;
}

qvRemoteAccel::~qvRemoteAccel() { Lumarind::lmUtil::stopUpdating(updating_); }

void qvRemoteAccel::defaultOnRead(const std::string& line) {
    lmLog::console("UNCAUGHT DATA: " + Lumarind::lmUtil::printable(line));
}

bool qvRemoteAccel::start(const std::optional<std::string>& address, std::optional<int> port) {
    // A running listener is shut down before the new address is checked, so a failed restart
    // leaves it OFF.
    if (state_ != OFF) close();
    address_ = address && !address->empty() ? *address : DEFAULT_ADDRESS;
    int want = port ? *port : port_;
    if (!Lumarind::lmDevTools::isLoopback(address_)) {
        lmLog::console("Socket server bind error: " + Lumarind::lmUtil::printable(address_) +
                       " is not a loopback address");
        return false;
    }
    platform::net::TcpServerOptions so;
    so.autoStep = false;  // stepped by our own frame step
    so.maxAcceptsPerStep = 1;
    so.connection.autoStep = false;
    // With one line per step, three lines that arrive together reach onRead over three frames.
    so.connection.maxLinesPerStep = 1;
    so.connection.maxLineBytes = maxLineBytes_;
    so.connection.clock = [] { return platform::engine().clock.platformMs(); };
    auto server = TcpServer::create(so);
    if (!server->listen(address_, want)) {
        const char* what = server->lastError() == TcpError::Listen ? "Socket server listen error: "
                                                                   : "Socket server bind error: ";
        lmLog::console(what + server->lastErrorText());
        return false;
    }
    // The callbacks hold a weak reference because this object owns the server; a strong one would
    // form a cycle and keep both alive.
    std::weak_ptr<qvRemoteAccel> weak = std::static_pointer_cast<qvRemoteAccel>(shared_from_this());
    server->setOnAccept([weak](TcpServer&, std::shared_ptr<TcpSocket> s) {
        // The socket is only parked here; step adopts it once the server's own step has returned.
        if (auto self = weak.lock()) self->accepted_ = std::move(s);
        else s->close();
    });
    server_ = server;
    // Address and port are read back from the server, so port_ may differ from the requested
    // number, and a later start without a port uses the stored one.
    ip_ = server->address();
    port_ = server->port();
    acceptError_.clear();
    lmLog::console("Socket server listening on: " + ip_ + ":" + std::to_string(port_));
    state_ = CONNECTING;
    Lumarind::lmUtil::startUpdating(updating_, [weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->step();
        return {};
    });
    return true;
}

void qvRemoteAccel::closeclient() {
    if (!client_) return;
    client_->close();
    client_.reset();
}

void qvRemoteAccel::close() {
    if (state_ == OFF) return;
    closeclient();
    if (server_) server_->close();
    server_.reset();
    accepted_.reset();
    Lumarind::lmUtil::stopUpdating(updating_);
    state_ = OFF;
}

void qvRemoteAccel::teardown() {
    close();
    Lumarind::lmUtil::stopUpdating(updating_);
}

void qvRemoteAccel::step() {
    if (state_ == OFF || !server_) return;
    auto self = shared_from_this();  // onRead may drop the owner's reference
    // A local reference keeps the server alive for the error checks below even if server_ is reset
    // meanwhile.
    auto server = server_;
    server->step();
    if (accepted_) {
        auto s = std::move(accepted_);
        accepted_.reset();
        closeclient();  // a newer tool replaces the older one
        client_ = s;
        std::weak_ptr<qvRemoteAccel> weak = std::static_pointer_cast<qvRemoteAccel>(self);
        client_->setOnEvent([weak](TcpSocket&, const TcpEvent& ev) {
            if (auto me = weak.lock()) me->onClient(ev);
        });
        remoteaddress_ = s->remoteAddress();
        remoteport_ = s->remotePort();
        connected_ = true;
        // The long-line message is limited to one per connection, so a new client may cause it
        // again.
        longLineWritten_ = false;
        state_ = CONNECTED;
        lmLog::console("Socket connected to: " + remoteaddress_ + ":" + std::to_string(remoteport_));
    } else if (server->lastError() == TcpError::Accept && server->lastErrorText() != acceptError_) {
        acceptError_ = server->lastErrorText();  // written once, not every frame it persists
        lmLog::console("Socket connection error: " + acceptError_);
    }
    if (state_ == OFF || !client_) return;
    // The Closed event resets client_, and onRead may call close, both while this step is still
    // running; the local copy keeps the socket alive until it returns.
    auto client = client_;
    client->step();
}

void qvRemoteAccel::onClient(const TcpEvent& ev) {
    switch (ev.type) {
        case TcpEvent::Type::Connected: return;
        case TcpEvent::Type::Line:
            if (ev.truncated) {
                if (!longLineWritten_) {
                    longLineWritten_ = true;
                    lmLog::console("Socket dropped a line longer than " + std::to_string(maxLineBytes_) + " bytes.");
                }
                return;
            }
            // Text left without a line ending is dropped, so a partial message never reaches the
            // callback.
            if (ev.unterminated || ev.line.empty()) return;
            if (onRead) {
                // The callback runs from a copy, so it can replace or clear onRead without
                // destroying the function being executed.
                ReadFn cb = onRead;
                cb(Lumarind::lmUtil::validUtf8(ev.line));
            }
            return;
        case TcpEvent::Type::Closed:
            lmLog::console("Socket closing on read.");
            // Only the client goes; the server stays open and a later step can accept another
            // connection.
            client_.reset();
            return;
    }
}

// Returns null when the setting is absent, cannot be parsed or start fails, which includes a host
// that is not loopback. The caller must keep the returned pointer, since the frame update holds
// only a weak one.
std::shared_ptr<qvRemoteAccel> qvRemoteAccel::startFromEnvironment(double env, ReadFn onRead,
                                                                   const Lumarind::lmDevTools::EnvLookup& lookup) {
    namespace dev = Lumarind::lmDevTools;
    std::optional<std::string> value = dev::setting(dev::REMOTE_ACCEL_VARIABLE, env, lookup);
    if (!value) return nullptr;
    std::optional<dev::Endpoint> at;
    if (*value == "on") at = dev::Endpoint{DEFAULT_ADDRESS, DEFAULT_PORT};
    else at = dev::parseEndpoint(*value, DEFAULT_ADDRESS, DEFAULT_PORT);
    if (!at) {
        lmLog::error("qvRemoteAccel: {} must be on, port or host:port, not '{}'", dev::REMOTE_ACCEL_VARIABLE,
                     Lumarind::lmUtil::printable(*value));
        return nullptr;
    }
    auto listener = create();
    // The reader is installed before start, so it is in place before the first frame step.
    if (onRead) listener->onRead = std::move(onRead);
    if (!listener->start(at->host, at->port)) return nullptr;
    return listener;
}

}  // namespace qvl1100
