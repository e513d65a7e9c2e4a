// The log package's TCP client against real servers on 127.0.0.1, stepped by engine frames.

#include "framework/Lumarind/lmTCPClient.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/Lumarind/lm_fixture.h"
#include "framework/Lumarind/loopback_peer.h"

using Lumarind::lmTCPClient;
using platform::engine;

namespace {

// Both callbacks capture this Recorder by address, so it must outlive the client that holds them.
// The tests declare it before the client, and locals are destroyed in reverse order.
struct Recorder {
    std::vector<std::pair<int, int>> states;  // (new, old)
    std::vector<std::string> lines;
    lmTCPClient::Options options() {
        lmTCPClient::Options o;
        o.stateCallback = [this](lmTCPClient&, int n, int o2) { states.emplace_back(n, o2); };
        o.readCallback = [this](lmTCPClient&, const std::string& l) { lines.push_back(l); };
        return o;
    }
};

class TCPClientTest : public LogFixture {
protected:
    // Connects a client to the server and waits until both ends see the connection.
    loopback::Conn connected(loopback::Server& server, const std::shared_ptr<lmTCPClient>& client) {
        // The server can hold the accepted socket before the client has noticed that its connect
        // finished, so an open peer is not enough and the client's own state is awaited too. These
        // checks are EXPECT because gtest's ASSERT macros return nothing and cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(client->connect("127.0.0.1", server.port));
        loopback::Conn peer = server.accept();
        EXPECT_TRUE(peer.open());
        EXPECT_TRUE(loopback::framesUntil([&] { return client->getState() == lmTCPClient::STATE_CONNECTED; }));
        return peer;
    }
};

TEST_F(TCPClientTest, ConnectsThenSendsAndReadsWholeLines) {
    loopback::Server server;
    Recorder rec;
    auto client = lmTCPClient::create(rec.options());
    EXPECT_EQ(client->getState(), lmTCPClient::STATE_OFF);
    EXPECT_EQ(client->getState(true), "off");
    loopback::Conn peer = connected(server, client);

    // off -> connecting -> connected, or straight to connected when loopback answers at once.
    ASSERT_FALSE(rec.states.empty());
    // Each pair is (new, old), so the old half of the first pair is where the client began and the
    // new half of the last pair is where it ended. The steps between are left open.
    EXPECT_EQ(rec.states.front().second, lmTCPClient::STATE_OFF);
    EXPECT_EQ(rec.states.back().first, lmTCPClient::STATE_CONNECTED);
    EXPECT_EQ(client->getState(true), "connected");
    EXPECT_EQ(client->connectaddress(), "127.0.0.1");
    EXPECT_EQ(client->connectport(), server.port);
    EXPECT_EQ(client->remoteaddress(), "127.0.0.1");
    EXPECT_EQ(client->remoteport(), server.port);
    EXPECT_TRUE(client->updating());
    EXPECT_EQ(consoleCount("INFO: TCPClient: connected to 127.0.0.1:" + std::to_string(server.port)), 1u);

    // Two sends in one frame leave together, in order, as one chunk.
    client->send("one");
    client->send("two");
    client->send("");  // ignored
    // Each message is counted with the CR LF added to it: "one" and "two" make 3 + 2 + 3 + 2 = 10
    // bytes. The empty send adds nothing, not even a line end.
    EXPECT_EQ(client->pendingBytes(), 10u);
    engine().stepFrame();
    EXPECT_EQ(client->pendingBytes(), 0u);
    // One frame empties the client's queue into the socket, but the peer sees the bytes only when
    // it pumps, so the condition pumps on each pass.
    ASSERT_TRUE(loopback::framesUntil([&] {
        peer.pump();
        return peer.in.size() >= 10;
    }));
    EXPECT_EQ(peer.in, "one\r\ntwo\r\n");

    // A line that arrives in pieces reaches the callback whole; CR is dropped.
    ASSERT_TRUE(peer.write("hello\r\nwor"));
    ASSERT_TRUE(loopback::framesUntil([&] { return rec.lines.size() == 1; }));
    // The extra frames give the unfinished "wor" time to come through wrongly; it must stay
    // buffered until its line end arrives.
    for (int i = 0; i < 5; ++i) engine().stepFrame();
    EXPECT_EQ(rec.lines, std::vector<std::string>({"hello"}));
    // "ld" completes the held "wor" to "world". The second line feed then ends an empty line,
    // which is delivered, whereas an empty send is ignored.
    ASSERT_TRUE(peer.write("ld\n\n"));
    ASSERT_TRUE(loopback::framesUntil([&] { return rec.lines.size() == 3; }));
    EXPECT_EQ(rec.lines, std::vector<std::string>({"hello", "world", ""}));
}

// Far more than the kernel's buffers take at once: the rest goes out over later frames.
TEST_F(TCPClientTest, ManyLinesArriveWholeAndInOrderAcrossPartialSends) {
    loopback::Server server;
    Recorder rec;
    lmTCPClient::Options o = rec.options();
    // A line is at most 910 characters plus CR LF, so 6000 of them stay below 5.5 million bytes.
    // All are queued before a frame runs, and the ceiling of 16 MiB (16777216 bytes) keeps any
    // from being dropped.
    o.maxPendingBytes = 16 << 20;
    auto client = lmTCPClient::create(o);
    loopback::Conn peer = connected(server, client);
    // The fixture's SetUp puts the level back to debug before the next test.
    Log::debugLevel = Log::LEVEL_ERROR;  // keep the frames quiet

    const int kLines = 6000;
    // The number and the changing fill letter make each line differ from its neighbours, so a
    // lost, swapped or spliced line shows up in the comparison.
    auto lineText = [](int i) { return "line " + std::to_string(i) + " " + std::string(900, static_cast<char>('a' + i % 26)); };
    for (int i = 0; i < kLines; ++i) client->send(lineText(i));
    // With nobody reading, the socket buffers can fill up and leave the client with a partly sent
    // chunk that it must resume at the right byte.
    for (int i = 0; i < 10; ++i) engine().stepFrame();  // the peer reads nothing yet
    ASSERT_TRUE(loopback::framesUntil([&] {
        peer.pump();
        return peer.lines().size() >= static_cast<size_t>(kLines);
    }));
    std::vector<std::string> got = peer.lines();
    ASSERT_EQ(got.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], lineText(i)) << "line " << i;
    EXPECT_EQ(client->getState(), lmTCPClient::STATE_CONNECTED);
}

