// A child is judged hung by its own lack of progress, never by how long a machine takes: hatchwell
// keeps its frames and step in its progress file, and a child stopped (SIGSTOP, as a hang stops
// all progress) at its start-up or amid its frames is called hung there, while one that keeps
// running is not, however long it runs. Short bounds here: the stillness is the case.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/run/hatchwell_process.h"
#include "support/spawn.h"
#include "support/streamed_game.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

class HatchwellChildWatch : public hwrun::HatchwellProcess {
protected:
    // Waits (real time) until the child's progress file shows frames, or the bound.
    bool framesShown(pid_t pid, const std::string& file) {
        return testsupport::waitFor([&] {
            std::string line;
            long long frames = 0, step = 0;
            return platform::readFile(file, line) && std::sscanf(line.c_str(), "frames %lld step %lld", &frames, &step) == 2 &&
                   frames > 0;
        }, {}, testsupport::kStartBound, 20ms) && kill(pid, 0) == 0;
    }
};

}  // namespace

TEST_F(HatchwellChildWatch, TheProgressFileCountsTheRunsFramesAndSteps) {
    ASSERT_TRUE(platform::writeFile(path("s.json"), R"([{"wait": 100}, {"tilt": [0, 0, -1]}, {"wait": 1000}])"));
    const pid_t pid = start({"--headless", "--data-dir", path("data"), "--script", path("s.json")});
    ASSERT_GT(pid, 0);
    const std::string file = watchOf(pid).progressFile();
    const hwrun::Result r = finish(pid);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string line;
    ASSERT_TRUE(platform::readFile(file, line));
    // 1100 ms at 30 frames a second: 33 frames, and the third step the last begun.
    EXPECT_EQ(line, "frames 33 step 3\n");
}

