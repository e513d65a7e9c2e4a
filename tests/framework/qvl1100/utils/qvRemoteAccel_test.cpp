// The remote accelerometer listener with real tools connecting on 127.0.0.1.

#include "framework/qvl1100/utils/qvRemoteAccel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Lumarind/lm_fixture.h"
#include "framework/Lumarind/loopback_peer.h"

using platform::engine;
using platform::Value;
using qvl1100::qvRemoteAccel;

namespace {

// Runs a real listener against client sockets in the same process. The listener does its work in
// engine frames, so a test has to step frames before a connection or a line can show up, and most
// waits go through framesUntil.
class RemoteAccelTest : public LogFixture {
protected:
    std::vector<std::pair<std::string, int64_t>> reads;  // line, frame it came on

    std::shared_ptr<qvRemoteAccel> listener(Value options = platform::tbl()) {
        auto l = qvRemoteAccel::create(options);
        // The frame number is stored with the line so that a test can tell how many frames lie
        // between two lines. The callback refers to the fixture, which outlives the listeners the
        // tests create.
        l->onRead = [this](const std::string& line) { reads.emplace_back(line, engine().frames.frameCount()); };
        return l;
    }
    // Starts on a port the system chooses.
    std::shared_ptr<qvRemoteAccel> started(Value options = platform::tbl()) {
        auto l = listener(options);
        EXPECT_TRUE(l->start(std::nullopt, 0));
        EXPECT_EQ(l->state(), qvRemoteAccel::CONNECTING);
        return l;
    }
    // A tool that connects and is accepted.
    loopback::Conn tool(qvRemoteAccel& l) {
        // The previous peer is noted only for the failure message, where it shows whether an older
        // connection was still in place.
        std::string before = l.remoteaddress() + ":" + std::to_string(l.remoteport());
        loopback::Conn c = loopback::connectTo(l.port());
        EXPECT_TRUE(c.open());
        int port = loopback::localPort(c.fd);
        // Connecting succeeds before the listener has accepted. Waiting for the tool's own local
        // port, and not just for any client, makes sure that this tool is the current one even
        // when it replaces another.
        EXPECT_TRUE(loopback::framesUntil([&] { return l.remoteport() == port; })) << before;
        return c;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& r : reads) out.push_back(r.first);
        return out;
    }
};

TEST_F(RemoteAccelTest, StartsOnLoopback8997ByDefault) {
    auto l = listener();
    EXPECT_EQ(l->state(), qvRemoteAccel::OFF);
    EXPECT_EQ(l->port(), 8997);
    // The fixed port may be in use by another program. That says nothing about the listener, so
    // the test is skipped and not failed.
    if (!l->start()) GTEST_SKIP() << "port 8997 is taken on this machine";
    EXPECT_EQ(l->address(), "127.0.0.1");
    EXPECT_EQ(l->ip(), "127.0.0.1");
    EXPECT_EQ(l->port(), 8997);
    EXPECT_EQ(l->state(), qvRemoteAccel::CONNECTING);
    EXPECT_FALSE(l->connected());
    EXPECT_EQ(consoleCount("Socket server listening on: 127.0.0.1:8997"), 1u);
    l->close();
    EXPECT_EQ(l->state(), qvRemoteAccel::OFF);
}

TEST_F(RemoteAccelTest, PortOptionAndChosenPort) {
    int free = loopback::freePort();
    auto l = listener(platform::tbl({{"port", free}}));
    // Before start, port() answers the configured port. A port given to start goes before the
    // option, so 0 below yields one that the system picks.
    EXPECT_EQ(l->port(), free);
    ASSERT_TRUE(l->start());
    EXPECT_EQ(l->port(), free);
    l->close();
    ASSERT_TRUE(l->start(std::string("127.0.0.1"), 0));
    EXPECT_GT(l->port(), 0);
    EXPECT_NE(l->port(), 0);
}