TEST_F(TCPClientTest, LinesThatAreTooLongOrNotTextDoNotHurt) {
    loopback::Server server;
    Recorder rec;
    lmTCPClient::Options o = rec.options();
    o.maxLineBytes = 16;
    auto client = lmTCPClient::create(o);
    loopback::Conn peer = connected(server, client);

    struct Case {
        std::string sent;
        std::vector<std::string> read;
    };
    // The cases share one connection, so each also shows that the one before left no bytes behind.
    // Every stray byte becomes its own U+FFFD (EF BF BD), so "\xff\xfe" gives two. The literal is
    // split before "A" because a hex escape would swallow that letter as a digit. The NUL case
    // passes its lengths, 9 sent and 8 read, since a plain C string would end at the NUL.
    const std::vector<Case> cases = {
        {"short\n", {"short"}},
        {std::string(40, 'x') + "\nafter\n", {"after"}},            // dropped whole, next line kept
        {std::string(100000, 'y') + "\nnext\n", {"next"}},          // far past the limit
        {"\xff\xfe" "A\xc3\n", {"\xEF\xBF\xBD\xEF\xBF\xBD" "A\xEF\xBF\xBD"}},  // invalid UTF-8
        {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}},
        {"\xe2\x82\xac ok\r\n", {"\xe2\x82\xac ok"}},               // valid UTF-8 kept as it is
    };
    for (const auto& c : cases) {
        rec.lines.clear();
        ASSERT_TRUE(peer.write(c.sent));
        // Waiting for at least the expected count ends early if a surplus line is still on its
        // way, so three more frames run before the exact comparison.
        ASSERT_TRUE(loopback::framesUntil([&] { return rec.lines.size() >= c.read.size(); })) << c.sent.substr(0, 20);
        for (int i = 0; i < 3; ++i) engine().stepFrame();
        EXPECT_EQ(rec.lines, c.read) << c.sent.substr(0, 20);
    }
    // Two cases, of 40 and 100000 bytes, go past the limit of 16, yet the connection reports it a
    // single time.
    EXPECT_EQ(consoleCount("TCPClient: dropped a line longer than 16 bytes"), 1u);  // once per connection
    EXPECT_EQ(client->getState(), lmTCPClient::STATE_CONNECTED);
}

