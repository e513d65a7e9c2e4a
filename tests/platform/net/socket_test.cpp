// TCP sockets on loopback, stepped as the frame loop steps them.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/types.h>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/net/net_test_util.h"
#include "platform/net/socket.h"

using namespace platform::net;
using Type = TcpEvent::Type;

namespace {

// The port is narrowed to 16 bits and put in network byte order. Port 0 asks the kernel to pick a
// free port at bind time, which boundPort() then reads back.
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// Asks the kernel which port the socket really has, which is how a bind to port 0 becomes a number
// a client can connect to. The address starts zeroed, so the result is 0 if getsockname() fails.
int boundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A plain blocking peer on 127.0.0.1, written without the code under test.
struct RawListener {
    int fd = -1;
    int port = 0;
    // With listening set to false the port is taken but nothing accepts on it, so a connect to it
    // is refused while no other process can claim it.
    explicit RawListener(int backlog = 8, bool listening = true) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        // On failure port stays 0, and the descriptor is still closed by the destructor.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        if (listening) ::listen(fd, backlog);
        port = boundPort(fd);
    }
    // Blocks until a connection is queued. The kernel finishes handshakes from the backlog, so a
    // test can connect first and accept afterwards on the same thread.
    int accept() const { return ::accept(fd, nullptr, nullptr); }
    ~RawListener() { ::close(fd); }
};

// Loops because send() may take part of the buffer. The call blocks when the kernel's buffers are
// full and nothing reads meanwhile, so use it for short strings and feed() for large ones.
void writeAll(int fd, const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test program.
        ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        off += static_cast<size_t>(n);
    }
}

// Writes everything from a peer while stepping the reader, so neither side waits on the other.
void feed(int fd, const std::string& bytes, TcpSocket& reader) {
    size_t off = 0;
    while (off < bytes.size()) {
        // MSG_DONTWAIT makes this one call non-blocking on an otherwise blocking socket. A full
        // buffer then comes back as EAGAIN, and the loop can step the reader to make room.
        ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            off += static_cast<size_t>(n);
        } else {
            // Any other error is a real failure. A fatal assertion in a helper returns from the
            // helper alone, so the calling test carries on and fails in its later checks.
            ASSERT_TRUE(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
            reader.ready(5);
            reader.step();
        }
    }
}

struct Recorder {
    std::vector<TcpEvent> events;
    TcpSocket::EventFn callback() {
        // The callback holds a raw pointer to this recorder, so the recorder must stay in place
        // and alive for as long as a socket may still call it. Each event is copied, which lets
        // tests look at it after the step.
        return [this](TcpSocket&, const TcpEvent& e) { events.push_back(e); };
    }
    // Text of the Line events in arrival order. Truncated and unterminated lines are included, and
    // blank lines appear as empty strings.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.type == Type::Line) out.push_back(e.line);
        return out;
    }
    size_t count(Type t) const {
        size_t n = 0;
        for (const auto& e : events) n += e.type == t;
        return n;
    }
};

// Options for sockets that a test steps by hand, so that it decides exactly when reads, writes and
// timeouts are handled.
TcpOptions manual() {
    TcpOptions o;
    o.autoStep = false;
    return o;
}

class SocketTest : public ::testing::Test {
protected:
    // Runs after the test body, when its locals are already destroyed, and empties the shared
    // registry so that no socket is carried into the next test.
    void TearDown() override { sockets().clear(); }

    // Connects a client to a raw listener and returns the peer's end of the connection.
    int connectPair(RawListener& listener, std::shared_ptr<TcpSocket>& client, Recorder& rec,
                    TcpOptions options = manual()) {
        client = TcpSocket::connect("127.0.0.1", listener.port, options, rec.callback());
        int peer = listener.accept();
        // A non-fatal check, because gtest's ASSERT macros can't be used in a function that
        // returns a value. Callers that need the descriptor assert on it again.
        EXPECT_GE(peer, 0);
        // Waits for the Connected event itself, so callers start with exactly that event recorded.
        EXPECT_TRUE(nettest::stepUntil([&] { client->step(); }, [&] { return rec.count(Type::Connected) == 1; }));
        return peer;
    }

