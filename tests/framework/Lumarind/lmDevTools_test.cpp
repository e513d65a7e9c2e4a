// Developer-tool settings and the text and frame-step helpers the tools share.

#include "framework/Lumarind/lmDevTools.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/Lumarind/lmUtil.h"
#include "framework/Lumarind/lm_fixture.h"

namespace dev = Lumarind::lmDevTools;
namespace util = Lumarind::lmUtil;

namespace {

using DevToolsTest = LogFixture;

TEST_F(DevToolsTest, ParseEndpoint) {
    struct Case {
        const char* text;
        int defaultPort;
        std::optional<std::string> host;  // none: refused
        int port = 0;
    };
    // A bare number is a port on the default host, and a bare host takes the default port. A
    // default of 0 means there is none, so "localhost" is refused with 0 but accepted with 8997.
    // Ports run from 1 to 65535, and empty text is refused even when a default port exists.
    const std::vector<Case> cases = {
        {"127.0.0.1:9000", 0, "127.0.0.1", 9000},
        {"  devbox.local:9000 ", 0, "devbox.local", 9000},
        {"9000", 0, "127.0.0.1", 9000},
        {"[::1]:9000", 0, "::1", 9000},
        {"[::1]", 8997, "::1", 8997},
        {"localhost", 8997, "localhost", 8997},
        {"localhost", 0, std::nullopt},
        {"127.0.0.1:", 0, std::nullopt},
        {":9000", 0, std::nullopt},
        {"127.0.0.1:0", 0, std::nullopt},
        {"127.0.0.1:65536", 0, std::nullopt},
        {"127.0.0.1:65535", 0, "127.0.0.1", 65535},
        {"127.0.0.1:-1", 0, std::nullopt},
        {"127.0.0.1:90x", 0, std::nullopt},
        {"::1:9000", 0, std::nullopt},  // v6 needs brackets
        {"[::1]9000", 0, std::nullopt},
        {"[]:9000", 0, std::nullopt},
        {"[::1", 0, std::nullopt},
        {"host name:9000", 0, std::nullopt},
        {"host/evil:9000", 0, std::nullopt},
        {"", 8997, std::nullopt},
        {"\x1b[31m:1", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = dev::parseEndpoint(c.text, "127.0.0.1", c.defaultPort);
        // Checks that both sides agree on whether there is a result before either optional is
        // dereferenced below. Refused cases then go on to the next one.
        ASSERT_EQ(got.has_value(), c.host.has_value()) << "'" << c.text << "'";
        if (!got) continue;
        EXPECT_EQ(got->host, *c.host) << c.text;
        EXPECT_EQ(got->port, c.port) << c.text;
    }
}

TEST_F(DevToolsTest, IsLoopback) {
    struct Case {
        const char* host;
        bool loopback;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", true},   {"127.1.2.3", true},    {"localhost", true},  {"LocalHost", true},
        {"::1", true},         {"0.0.0.0", false},     {"*", false},         {"", false},
        {"10.0.0.1", false},   {"192.168.1.20", false}, {"128.0.0.1", false}, {"127.0.0.256", false},
        {"127.0.0", false},    {"127.0.0.1.5", false}, {"127.0.0.1.", false}, {"127..0.1", false},
        {"::", false},         {"127.0.0.01x", false}, {"localhost.evil.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dev::isLoopback(c.host), c.loopback) << c.host;
}

TEST_F(DevToolsTest, SettingNeedsDevelopmentAndAValue) {
    struct Case {
        double env;
        std::optional<std::string> value;
        std::optional<std::string> result;
        bool warned;
    };
    // A value comes back only when env is at least 2 and the trimmed text is not empty. The
    // warning needs a value that is set while env is below 2, so an unset variable stays quiet at
    // 0 and an empty one stays quiet at 2.
    const std::vector<Case> cases = {
        {0, std::string("x:1"), std::nullopt, true},
        {1, std::string("x:1"), std::nullopt, true},
        {2, std::string("x:1"), std::string("x:1"), false},
        {3, std::string(" x:1\n"), std::string("x:1"), false},  // beyond development counts too
        {2, std::nullopt, std::nullopt, false},
        {2, std::string(""), std::nullopt, false},
        {0, std::nullopt, std::nullopt, false},
        {-1, std::string("x:1"), std::nullopt, true},
    };
    for (const auto& c : cases) {
        // The warning is counted per case, so lines from earlier cases have to go first.
        console.clear();
        auto got = dev::setting("HW_TEST_TOOL", c.env, [&](const std::string&) { return c.value; });
        EXPECT_EQ(got, c.result) << c.env;
        EXPECT_EQ(consoleCount("WARN: HW_TEST_TOOL is set but"), c.warned ? 1u : 0u) << c.env;
    }
}

TEST_F(DevToolsTest, SettingReadsTheProcessEnvironment) {
    ::setenv("HW_TEST_TOOL_ENV", "127.0.0.1:4242", 1);
    // With no lookup passed, the process environment is read. It is read afresh on each call: env
    // 0 hides the variable while it is still set, and after unsetenv the development call finds
    // nothing either.
    EXPECT_EQ(dev::setting("HW_TEST_TOOL_ENV", dev::ENV_DEV), std::optional<std::string>("127.0.0.1:4242"));
    EXPECT_EQ(dev::setting("HW_TEST_TOOL_ENV", 0), std::nullopt);
    ::unsetenv("HW_TEST_TOOL_ENV");
    EXPECT_EQ(dev::setting("HW_TEST_TOOL_ENV", dev::ENV_DEV), std::nullopt);
}

TEST_F(DevToolsTest, OutsideBytesBecomeText) {
    struct Case {
        // Held as std::string because one case contains a zero byte and is built with an explicit
        // length of 3; a C string would end after the "a".
        std::string in;
        std::string text;       // validUtf8
        std::string printable;  // printable
    };
    // Each offending byte gets its own replacement, so the two-byte overlong form yields two and
    // the three-byte surrogate yields three. Control bytes are valid UTF-8 and pass through
    // validUtf8 unchanged, while printable writes them as \x and two uppercase hex digits. Tab is
    // the exception that printable keeps; carriage return and line feed are escaped.
    const std::vector<Case> cases = {
        {"plain", "plain", "plain"},
        {"\xe2\x82\xac\xf0\x9f\x98\x80", "\xe2\x82\xac\xf0\x9f\x98\x80", "\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"\xff", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"a\xc3", "a\xEF\xBF\xBD", "a\xEF\xBF\xBD"},                    // cut-off sequence
        {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong '/'
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\x1b[2J", "\x1b[2J", "\\x1B[2J"},
        {std::string("a\0b", 3), std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\x7f", "tab\there\x7f", "tab\there\\x7F"},
        {"\r\n", "\r\n", "\\x0D\\x0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::validUtf8(c.in), c.text);
        EXPECT_EQ(util::printable(c.in), c.printable);
    }
}

TEST_F(DevToolsTest, FrameStepRegistersOnce) {
    int calls = 0;
    // Carries the _updating flag that makes a second start, and a second stop, do nothing.
    util::Updating u;
    util::startUpdating(u, [&](const platform::Value&) -> platform::Value {
        ++calls;
        return {};
    });
    util::startUpdating(u, [&](const platform::Value&) -> platform::Value {
        calls += 100;  // never registered: already updating
        return {};
    });
    EXPECT_TRUE(u._updating);
    platform::engine().stepFrame();
    platform::engine().stepFrame();
    // One registration over two frames gives 2. Had the second callback been registered as well,
    // the total would be 202.
    EXPECT_EQ(calls, 2);
    // The callback holds a reference to the local calls, so it must be unregistered before the
    // test returns.
    util::stopUpdating(u);
    util::stopUpdating(u);
    EXPECT_FALSE(u._updating);
    platform::engine().stepFrame();
    EXPECT_EQ(calls, 2);
}

}  // namespace
