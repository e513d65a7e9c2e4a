/*
 * Checks the static logger from format string to output: how placeholders are filled, which levels
 * pass, what reaches the console and what is announced as an event. A LogCapture collects the
 * console lines while it lives, and an EventTap collects the events, so a test can compare both
 * for the same call. The threshold and the console switch are static and shared by all callers, so
 * tests that need another threshold set it after creating the capture. Tests that set none expect
 * errors to pass and info and debug to be dropped. The last tests cover text that arrives through
 * the platform's own log hook and a listener that logs in turn.
 */
#include "framework/Lumarind/lmLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

using namespace platform;

namespace {

// Records every "lmLogEvent" while it lives.
struct EventTap {
    std::vector<Value> events;
    ListenerId id;
    EventTap() {
        // The callback captures this, so a tap must not be copied or moved while it is registered.
        id = runtime().addEventListener(Log::LOG_EVENT, [this](const Value& e) {
            events.push_back(e);
            return Value();
        });
    }
    // The destructor body runs before the members are destroyed, so the listener is gone by the
    // time events is.
    ~EventTap() { runtime().removeEventListener(id); }
};

struct Obj : Object {};

TEST(Log, FillsPlaceholdersWithEveryKindNeverAsFormat) {
    LogCapture log;
    Log::debugLevel = Log::LEVEL_DEBUG;
    auto obj = std::make_shared<Obj>();
    // Placeholders are filled from left to right; one without an argument prints nil and surplus
    // arguments are dropped. Only the exact pair {} counts, so "{ }" and "{x}" stay, and "{{}}"
    // with "a" becomes "{a}". Inserted text is not scanned again. Numbers keep 14 significant
    // digits, which is why 123456789012345 prints as 1.2345678901234e+14.
    struct Case {
        const char* fmt;
        Args args;
        std::string expect;  // an expected prefix when it ends in '*'
    } cases[] = {
        {"name {}", {Value("Bob {} %s %d")}, "name Bob {} %s %d"},
        {"{}|{}|{}|{}", {Value(), true, false, 3}, "nil|true|false|3"},
        {"{} {} {}", {0.5, 1e15, 123456789012345.0}, "0.5 1e+15 1.2345678901234e+14"},
        {"{} and {}", {1}, "1 and nil"},
        {"no placeholder", {1, 2}, "no placeholder"},
        {"{}", {1, 2}, "1"},
        {"100% { } {x} {{}}", {"a"}, "100% { } {x} {a}"},
        {"{}{}", {"a", "b"}, "ab"},
        {"list {}", {arr({1, 2, 3})}, "list [1,2,3]"},
        {"rec {}", {tbl({{"name", "Al \"x\""}})}, "rec {\"name\":\"Al \"x\"\"}"},
        {"{}", {fn([](const Args&) { return Value(); })}, "function: *"},
        {"{}", {Value(obj)}, "object: *"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fmt);
        log.lines.clear();
        Log::log(Log::LEVEL_INFO, Log::LOG_KEY, Value(c.fmt), c.args);
        ASSERT_EQ(log.lines.size(), 1u);
        std::string want = "INFO: " + c.expect;
        // The text after "function: " and "object: " is not predictable, so the star is cut off
        // and rfind at position 0 tests for the prefix alone.
        if (want.back() == '*') EXPECT_EQ(log.lines[0].rfind(want.substr(0, want.size() - 1), 0), 0u) << log.lines[0];
        else EXPECT_EQ(log.lines[0], want);
    }
}

TEST(Log, PrefixesAndEventPayload) {
    LogCapture log;
    EventTap tap;
    Log::debugLevel = Log::LEVEL_DEBUG;
    Log::fatal("f {}", 1);
    Log::error("e");
    Log::warn("w");
    Log::info("i");
    Log::debug("d");
    // The key travels in the event only; the console line shows no trace of it.
    Log::errork("net", "keyed {}", "x");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"FATAL: f 1", "ERROR: e", "WARN: w", "INFO: i", "DEBUG: d",
                                                   "ERROR: keyed x"}));
    ASSERT_EQ(tap.events.size(), 6u);
    const Value& first = tap.events[0];
    EXPECT_EQ(first["name"], Value("lmLogEvent"));
    EXPECT_EQ(first["message"], Value("f 1"));
    EXPECT_EQ(first["level"], Value(0));
    EXPECT_EQ(first["key"], Value(""));
    EXPECT_EQ(tap.events[4]["level"], Value(4));
    EXPECT_EQ(tap.events[5]["key"], Value("net"));
    EXPECT_EQ(tap.events[5]["message"], Value("keyed x"));
}

// Which of the five levels pass, for each threshold.
TEST(Log, GateByThreshold) {
    // Threshold 0 still lets errors through, so its row equals that of 1. A threshold of 9, above
    // the highest level, behaves like 4.
    struct Row {
        int threshold;
        std::vector<bool> passes;  // fatal, error, warn, info, debug
    } rows[] = {
        {0, {true, true, false, false, false}}, {1, {true, true, false, false, false}},
        {2, {true, true, true, false, false}},  {3, {true, true, true, true, false}},
        {4, {true, true, true, true, true}},    {9, {true, true, true, true, true}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.threshold);
        LogCapture log;
        EventTap tap;
        Log::debugLevel = r.threshold;
        Log::fatal("x");
        Log::error("x");
        Log::warn("x");
        Log::info("x");
        Log::debug("x");
        Log::fatalk("k", "x");
        Log::errork("k", "x");
        Log::warnk("k", "x");
        Log::infok("k", "x");
        Log::debugk("k", "x");
        std::vector<std::string> expect;
        const char* prefixes[] = {"FATAL: x", "ERROR: x", "WARN: x", "INFO: x", "DEBUG: x"};
        // The calls above run through the five levels without a key and then with one, hence two
        // rounds. Threshold 2 expects FATAL, ERROR and WARN twice, six lines in all.
        for (int round = 0; round < 2; ++round)
            for (int l = 0; l < 5; ++l)
                if (r.passes[l]) expect.push_back(prefixes[l]);
        EXPECT_EQ(log.lines, expect);
        // The gate applies to events as well as to the console: a dropped line is not announced.
        EXPECT_EQ(tap.events.size(), expect.size());
    }
}