    // Steps the client until the peer's bytes are in (the peer has closed), then a few more times.
    void drain(TcpSocket& client, Recorder& rec) {
        EXPECT_TRUE(nettest::stepUntil([&] { client.step(); }, [&] { return rec.count(Type::Closed) > 0; }));
        // Once Closed has been delivered, further steps must have nothing left to report.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(client.step(), 0u);
    }
};

TEST_F(SocketTest, LinesArriveWholeAndInOrderAcrossPartialSends) {
    std::shared_ptr<TcpSocket> accepted;
    Recorder serverSide;
    TcpServerOptions so;
    // Small buffers here and on the client make the kernel take the data in portions, so lines get
    // split at arbitrary places between reads.
    so.connection.receiveBufferBytes = 4096;
    auto server = TcpServer::create(so, [&](TcpServer&, std::shared_ptr<TcpSocket> s) {
        // Keeps the accepted connection alive beyond the callback and attaches the recorder before
        // any of its lines are read.
        accepted = s;
        accepted->setOnEvent(serverSide.callback());
    });
    ASSERT_TRUE(server->listen());
    EXPECT_EQ(server->address(), "127.0.0.1");
    ASSERT_GT(server->port(), 0);

    TcpOptions co;
    co.sendBufferBytes = 4096;
    Recorder clientSide;
    auto client = TcpSocket::connect("127.0.0.1", server->port(), co, clientSide.callback());
    ASSERT_NE(client->state(), TcpState::Closed) << client->lastErrorText();

    int keepAlive = 0;
    socklen_t len = sizeof keepAlive;
    ASSERT_EQ(getsockopt(client->nativeHandle(), SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &len), 0);
    // Any non-zero value means the option is on, so the test doesn't compare with 1.
    EXPECT_NE(keepAlive, 0);

    const int kLines = 20000;
    std::string expectedLast;
    for (int i = 0; i < kLines; ++i) {
        std::string line = "line " + std::to_string(i) + " " + std::string(i % 97, char('a' + i % 26));
        // Queued before the client has been stepped even once. Together the lines come to
        // 1,208,179 bytes with their line ends, far more than the 4096-byte buffers asked for.
        ASSERT_TRUE(client->send(line + "\r\n"));
        expectedLast = line;
    }
    // Nothing is read yet: after one step most of the queue must still wait.
    ASSERT_TRUE(nettest::stepUntil([&] { client->step(); }, [&] { return client->state() == TcpState::Connected; }));
    client->step();
    EXPECT_GT(client->bytesSent(), 0u);
    EXPECT_GT(client->pendingSendBytes(), 0u);

    // From here the registry steps both ends, which works because neither side turned autoStep
    // off. Until now the client was stepped alone, so the server had accepted nothing.
    ASSERT_TRUE(nettest::stepUntil([] { sockets().step(); },
                                   [&] { return serverSide.count(Type::Line) == size_t(kLines); }));
    EXPECT_EQ(client->pendingSendBytes(), 0u);
    std::vector<std::string> got = serverSide.lines();
    for (int i = 0; i < kLines; ++i) {
        std::string expected = "line " + std::to_string(i) + " " + std::string(i % 97, char('a' + i % 26));
        ASSERT_EQ(got[i], expected) << "line " << i;
    }
    // The longest line is 107 bytes: "line ", five digits, a space and 96 letters. The default
    // line limit must leave room for it.
    for (const auto& e : serverSide.events) EXPECT_FALSE(e.truncated);
    EXPECT_EQ(accepted->remoteAddress(), "127.0.0.1");
    EXPECT_EQ(accepted->remotePort(), client->localPort());
    EXPECT_EQ(client->remotePort(), server->port());
}

