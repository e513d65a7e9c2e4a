// The earlier remote log client against a real log server on 127.0.0.1.

#include "framework/Lumarind/lmClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Lumarind/lmLumarind.h"
#include "framework/Lumarind/lm_fixture.h"
#include "framework/Lumarind/loopback_peer.h"
#include "platform/value/json.h"

using Lumarind::lmClient;
using Lumarind::lmLumarind;
using Lumarind::lmTCPClient;
using platform::engine;
using platform::tbl;
using platform::Value;

namespace {

// An empty mods table is enough for init; what counts is that both keys hold tables, as
// RefusesBadSettings shows.
Value settings() { return tbl({{"app", tbl({{"name", "hatchwell"}})}, {"mods", tbl()}}); }

class LegacyRemoteLogTest : public LogFixture {
protected:
    std::vector<Value> received;

    // Pumps the peer through framesUntil until it holds at least count lines, then decodes
    // everything that has arrived, even if the wait failed. The result is rebuilt from the peer's
    // full line list on each call, so positions count from the first message of the connection.
    bool receive(loopback::Conn& peer, size_t count) {
        bool ok = loopback::framesUntil([&] {
            peer.pump();
            return peer.lines().size() >= count;
        });
        received.clear();
        for (const auto& l : peer.lines()) {
            Value v;
            EXPECT_TRUE(platform::jsonDecode(l, v)) << l;
            received.push_back(v);
        }
        return ok;
    }
    // The position of the first message with this cname, or of the log line with this text.
    long indexOf(const std::string& cname, const std::string& message = "") const {
        // The result is signed so that a missing message, -1, sorts before every real position in
        // the order checks.
        for (size_t i = 0; i < received.size(); ++i)
            if (received[i]["cname"].str() == cname && (message.empty() || received[i]["message"].str() == message))
                return static_cast<long>(i);
        return -1;
    }
};

}  // namespace

TEST_F(LegacyRemoteLogTest, ForwardsFromInitOnWithoutWaitingForTheServer) {
    Log::debugLevel = Log::LEVEL_INFO;  // the TCP client's own debug lines stay out of the way
    loopback::Server server;
    auto remote = lmClient::create();
    // A client that has not been through init yet reports itself as destroyed.
    EXPECT_TRUE(remote->destroyed());
    ASSERT_TRUE(remote->init(settings()));
    EXPECT_TRUE(remote->isInitialized());
    Log::info("while off");  // dropped: nothing to queue on
    ASSERT_TRUE(remote->connect("127.0.0.1", server.port));
    // A loopback connect may complete at once or stay in progress, so the state is sampled before
    // any frame runs. The order check further down applies only to the second case.
    const bool wasConnecting = remote->client()->getState() == lmTCPClient::STATE_CONNECTING;
    Log::info("just after connect");
    Log::infok("net", "keyed lines stay local");
    loopback::Conn peer = server.accept();
    ASSERT_TRUE(loopback::framesUntil([&] { return remote->client()->getState() == lmTCPClient::STATE_CONNECTED; }));
    Log::error("connected {}", 1);
    // The argument plays no part: what must arrive is the log line with TEST_MESSAGE, the fourth
    // of the messages counted below.
    remote->sendData(tbl({{"ignored", true}}));
    const long lines = 3 + 1;  // init, "just after connect", "connected 1", the test line
    ASSERT_TRUE(receive(peer, static_cast<size_t>(lines)));

    const long init = indexOf("init");
    // The position is cast to size_t next, where -1 would become a huge index, so the test has to
    // stop here if the message is missing.
    ASSERT_GE(init, 0);
    EXPECT_EQ(received[static_cast<size_t>(init)]["app"]["name"].str(), "hatchwell");
    const long early = indexOf("log", "just after connect");
    ASSERT_GE(early, 0);
    // Lines queued while connecting go out first; the init message follows when the peer is known.
    if (wasConnecting) {
        EXPECT_LT(early, init);
    }
    // This also fails when the line never arrived, since -1 is not greater than a valid init
    // position.
    EXPECT_GT(indexOf("log", "connected 1"), init);
    EXPECT_EQ(indexOf("log", "while off"), -1);
    EXPECT_EQ(indexOf("log", "keyed lines stay local"), -1);
    const long test = indexOf("log", lmClient::TEST_MESSAGE);
    ASSERT_GE(test, 0);
    const double level = received[static_cast<size_t>(test)]["level"].toNumber();
    // Any whole level from 0 to 3 is accepted. The cast rejects fractions: 1.5 becomes 1, which is
    // not equal to 1.5.
    EXPECT_TRUE(level >= 0 && level <= 3 && level == static_cast<int>(level)) << level;
}