TEST_F(RemoteAccelTest, OneLinePerFrameAndEmptyLinesIgnored) {
    auto l = started();
    // This connects directly because tool() would step frames before the burst is written. All the
    // lines have to be waiting when the first frame reads them.
    loopback::Conn c = loopback::connectTo(l->port());
    ASSERT_TRUE(c.write("x=0.1,y=0.2,z=-1\n\nx=0.3,y=0.4,z=-1\n"));  // one burst, before any frame
    ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() == 2; }));
    EXPECT_EQ(lines(), std::vector<std::string>({"x=0.1,y=0.2,z=-1", "x=0.3,y=0.4,z=-1"}));
    // If the first line comes on frame n, the empty one uses up n + 1 without a callback and the
    // last comes on n + 2.
    EXPECT_EQ(reads[1].second - reads[0].second, 2);  // the empty line took a frame of its own
    EXPECT_TRUE(l->connected());
    EXPECT_EQ(l->state(), qvRemoteAccel::CONNECTED);
    EXPECT_EQ(l->remoteaddress(), "127.0.0.1");
    EXPECT_EQ(l->remoteport(), loopback::localPort(c.fd));
    EXPECT_EQ(consoleCount("Socket connected to: 127.0.0.1:"), 1u);
}

TEST_F(RemoteAccelTest, LinesInPiecesArriveWhole) {
    auto l = started();
    loopback::Conn c = tool(*l);
    // Without a newline the piece is kept and not reported, however many frames pass. The rest
    // completes it, and the carriage return before the newline is not part of the line.
    ASSERT_TRUE(c.write("0.5,"));
    for (int i = 0; i < 5; ++i) engine().stepFrame();
    EXPECT_TRUE(reads.empty());
    ASSERT_TRUE(c.write("0.25,-1\r\n"));
    ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() == 1; }));
    EXPECT_EQ(lines(), std::vector<std::string>({"0.5,0.25,-1"}));
}

TEST_F(RemoteAccelTest, ManyLinesArriveInOrder) {
    auto l = started();
    loopback::Conn c = tool(*l);
    std::string burst;
    // The numbers make a lost, doubled or swapped line visible at its position. At one line per
    // frame, the burst takes about 500 frames to read.
    for (int i = 1; i <= 500; ++i) burst += std::to_string(i) + "\n";
    ASSERT_TRUE(c.write(burst));
    ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() == 500; }));
    for (int i = 1; i <= 500; ++i) ASSERT_EQ(reads[static_cast<size_t>(i - 1)].first, std::to_string(i));
}

TEST_F(RemoteAccelTest, LongAndNonTextLinesDoNotHurt) {
    auto l = started(platform::tbl({{"maxLineBytes", 32}}));
    loopback::Conn c = tool(*l);
    struct Case {
        std::string sent;
        std::vector<std::string> read;
    };
    // 33 bytes is one over the limit of 32, and 200000 cannot arrive in one small read. Both lines
    // are dropped whole and the line after them is read normally. The third case gives its length
    // because it contains a zero byte. 0xFF is not valid UTF-8 and becomes the three bytes EF BF
    // BD, while the other two bytes stay, which makes five.
    const std::vector<Case> cases = {
        {std::string(33, 'a') + "\nok\n", {"ok"}},
        {std::string(200000, 'b') + "\nstill ok\n", {"still ok"}},
        {std::string("\xff\x00\x01\n", 4), {std::string("\xEF\xBF\xBD\0\x01", 5)}},
        {"\xc3\xa9t\xc3\xa9\n", {"\xc3\xa9t\xc3\xa9"}},
    };
    for (const auto& c2 : cases) {
        SCOPED_TRACE(c2.sent.substr(0, 40));
        reads.clear();
        ASSERT_TRUE(c.write(c2.sent));
        ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() >= c2.read.size(); }))
            << ::testing::PrintToString(lines());
        // A few more frames give a wrongly kept remainder of a dropped line the chance to appear
        // before the lists are compared.
        for (int i = 0; i < 3; ++i) engine().stepFrame();
        EXPECT_EQ(lines(), c2.read);
    }
    // Two lines were too long, but the message appears once, so a tool that keeps sending such
    // lines does not fill the console.
    EXPECT_EQ(consoleCount("Socket dropped a line longer than 32 bytes."), 1u);
    EXPECT_EQ(l->state(), qvRemoteAccel::CONNECTED);
}

TEST_F(RemoteAccelTest, NewerToolReplacesTheOlder) {
    auto l = started();
    loopback::Conn a = tool(*l);
    ASSERT_TRUE(a.write("a1\n"));
    ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() == 1; }));
    loopback::Conn b = tool(*l);
    EXPECT_TRUE(a.waitClosed());  // the older tool's connection was closed
    // The result is ignored on purpose, as the other end is already closed. What matters is that
    // "a2" never reaches the callback, even after the extra frames below.
    a.write("a2\n");
    ASSERT_TRUE(b.write("b1\n"));
    ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() == 2; }));
    for (int i = 0; i < 5; ++i) engine().stepFrame();
    EXPECT_EQ(lines(), std::vector<std::string>({"a1", "b1"}));
    EXPECT_EQ(consoleCount("Socket connected to: "), 2u);
}