// The peer writes fragments, stepping between them, then closes.
TEST_F(SocketTest, LineCutting) {
    // One conversation with the peer: each fragment is written and stepped separately, and
    // truncated holds one flag per expected line. lastUnterminated tells whether the final line
    // was ended by the close instead of a newline.
    struct Case {
        const char* name;
        size_t maxLineBytes;
        std::vector<std::string> fragments;
        std::vector<std::string> lines;
        std::vector<bool> truncated;
        bool lastUnterminated;
    };
    // The length is given because the text contains a zero byte. Without it the string would end
    // there, after two bytes.
    const std::string binary("\xff\xfe\0z\x80", 5);
    // The line limit is inclusive and counts bytes other than CR: "ab\r\r\rcd\r\n" holds four such
    // bytes and passes a limit of 4 whole. A longer line is reported once, cut to the limit, and
    // the rest is skipped up to its newline. With a limit of 16, 40 a's, 40 b's and 30 c's give
    // one line of 16 a's, and "after" then arrives intact.
    const std::vector<Case> cases = {
        {"split anywhere", 1024, {"ab", "c\n", "\n", "d\r\n"}, {"abc", "", "d"}, {false, false, false}, false},
        {"several per read", 1024, {"one\ntwo\nthr", "ee\n"}, {"one", "two", "three"}, {false, false, false}, false},
        {"every CR dropped", 1024, {"x\r", "\ny\r\r\n", "a\rb\n"}, {"x", "y", "ab"}, {false, false, false}, false},
        {"bytes are bytes", 1024, {binary + "\n"}, {binary}, {false}, false},
        {"tail without line end", 1024, {"a\nlast"}, {"a", "last"}, {false, false}, true},
        {"long line in pieces", 16,
         {"short\n", std::string(40, 'a'), std::string(40, 'b'), std::string(30, 'c') + "\nafter\n"},
         {"short", std::string(16, 'a'), "after"}, {false, true, false}, false},
        {"long line whole", 16, {"0123456789abcdefXYZ\nok\n"}, {"0123456789abcdef", "ok"}, {true, false}, false},
        {"CRs do not count", 4, {"ab\r\r\rcd\r\n"}, {"abcd"}, {false}, false},
        {"flood without line end", 64, {std::string(1 << 20, 'f'), "\nafter\n"}, {std::string(64, 'f'), "after"},
         {true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawListener listener;
        std::shared_ptr<TcpSocket> client;
        Recorder rec;
        TcpOptions o = manual();
        o.maxLineBytes = c.maxLineBytes;
        int peer = connectPair(listener, client, rec, o);
        ASSERT_GE(peer, 0);
        for (const std::string& f : c.fragments) {
            // feed() steps the client if the buffers fill, which the 1,048,576-byte flood needs.
            // The step below then handles this fragment before the next one is written.
            feed(peer, f, *client);
            client->ready(50);
            client->step();
        }
        ::close(peer);
        drain(*client, rec);

        ASSERT_EQ(rec.lines(), c.lines);
        std::vector<bool> truncated;
        bool lastUnterminated = false;
        for (const auto& e : rec.events) {
            if (e.type != Type::Line) continue;
            truncated.push_back(e.truncated);
            // A line that is too long marks its own event and leaves the connection open. That is
            // why the socket's last error is still PeerClosed at the end.
            EXPECT_EQ(e.error, e.truncated ? TcpError::LineTooLong : TcpError::None);
            // Overwritten for each line, so after the loop it describes the last one.
            lastUnterminated = e.unterminated;
        }
        EXPECT_EQ(truncated, c.truncated);
        EXPECT_EQ(lastUnterminated, c.lastUnterminated);
        // Connected first, Closed last and once.
        EXPECT_EQ(rec.events.front().type, Type::Connected);
        EXPECT_EQ(rec.events.back().type, Type::Closed);
        EXPECT_EQ(rec.count(Type::Closed), 1u);
        EXPECT_EQ(rec.events.back().error, TcpError::PeerClosed);
        EXPECT_EQ(client->state(), TcpState::Closed);
        EXPECT_EQ(client->lastError(), TcpError::PeerClosed);
        EXPECT_FALSE(client->send("too late\n"));
    }
}

TEST_F(SocketTest, PeerThatVanishesWhileWeSendIsReportedOnce) {
    RawListener listener;
    std::shared_ptr<TcpSocket> client;
    Recorder rec;
    int peer = connectPair(listener, client, rec);
    ::close(peer);
    // Keep sending until the reset shows up; it is reported once, however many steps follow.
    ASSERT_TRUE(nettest::stepUntil(
        [&] {
            // The first sends can succeed although the peer is gone, since the kernel just accepts
            // the bytes. The loss shows up in a later step, so the test has to keep sending.
            client->send(std::string(1000, 'x'));
            client->step();
        },
        [&] { return rec.count(Type::Closed) > 0; }));
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(client->send("x"));
        client->step();
    }
    EXPECT_EQ(rec.count(Type::Closed), 1u);
    EXPECT_EQ(rec.events.back().error, TcpError::PeerClosed);
    EXPECT_TRUE(client->finished());
}

TEST_F(SocketTest, RefusedConnectionIsReportedOnFirstStep) {
    // The descriptor stays open and bound during the test, so nothing else can start listening on
    // this port and the kernel answers the connect with a refusal.
    RawListener bound(0, /*listening=*/false);
    ASSERT_GT(bound.port, 0);
    Recorder rec;
    auto client = TcpSocket::connect("127.0.0.1", bound.port, manual(), rec.callback());
    ASSERT_TRUE(nettest::stepUntil([&] { client->step(); }, [&] { return !rec.events.empty(); }));
    for (int i = 0; i < 5; ++i) client->step();
    // The refusal is the sole event: no Connected comes before it, and the five extra steps don't
    // repeat it.
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].type, Type::Closed);
    EXPECT_EQ(rec.events[0].error, TcpError::Refused);
    EXPECT_FALSE(rec.events[0].errorText.empty());
    EXPECT_EQ(client->state(), TcpState::Closed);
}

