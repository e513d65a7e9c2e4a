// The clock every test runs on (tests/support/test_clock.cpp): the engine's clock is virtual from
// the start, its wall clock runs with its frames and goes on across a fresh engine, and a read of
// the machine's clock that the test did not ask for fails the test, naming where it was read.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "support/local_time.h"
#include "support/real_time.h"

namespace {

using platform::engine;

TEST(TestClock, TheWallClockTheGameReadsRunsWithTheFramesAndGoesOnAcrossAFreshEngine) {
    auto& c = engine().clock;
    EXPECT_TRUE(c.isVirtual());
    engine().reset();
    const double start = c.wallSeconds();
    EXPECT_EQ(start, std::floor(start));  // a fresh engine starts on a whole second
    engine().frames.setFps(30);
    engine().stepFrames(45);  // 1.5 s of frames
    EXPECT_DOUBLE_EQ(c.platformMs(), 1500);
    EXPECT_DOUBLE_EQ(c.wallSeconds(), start + 1.5);
    // A wall clock set by the test runs with the frames too, and the system wall under it goes on.
    c.setWallSeconds(1.7e9);
    engine().stepFrames(30);
    EXPECT_DOUBLE_EQ(c.wallSeconds(), 1.7e9 + 1);
    // Starting the engine again (a test restarting the game) loses no time and gains none.
    engine().reset();
    EXPECT_EQ(c.wallSeconds(), start + 3);
    EXPECT_EQ(c.platformMs(), 0);
}

// The game started from the machine's clock (hatchwell --headless): its virtual wall clock begins
// on a whole second too, so the whole seconds the game counts never hang on the moment it began.
TEST(TestClock, AFirstStartFromTheMachinesClockBeginsOnAWholeSecond) {
    const double kept = platform::virtualWallStart();
    const double before = engine().clock.wallSeconds();
    platform::setVirtualWallStart(1.7e9 + 0.25);
    engine().clock = platform::Clock(false);
    engine().reset();
    EXPECT_TRUE(engine().clock.isVirtual());
    EXPECT_EQ(engine().clock.wallSeconds(), 1.7e9 + 1);
    platform::setVirtualWallStart(kept);
    engine().clock = platform::Clock(true, std::ceil(before));
    engine().reset();
}

// Every test process starts at one local moment whatever the machine's date (or at the one
// HW_TEST_START names), so no result hangs on the day the suite runs.
TEST(TestClock, EveryTestProcessStartsAtOneLocalMoment) {
    const char* named = std::getenv("HW_TEST_START");
    EXPECT_EQ(testsupport::localIso(platform::virtualWallStart()), named && *named ? named : "2027-01-04T09:00:00");
}

// Planted reads: each one fails the test, naming this file and line and saying how to mend it.
void readSystemWall() { (void)platform::systemWallSeconds(); } const int kSystemWallLine = __LINE__;
void readRealClock() { (void)platform::Clock().platformMs(); } const int kRealClockLine = __LINE__;
void readRealWall() { (void)platform::Clock().wallSeconds(); } const int kRealWallLine = __LINE__;

// The one failure a read gives, or "" when it gives none or several.
std::string failureOf(void (*read)()) {
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter fake(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        read();
    }
    if (results.size() != 1 || !results.GetTestPartResult(0).nonfatally_failed()) return "";
    return results.GetTestPartResult(0).message();
}

TEST(TestClock, AReadOfTheMachinesClockFailsTheTestNamingThePlace) {
    const std::string here = "tests/platform/core/test_clock_test.cpp:";
    const struct {
        void (*read)();
        const char* what;
        int line;
    } reads[] = {
        {readSystemWall, "the system wall time", kSystemWallLine},
        {readRealClock, "the real platform clock", kRealClockLine},
        {readRealWall, "the system wall time", kRealWallLine},
    };
    for (const auto& r : reads) {
        const std::string m = failureOf(r.read);
        EXPECT_NE(m.find(std::string("(") + r.what + ") at " + here + std::to_string(r.line)), std::string::npos) << m;
        // It says what to do instead: the virtual clock, or the opt-in with its reason.
        EXPECT_NE(m.find("platform::engine().clock"), std::string::npos) << m;
        EXPECT_NE(m.find("holds a testsupport::RealTime in its fixture"), std::string::npos) << m;
    }
    // Once per place in a test: a read in every frame is one failure, not thousands.
    EXPECT_EQ(failureOf(readSystemWall), "");
}

TEST(TestClock, ATestThatAsksForRealTimeReadsItFreely) {
    testsupport::RealTime real("the real clock under test");
    platform::Clock c;
    const double a = c.platformMs();
    EXPECT_GE(c.platformMs(), a);
    EXPECT_GT(platform::systemWallSeconds(), 1.6e9);
}

// The test sources themselves: a direct read of the machine's clock or a sleep is a fixed wait or
// a dependence on the machine's pace, unless it says on its line (or the line before) that it
// waits for something real ("real time:" in a comment). The helpers of tests/support/real_time.h
// are the way to wait for a thing with a bound.
TEST(TestClock, NoTestSourceReadsTheMachinesClockWithoutSayingWhy) {
    namespace fs = std::filesystem;
    const std::regex read(
        R"((system_clock|steady_clock|high_resolution_clock)\s*::\s*now|sleep_for|sleep_until|\busleep\s*\(|\bnanosleep\s*\(|\bgettimeofday\s*\(|\bclock_gettime\s*\(|(^|[^\w.>:])(std::)?time\s*\(\s*(nullptr|NULL|0)\s*\)|systemWallSeconds\s*\()");
    const fs::path root = fs::path(HW_SOURCE_DIR) / "tests";
    std::string found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string rel = fs::relative(entry.path(), fs::path(HW_SOURCE_DIR)).string();
        if (rel == "tests/support/real_time.h" || rel == "tests/support/test_clock.cpp" ||
            rel == "tests/platform/core/test_clock_test.cpp")
            continue;
        std::ifstream in(entry.path());
        std::string line, before;
        for (int n = 1; std::getline(in, line); ++n, before = line) {
            const auto comment = line.find("//");
            const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
            const bool maybe = code.find("clock") != std::string::npos || code.find("sleep") != std::string::npos ||
                               code.find("time") != std::string::npos || code.find("WallSeconds") != std::string::npos;
            if (!maybe || !std::regex_search(code, read)) continue;
            if (line.find("real time:") != std::string::npos || before.find("real time:") != std::string::npos) continue;
            found += "\n  " + rel + ":" + std::to_string(n) + ": " + line;
        }
    }
    EXPECT_TRUE(found.empty())
        << "these lines read the machine's clock or sleep:" << found
        << "\nTests run on the virtual clock (platform::engine().clock, moved by stepFrames / advance / "
           "setWallSeconds). To wait for something real (a loopback server, a child process, a file), use "
           "testsupport::waitFor from tests/support/real_time.h with its generous bound; a line that truly "
           "needs the machine's clock says why in a comment \"// real time: ...\" on it or the line before.";
}

}  // namespace