TEST_F(RemoteAccelTest, ToolThatLeavesIsForgottenAndANewOneWelcome) {
    struct Case {
        const char* name;
        std::string lastBytes;
        std::vector<std::string> read;
    };
    // A line counts only once its newline has come, so "hal" is discarded when the tool leaves,
    // while "last" is still delivered.
    const std::vector<Case> cases = {
        {"silent", "", {}},
        {"whole line", "last\n", {"last"}},
        {"cut-off line", "last\nhal", {"last"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        reads.clear();
        auto l = started();
        {
            // The connection closes at the end of this block, when the Conn is destroyed. The
            // bytes written just before must still be read before the listener notices the end.
            loopback::Conn t = tool(*l);
            if (!c.lastBytes.empty()) {
                ASSERT_TRUE(t.write(c.lastBytes));
            }
        }
        ASSERT_TRUE(loopback::framesUntil([&] { return !l->hasClient(); }));
        for (int i = 0; i < 5; ++i) engine().stepFrame();
        EXPECT_EQ(lines(), c.read);
        EXPECT_EQ(consoleCount("Socket closing on read."), 1u);
        EXPECT_EQ(l->state(), qvRemoteAccel::CONNECTED);  // stays, while tools come and go
        EXPECT_TRUE(engine().running());

        loopback::Conn next = tool(*l);
        ASSERT_TRUE(next.write("again\n"));
        // Only one line is added to those already read, so no remainder of the old tool's "hal"
        // has been joined to "again".
        ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() == c.read.size() + 1; }));
        EXPECT_EQ(reads.back().first, "again");
        l->destroy();
    }
}

TEST_F(RemoteAccelTest, CloseClientKeepsListening) {
    auto l = started();
    loopback::Conn a = tool(*l);
    l->closeclient();
    EXPECT_FALSE(l->hasClient());
    EXPECT_TRUE(a.waitClosed());
    // A second call without a client must do nothing, and the listener must go on accepting, as
    // the next tool shows.
    l->closeclient();  // nothing to close
    loopback::Conn b = tool(*l);
    ASSERT_TRUE(b.write("b\n"));
    ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() == 1; }));
}

TEST_F(RemoteAccelTest, CloseStopsEverything) {
    auto l = started();
    int port = l->port();
    loopback::Conn a = tool(*l);
    l->close();
    EXPECT_EQ(l->state(), qvRemoteAccel::OFF);
    EXPECT_TRUE(a.waitClosed());
    EXPECT_FALSE(loopback::connectTo(port).open());  // no longer listening
    // The listener is driven by an enterFrame handler. If it stayed registered after close, frames
    // would keep calling into a stopped listener.
    EXPECT_FALSE(platform::runtime().hasEventListener("enterFrame"));
    l->close();
    // It can start again.
    ASSERT_TRUE(l->start(std::nullopt, 0));
    loopback::Conn b = tool(*l);
    ASSERT_TRUE(b.write("back\n"));
    ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() == 1; }));
}