TEST_F(SocketTest, BadAddressesFailAtOnce) {
    // Valid ports are 1 to 65535. 70000 would become 4464 if cut to 16 bits, so the range must be
    // checked on the full int.
    for (int port : {0, -1, 70000}) {
        Recorder rec;
        auto client = TcpSocket::connect("127.0.0.1", port, manual(), rec.callback());
        // The failure can be read from the socket as soon as connect() returns, before any step.
        EXPECT_EQ(client->state(), TcpState::Closed) << port;
        EXPECT_EQ(client->lastError(), TcpError::BadAddress) << port;
        client->step();
        ASSERT_EQ(rec.events.size(), 1u);
        EXPECT_EQ(rec.events[0].error, TcpError::BadAddress);
    }
}

// A listener whose backlog is full and never accepted drops the handshake: the connect hangs
// until its timeout, measured on the injected clock.
TEST_F(SocketTest, ServerThatNeverAnswersTimesOut) {
    // Even with a backlog of 0 the kernel may queue a connection or so, and how many depends on
    // the system. The loop below finds out by filling the queue.
    RawListener listener(0);
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a = loopback(listener.port);
        ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
        // A finished connect makes the socket writable. If poll() returns 0 after 200 ms, the
        // handshake is getting no answer and the queue is full.
        pollfd p{f, POLLOUT, 0};
        if (::poll(&p, 1, 200) == 0) break;  // this one hangs: the backlog is full
    }
    ASSERT_LT(fillers.size(), 8u) << "the backlog never filled";

    double now = 1000;
    TcpOptions o = manual();
    // The clock reads a local variable by reference, so the test moves time by assigning to it and
    // doesn't have to wait seven seconds.
    o.clock = [&] { return now; };
    o.connectTimeoutMs = 7000;
    Recorder rec;
    auto client = TcpSocket::connect("127.0.0.1", listener.port, o, rec.callback());
    for (int i = 0; i <= 10; ++i) {
        // Runs from 1000 to 8000, so the last pass is exactly 7000 ms after the start and must not
        // time out. The step at 8001, after 7001 ms, does.
        now = 1000 + 700 * i;  // up to exactly the timeout: not past it
        client->ready(5);
        client->step();
    }
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(client->state(), TcpState::Connecting);
    now = 8001;
    client->step();
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].type, Type::Closed);
    EXPECT_EQ(rec.events[0].error, TcpError::Timeout);
    EXPECT_EQ(rec.events[0].errorText, "timeout");
    // The fillers are kept open until here, because they are what keeps the queue full.
    for (int f : fillers) ::close(f);
}

