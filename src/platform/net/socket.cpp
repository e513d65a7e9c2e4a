/*
 * Runs non-blocking TCP connections and listeners that move forward when step() is called. For a
 * connection, step() finishes the connect, flushes queued bytes, reads into input_, cuts that into
 * lines and then hands the events to the callback. send() just fills a queue, so its bytes leave
 * in a later step(). A failure is queued as a Closed event for step() to deliver, while close() by
 * the owner drops what is queued and reports nothing. SocketSet steps its members through weak
 * references, so the code that made a socket or server has to keep the shared_ptr.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/net/net.h"
#include "platform/net/net_internal.h"

namespace platform::net {

namespace {

// Bytes read past a line limit before the reader stops taking more from the kernel.
constexpr size_t kReadSlack = 64 * 1024;

std::string errnoText(int err) { return std::strerror(err); }

// Resolves host and port into one address; numeric hosts never touch a resolver.
bool resolve(const std::string& host, int port, bool passive, sockaddr_storage& out, socklen_t& len,
             std::string& error) {
    if (port < 0 || port > 65535) {
        error = "port out of range: " + std::to_string(port);
        return false;
    }
    std::string h = host;
    // An empty host means loopback for listeners too; "*" has to be given to listen on all IPv4
    // interfaces.
    if (h.empty() || h == "localhost") h = "127.0.0.1";
    if (h == "*") h = "0.0.0.0";
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    std::string service = std::to_string(port);
    addrinfo* list = nullptr;
    // Prefer IPv4, as the tools on the other side usually listen there.
    for (int family : {AF_INET, AF_INET6}) {
        hints.ai_family = family;
        // The first try accepts numeric addresses only; a name fails it and is looked up by the
        // second call, synchronously. The flag is set again here because the IPv4 pass may have
        // cleared it before the IPv6 pass.
        hints.ai_flags |= AI_NUMERICHOST;
        int rc = getaddrinfo(h.c_str(), service.c_str(), &hints, &list);
        if (rc != 0) {
            hints.ai_flags &= ~AI_NUMERICHOST;
            rc = getaddrinfo(h.c_str(), service.c_str(), &hints, &list);
        }
        if (rc == 0 && list) {
            std::memcpy(&out, list->ai_addr, list->ai_addrlen);
            len = static_cast<socklen_t>(list->ai_addrlen);
            freeaddrinfo(list);
            return true;
        }
        if (list) freeaddrinfo(list);
        list = nullptr;
        error = gai_strerror(rc);
    }
    error = "cannot resolve '" + host + "': " + error;
    return false;
}

void describe(const sockaddr_storage& addr, std::string& host, int& port) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf);
        port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf);
        port = ntohs(in6->sin6_port);
    } else {
        port = 0;
    }
    host = buf;
}

void setIntOption(int fd, int level, int name, int value) {
    if (setsockopt(fd, level, name, &value, sizeof value) != 0)
        detail::log(LogLevel::Debug, std::string("tcp: setsockopt failed: ") + errnoText(errno));
}

void applyOptions(int fd, const TcpOptions& o) {
    if (o.keepAlive) setIntOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    // Zero or less leaves the system's own buffer size in place.
    if (o.sendBufferBytes > 0) setIntOption(fd, SOL_SOCKET, SO_SNDBUF, o.sendBufferBytes);
    if (o.receiveBufferBytes > 0) setIntOption(fd, SOL_SOCKET, SO_RCVBUF, o.receiveBufferBytes);
}

TcpEvent connectedEvent() {
    TcpEvent ev;
    ev.type = TcpEvent::Type::Connected;
    return ev;
}

TcpError connectError(int err) {
    switch (err) {
        case ECONNREFUSED: return TcpError::Refused;
        case ETIMEDOUT: return TcpError::Timeout;
        default: return TcpError::Io;
    }
}

}  // namespace

const char* tcpStateName(TcpState state) {
    switch (state) {
        case TcpState::Connecting: return "connecting";
        case TcpState::Connected: return "connected";
        case TcpState::Closed: return "closed";
    }
    return "closed";
}

const char* tcpErrorName(TcpError error) {
    switch (error) {
        case TcpError::None: return "";
        case TcpError::Timeout: return "timeout";
        case TcpError::Refused: return "connection refused";
        case TcpError::BadAddress: return "bad address";
        case TcpError::PeerClosed: return "closed";
        case TcpError::LineTooLong: return "line too long";
        case TcpError::SendQueueFull: return "send queue full";
        case TcpError::Bind: return "bind failed";
        case TcpError::Listen: return "listen failed";
        case TcpError::Accept: return "accept failed";
        case TcpError::Io: return "socket error";
    }
    return "";
}

// --- TcpSocket ---------------------------------------------------------------------------------

TcpSocket::TcpSocket(Private, TcpOptions options) : options_(std::move(options)) {}

TcpSocket::~TcpSocket() {
    // Closes the descriptor without any event; unsent bytes in sendQueue_ are lost.
    if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<TcpSocket> TcpSocket::make(TcpOptions options) {
    // Read before options is moved from on the next line.
    bool autoStep = options.autoStep;
    auto s = std::make_shared<TcpSocket>(Private{}, std::move(options));
    // The set keeps a weak reference, so this does not keep the socket alive: if the caller drops
    // the returned pointer, the connection closes.
    if (autoStep) sockets().add(s);
    return s;
}

double TcpSocket::now() const { return options_.clock ? options_.clock() : clockMs(); }

// Returns a socket even on failure, never nullptr. The callback is not run from here: a bad
// address or an immediate refusal waits in queued_ as a Closed event until the first step(), so
// the caller can store the pointer before hearing of the outcome.
std::shared_ptr<TcpSocket> TcpSocket::connect(const std::string& host, int port, TcpOptions options,
                                              EventFn onEvent) {
    auto s = make(std::move(options));
    s->onEvent_ = std::move(onEvent);
    // Taken before the address is resolved, so a slow name lookup counts towards connectTimeoutMs.
    s->startMs_ = s->now();
    s->state_ = TcpState::Connecting;

    sockaddr_storage addr{};
    socklen_t len = 0;
    std::string why;
    if (port <= 0 || !resolve(host, port, false, addr, len, why)) {
        if (port <= 0) why = "port out of range: " + std::to_string(port);
        s->fail(TcpError::BadAddress, why);
        return s;
    }
    int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        s->fail(TcpError::Io, errnoText(errno));
        return s;
    }
    s->fd_ = fd;
    // Has to come before connect(): the receive buffer size affects the TCP window scale, which is
    // settled in the handshake.
    applyOptions(fd, s->options_);
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        s->state_ = TcpState::Connected;
        s->fillRemote();
        // A connect that succeeds at once skips finishConnect(), so its Connected event is queued
        // here.
        s->queued_.push_back(connectedEvent());
    } else if (errno != EINPROGRESS) {
        int err = errno;
        s->fail(connectError(err), errnoText(err));
    }
    detail::log(LogLevel::Debug, "tcp: " + std::string(tcpStateName(s->state_)) + " to " + host + ":" +
                                     std::to_string(port));
    return s;
}

// Closes the descriptor, drops unsent bytes and queues a Closed event, without calling the
// callback. Callers pass the text of errno as an argument, so it is captured before ::close() can
// change errno. input_ is left alone; step() gets here at end of stream only when it is empty.
void TcpSocket::fail(TcpError error, std::string text) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = TcpState::Closed;
    lastError_ = error;
    lastErrorText_ = text;
    sendQueue_.clear();
    sendOffset_ = 0;
    TcpEvent ev;
    ev.type = TcpEvent::Type::Closed;
    ev.error = error;
    ev.errorText = std::move(text);
    queued_.push_back(std::move(ev));
}

void TcpSocket::fillRemote() {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &len) == 0) describe(peer, remoteAddress_, remotePort_);
}

int TcpSocket::localPort() const {
    if (fd_ < 0) return 0;
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) != 0) return 0;
    std::string host;
    int port = 0;
    describe(local, host, port);
    return port;
}

// Waits up to waitMs milliseconds; 0 just looks. poll() reports POLLERR and POLLHUP without being
// asked for them. A closed socket, a timeout or a poll error gives a result with nothing set.
Readiness TcpSocket::ready(int waitMs) const {
    Readiness r;
    if (fd_ < 0) return r;
    pollfd p{fd_, POLLIN | POLLOUT, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, waitMs);
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) return r;
    r.readable = (p.revents & POLLIN) != 0;
    r.writable = (p.revents & POLLOUT) != 0;
    r.hangup = (p.revents & (POLLERR | POLLHUP)) != 0;
    return r;
}

// A non-blocking connect shows its end as writability or an error condition, and SO_ERROR then
// tells which: 0 means connected, another code is the reason for failure. EINPROGRESS and EALREADY
// mean it is still going on, so control falls through to the timeout test.
void TcpSocket::finishConnect() {
    Readiness r = ready(0);
    if (r.writable || r.hangup) {
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err == 0) {
            state_ = TcpState::Connected;
            fillRemote();
            queued_.push_back(connectedEvent());
            detail::log(LogLevel::Debug, "tcp: connected to " + remoteAddress_ + ":" + std::to_string(remotePort_));
            return;
        }
        if (err != EINPROGRESS && err != EALREADY) {
            fail(connectError(err), errnoText(err));
            return;
        }
    }
    // With a limit of 5000 ms, a connect still open at exactly 5000 gets another step; past that
    // it fails.
    if (now() - startMs_ > options_.connectTimeoutMs) {
        detail::log(LogLevel::Info, "tcp: connect timed out");
        fail(TcpError::Timeout, "timeout");
    }
}

bool TcpSocket::send(std::string_view bytes) {
    // Bytes are accepted while still connecting; step() starts to flush them once the state is
    // Connected.
    if (state_ == TcpState::Closed || eof_) return false;
    if (bytes.empty()) return true;
    // All or nothing, so a message is never queued in part: with a limit of 100 and 90 bytes
    // pending, 10 more fit and 11 are refused. A refusal sets lastError_ but leaves the connection
    // open and queues no event.
    if (pendingSendBytes() + bytes.size() > options_.maxSendQueueBytes) {
        lastError_ = TcpError::SendQueueFull;
        lastErrorText_ = tcpErrorName(TcpError::SendQueueFull);
        detail::log(LogLevel::Warning, "tcp: send queue full, dropped " + std::to_string(bytes.size()) + " bytes");
        return false;
    }
    // Drop what has gone out before growing the queue.
    if (sendOffset_ > 0 && sendOffset_ * 2 >= sendQueue_.size()) {
        // Moving the rest to the front costs a copy, so it waits until at least half has gone out:
        // in a queue of 1000 bytes an offset of 400 leaves it alone, 500 triggers the erase.
        sendQueue_.erase(0, sendOffset_);
        sendOffset_ = 0;
    }
    sendQueue_.append(bytes);
    return true;
}

void TcpSocket::flush() {
    while (sendOffset_ < sendQueue_.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE; without it SIGPIPE would
        // end the process by default.
        ssize_t n = ::send(fd_, sendQueue_.data() + sendOffset_, sendQueue_.size() - sendOffset_,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sendOffset_ += static_cast<size_t>(n);
            bytesSent_ += static_cast<uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The kernel buffer is full: sendOffset_ keeps the position and the next step() goes on
        // from there.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // EPIPE, ECONNRESET, ...: the peer is gone.
        eof_ = true;
        eofError_ = TcpError::PeerClosed;
        eofText_ = n < 0 ? errnoText(errno) : "closed";
        sendQueue_.clear();
        sendOffset_ = 0;
        return;
    }
    if (sendOffset_ == sendQueue_.size()) {
        sendQueue_.clear();
        sendOffset_ = 0;
    }
}

void TcpSocket::readAvailable() {
    // Bounds input_ whatever the peer sends: with maxLineBytes 1000 reading stops at 66536
    // buffered bytes. The rest stays in the kernel, where TCP flow control slows the sender, until
    // cutLines() has made room.
    const size_t cap = options_.maxLineBytes + kReadSlack;
    char buf[16 * 1024];
    while (!eof_ && input_.size() < cap) {
        size_t want = std::min(sizeof buf, cap - input_.size());
        ssize_t n = ::recv(fd_, buf, want, MSG_DONTWAIT);
        if (n > 0) {
            input_.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            eof_ = true;
            eofError_ = TcpError::PeerClosed;
            eofText_ = "closed";
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        eof_ = true;
        eofError_ = errno == ECONNRESET ? TcpError::PeerClosed : TcpError::Io;
        eofText_ = errnoText(errno);
    }
}

// Turns input_ into Line events without calling anyone. maxLinesPerStep bounds the events made per
// call, 0 meaning no bound, and lines beyond it stay in input_ for later steps. Skipping the tail
// of an overlong line does not count towards that bound.
void TcpSocket::cutLines(std::vector<TcpEvent>& out) {
    const size_t limit = options_.maxLinesPerStep;
    const size_t max = options_.maxLineBytes;
    size_t lines = 0;
    size_t pos = 0;  // start of the unread part of input_
    auto emit = [&](std::string_view raw, bool truncated, bool unterminated) {
        TcpEvent ev;
        ev.type = TcpEvent::Type::Line;
        ev.line.reserve(raw.size());
        // Drops '\r' anywhere in the line, not just before '\n', and the length limit applies to
        // what remains.
        for (char c : raw)
            if (c != '\r') ev.line.push_back(c);
        if (ev.line.size() > max) {
            ev.line.resize(max);
            truncated = true;
        }
        ev.truncated = truncated;
        ev.unterminated = unterminated;
        if (truncated) {
            ev.error = TcpError::LineTooLong;
            ev.errorText = tcpErrorName(TcpError::LineTooLong);
            detail::log(LogLevel::Warning, "tcp: line longer than " + std::to_string(max) + " bytes cut");
        }
        out.push_back(std::move(ev));
        ++lines;
    };
    while (limit == 0 || lines < limit) {
        // This view points into input_, so the buffer must not change inside the loop; consumed
        // bytes are erased once, after it.
        std::string_view rest(input_.data() + pos, input_.size() - pos);
        size_t nl = rest.find('\n');
        // The start of this line was already delivered as truncated, perhaps in an earlier step,
        // so its bytes are thrown away up to and including the next '\n'.
        if (dropping_) {
            if (nl == std::string_view::npos) {
                pos = input_.size();
                break;
            }
            pos += nl + 1;
            dropping_ = false;
            continue;
        }
        if (nl != std::string_view::npos) {
            emit(rest.substr(0, nl), false, false);
            pos += nl + 1;
            continue;
        }
        size_t bytes = rest.size() - static_cast<size_t>(std::count(rest.begin(), rest.end(), '\r'));
        // With a limit of 4, "abcdef" without a line end is delivered as "abcd", marked truncated,
        // and dropping_ is set. If "gh\nij\n" arrives later, "gh" is skipped and "ij" is the next
        // line. Without the flag "gh" would look like a line of its own.
        if (bytes > max) {
            // No line end in sight: deliver the cut line now and skip to the next "\n".
            emit(rest, true, false);
            pos = input_.size();
            dropping_ = true;
            continue;
        }
        if (eof_ && bytes > 0) {
            emit(rest, false, true);
            pos = input_.size();
        }
        break;
    }
    input_.erase(0, pos);
}

size_t TcpSocket::step() {
    auto self = shared_from_this();  // a callback may drop the last other reference
    if (state_ == TcpState::Connecting && fd_ >= 0) finishConnect();
    if (state_ == TcpState::Connected && fd_ >= 0 && !eof_) {
        flush();
        // Without a callback nothing is read: the bytes wait in the kernel, none are lost.
        if (!eof_ && onEvent_) readAvailable();
    }
    if (!onEvent_) return 0;

    std::deque<TcpEvent> events;
    // Takes the queue over whole, so events queued while callbacks run wait for the next step.
    // Lines are appended after it, which puts Connected before the first line.
    events.swap(queued_);
    if (state_ == TcpState::Connected) {
        std::vector<TcpEvent> lines;
        cutLines(lines);
        for (auto& ev : lines) events.push_back(std::move(ev));
        // The close waits until the buffered lines are out. With maxLinesPerStep 2 and five full
        // lines buffered at end of stream, three steps deliver 2, 2, and 1 plus Closed. fail()
        // runs before delivery, so callbacks for the last lines already see the socket as Closed.
        if (eof_ && input_.empty()) {
            detail::log(LogLevel::Info, "tcp: connection to " + remoteAddress_ + ":" + std::to_string(remotePort_) +
                                            " closed (" + eofText_ + ")");
            fail(eofError_, eofText_);
            events.push_back(std::move(queued_.back()));
            queued_.clear();
        }
    }

    size_t delivered = 0;
    const uint64_t closes = closeCount_;
    while (!events.empty()) {
        // close() cannot reach the local events list, so its counter tells that it was called.
        // state_ would not do: it is already Closed when the last lines and the Closed event of a
        // finished stream are being delivered.
        if (closeCount_ != closes) return delivered;  // closed by a callback: the rest is dropped
        if (!onEvent_) {
            // The callback was taken away: keep the rest for the next one.
            for (auto it = events.rbegin(); it != events.rend(); ++it) queued_.push_front(std::move(*it));
            return delivered;
        }
        TcpEvent ev = std::move(events.front());
        events.pop_front();
        // A copy, because the callback may replace or clear onEvent_ while it is running.
        EventFn cb = onEvent_;
        cb(*this, ev);
        ++delivered;
    }
    return delivered;
}

// A failed socket whose Closed event is not yet delivered is not finished, so SocketSet goes on
// stepping it.
bool TcpSocket::finished() const { return state_ == TcpState::Closed && queued_.empty(); }

// Drops unsent bytes, unread input and waiting events, and queues no Closed event. Raising
// closeCount_ also stops a step() that is delivering at that moment. It can be called again: a
// socket that had already failed keeps its lastError_.
void TcpSocket::close() {
    ++closeCount_;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (state_ != TcpState::Closed) {
        detail::log(LogLevel::Debug, "tcp: closed by owner");
        lastError_ = TcpError::None;
        lastErrorText_.clear();
    }
    state_ = TcpState::Closed;
    sendQueue_.clear();
    sendOffset_ = 0;
    input_.clear();
    queued_.clear();
    eof_ = false;
    dropping_ = false;
}

// --- TcpServer ---------------------------------------------------------------------------------

TcpServer::TcpServer(Private, TcpServerOptions options) : options_(std::move(options)) {}

TcpServer::~TcpServer() {
    if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<TcpServer> TcpServer::create(TcpServerOptions options, AcceptFn onAccept) {
    auto s = std::make_shared<TcpServer>(Private{}, std::move(options));
    s->onAccept_ = std::move(onAccept);
    return s;
}

void TcpServer::fail(TcpError error, std::string text) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    lastError_ = error;
    lastErrorText_ = std::move(text);
    detail::log(LogLevel::Warning, std::string("tcp server: ") + tcpErrorName(error) + ": " + lastErrorText_);
}

bool TcpServer::listen(const std::string& address, int port) {
    // Listening again replaces the earlier listener, even when the new attempt then fails.
    close();
    lastError_ = TcpError::None;
    lastErrorText_.clear();
    sockaddr_storage addr{};
    socklen_t len = 0;
    std::string why;
    if (!resolve(address, port, true, addr, len, why)) {
        fail(TcpError::BadAddress, why);
        return false;
    }
    fd_ = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        fail(TcpError::Bind, errnoText(errno));
        return false;
    }
    setIntOption(fd_, SOL_SOCKET, SO_REUSEADDR, 1);
    // Accepted sockets inherit the listener's receive buffer, which sets the window at handshake.
    if (options_.connection.receiveBufferBytes > 0)
        setIntOption(fd_, SOL_SOCKET, SO_RCVBUF, options_.connection.receiveBufferBytes);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
        fail(TcpError::Bind, errnoText(errno));
        return false;
    }
    sockaddr_storage bound{};
    socklen_t blen = sizeof bound;
    // Port 0 lets the system choose, so the real port is read back into port_.
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &blen) == 0) describe(bound, address_, port_);
    if (::listen(fd_, options_.backlog) != 0) {
        fail(TcpError::Listen, errnoText(errno));
        return false;
    }
    detail::log(LogLevel::Info, "tcp server: listening on " + address_ + ":" + std::to_string(port_));
    // Listening again does not register the server twice, as SocketSet::add() skips one it already
    // holds.
    if (options_.autoStep) sockets().add(shared_from_this());
    return true;
}

size_t TcpServer::step() {
    auto self = shared_from_this();
    size_t accepted = 0;
    // fd_ is tested on each round because the accept callback may close the server. A
    // maxAcceptsPerStep of 0 accepts until none is waiting.
    while (fd_ >= 0 && (options_.maxAcceptsPerStep == 0 || accepted < options_.maxAcceptsPerStep)) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        int c = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c < 0) {
            // These concern a single call or a connection given up before it was accepted, so the
            // next one is tried. Other errors end the loop and leave the listener open for the
            // next step.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                lastError_ = TcpError::Accept;
                lastErrorText_ = errnoText(errno);
                detail::log(LogLevel::Warning, "tcp server: accept failed: " + lastErrorText_);
            }
            break;
        }
        // An accepted socket starts out Connected with no Connected event queued. No event
        // callback is set here, so its bytes stay in the kernel until one is installed.
        auto s = TcpSocket::make(options_.connection);
        s->fd_ = c;
        s->state_ = TcpState::Connected;
        s->startMs_ = s->now();
        applyOptions(c, s->options_);
        describe(peer, s->remoteAddress_, s->remotePort_);
        detail::log(LogLevel::Info, "tcp server: accepted " + s->remoteAddress_ + ":" + std::to_string(s->remotePort_));
        ++accepted;
        if (onAccept_) {
            AcceptFn cb = onAccept_;
            cb(*this, std::move(s));
        } else {
            // s is the only owner here, so leaving this round of the loop destroys the socket and
            // closes its descriptor.
            detail::log(LogLevel::Warning, "tcp server: no one takes accepted connections; closed");
        }
    }
    return accepted;
}

void TcpServer::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// --- SocketSet ---------------------------------------------------------------------------------

void SocketSet::add(const std::shared_ptr<Steppable>& item) {
    if (!item) return;
    // Neither reference ordering before the other means they share an owner, so the item is
    // already present; this needs no lock().
    for (const auto& w : items_)
        if (!w.owner_before(item) && !item.owner_before(w)) return;
    items_.push_back(item);
}

size_t SocketSet::step() {
    // Callbacks may add sockets, which would invalidate iterators into items_. Walking a copy
    // avoids that, and a socket added meanwhile gets its first step on the next call.
    std::vector<std::weak_ptr<Steppable>> snapshot = items_;
    size_t delivered = 0;
    for (auto& w : snapshot)
        if (auto s = w.lock()) delivered += s->step();
    // Runs after the pass, so a socket that delivered its Closed event just now leaves the set in
    // the same call.
    std::erase_if(items_, [](const std::weak_ptr<Steppable>& w) {
        auto s = w.lock();
        return !s || s->finished();
    });
    return delivered;
}

size_t SocketSet::size() const {
    return static_cast<size_t>(std::count_if(items_.begin(), items_.end(),
                                             [](const std::weak_ptr<Steppable>& w) { return !w.expired(); }));
}

// Forgets the members without closing them; their owners can still step them directly.
void SocketSet::clear() { items_.clear(); }

SocketSet& sockets() {
    static SocketSet set;
    return set;
}

}  // namespace platform::net