TEST_F(RemoteAccelTest, StartRefusesWhatItCannotServeSafely) {
    loopback::Server taken;  // holds a port
    struct Case {
        const char* name;
        std::string address;
        int port;
        const char* console;
    };
    // The first three use port 0, which would otherwise always find a free port, so only the
    // address can be the reason for the refusal. 70000 is beyond the largest port number, 65535.
    const std::vector<Case> cases = {
        {"all interfaces", "0.0.0.0", 0, "Socket server bind error: 0.0.0.0 is not a loopback address"},
        {"wildcard", "*", 0, "Socket server bind error: * is not a loopback address"},
        {"other machine", "192.168.1.20", 0, "Socket server bind error: 192.168.1.20 is not a loopback address"},
        {"port taken", "127.0.0.1", taken.port, "Socket server bind error: "},
        {"port out of range", "127.0.0.1", 70000, "Socket server bind error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        auto l = listener();
        EXPECT_FALSE(l->start(c.address, c.port));
        EXPECT_EQ(l->state(), qvRemoteAccel::OFF);
        EXPECT_EQ(consoleCount(c.console), 1u);
        // A failed start must leave nothing behind, neither a state other than OFF nor a frame
        // handler. The same object can then be started with valid values.
        EXPECT_FALSE(platform::runtime().hasEventListener("enterFrame"));
        EXPECT_TRUE(l->start(std::nullopt, 0));  // a failed start may be retried
        l->close();
    }
}

TEST_F(RemoteAccelTest, OnReadFromOptionsOrTheConsole) {
    std::vector<std::string> got;
    auto fn = platform::fn([&](const platform::Args& a) -> Value {
        got.push_back(a.empty() ? "" : a[0].str());
        return {};
    });
    // A function given in the options gets the line as its first argument. Without one, the line
    // goes to the console.
    auto withOption = qvRemoteAccel::create(platform::tbl({{"onRead", fn}}));
    ASSERT_TRUE(withOption->start(std::nullopt, 0));
    loopback::Conn a = tool(*withOption);
    ASSERT_TRUE(a.write("from option\n"));
    ASSERT_TRUE(loopback::framesUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], "from option");
    withOption->close();

    auto plain = qvRemoteAccel::create();
    ASSERT_TRUE(plain->start(std::nullopt, 0));
    loopback::Conn b = tool(*plain);
    // The control bytes 0x1B and 0x07 are printed as the visible text \x1B and \x07, so a terminal
    // showing the console does not act on them.
    ASSERT_TRUE(b.write("\x1b]0;title\x07 data\n"));
    ASSERT_TRUE(loopback::framesUntil([&] { return consoleCount("UNCAUGHT DATA: ") == 1; }));
    EXPECT_EQ(consoleCount("UNCAUGHT DATA: \\x1B]0;title\\x07 data"), 1u);
}

TEST_F(RemoteAccelTest, StartsOnlyWhenADeveloperAsks) {
    int free = loopback::freePort();
    struct Case {
        const char* name;
        double env;
        std::optional<std::string> value;
        bool starts;
    };
    // Only environment 2 with a usable value starts a listener: a port alone, or a host and port
    // on the loopback address. The free port is the same in all cases, so the refused ones cannot
    // be explained by a port that is taken.
    const std::vector<Case> cases = {
        {"live", 0, std::to_string(free), false},
        {"staging", 1, std::to_string(free), false},
        {"development, unset", 2, std::nullopt, false},
        {"development, not loopback", 2, "0.0.0.0:" + std::to_string(free), false},
        {"development, junk", 2, std::string("yes please"), false},
        {"development, port", 2, std::to_string(free), true},
        {"development, host and port", 2, "127.0.0.1:" + std::to_string(free), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reads.clear();
        auto l = qvRemoteAccel::startFromEnvironment(
            c.env, [this](const std::string& line) { reads.emplace_back(line, 0); },
            [&](const std::string& name) -> std::optional<std::string> {
                EXPECT_EQ(name, "HW_REMOTE_ACCEL");
                return c.value;
            });
        EXPECT_EQ(l != nullptr, c.starts);
        if (!l) continue;
        EXPECT_EQ(l->port(), free);
        loopback::Conn t = tool(*l);
        ASSERT_TRUE(t.write("1,2,3\n"));
        ASSERT_TRUE(loopback::framesUntil([&] { return reads.size() == 1; }));
        // The port has to be free again, because the next case that starts uses the same one.
        l->destroy();
    }
    // The console is not cleared between the cases, so the count of one also shows that the unset
    // and the valid values did not print this message.
    EXPECT_EQ(consoleCount("ERROR: qvRemoteAccel: HW_REMOTE_ACCEL must be on, port or host:port, not 'yes please'"), 1u);
}

TEST_F(RemoteAccelTest, OnMeansTheDefaultAddressAndPort) {
    auto l = qvRemoteAccel::startFromEnvironment(2, {}, [](const std::string&) { return std::string("on"); });
    if (!l) GTEST_SKIP() << "port 8997 is taken on this machine";
    EXPECT_EQ(l->ip(), "127.0.0.1");
    EXPECT_EQ(l->port(), 8997);
}

// A listener dropped without close leaves no frame step and no open port behind.
TEST_F(RemoteAccelTest, DroppedListenerCleansUp) {
    auto l = started();
    int port = l->port();
    loopback::Conn a = tool(*l);
    // This is the test's only reference to the listener. If the frame handler held another one,
    // the listener would live on, the tool would stay connected and the port would remain open.
    l.reset();
    EXPECT_TRUE(a.waitClosed());
    EXPECT_FALSE(platform::runtime().hasEventListener("enterFrame"));
    EXPECT_FALSE(loopback::connectTo(port).open());
}

}  // namespace
