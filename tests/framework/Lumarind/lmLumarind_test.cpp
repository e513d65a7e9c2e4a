// The remote log against a real log server on 127.0.0.1.

#include "framework/Lumarind/lmLumarind.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/Lumarind/lm_fixture.h"
#include "framework/Lumarind/loopback_peer.h"
#include "platform/core/modules.h"
#include "platform/value/json.h"

using Lumarind::lmLumarind;
using Lumarind::lmTCPClient;
using platform::engine;
using platform::tbl;
using platform::Value;

namespace {

Value settings() {
    return tbl({{"app", tbl({{"name", "hatchwell"}, {"version", 3}})}, {"mods", tbl({{"appcontrol", true}})}});
}

class RemoteLogTest : public LogFixture {
protected:
    std::vector<Value> received;  // decoded messages, in order
    // The same messages as undecoded text, for comparing what was sent character by character.
    std::vector<std::string> raw;

    // Reads the server side until `count` messages have arrived (each must be JSON on one line).
    bool receive(loopback::Conn& peer, size_t count) {
        bool ok = loopback::framesUntil([&] {
            peer.pump();
            return peer.lines().size() >= count;
        });
        raw = peer.lines();
        // Rebuilt from all lines of the connection, not just the new ones, so index 0 stays the
        // init message and later counts include it.
        received.clear();
        for (const auto& l : raw) {
            Value v;
            platform::JsonError err;
            EXPECT_TRUE(platform::jsonDecode(l, v, &err)) << l << ": " << err.message;
            received.push_back(v);
        }
        return ok;
    }
    // Steps a few frames and reports whether nothing more came.
    bool nothingMore(loopback::Conn& peer) {
        // Compares bytes rather than lines, so the start of an unfinished line would be noticed
        // too. The ten frames give anything still queued the chance to go out.
        size_t before = peer.in.size();
        for (int i = 0; i < 10; ++i) {
            engine().stepFrame();
            peer.pump();
        }
        return peer.in.size() == before;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& v : received)
            if (v["cname"].str() == "log") out.push_back(v["message"].str());
        return out;
    }

    // Inits, connects and waits for the init message.
    loopback::Conn ready(loopback::Server& server, const std::shared_ptr<lmLumarind>& remote) {
        // The checks here are EXPECT, as the ASSERT macros return without a value and cannot be
        // used in a function that returns a Conn. A failed step therefore does not stop the
        // caller.
        EXPECT_TRUE(remote->init(settings()));
        EXPECT_TRUE(remote->connect("127.0.0.1", server.port));
        loopback::Conn peer = server.accept();
        EXPECT_TRUE(receive(peer, 1));
        EXPECT_TRUE(remote->serverReady());
        return peer;
    }
};