TEST_F(TCPClientTest, ServerThatVanishesEndsTheConnectionOnce) {
    struct Case {
        const char* name;
        std::string lastBytes;  // written just before the server goes away
        std::vector<std::string> read;
    };
    const std::vector<Case> cases = {
        {"silent", "", {}},
        {"whole line", "bye\n", {"bye"}},
        {"cut-off line", "bye\nhalf a li", {"bye"}},  // the cut-off rest is not a line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's console spans the whole test, so it is emptied to let the counts below
        // speak for this case alone.
        console.clear();
        loopback::Server server;
        Recorder rec;
        auto client = lmTCPClient::create(rec.options());
        loopback::Conn peer = connected(server, client);
        if (!c.lastBytes.empty()) {
            ASSERT_TRUE(peer.write(c.lastBytes));
        }
        peer.close();
        ASSERT_TRUE(loopback::framesUntil([&] { return client->getState() == lmTCPClient::STATE_OFF; }));
        // Bytes written just before the close are still delivered: the client has to read what is
        // waiting before it acts on the end of the stream.
        EXPECT_EQ(rec.lines, c.read);
        // The reason tells who ended it: "closed" when the server goes away, an empty string after
        // the client's own close().
        EXPECT_EQ(client->lasterror(), "closed");
        EXPECT_EQ(client->connectaddress(), "");
        EXPECT_EQ(client->connectport(), 0);
        EXPECT_EQ(rec.states.back(), std::make_pair(lmTCPClient::STATE_OFF, lmTCPClient::STATE_CONNECTED));
        EXPECT_EQ(consoleCount("INFO: TCPClient: closing connection to 127.0.0.1:" + std::to_string(server.port)), 1u);

        // The game goes on: sends are dropped without a word and the step unregisters itself.
        size_t lines = console.size();
        client->send("into the void");
        EXPECT_EQ(client->pendingBytes(), 0u);
        for (int i = 0; i < 5; ++i) engine().stepFrame();
        EXPECT_FALSE(client->updating());
        EXPECT_EQ(console.size(), lines);
        EXPECT_TRUE(engine().running());
    }
}

// The handshake of a full backlog is dropped: the attempt ends after `timeout` ms of the engine
// clock, whatever the kernel would do.
TEST_F(TCPClientTest, ServerThatNeverAnswersTimesOut) {
    loopback::SilentServer silent;
    ASSERT_TRUE(silent.full) << "the backlog never filled";
    Recorder rec;
    auto client = lmTCPClient::create(rec.options());
    ASSERT_TRUE(client->connect("127.0.0.1", silent.port()));
    EXPECT_EQ(client->getState(), lmTCPClient::STATE_CONNECTING);
    client->send("waits");  // queued while connecting
    // "waits" is 5 bytes and CR LF makes 7. They stay queued because there is no connection to
    // carry them.
    EXPECT_EQ(client->pendingBytes(), 7u);

    double start = engine().clock.platformMs();
    // Stepping frames moves the engine clock, so this measures the default timeout of 7000 ms in
    // engine time. The last pass may carry the clock beyond 7000 and still expects the connecting
    // state; the upper bound after the loop therefore allows two frames more.
    while (engine().clock.platformMs() - start < 7000) {
        engine().stepFrame();
        ASSERT_EQ(client->getState(), lmTCPClient::STATE_CONNECTING) << "at " << engine().clock.platformMs() - start;
    }
    ASSERT_TRUE(loopback::framesUntil([&] { return client->getState() == lmTCPClient::STATE_OFF; }));
    EXPECT_LE(engine().clock.platformMs() - start, 7000 + 2 * engine().frames.frameMs());
    EXPECT_EQ(client->lasterror(), "timeout");
    EXPECT_EQ(consoleCount("TCPClient: timedout while trying to connect to 127.0.0.1:" + std::to_string(silent.port())), 1u);
    // Half a minute's worth is not needed: thirty further frames would show a repeated timeout
    // message or a step that stayed registered.
    for (int i = 0; i < 30; ++i) engine().stepFrame();
    EXPECT_EQ(consoleCount("timedout"), 1u);
    EXPECT_FALSE(client->updating());
    EXPECT_TRUE(engine().running());
}