TEST_F(SocketTest, ServerThatAcceptsButNeverWritesLeavesTheClientWaiting) {
    // Declared before the server because the accept callback stores into it by reference. It also
    // keeps the accepted connections alive while the client waits.
    std::vector<std::shared_ptr<TcpSocket>> held;
    TcpServerOptions so;
    so.autoStep = false;
    so.connection.autoStep = false;
    auto server = TcpServer::create(so, [&](TcpServer&, std::shared_ptr<TcpSocket> s) { held.push_back(s); });
    ASSERT_TRUE(server->listen("127.0.0.1", 0));
    Recorder rec;
    auto client = TcpSocket::connect("127.0.0.1", server->port(), manual(), rec.callback());
    ASSERT_TRUE(nettest::stepUntil([&] { server->step(); client->step(); }, [&] { return !held.empty(); }));
    // Silence from the peer is no event and no error once the connection is up, so the count stays
    // at one however often both sides are stepped.
    for (int i = 0; i < 50; ++i) {
        server->step();
        client->step();
    }
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0].type, Type::Connected);
    EXPECT_EQ(client->state(), TcpState::Connected);
    EXPECT_TRUE(client->send("anyone?\n"));
}

TEST_F(SocketTest, ServerReportsBindErrorsAndAcceptsAtItsPace) {
    TcpServerOptions so;
    so.autoStep = false;
    so.maxAcceptsPerStep = 1;
    so.connection.autoStep = false;
    std::vector<std::shared_ptr<TcpSocket>> held;
    auto first = TcpServer::create(so, [&](TcpServer&, std::shared_ptr<TcpSocket> s) { held.push_back(s); });
    ASSERT_TRUE(first->listen("", 0));
    EXPECT_EQ(first->address(), "127.0.0.1");

    auto second = TcpServer::create(so);
    // The first server still holds this port, so the bind fails. The object stays usable, and the
    // same server listens successfully at the end of the test.
    EXPECT_FALSE(second->listen("127.0.0.1", first->port()));
    EXPECT_EQ(second->lastError(), TcpError::Bind);
    EXPECT_FALSE(second->lastErrorText().empty());
    EXPECT_FALSE(second->isListening());

    // Three clients waiting: one accepted per step.
    std::vector<std::shared_ptr<TcpSocket>> clients;
    // Nobody has stepped the server yet. The kernel completes the three handshakes on its own and
    // keeps them queued, so there is a backlog for the per-step limit to work on.
    for (int i = 0; i < 3; ++i) clients.push_back(TcpSocket::connect("127.0.0.1", first->port(), manual()));
    ASSERT_TRUE(nettest::stepUntil([&] { first->step(); }, [&] { return !held.empty(); }));
    // stepUntil() stops after the first step that accepts something, so more than one held socket
    // here would mean that step went over its limit.
    EXPECT_EQ(held.size(), 1u);
    ASSERT_TRUE(nettest::stepUntil([&] { first->step(); }, [&] { return held.size() == 3; }));
    for (auto& s : held) EXPECT_EQ(s->state(), TcpState::Connected);

    // Both ends of each connection are released before the listener closes, so no earlier
    // connection is kept alive when the port is bound again.
    held.clear();
    clients.clear();
    first->close();
    EXPECT_FALSE(first->isListening());
    EXPECT_TRUE(second->listen("127.0.0.1", first->port()));  // the port is free again
}