TEST_F(RemoteLogTest, InitRefusesBadSettings) {
    struct Case {
        const char* name;
        Value settings;
        const char* error;
    };
    // The app table is checked before mods. A string is taken as a module name, and one that leads
    // to no settings ends in the app error rather than an error of its own.
    const std::vector<Case> cases = {
        {"nil", Value(), "ERROR: Lumarind: Invalid \"settings\" passed to init: must be a string or table."},
        {"number", Value(3), "ERROR: Lumarind: Invalid \"settings\" passed to init: must be a string or table."},
        {"no app", tbl({{"mods", tbl()}}), "ERROR: Lumarind: app settings does not contain valid 'app' table."},
        {"app not a record", tbl({{"app", "x"}, {"mods", tbl()}}),
         "ERROR: Lumarind: app settings does not contain valid 'app' table."},
        {"no mods", tbl({{"app", tbl()}}), "ERROR: Lumarind: app settings does not contain valid 'mods' table."},
        {"unknown module", Value("com.example.nosettings"),
         "ERROR: Lumarind: app settings does not contain valid 'app' table."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases expect the same error text exactly once, so the console must start empty
        // for each.
        console.clear();
        auto remote = lmLumarind::create();
        EXPECT_FALSE(remote->init(c.settings));
        EXPECT_FALSE(remote->isInitialized());
        EXPECT_TRUE(remote->destroyed());
        EXPECT_EQ(remote->client(), nullptr);
        EXPECT_EQ(consoleCount(c.error), 1u);
        EXPECT_FALSE(remote->connect("127.0.0.1", 1));  // nothing to connect with
    }
    auto remote = lmLumarind::create();
    EXPECT_TRUE(remote->init(settings()));
    EXPECT_TRUE(remote->isInitialized());
    EXPECT_FALSE(remote->destroyed());
    // The refused second init only warns; unlike the failures above, it is not logged as an error.
    EXPECT_FALSE(remote->init(settings()));
    EXPECT_EQ(consoleCount("WARN: Lumarind: attempting to call init when already initialized."), 1u);
}

TEST_F(RemoteLogTest, SettingsMayComeFromAModule) {
    // Registers the table under a module name, so init can resolve the string without a module
    // file.
    platform::modules().setLoaded("com.example.remotesettings", settings());
    loopback::Server server;
    auto remote = lmLumarind::create();
    EXPECT_TRUE(remote->init(Value("com.example.remotesettings")));
    ASSERT_TRUE(remote->connect("127.0.0.1", server.port));
    loopback::Conn peer = server.accept();
    ASSERT_TRUE(receive(peer, 1));
    EXPECT_EQ(received[0]["app"]["name"].str(), "hatchwell");
    // The module registry is not tied to this test, so the entry would stay visible to later ones
    // if it were left in place.
    platform::modules().clearLoaded("com.example.remotesettings");
}

TEST_F(RemoteLogTest, InitMessageThenForwardedLinesInOrder) {
    loopback::Server server;
    auto remote = lmLumarind::create();
    ASSERT_TRUE(remote->init(settings()));
    Log::info("before connect");
    ASSERT_TRUE(remote->connect("127.0.0.1", server.port));
    // True as soon as the attempt has started; serverReady is the one that tells whether the init
    // message stage has been reached.
    EXPECT_TRUE(remote->isConnected());
    Log::info("while connecting");  // not yet: lines go only after the init message
    loopback::Conn peer = server.accept();
    ASSERT_TRUE(receive(peer, 1));
    // Compares the exact text and not just the decoded fields, so the encoding itself is checked
    // too.
    EXPECT_EQ(raw[0], lmLumarind::encode(tbl({{"cname", "init"}, {"app", settings()["app"]}, {"mods", settings()["mods"]}})));
    EXPECT_EQ(received[0]["cname"].str(), "init");
    EXPECT_EQ(received[0]["app"]["version"].toNumber(), 3);
    EXPECT_TRUE(received[0]["mods"]["appcontrol"].toBool());
    // JSON escapes line breaks inside strings, so this pair can only come from the end of a
    // message.
    EXPECT_NE(peer.in.find("\r\n"), std::string::npos);

    Log::info("hello {}", 1);
    Log::infok("net", "keyed lines stay local");
    Log::debug("list {}", platform::arr({1, 2, 3}));
    remote->send(tbl({{"cname", "custom"}, {"n", 7}}));
    remote->send(tbl({{"cname", "second"}}));
    Log::error("multi\nline");
    // Six are the init message, three log lines and two tables given to send; the keyed line is
    // not among them. Log lines and sent tables share one order, which the checks below follow.
    ASSERT_TRUE(receive(peer, 6));
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[1]["message"].str(), "hello 1");
    EXPECT_EQ(received[1]["level"].toNumber(), Log::LEVEL_INFO);
    EXPECT_EQ(received[2]["message"].str(), "list [1,2,3]");
    EXPECT_EQ(received[2]["level"].toNumber(), Log::LEVEL_DEBUG);
    EXPECT_EQ(received[3]["cname"].str(), "custom");
    EXPECT_EQ(received[3]["n"].toNumber(), 7);
    EXPECT_EQ(received[4]["cname"].str(), "second");
    EXPECT_EQ(received[5]["message"].str(), "multi\nline");  // escaped: still one line on the wire
    EXPECT_EQ(received[5]["level"].toNumber(), Log::LEVEL_ERROR);
    // Later messages have already arrived by now, so these lines were dropped and are not merely
    // late. lmClient differs here: it queues what is logged while connecting.
    for (const auto& m : messages()) {
        EXPECT_EQ(m.find("before connect"), std::string::npos);
        EXPECT_EQ(m.find("while connecting"), std::string::npos);
        EXPECT_EQ(m.find("keyed"), std::string::npos);
    }
}

