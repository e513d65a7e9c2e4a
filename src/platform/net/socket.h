#pragma once
// TCP client and server sockets, stepped from the frame loop (the developer tools use them).
//
// Nothing blocks and nothing runs on another thread. A socket does its work in `step()`: it
// finishes a connect (or times it out), sends what the send queue holds as far as the kernel takes
// it (the rest waits for later steps), reads what has arrived and cuts it into lines, and delivers
// its events to its callback from inside that call. Sockets made with `autoStep` (the default)
// are stepped by `sockets().step()`, which the frame step calls once per frame; an owner may also
// call `step()` itself.
//
// Lines end at "\n"; every "\r" is dropped; other bytes are passed through as they are (no text
// decoding). A line longer than `maxLineBytes` is delivered cut to that length with `truncated`
// set, and the rest of it up to its "\n" is dropped. When the peer goes away the socket delivers
// the lines that had arrived, then one Closed event, and is closed from then on. Closing a socket
// yourself (`close()` or dropping the last reference) delivers nothing.
//
// Host names other than numeric addresses and "localhost" are resolved synchronously.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

enum class TcpState { Connecting, Connected, Closed };
const char* tcpStateName(TcpState state);  // "connecting", "connected", "closed"

enum class TcpError {
    None,
    Timeout,        // "timeout": the connect took longer than connectTimeoutMs
    Refused,        // "connection refused"
    BadAddress,     // "bad address": unparsable or unresolvable host, port out of range
    PeerClosed,     // "closed": the peer closed or reset the connection
    LineTooLong,    // "line too long" (on a truncated line; the socket stays open)
    SendQueueFull,  // "send queue full" (the send was refused; the socket stays open)
    Bind,           // server: bind failed
    Listen,         // server: listen failed
    Accept,         // server: accept failed
    Io,             // any other socket failure
};
const char* tcpErrorName(TcpError error);

struct TcpEvent {
    enum class Type { Connected, Line, Closed };
    Type type = Type::Line;
    std::string line;           // Line: the bytes, without line end and "\r"
    bool truncated = false;     // Line: cut at maxLineBytes
    bool unterminated = false;  // Line: the peer closed before this line's "\n"
    TcpError error = TcpError::None;  // Closed: why; Line: LineTooLong when truncated
    std::string errorText;            // the system's reason where there is one
};

struct TcpOptions {
    double connectTimeoutMs = 7000;
    bool keepAlive = true;
    size_t maxLineBytes = 64 * 1024;
    size_t maxLinesPerStep = 0;               // 0 = every complete line
    size_t maxSendQueueBytes = size_t(8) << 20;  // a send that would exceed it is refused
    int sendBufferBytes = 0;                  // SO_SNDBUF when > 0
    int receiveBufferBytes = 0;               // SO_RCVBUF when > 0
    bool autoStep = true;                     // stepped by sockets()
    std::function<double()> clock;            // milliseconds; net::clockMs() when empty
};

// Readiness of a socket, as a zero-timeout poll reports it.
struct Readiness {
    bool readable = false;
    bool writable = false;
    bool hangup = false;  // error or hang-up
};

class Steppable {
public:
    virtual ~Steppable() = default;
    // Does the object's pending work and delivers its events; returns the number delivered.
    virtual size_t step() = 0;
    // True once stepping can never do anything again.
    virtual bool finished() const = 0;
};

class TcpSocket final : public Steppable, public std::enable_shared_from_this<TcpSocket> {
public:
    using EventFn = std::function<void(TcpSocket&, const TcpEvent&)>;

    // Starts a non-blocking connect. Always returns a socket: one that failed at once (bad
    // address, refused) is already Closed with lastError() set and reports Closed on its first step.
    static std::shared_ptr<TcpSocket> connect(const std::string& host, int port, TcpOptions options = {},
                                              EventFn onEvent = {});
    ~TcpSocket() override;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Events wait (and lines stay unread) while no callback is set.
    void setOnEvent(EventFn onEvent) { onEvent_ = std::move(onEvent); }

    // Queues bytes to send (allowed while connecting). False when the socket is closed or the
    // queue would exceed maxSendQueueBytes.
    bool send(std::string_view bytes);