TEST_F(SocketTest, LinesPerStepCanBeLimited) {
    RawListener listener;
    std::shared_ptr<TcpSocket> client;
    Recorder rec;
    TcpOptions o = manual();
    o.maxLinesPerStep = 1;
    int peer = connectPair(listener, client, rec, o);
    // The lines go out in a single write and the peer closes at once, so the client has several
    // complete lines to hold back. The blank line counts towards the limit like any other.
    writeAll(peer, "first\n\nthird\n");
    ::close(peer);
    client->ready(50);
    std::vector<size_t> perStep;
    // Closed has to wait until the held lines are out. The cap of 1000 steps ends the loop if it
    // never comes.
    while (rec.count(Type::Closed) == 0 && perStep.size() < 1000) {
        size_t before = rec.lines().size();
        client->step();
        perStep.push_back(rec.lines().size() - before);
    }
    EXPECT_EQ(rec.lines(), (std::vector<std::string>{"first", "", "third"}));
    for (size_t n : perStep) EXPECT_LE(n, 1u);
}

TEST_F(SocketTest, CallbackMayCloseAndDropTheSocket) {
    RawListener listener;
    Recorder rec;
    std::shared_ptr<TcpSocket> client;
    int peer = connectPair(listener, client, rec);
    // Watches the socket without keeping it alive, to show that nothing else still owns it after
    // the step.
    std::weak_ptr<TcpSocket> watch = client;
    client->setOnEvent([&](TcpSocket& s, const TcpEvent& e) {
        rec.events.push_back(e);
        s.close();
        // The step that made this call is still running, so it must keep the socket alive itself
        // until it has finished.
        client.reset();  // the last reference, from inside the step
    });
    writeAll(peer, "one\ntwo\nthree\n");
    client->ready(50);
    // client becomes null inside the step, so it has to be tested before each further call.
    ASSERT_TRUE(nettest::stepUntil([&] { if (client) client->step(); }, [&] { return !client; }));
    EXPECT_TRUE(watch.expired());
    // The close in the first callback also stops lines that were already received: "two" and
    // "three" are not delivered.
    EXPECT_EQ(rec.lines(), (std::vector<std::string>{"one"}));
    ::close(peer);
}

TEST_F(SocketTest, SendQueueHasACeiling) {
    RawListener listener;
    std::shared_ptr<TcpSocket> client;
    Recorder rec;
    TcpOptions o = manual();
    o.maxSendQueueBytes = 10;
    int peer = connectPair(listener, client, rec, o);
    EXPECT_TRUE(client->send("12345678"));
    // 8 + 5 = 13 bytes would pass the limit of 10, so the message is refused as a whole and the
    // queue stays at 8. The error is recorded but the connection remains up.
    EXPECT_FALSE(client->send("12345"));
    EXPECT_EQ(client->lastError(), TcpError::SendQueueFull);
    EXPECT_EQ(client->pendingSendBytes(), 8u);
    client->step();
    // One step hands the eight bytes to the kernel, after which five more fit.
    EXPECT_EQ(client->pendingSendBytes(), 0u);
    EXPECT_TRUE(client->send("12345"));
    EXPECT_EQ(client->state(), TcpState::Connected);
    ::close(peer);
}

TEST_F(SocketTest, EventsWaitForACallback) {
    RawListener listener;
    auto client = TcpSocket::connect("127.0.0.1", listener.port, manual());
    int peer = listener.accept();
    writeAll(peer, "held\n");
    ::close(peer);
    for (int i = 0; i < 20; ++i) {
        client->ready(5);
        // Without a callback a step delivers nothing and returns 0. The events are held, not
        // dropped, even though the peer has already sent its line and closed.
        EXPECT_EQ(client->step(), 0u);
    }
    Recorder rec;
    client->setOnEvent(rec.callback());
    ASSERT_TRUE(nettest::stepUntil([&] { client->step(); }, [&] { return rec.count(Type::Closed) == 1; }));
    // The held events come out complete and in their original order: Connected, the line, Closed.
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[0].type, Type::Connected);
    EXPECT_EQ(rec.events[1].line, "held");
}

}  // namespace