TEST_F(HatchwellChildWatch, AStoppedChildIsHungWhereItStoppedAndARunningOneIsNot) {
    struct Case {
        const char* what;
        bool stopAtOnce;    // stopped before its first frame
        bool stop;          // stopped at all
        const char* says;   // the hang's message begins so; empty: not hung
        std::chrono::seconds bound;  // of stillness; a running game on a busy machine may pause for a moment
    } cases[] = {
        {"stopped at its start-up", true, true, "hung at its start-up: no first frame, no log line and no processor time used in ", 2s},
        {"stopped amid its frames", false, true, "hung at step 0, frame ", 2s},
        {"running on", false, false, "", 10s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t pid = start({"--headless", "--data-dir", path("data-" + std::to_string(&c - cases)), "--seconds", "600000"});
        ASSERT_GT(pid, 0);
        if (c.stopAtOnce) kill(pid, SIGSTOP);
        testsupport::ChildWatch& watch = watchOf(pid);
        watch.setStartBound(c.bound);
        watch.setStallBound(c.bound);
        if (!c.stopAtOnce) {
            ASSERT_TRUE(framesShown(pid, watch.progressFile())) << "the game never ran a frame";
            if (c.stop) kill(pid, SIGSTOP);
        }
        // Past the bound by a second or two of stillness; a running game stays clear of it.
        std::string hang;
        testsupport::waitFor([&] { return !(hang = watch.hang()).empty(); }, {}, c.bound + 2s, 100ms);
        if (*c.says) EXPECT_EQ(hang.rfind(c.says, 0), 0u) << hang;
        else EXPECT_EQ(hang, "") << "a running game was called hung";
        kill(pid, SIGKILL);
        kill(pid, SIGCONT);
        EXPECT_EQ(hwrun::waitForExit(pid, 60s), 128 + SIGKILL);
    }
}

// A child stopped amid its frames while the machine reads its pages back from the disk (its major
// faults rise, as when the kernel reclaims the memory under it) is slow, not hung; once the
// reading stops, the stillness counts again.
TEST_F(HatchwellChildWatch, AChildReadingItsPagesBackIsNotHung) {
    const pid_t pid = start({"--headless", "--data-dir", path("data"), "--seconds", "600000"});
    ASSERT_GT(pid, 0);
    testsupport::ChildWatch& watch = watchOf(pid);
    ASSERT_TRUE(framesShown(pid, watch.progressFile())) << "the game never ran a frame";
    kill(pid, SIGSTOP);
    long long faults = 0;
    bool faulting = true;
    // The machine's reading: the name, state T, then majflt (field 12) and the processor times.
    watch.setStatReader([&] {
        if (faulting) ++faults;
        return std::to_string(pid) + " (hatchwell) T 1 1 1 0 -1 0 100 0 " + std::to_string(faults) + " 0 50 10";
    });
    watch.setStallBound(1s);
    std::string hang;
    EXPECT_FALSE(testsupport::waitFor([&] { return !(hang = watch.hang()).empty(); }, {}, 3s, 100ms)) << hang;
    faulting = false;
    EXPECT_TRUE(testsupport::waitFor([&] { return !(hang = watch.hang()).empty(); }, {}, 4s, 100ms));
    EXPECT_EQ(hang.rfind("hung at step 0, frame ", 0), 0u) << hang;
    kill(pid, SIGKILL);
    kill(pid, SIGCONT);
    EXPECT_EQ(hwrun::waitForExit(pid, 60s), 128 + SIGKILL);
}

// A streamed game stopped between two steps: the step sent gets no answer, and the send says the
// game hung there instead of waiting for ever.
TEST_F(HatchwellChildWatch, AStreamedStepToAStoppedGameSaysItHung) {
    testsupport::StreamedGame game;
    ASSERT_TRUE(game.start(exe, path("data"), "2027-03-01T09:00:00", path("err.txt")));
    std::string hang;
    const std::string first = game.send(R"({"wait": 100})", &hang);
    ASSERT_EQ(first.rfind("ok 1", 0), 0u) << first << hang;
    kill(game.pid, SIGSTOP);
    game.watch.setStallBound(2s);
    EXPECT_EQ(game.send(R"({"wait": 100})", &hang), "");
    EXPECT_EQ(hang.rfind("hung at step 1, frame 3: no frame, answer or log line for ", 0), 0u) << hang;
    kill(game.pid, SIGKILL);
    kill(game.pid, SIGCONT);
    hwrun::waitForExit(game.pid, 60s);
    game.closePipes();
}

namespace {

// A child started while other threads of the test allocate all the time (as a loopback server's
// and the game's own threads do) starts every time, with the environment and the files it was
// given. A child that allocated between fork and exec hung for ever whenever one of them held the
// allocator's lock at the fork; that was seen in the content tests run side by side (two starts
// of sixteen), not here every time, so this is the helper's check more than the hang's.
TEST(ChildSpawn, StartsWhileOtherThreadsAllocateWithItsEnvironmentAndFiles) {
    const testsupport::RealTime real("children's starts and ends are real");
    const hwtest::TempDir folder("spawn");
    const std::string dir = folder.str();
    setenv("HW_SPAWN_DROPPED", "here", 1);
    setenv("HW_SPAWN_KEPT", "kept", 1);
    std::atomic<bool> stop{false};
    std::vector<std::thread> churn;
    for (int t = 0; t < 4; ++t)
        churn.emplace_back([&] {
            // Many small blocks taken and given back: the threads' caches go to the shared
            // allocator, under its lock, again and again.
            std::vector<char*> blocks(4096);
            while (!stop) {
                for (auto& b : blocks) b = new char[16 + (&b - blocks.data()) % 48];
                for (auto& b : blocks) delete[] b;
            }
        });
    int started = 0, ended = 0;
    for (int i = 0; i < 100; ++i) {
        testsupport::Spawn child{"/bin/sh", {"-c", "echo \"$HW_SPAWN_SET:${HW_SPAWN_DROPPED-none}:$HW_SPAWN_KEPT\"; echo to-err >&2"}};
        child.set = {"HW_SPAWN_SET=" + std::to_string(i)};
        child.unset = {"HW_SPAWN_DROPPED"};
        const std::string out = dir + "/out-" + std::to_string(i);
        child.open(1, out, O_WRONLY | O_CREAT | O_TRUNC).dup(1, 2);
        const pid_t pid = child.start();
        if (pid <= 0) continue;
        ++started;
        testsupport::ChildWatch watch(dir + "/progress-" + std::to_string(i), {out}, 60s, 60s);
        watch.setPid(pid);
        std::string hang;
        if (testsupport::waitForExit(pid, watch, &hang) == 0) ++ended;
        else ADD_FAILURE() << "child " << i << ": " << hang;
        std::string text;
        ASSERT_TRUE(platform::readFile(out, text));
        ASSERT_EQ(text, std::to_string(i) + ":none:kept\nto-err\n");
    }
    stop = true;
    for (auto& t : churn) t.join();
    unsetenv("HW_SPAWN_DROPPED");
    unsetenv("HW_SPAWN_KEPT");
    EXPECT_EQ(started, 100);
    EXPECT_EQ(ended, 100);
}

}  // namespace