    size_t step() override;
    bool finished() const override;
    // Closes at once, dropping unsent bytes and undelivered events.
    void close();

    TcpState state() const { return state_; }
    TcpError lastError() const { return lastError_; }
    const std::string& lastErrorText() const { return lastErrorText_; }
    size_t pendingSendBytes() const { return sendQueue_.size() - sendOffset_; }
    uint64_t bytesSent() const { return bytesSent_; }
    const std::string& remoteAddress() const { return remoteAddress_; }
    int remotePort() const { return remotePort_; }
    int localPort() const;
    // Polls the socket with the given wait (0 from the frame loop).
    Readiness ready(int waitMs = 0) const;
    int nativeHandle() const { return fd_; }

private:
    friend class TcpServer;
    struct Private {};

public:
    TcpSocket(Private, TcpOptions options);  // made only by connect() and TcpServer

private:
    static std::shared_ptr<TcpSocket> make(TcpOptions options);
    void fail(TcpError error, std::string text);
    void finishConnect();
    void flush();
    void readAvailable();
    void cutLines(std::vector<TcpEvent>& out);
    void fillRemote();
    double now() const;

    TcpOptions options_;
    EventFn onEvent_;
    int fd_ = -1;
    TcpState state_ = TcpState::Closed;
    TcpError lastError_ = TcpError::None;
    std::string lastErrorText_;
    double startMs_ = 0;
    std::string sendQueue_;
    size_t sendOffset_ = 0;
    uint64_t bytesSent_ = 0;
    std::string input_;
    bool dropping_ = false;  // discarding the rest of a too-long line
    bool eof_ = false;       // the peer is gone; deliver what is buffered, then Closed
    TcpError eofError_ = TcpError::PeerClosed;
    std::string eofText_;
    std::deque<TcpEvent> queued_;  // events raised outside a step, or left by a removed callback
    uint64_t closeCount_ = 0;
    std::string remoteAddress_;
    int remotePort_ = 0;
};

struct TcpServerOptions {
    int backlog = 16;
    size_t maxAcceptsPerStep = 0;  // 0 = every waiting connection
    TcpOptions connection;         // options of accepted sockets
    bool autoStep = true;          // stepped by sockets()
};

class TcpServer final : public Steppable, public std::enable_shared_from_this<TcpServer> {
public:
    // Receives each accepted socket: already Connected, so it delivers no Connected event. Set its
    // callback here and keep the pointer: a socket nobody holds is closed.
    using AcceptFn = std::function<void(TcpServer&, std::shared_ptr<TcpSocket>)>;

    static std::shared_ptr<TcpServer> create(TcpServerOptions options = {}, AcceptFn onAccept = {});
    ~TcpServer() override;
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    void setOnAccept(AcceptFn onAccept) { onAccept_ = std::move(onAccept); }

    // Binds (127.0.0.1 when the address is empty) and listens; port 0 lets the system choose.
    // False with lastError() Bind, Listen or BadAddress and the reason in lastErrorText().
    bool listen(const std::string& address = "127.0.0.1", int port = 0);
    size_t step() override;
    bool finished() const override { return fd_ < 0; }
    void close();

    bool isListening() const { return fd_ >= 0; }
    const std::string& address() const { return address_; }  // bound address
    int port() const { return port_; }                        // bound port
    TcpError lastError() const { return lastError_; }
    const std::string& lastErrorText() const { return lastErrorText_; }

private:
    struct Private {};

public:
    TcpServer(Private, TcpServerOptions options);

private:
    void fail(TcpError error, std::string text);

    TcpServerOptions options_;
    AcceptFn onAccept_;
    int fd_ = -1;
    std::string address_;
    int port_ = 0;
    TcpError lastError_ = TcpError::None;
    std::string lastErrorText_;
};

// The sockets stepped once per frame. Holds them weakly: a socket is dropped from the set when
// it dies or has finished.
class SocketSet {
public:
    void add(const std::shared_ptr<Steppable>& item);
    // Steps every member (members added during the step wait for the next one); returns the
    // number of events delivered.
    size_t step();
    size_t size() const;
    void clear();

private:
    std::vector<std::weak_ptr<Steppable>> items_;
};

SocketSet& sockets();

}  // namespace platform::net