TEST_F(TCPClientTest, RefusedAndBadAddressesEndOff) {
    // Staying bound keeps the port from being given to someone else during the test, while the
    // missing listen() makes the system refuse connections to it.
    loopback::Server closedPort(8, false);  // bound, not listening: refuses
    Recorder rec;
    auto client = lmTCPClient::create(rec.options());
    std::string reason;
    // A refusal may come back from connect() itself, with a reason, or only in a later frame. Both
    // paths must end in the same state, with the same last error and one console line.
    bool started = client->connect("127.0.0.1", closedPort.port, false, &reason);
    if (started) {
        ASSERT_TRUE(loopback::framesUntil([&] { return client->getState() == lmTCPClient::STATE_OFF; }));
    } else {
        EXPECT_FALSE(reason.empty());
    }
    EXPECT_EQ(client->getState(), lmTCPClient::STATE_OFF);
    EXPECT_EQ(client->lasterror(), "connection refused");
    EXPECT_EQ(consoleCount("TCPClient: could not connect to 127.0.0.1:"), 1u);

    // These lie on both sides of the valid range 1 to 65535. 65536 matters because it would wrap
    // to port 0 if it were cut to 16 bits.
    for (int port : {0, -1, 65536, 100000}) {
        // Cleared so that text left from the previous port cannot satisfy the search.
        reason.clear();
        EXPECT_FALSE(client->connect("127.0.0.1", port, false, &reason)) << port;
        EXPECT_NE(reason.find("port out of range"), std::string::npos) << reason;
        EXPECT_EQ(client->getState(), lmTCPClient::STATE_OFF);
        EXPECT_EQ(client->lasterror(), "bad address");
    }
}

TEST_F(TCPClientTest, SecondConnectNeedsForce) {
    loopback::Server first, second;
    Recorder rec;
    auto client = lmTCPClient::create(rec.options());
    loopback::Conn a = connected(first, client);

    std::string reason;
    // The refusal must leave the existing connection alone, which the unchanged port confirms.
    EXPECT_FALSE(client->connect("127.0.0.1", second.port, false, &reason));
    EXPECT_EQ(reason, "already connected");
    EXPECT_EQ(client->connectport(), first.port);

    EXPECT_TRUE(client->connect("127.0.0.1", second.port, true));
    EXPECT_EQ(consoleCount("INFO: TCPClient: socket connection being forced. [127.0.0.1:" + std::to_string(second.port) + "]"), 1u);
    // The old peer reaches end of stream only if forcing really closed the first socket instead of
    // just forgetting it.
    EXPECT_TRUE(a.waitClosed());  // the first connection was closed
    loopback::Conn b = second.accept();
    ASSERT_TRUE(loopback::framesUntil([&] { return client->getState() == lmTCPClient::STATE_CONNECTED; }));
    EXPECT_EQ(client->connectport(), second.port);
}

TEST_F(TCPClientTest, CloseDropsWhatWasNotSentAndIsHarmlessTwice) {
    loopback::Server server;
    Recorder rec;
    auto client = lmTCPClient::create(rec.options());
    loopback::Conn peer = connected(server, client);
    // No frame runs between this send and close(), so the text is still in the queue and is
    // discarded with it. The peer's empty buffer, looked at after end of stream, proves that
    // nothing was flushed on the way out.
    client->send("never sent");
    EXPECT_TRUE(client->close());
    EXPECT_EQ(client->pendingBytes(), 0u);
    EXPECT_EQ(client->getState(), lmTCPClient::STATE_OFF);
    EXPECT_EQ(client->lasterror(), "");
    EXPECT_TRUE(peer.waitClosed());
    EXPECT_EQ(peer.in, "");
    // Closing when already off still returns true but logs nothing, hence the single "closing
    // connection" line.
    EXPECT_TRUE(client->close());
    EXPECT_EQ(consoleCount("closing connection"), 1u);
}

TEST_F(TCPClientTest, PendingTextHasACeilingAndSaysSoOnce) {
    loopback::SilentServer silent;
    ASSERT_TRUE(silent.full);
    lmTCPClient::Options o;
    o.maxPendingBytes = 64;
    auto client = lmTCPClient::create(o);
    ASSERT_TRUE(client->connect("127.0.0.1", silent.port()));
    for (int i = 0; i < 10; ++i) client->send(std::string(20, 'z'));
    // Each message takes 22 bytes: two make 44, and a third would make 66, over the ceiling of 64.
    // The other eight are dropped whole, with one warning between them. The silent server keeps
    // the queue from draining.
    EXPECT_EQ(client->pendingBytes(), 44u);  // two messages of 20 bytes and CR LF
    EXPECT_EQ(consoleCount("dropping messages until the server reads"), 1u);
}

// A client dropped by its owner stops stepping and closes its connection.
TEST_F(TCPClientTest, DroppedClientClosesItsConnection) {
    loopback::Server server;
    auto client = lmTCPClient::create();
    loopback::Conn peer = connected(server, client);
    // This is the test's only reference. The peer sees the close only if nothing else, such as the
    // frame listener, keeps the client alive.
    client.reset();
    EXPECT_TRUE(peer.waitClosed());
    for (int i = 0; i < 3; ++i) engine().stepFrame();
    EXPECT_FALSE(platform::runtime().hasEventListener("enterFrame"));
}

}  // namespace
