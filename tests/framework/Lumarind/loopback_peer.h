#pragma once
// The other end of the developer tools' connections, written with plain POSIX sockets on
// 127.0.0.1 so that it shares no code with what it tests.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "support/real_time.h"

namespace loopback {

inline sockaddr_in address(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

inline int localPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// Steps engine frames until done() holds; false when the guard (far above any real wait) runs out.
template <class Done>
bool framesUntil(Done&& done, std::chrono::milliseconds guard = testsupport::kRealBound) {
    return testsupport::waitFor(done, [] { platform::engine().stepFrame(); }, guard);
}

// One connection: non-blocking reads into a buffer, cut into lines on "\n" (a "\r" before it
// dropped).
struct Conn {
    int fd = -1;
    std::string in;
    bool eof = false;

    Conn() = default;
    explicit Conn(int f) : fd(f) {
        if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    Conn(Conn&& o) noexcept : fd(o.fd), in(std::move(o.in)), eof(o.eof) { o.fd = -1; }
    Conn& operator=(Conn&& o) noexcept {
        if (this != &o) {
            close();
            fd = o.fd;
            in = std::move(o.in);
            eof = o.eof;
            o.fd = -1;
        }
        return *this;
    }
    ~Conn() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool open() const { return fd >= 0; }

    // Takes what has arrived.
    void pump() {
        char buf[65536];
        while (fd >= 0) {
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                in.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) eof = true;
            break;
        }
    }
    // Complete lines so far, without line ends.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        size_t start = 0;
        for (;;) {
            size_t nl = in.find('\n', start);
            if (nl == std::string::npos) break;
            std::string line = in.substr(start, nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(std::move(line));
            start = nl + 1;
        }
        return out;
    }
    // Writes all of it (the other side is stepped meanwhile, so it never waits on us).
    bool write(const std::string& bytes) {
        size_t off = 0;
        // real time: the other side reads when it reads; the bound only stops a hang
        auto end = std::chrono::steady_clock::now() + testsupport::kRealBound;
        while (off < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                off += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() > end) return false;  // real time: as above
            platform::engine().stepFrame();
        }
        return true;
    }
    // Waits (stepping frames) until the other side has closed.
    bool waitClosed() {
        return framesUntil([&] {
            pump();
            return eof;
        });
    }
};

// A listening socket on 127.0.0.1 (port chosen by the system).
struct Server {
    int fd = -1;
    int port = 0;
    explicit Server(int backlog = 8, bool listening = true) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = address(0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        if (listening) ::listen(fd, backlog);
        port = localPort(fd);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // Accepts one connection, stepping frames while none is waiting.
    Conn accept() {
        Conn c;
        framesUntil([&] {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) c = Conn(::accept(fd, nullptr, nullptr));
            return c.open();
        });
        return c;
    }
};

// A client connection to 127.0.0.1:port (blocking connect; loopback answers at once).
inline Conn connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = address(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return Conn();
    }
    return Conn(fd);
}

// A port that was free a moment ago.
inline int freePort() {
    Server s;
    return s.port;
}

// A listener whose backlog is full and which never accepts: a new connection's handshake is
// dropped, so connecting to it never completes. Holds the connections that filled it.
struct SilentServer {
    Server server{0};
    std::vector<int> fillers;
    bool full = false;
    SilentServer() {
        for (int i = 0; i < 8 && !full; ++i) {
            int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a = address(server.port);
            ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(f);
            pollfd p{f, POLLOUT, 0};
            if (::poll(&p, 1, 200) == 0) full = true;  // this one hangs: the backlog is full
        }
    }
    ~SilentServer() {
        for (int f : fillers) ::close(f);
    }
    int port() const { return server.port; }
};

}  // namespace loopback