TEST(Log, GatedCallsFormatNothing) {
    LogCapture log;
    int serialized = 0;
    // A table with a serialize function is turned into text by calling it, so the counter reveals
    // whether an argument was formatted at all.
    Value arg = tbl({{"serialize", fn([&](const Args&) {
                          ++serialized;
                          return Value("S");
                      })}});
    Log::debug("{}", arg);
    Log::infok("k", "{}", arg);
    EXPECT_EQ(serialized, 0);
    Log::error("{}", arg);
    EXPECT_EQ(serialized, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ERROR: S"}));
}

TEST(Log, EnvironmentSetsTheLevel) {
    EXPECT_EQ(Log::levelForEnvironment(0), Log::LEVEL_ERROR);
    EXPECT_EQ(Log::levelForEnvironment(1), Log::LEVEL_DEBUG);
    EXPECT_EQ(Log::levelForEnvironment(2), Log::LEVEL_DEBUG);
    EXPECT_EQ(Log::levelForEnvironment(3), std::nullopt);
    EXPECT_EQ(Log::levelForEnvironment(-1), std::nullopt);

    LogCapture log;
    // Passing a level sets the threshold and writes a line without a level prefix. That line
    // appears even at level 1, where info is hidden.
    Log::init(Log::levelForEnvironment(0));
    Log::warn("hidden");
    Log::error("shown");
    Log::init(Log::levelForEnvironment(1));
    Log::debug("staging");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Log initialized at level: 1", "ERROR: shown",
                                                   "Log initialized at level: 4", "DEBUG: staging"}));
}

TEST(Log, ConsoleOffStillAnnounces) {
    LogCapture log;
    EventTap tap;
    // Turns off the console output of log calls but not their events, so the error below is
    // missing from lines and present in the tap.
    Log::printToTerminal = false;
    Log::error("quiet {}", 1);
    Log::init();  // keeps the level, and its line is written anyway
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Log initialized at level: 1"}));
    ASSERT_EQ(tap.events.size(), 1u);
    EXPECT_EQ(tap.events[0]["message"], Value("quiet 1"));
}

TEST(Log, StartsOnceAndTakesNumberFormats) {
    LogCapture log;
    // A number may take the place of the format string and is printed as its text.
    Log::error(42);
    Log::error(0.25);
    // Two log calls leave the count at 1, so the start line belongs to the first call; the capture
    // keeps it apart from lines.
    EXPECT_EQ(log.startLines, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ERROR: 42", "ERROR: 0.25"}));
}

TEST(Log, TakesThePlatformLogHook) {
    EventTap tap;
    {
        LogCapture log;
        platform::log(platform::LOG_ERROR, "bad {} %s file");  // a finished text, not a format
        // Text from the platform passes the same gate, and debug is still above the threshold
        // here.
        platform::log(platform::LOG_DEBUG, "gated");
        Log::debugLevel = Log::LEVEL_DEBUG;
        platform::log(platform::LOG_DEBUG, "now shown");
        EXPECT_EQ(log.lines, (std::vector<std::string>{"ERROR: bad {} %s file", "DEBUG: now shown"}));
        ASSERT_EQ(tap.events.size(), 2u);
        EXPECT_EQ(tap.events[0]["message"], Value("bad {} %s file"));
        EXPECT_EQ(tap.events[0]["key"], Value(""));
    }
    // Once released, the platform's own sink is back.
    EXPECT_FALSE(platform::setLogSink(nullptr));
}

TEST(Log, InitTakesThePlatformLog) {
    LogCapture log;
    // Gives up the hook first, so that the line below can reach the capture only if init takes it
    // again.
    Log::releasePlatformLog();
    Log::init(Log::LEVEL_ERROR);
    platform::log(platform::LOG_ERROR, "from the platform");
    EXPECT_TRUE(log.has("ERROR: from the platform"));
}

TEST(Log, ListenerThatLogsReentersTheLogger) {
    LogCapture log;
    bool inside = false;
    ListenerId id = runtime().addEventListener(Log::LOG_EVENT, [&](const Value& e) {
        // Logging inside the listener raises another event before the call returns, which would
        // recurse without end if nothing stopped it. Here "hello" sets the flag and logs "echo
        // hello" with the key "read"; the nested event is then skipped, and the flag is cleared.
        if (!inside && e["key"] != Value("read")) {
            inside = true;
            Log::errork("read", "echo {}", e["message"]);
            inside = false;
        }
        return Value();
    });
    Log::error("hello");
    runtime().removeEventListener(id);
    // The console line is written before its event goes out, so "hello" comes ahead of its echo.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ERROR: hello", "ERROR: echo hello"}));
}

}  // namespace