TEST_F(LegacyRemoteLogTest, SecondConnectIsRefusedAndDestroyEndsForwarding) {
    loopback::Server server;
    auto remote = lmClient::create();
    ASSERT_TRUE(remote->init(settings()));
    ASSERT_TRUE(remote->connect("127.0.0.1", server.port));
    loopback::Conn peer = server.accept();
    // The refused call passes another port, yet the warning must name server.port, so a connect
    // that stored the new address before refusing would fail here.
    EXPECT_FALSE(remote->connect("127.0.0.1", server.port + 1));
    EXPECT_EQ(consoleCount("WARN: Lumarind: 'connect' called while already connected to 127.0.0.1:" +
                           std::to_string(server.port)),
              1u);
    // A second init is refused as well and reported once.
    EXPECT_FALSE(remote->init(settings()));
    EXPECT_EQ(consoleCount("Lumarind: attempting to call init when already initialized."), 1u);
    ASSERT_TRUE(receive(peer, 1));

    remote->destroy();
    EXPECT_FALSE(remote->isInitialized());
    EXPECT_TRUE(remote->isConnected());  // until disconnect
    Log::error("after destroy");
    remote->sendData();
    // Once the server side has seen the close, no later bytes can follow, so the checks after it
    // are final.
    EXPECT_TRUE(peer.waitClosed());
    EXPECT_EQ(indexOf("log", "after destroy"), -1);
    // The raw lines are searched too, because received was last filled before destroy.
    for (const auto& l : peer.lines()) EXPECT_EQ(l.find("after destroy"), std::string::npos);
    remote->disconnect();
    EXPECT_FALSE(remote->isConnected());
}

// Each call trips a different check: 3 is neither string nor table, the second table lacks app,
// the third lacks mods. Since each error must appear exactly once, init has to stop at its first
// failed check.
TEST_F(LegacyRemoteLogTest, RefusesBadSettings) {
    auto remote = lmClient::create();
    EXPECT_FALSE(remote->init(Value(3)));
    EXPECT_FALSE(remote->init(tbl({{"mods", tbl()}})));
    EXPECT_FALSE(remote->init(tbl({{"app", tbl()}})));
    EXPECT_FALSE(remote->isInitialized());
    EXPECT_FALSE(remote->connect("127.0.0.1", 9));
    EXPECT_EQ(consoleCount("Lumarind: Invalid \"settings\" passed to init: must be a string or table."), 1u);
    EXPECT_EQ(consoleCount("Lumarind: app settings does not contain valid 'app' table."), 1u);
    EXPECT_EQ(consoleCount("Lumarind: app settings does not contain valid 'mods' table."), 1u);
}

// Lines from the server reach the log one per frame, however many arrive at once.
TEST_F(LegacyRemoteLogTest, ReadsOneServerLinePerFrame) {
    loopback::Server server;
    auto remote = lmClient::create();
    ASSERT_TRUE(remote->init(settings()));
    ASSERT_TRUE(remote->connect("127.0.0.1", server.port));
    loopback::Conn peer = server.accept();
    ASSERT_TRUE(loopback::framesUntil([&] { return remote->client()->getState() == lmTCPClient::STATE_CONNECTED; }));
    // All four lines go out in one write, so they can reach the client in a single read and still
    // have to be handed on separately.
    ASSERT_TRUE(peer.write("one\ntwo\nthree\nfour\n"));
    size_t seen = 0;
    bool atMostOne = true;
    ASSERT_TRUE(loopback::framesUntil([&] {
        size_t now = consoleCount("INFO: Data: ");
        // Compares the counts of two successive polls. A jump from 1 to 3 makes the flag false,
        // and the && keeps it false whatever follows.
        atMostOne = atMostOne && now <= seen + 1;
        seen = now;
        return now >= 4;
    }));
    EXPECT_TRUE(atMostOne);
    EXPECT_EQ(consoleCount("INFO: Data: four"), 1u);
}