TEST_F(RemoteLogTest, OnlyLinesThatPassTheGateAreForwarded) {
    struct Case {
        int level;
        std::vector<std::string> forwarded;
    };
    const std::vector<Case> cases = {
        {Log::LEVEL_ERROR, {"f", "e"}},
        {Log::LEVEL_WARN, {"f", "e", "w"}},
        {Log::LEVEL_DEBUG, {"f", "e", "w", "i", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        loopback::Server server;
        auto remote = lmLumarind::create();
        loopback::Conn peer = ready(server, remote);
        Log::debugLevel = c.level;
        Log::fatal("f");
        Log::error("e");
        Log::warn("w");
        Log::info("i");
        Log::debug("d");
        // Does not pass through the level gate and goes out after the log lines, so once it has
        // arrived every line that was going to be forwarded is in.
        remote->send(tbl({{"cname", "end"}}));
        // The extra two are the init message and the end marker: the warn case waits for 3 + 2 =
        // 5. More lines than expected would show up in the comparison of messages.
        ASSERT_TRUE(receive(peer, c.forwarded.size() + 2));
        EXPECT_EQ(messages(), c.forwarded);
        EXPECT_EQ(received.back()["cname"].str(), "end");
        // Keeps this case's threshold from affecting the setup of the next one.
        Log::debugLevel = Log::LEVEL_DEBUG;
    }
}

TEST_F(RemoteLogTest, ServerLinesAreLoggedLocallyAndNeverSentBack) {
    loopback::Server server;
    auto remote = lmLumarind::create();
    loopback::Conn peer = ready(server, remote);
    // One line ends in CR LF and the other in a bare LF; both endings must be accepted, and
    // neither may show in the logged text.
    ASSERT_TRUE(peer.write("ping\r\n\x1b[31mred\xff\n"));
    ASSERT_TRUE(loopback::framesUntil([&] { return consoleCount("Data: ") >= 2; }));
    EXPECT_EQ(consoleCount("INFO: Data: ping"), 1u);
    // Escape sequences and bytes that are not text do not reach the terminal as they are.
    EXPECT_EQ(consoleCount("INFO: Data: \\x1B[31mred\xEF\xBF\xBD"), 1u);
    // The client logs what the server sends and forwards what is logged, so without an exception
    // each server line would travel back. Anything sent back would have come before the marker,
    // which must be the second message.
    remote->send(tbl({{"cname", "marker"}}));
    ASSERT_TRUE(receive(peer, 2));
    EXPECT_EQ(received[1]["cname"].str(), "marker");
    EXPECT_TRUE(nothingMore(peer));
}

TEST_F(RemoteLogTest, TextThatIsNotUtf8StillGoesAsJson) {
    loopback::Server server;
    auto remote = lmLumarind::create();
    loopback::Conn peer = ready(server, remote);
    // JSON text has to be valid UTF-8, so the two bad bytes are replaced one for one before the
    // message is encoded.
    Log::error("bad \xff\xc0 bytes");
    // Strings in a table handed to send get the same treatment as log messages.
    remote->send(tbl({{"cname", "raw"}, {"text", "\xfe"}}));
    ASSERT_TRUE(receive(peer, 3));
    EXPECT_EQ(received[1]["message"].str(), "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
    EXPECT_EQ(received[2]["text"].str(), "\xEF\xBF\xBD");
}

TEST_F(RemoteLogTest, SecondConnectIsRefusedWithTheFirstAddress) {
    loopback::Server server;
    auto remote = lmLumarind::create();
    loopback::Conn peer = ready(server, remote);
    EXPECT_FALSE(remote->connect("127.0.0.1", server.port + 1));
    // The brackets and the bar are part of the warning's literal text, not a pattern.
    EXPECT_EQ(consoleCount("WARN: Lumarind: 'connect' called while already connect(ing|ed) to 127.0.0.1:" +
                           std::to_string(server.port)),
              1u);
    EXPECT_EQ(remote->port(), server.port);
}

TEST_F(RemoteLogTest, ServerThatVanishesLeavesTheGameRunning) {
    loopback::Server server;
    auto remote = lmLumarind::create();
    loopback::Conn peer = ready(server, remote);
    peer.close();
    // The client learns of the close only while frames run, so the state is polled rather than
    // checked at once.
    ASSERT_TRUE(loopback::framesUntil([&] { return remote->client()->getState() == lmTCPClient::STATE_OFF; }));
    EXPECT_EQ(consoleCount("TCPClient: closing connection"), 1u);
    // Both of these are kept by the remote log itself and do not follow the socket state, so they
    // stay true after the peer has gone.
    EXPECT_TRUE(remote->isConnected());  // until disconnect
    EXPECT_TRUE(remote->serverReady());

    // Taken after the closing message, so the count below covers the loop alone: 20 errors must
    // add exactly 20 lines.
    size_t lines = console.size();
    for (int i = 0; i < 20; ++i) {
        Log::error("dropped {}", i);
        engine().stepFrame();
    }
    EXPECT_EQ(console.size(), lines + 20);  // only the lines themselves: no complaint per line
    EXPECT_TRUE(engine().running());

    // The remote still counts as connected although its socket is off, so a new attempt is refused
    // until disconnect has cleared that.
    EXPECT_FALSE(remote->connect("127.0.0.1", server.port));
    remote->disconnect();
    EXPECT_FALSE(remote->isConnected());
    EXPECT_FALSE(remote->serverReady());
    // Reconnecting after disconnect needs no new init; the settings given at the start are used
    // again for the init message.
    ASSERT_TRUE(remote->connect("127.0.0.1", server.port));
    loopback::Conn again = server.accept();
    ASSERT_TRUE(receive(again, 1));
    EXPECT_EQ(received[0]["cname"].str(), "init");  // each connection is introduced again
}

TEST_F(RemoteLogTest, ServerThatNeverAnswersLogsOnce) {
    loopback::SilentServer silent;
    // The timeout can be observed only while the attempt stays unanswered, so the test stops if
    // the helper could not arrange that.
    ASSERT_TRUE(silent.full);
    auto remote = lmLumarind::create();
    ASSERT_TRUE(remote->init(settings()));
    ASSERT_TRUE(remote->connect("127.0.0.1", silent.port()));
    for (int i = 0; i < 300; ++i) {  // 10 s at 30 fps
        Log::error("line {}", i);
        engine().stepFrame();
    }
    EXPECT_EQ(remote->client()->getState(), lmTCPClient::STATE_OFF);
    EXPECT_EQ(remote->client()->lasterror(), "timeout");
    // A line is logged in every one of the 300 frames, yet the failure is reported once and not
    // per line.
    EXPECT_EQ(consoleCount("timedout while trying to connect"), 1u);
    // No init message ever went out, so the server was never ready, while isConnected still holds
    // because connect was accepted and disconnect has not been called.
    EXPECT_FALSE(remote->serverReady());
    EXPECT_TRUE(remote->isConnected());
    EXPECT_TRUE(engine().running());
}

TEST_F(RemoteLogTest, RefusedConnectionIsReported) {
    loopback::Server closedPort(8, false);
    auto remote = lmLumarind::create();
    ASSERT_TRUE(remote->init(settings()));
    // The refusal may come back from connect itself or only in a later frame, so both outcomes are
    // accepted. The first leaves an error line and no connected mark, the second ends in STATE_OFF
    // with the reason in lasterror.
    if (remote->connect("127.0.0.1", closedPort.port)) {
        ASSERT_TRUE(loopback::framesUntil([&] { return remote->client()->getState() == lmTCPClient::STATE_OFF; }));
        EXPECT_EQ(remote->client()->lasterror(), "connection refused");
    } else {
        EXPECT_EQ(consoleCount("ERROR: Lumarind: Socket didn't connect: '"), 1u);
        EXPECT_FALSE(remote->isConnected());
    }
    EXPECT_FALSE(remote->connect("127.0.0.1", 0));
    // If the attempt above was accepted, the remote still counts as connected and this call is
    // turned away before the port is looked at, so no port message appears. Otherwise the port
    // check is reached and reports once.
    EXPECT_EQ(consoleCount("Socket didn't connect: 'port out of range: 0'"), remote->isConnected() ? 0u : 1u);
}

TEST_F(RemoteLogTest, DestroyEndsForwardingAndInitStartsOver) {
    loopback::Server server;
    auto remote = lmLumarind::create();
    loopback::Conn peer = ready(server, remote);
    remote->destroy();
    EXPECT_TRUE(remote->destroyed());
    EXPECT_FALSE(remote->isInitialized());
    EXPECT_FALSE(remote->serverReady());
    EXPECT_TRUE(remote->isConnected());  // destroy leaves it
    EXPECT_EQ(remote->client(), nullptr);
    Log::error("after destroy");
    remote->send(tbl({{"cname", "after"}}));
    EXPECT_TRUE(peer.waitClosed());
    // The single line is the init message that ready waited for; neither the error nor the table
    // sent after destroy follows it.
    EXPECT_EQ(peer.lines().size(), 1u);
    remote->destroy();  // once

    ASSERT_TRUE(remote->init(settings()));
    EXPECT_FALSE(remote->connect("127.0.0.1", server.port));  // still marked connected
    // Must come before the next connect: init brings back the client but does not clear the
    // connected mark that destroy left.
    remote->disconnect();
    ASSERT_TRUE(remote->connect("127.0.0.1", server.port));
    loopback::Conn again = server.accept();
    ASSERT_TRUE(receive(again, 1));
    Log::error("forwarded again");
    ASSERT_TRUE(receive(again, 2));
    // A listener left over from the first init could forward the line a second time; the exact
    // comparison allows one copy.
    EXPECT_EQ(messages(), std::vector<std::string>({"forwarded again"}));
}

TEST_F(RemoteLogTest, StartsOnlyWhenADeveloperAsks) {
    loopback::Server server;
    const std::string here = "127.0.0.1:" + std::to_string(server.port);
    struct Case {
        const char* name;
        double env;
        std::optional<std::string> value;
        bool starts;
    };
    // Only env 2 with a usable address starts the log. A blank value counts as unset, and a bare
    // host is refused because no default port applies, whereas a bare port is completed with the
    // local host.
    const std::vector<Case> cases = {
        {"live, set", 0, here, false},
        {"staging, set", 1, here, false},
        {"development, unset", 2, std::nullopt, false},
        {"development, empty", 2, std::string("  "), false},
        {"development, no port", 2, std::string("127.0.0.1"), false},
        {"development, bad port", 2, std::string("127.0.0.1:99999"), false},
        {"development, junk", 2, std::string("\x1b[2J;rm"), false},
        {"development, set", 2, here, true},
        {"development, port only", 2, std::to_string(server.port), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        auto lookup = [&](const std::string& name) -> std::optional<std::string> {
            // Records the names asked for, so the check below proves that exactly one variable is
            // looked up, and only once, even where nothing starts.
            asked.push_back(name);
            return c.value;
        };
        auto remote = lmLumarind::startFromEnvironment(c.env, {}, lookup);
        EXPECT_EQ(asked, std::vector<std::string>({"HW_REMOTE_LOG"}));
        EXPECT_EQ(remote != nullptr, c.starts);
        if (!remote) continue;
        // Both starting cases connect to the same server, so each accept must bring a new
        // connection with its own init message.
        loopback::Conn peer = server.accept();
        ASSERT_TRUE(receive(peer, 1));
        EXPECT_EQ(received[0]["cname"].str(), "init");
        EXPECT_EQ(received[0]["app"]["name"].str(), "hatchwell");
    }
    // The live and staging cases warn, which makes two.
    EXPECT_EQ(consoleCount("HW_REMOTE_LOG is set but developer tools start only in the development environment"), 2u);
    // Three errors come from the values without a port, with port 99999 and with junk. The unset
    // and the blank value are silent.
    EXPECT_EQ(consoleCount("ERROR: Lumarind: HW_REMOTE_LOG must be host:port"), 3u);
    // The junk value contains an escape byte; whatever is logged about it must not carry that byte
    // to the terminal.
    EXPECT_EQ(consoleCount("\x1b"), 0u);
}

}  // namespace
