/*
 * Drives one platform socket through the off, connecting and connected states from a per-frame
 * listener. connect() creates the socket and registers step(), which passes the queued text on and
 * then steps the socket; the socket reports back through onSocket(), which changes the state or
 * hands a line to readCallback. State changes go through setState(), so the state callback runs in
 * the middle of connect(), close() or a step and may itself close or reconnect. The order of
 * assignments around those calls therefore matters.
 */
#include "framework/Lumarind/lmTCPClient.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/net/socket.h"

namespace Lumarind {

using platform::net::TcpEvent;
using platform::net::TcpSocket;
using platform::net::TcpState;

const char* lmTCPClient::stateLookup(int state) {
    switch (state) {
        case STATE_OFF: return "off";
        case STATE_CONNECTING: return "connecting";
        case STATE_CONNECTED: return "connected";
    }
    return "";
}

// Members are initialised in declaration order, and both callbacks are declared before options_.
// They are thus taken out of options before the rest of it is moved; declaring options_ first
// would leave them empty.
lmTCPClient::lmTCPClient(Private, Options options)
    : stCallback(std::move(options.stateCallback)),
      readCallback(std::move(options.readCallback)),
      options_(std::move(options)) {
    if (!readCallback) readCallback = [](lmTCPClient&, const std::string&) {};
}

std::shared_ptr<lmTCPClient> lmTCPClient::create() { return create(Options{}); }

std::shared_ptr<lmTCPClient> lmTCPClient::create(Options options) {
    return std::make_shared<lmTCPClient>(Private{}, std::move(options));
}

lmTCPClient::~lmTCPClient() {
    // The weak pointers held by the listener and the socket have expired by now, so closing here
    // reaches neither onSocket() nor the state callback.
    lmUtil::stopUpdating(updating_);
    if (socket_) socket_->close();
}

std::string lmTCPClient::getState(bool asText) const {
    return asText ? std::string(stateLookup(state_)) : std::to_string(state_);
}

void lmTCPClient::setState(int state) {
    if (state == state_) return;
    int old = state_;
    // Stored before the callback runs, so that getState() inside it already gives the new state.
    state_ = state;
    Log::debug("TCPClient: state changed from '{}' to '{}'", stateLookup(old), stateLookup(state));
    if (stCallback) {
        StateFn cb = stCallback;  // the callback may replace itself
        cb(*this, state, old);
    }
}

// True means only that an attempt has begun; its outcome arrives later through the state callback
// and lasterror. A forced call goes through close() first, so the callback sees STATE_OFF before
// the new attempt.
bool lmTCPClient::connect(const std::string& address, int port, bool force, std::string* reason) {
    if (state_ != STATE_OFF) {
        if (!force) {
            if (reason) *reason = "already connected";
            return false;
        }
        Log::info("TCPClient: socket connection being forced. [{}:{}]", address, port);
        close();
    }
    Log::debug("TCPClient: creating socket with IOtimeout of {} and keepalive={}", options_.IOtimeout, true);
    connectaddress_ = address;
    connectport_ = port;
    remoteaddress_.clear();
    remoteport_ = 0;
    lasterror_.clear();
    longLineLogged_ = false;
    pendingFullLogged_ = false;
    Log::debug("TCPClient: attempting to connect to {}:{}", address, port);

    platform::net::TcpOptions o;
    o.connectTimeoutMs = options_.timeout;
    o.keepAlive = true;
    o.maxLineBytes = options_.maxLineBytes > 0 ? options_.maxLineBytes : 1;
    o.maxLinesPerStep = 1;  // one line from the server per frame; the rest waits in the buffer
    o.autoStep = false;  // stepped by our own frame step
    o.clock = [] { return platform::engine().clock.platformMs(); };
    // The client owns the socket, and the socket's callback refers back to the client. A shared
    // pointer here would form a cycle that keeps both alive.
    std::weak_ptr<lmTCPClient> weak = weak_from_this();
    auto socket = TcpSocket::connect(address, port, o, [weak](TcpSocket&, const TcpEvent& ev) {
        if (auto self = weak.lock()) self->onSocket(ev);
    });
    // The attempt failed at once: state_ is still STATE_OFF, so no state callback runs for it.
    // lasterror_ gets the short error name, while reason prefers the socket's longer text.
    if (socket->state() == TcpState::Closed) {
        std::string why = socket->lastErrorText().empty() ? platform::net::tcpErrorName(socket->lastError())
                                                          : socket->lastErrorText();
        lasterror_ = platform::net::tcpErrorName(socket->lastError());
        Log::info("TCPClient: could not connect to {}:{} ({})", address, port, why);
        socket->close();
        connectaddress_.clear();
        connectport_ = 0;
        if (reason) *reason = why;
        return false;
    }
    socket_ = socket;
    // A socket may already be connected at this point. onSocket() ignores a Connected event unless
    // the state is STATE_CONNECTING, so the remote address has to be copied here.
    bool connected = socket->state() == TcpState::Connected;
    if (connected) {
        remoteaddress_ = socket->remoteAddress();
        remoteport_ = socket->remotePort();
    }
    Log::info("TCPClient: {} to {}:{}", connected ? "connected" : "connecting", address, port);
    setState(connected ? STATE_CONNECTED : STATE_CONNECTING);
    if (state_ == STATE_OFF) return true;  // a state callback closed us again
    // After a close and reconnect between two frames the earlier listener is still registered, and
    // startUpdating() then keeps that one.
    lmUtil::startUpdating(updating_, [weak](const platform::Value&) -> platform::Value {
        if (auto self = weak.lock()) self->step();
        return {};
    });
    return true;
}

// Leaves the frame listener registered; the next step() finds the state off and removes it.
bool lmTCPClient::close() {
    if (state_ == STATE_OFF) return true;
    Log::info("TCPClient: closing connection to {}:{}", connectaddress_, connectport_);
    if (socket_) {
        socket_->close();
        socket_.reset();
    }
    connectaddress_.clear();
    connectport_ = 0;
    // Emptied before setState(), because the state callback may reconnect and queue new text,
    // which clearing afterwards would lose.
    pending_.clear();
    setState(STATE_OFF);
    return true;
}

void lmTCPClient::send(std::string_view text) {
    if (state_ == STATE_OFF || text.empty()) return;
    // The 2 counts CR LF. With the default limit of 1048576 and 1048570 bytes waiting, a text of 4
    // bytes still fits and one of 5 is dropped. Messages are dropped whole, so the server does not
    // get a cut line from here.
    if (pending_.size() + text.size() + 2 > options_.maxPendingBytes) {
        // Set before logging: the log line comes straight back here when it is forwarded.
        if (!pendingFullLogged_) {
            pendingFullLogged_ = true;
            Log::warn("TCPClient: {} bytes wait for {}:{}; dropping messages until the server reads", pending_.size(),
                      connectaddress_, connectport_);
        }
        return;
    }
    pending_.append(text);
    pending_.append("\r\n");
}

void lmTCPClient::step() {
    if (state_ == STATE_OFF || !socket_) {
        lmUtil::stopUpdating(updating_);
        return;
    }
    auto self = shared_from_this();  // a callback may drop the owner's reference
    // A new chunk leaves only when the socket has nothing left to send. While the server lags, the
    // backlog thus gathers in pending_, where maxPendingBytes limits it.
    if (state_ == STATE_CONNECTED && socket_->pendingSendBytes() == 0 && !pending_.empty()) {
        std::string chunk;
        chunk.swap(pending_);
        socket_->send(chunk);
        // The queue has drained, so the next time it fills up is logged again.
        pendingFullLogged_ = false;
    }
    // A callback run by this step may call close(), which resets socket_; the local copy keeps the
    // socket alive until step() returns.
    auto socket = socket_;
    socket->step();
}

void lmTCPClient::onSocket(const TcpEvent& ev) {
    switch (ev.type) {
        case TcpEvent::Type::Connected:
            if (state_ != STATE_CONNECTING || !socket_) return;
            remoteaddress_ = socket_->remoteAddress();
            remoteport_ = socket_->remotePort();
            Log::info("TCPClient: connected to {}:{}", remoteaddress_, connectport_);
            setState(STATE_CONNECTED);
            return;
        case TcpEvent::Type::Line:
            if (ev.truncated) {
                if (!longLineLogged_) {
                    longLineLogged_ = true;
                    Log::warn("TCPClient: dropped a line longer than {} bytes from {}:{}", options_.maxLineBytes,
                              connectaddress_, connectport_);
                }
                return;
            }
            if (ev.unterminated) return;  // the server went away mid-line
            if (readCallback) {
                ReadFn cb = readCallback;
                cb(*this, lmUtil::validUtf8(ev.line));
            }
            return;
        case TcpEvent::Type::Closed:
            if (state_ == STATE_CONNECTING) {
                // Does not go through close(), which would log a second line, and keeps
                // connectaddress_ readable after the failure. lasterror_ is set before setState()
                // so that the state callback can read it.
                socket_.reset();
                if (ev.error == platform::net::TcpError::Timeout) {
                    Log::info("TCPClient: timedout while trying to connect to {}:{}", connectaddress_, connectport_);
                    lasterror_ = "timeout";
                } else {
                    Log::info("TCPClient: could not connect to {}:{} ({})", connectaddress_, connectport_,
                              ev.errorText.empty() ? platform::net::tcpErrorName(ev.error) : ev.errorText);
                    lasterror_ = platform::net::tcpErrorName(ev.error);
                }
                setState(STATE_OFF);
                return;
            }
            if (state_ == STATE_CONNECTED) {
                // Set first because close() runs the state callback; close() itself leaves
                // lasterror_ alone.
                lasterror_ = platform::net::tcpErrorName(ev.error);
                close();
            }
            return;
    }
}

}  // namespace Lumarind
