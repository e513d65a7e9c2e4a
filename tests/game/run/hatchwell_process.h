#pragma once
// The built hatchwell run as a child process, as a user would start it: its output in files, its
// exit code, and the saved game it leaves read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/child_watch.h"
#include "support/read_save.h"
#include "support/spawn.h"
#include "support/real_time.h"
#include "game/util/require.h"
#include "platform/app/cli.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/value/json.h"
#include "platform/value/value.h"

namespace hwrun {

struct Result {
    int code = -1;  // the exit code, 128 + the signal when killed, -1 when it had to be stopped
    std::string out, err;
};

// Waits for the child's end: its exit code, 128 + the signal that ended it, or -1 when it outlasted
// the time (it is killed then). For a child already sent SIGKILL; one that plays, a child judged by
// its progress, waits with testsupport::waitForExit and its ChildWatch.
inline int waitForExit(pid_t pid, std::chrono::seconds limit) {
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + limit;  // real time: a child's end
    pid_t done = 0;
    // real time: a child process ends when it ends; the limit only stops a hang.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: as above
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class HatchwellProcess : public ::testing::Test {
protected:
    std::string exe = std::string(HW_BUILD_DIR) + "/hatchwell";
    std::string root;
    std::string shots_;
    bool hadShots_ = false;
    // The children's wall clock: the test's own virtual one, on from where the last child said it
    // left it, so the time a game finds gone by since the test wrote its save never hangs on the
    // machine's pace. NaN once a child ended without saying (killed): the next ones read the
    // machine's clock, as they would with nothing given, so the time never runs backwards. The
    // test's clock goes on from a child's end too: the time a child ran has gone by for the test,
    // so a test that moves its clock between two runs gives the second one just that time.
    double childWall_ = 0;
    // Each child's progress (its frames, steps and log), so a wait for it tells a slow child from
    // a hung one.
    std::map<pid_t, testsupport::ChildWatch> watches_;
    int children_ = 0;

    void SetUp() override {
        // Relative names in a run's script land beside the script, where the test reads them,
        // whatever $HW_SHOTS says outside; a test that keeps copies there asks keptShots().
        if (const char* s = std::getenv("HW_SHOTS")) shots_ = s, hadShots_ = true;
        unsetenv("HW_SHOTS");
        if (!std::filesystem::exists(exe)) GTEST_SKIP() << "hatchwell is not built";
        char templ[] = "/tmp/hw-cli-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        std::string why;
        ASSERT_TRUE(util::installRequire(&why)) << why;
    }
    void TearDown() override {
        if (hadShots_) setenv("HW_SHOTS", shots_.c_str(), 1);
        else unsetenv("HW_SHOTS");
        util::uninstallRequire();
        // HW_KEEP_RUNS keeps the run's folder (screenshots, dumps, the save) for a look afterwards.
        if (!root.empty() && !std::getenv("HW_KEEP_RUNS")) {
            std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
            std::filesystem::remove_all(root);
        }
    }
    std::string path(const std::string& name) const { return root + "/" + name; }
    // Starts the test's clock at a local moment (2027-03-02T12:00:00), and with it the saves the
    // test writes and the children it starts without --start-time: a run whose screens or draws
    // follow the season, the day's weather or the hour then plays the same whenever the suite runs.
    void startClockAt(const std::string& iso) {
        double at = 0;
        ASSERT_TRUE(platform::app::parseLocalIsoTime(iso, at)) << iso;
        platform::engine().clock = platform::Clock(true, at);
    }
    // The folder $HW_SHOTS named outside the test (empty when none): where copies of its pictures go.
    const std::string& keptShots() const { return shots_; }

    // The steps that stop a scripted game at their point, frozen: the first dump opens the named
    // pipe `stop` (the test opening it learns the game got there), the second blocks the game's
    // frames for good on the pipe `hold`, which nobody opens. Its save writer goes on meanwhile.
    platform::Value freezeSteps(const std::string& stop = "stop") {
        EXPECT_EQ(mkfifo(path(stop).c_str(), 0600), 0);
        EXPECT_EQ(mkfifo(path(stop + ".hold").c_str(), 0600), 0);
        return platform::arr({platform::tbl({{"dump-tree", path(stop)}}), platform::tbl({{"dump-tree", path(stop + ".hold")}})});
    }
    // Waits until the game reached its freezeSteps, then until its saved game in `data` holds what
    // `kept` looks for (the writer works off the frame thread, and a busy disk takes its time; a
    // write never handed over never comes, and the bound ends the wait), then kills it with SIGKILL.
    // The save it left, and the run's result.
    platform::Value killWhenSaved(pid_t pid, const std::string& data, const std::function<bool(const platform::Value&)>& kept,
                                  Result* result = nullptr, const std::string& stop = "stop") {
        if (pid <= 0) {
            ADD_FAILURE() << "hatchwell could not be started";
            return {};
        }
        // Opened without waiting for the game, so a game that ended before (a broken run) is seen
        // ending instead of hanging the test: its dump is read to its end, and the game goes on to
        // the second pipe, where it stays.
        const int fd = open(path(stop).c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        bool opened = false, reached = false, ended = false;
        // However long a loaded machine takes to play there, while the game makes progress.
        std::string hang;
        for (int look = 0; !reached && !ended && hang.empty(); ++look) {
            char buf[65536];
            const ssize_t n = fd >= 0 ? read(fd, buf, sizeof buf) : 0;
            opened = opened || n > 0;
            reached = opened && n == 0;  // the dump written and its pipe closed
            siginfo_t info{};
            ended = !reached && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
            if (!reached && !ended && look % 100 == 0) hang = watchOf(pid).hang();
            if (!reached && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // real time: the game's pace
        }
        EXPECT_TRUE(reached) << (ended ? "the game ended before its stop" : "the game never reached its stop: " + hang);
        // The writer works while the frames stand still: a writer that hangs is the bound's.
        const bool saved = reached && testsupport::waitFor([&] { return kept(readBack(data)); }, {}, testsupport::kStallBound,
                                                           std::chrono::milliseconds(20));
        EXPECT_EQ(kill(pid, SIGKILL), 0);
        if (fd >= 0) close(fd);
        Result r = finish(pid);
        EXPECT_EQ(r.code, 128 + SIGKILL) << r.err;
        EXPECT_TRUE(saved) << "the frozen game's save never held what its steps did";
        if (result) *result = r;
        return readBack(data);
    }

    // Starts hatchwell on the given X display (none: no display at all), stdout and stderr into files.
    // Without --start-time its wall clock starts where the test's (and its last child's) stands.
    pid_t start(std::vector<std::string> args, const std::string& display = "") {
        std::string wall;
        if (std::find(args.begin(), args.end(), "--start-time") == args.end() && !std::isnan(childWall_)) {
            childWall_ = std::max(childWall_, std::ceil(platform::engine().clock.wallSeconds()));
            wall = std::to_string(static_cast<long long>(childWall_));
        }
        const std::string progress = root + "/progress-" + std::to_string(++children_);
        testsupport::ChildWatch watch(progress, {root + "/out.txt", root + "/err.txt"});
        testsupport::Spawn child{exe, std::move(args)};
        child.set = {std::string(platform::app::kProgressVariable) + "=" + progress};
        child.unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        if (wall.empty()) child.unset.push_back("HW_WALL_START");
        else child.set.push_back("HW_WALL_START=" + wall);
        if (display.empty()) child.unset.push_back("DISPLAY");
        else child.set.push_back("DISPLAY=" + display);
        child.open(1, root + "/out.txt", O_WRONLY | O_CREAT | O_TRUNC).open(2, root + "/err.txt", O_WRONLY | O_CREAT | O_TRUNC);
        const pid_t pid = child.start();
        if (pid > 0) {
            watch.setPid(pid);
            watches_[pid] = std::move(watch);
        }
        return pid;
    }
    // The progress of a child start() started (a watch of nothing for another).
    testsupport::ChildWatch& watchOf(pid_t pid) { return watches_[pid]; }
    // Waits for the end of the run, however long a loaded machine takes (a tour's run takes minutes
    // on one loaded twice over), while it makes progress; one that makes none for `stall` (its
    // start-up apart: testsupport::kStartBound) is killed and fails, saying where it stopped.
    Result finish(pid_t pid, std::chrono::seconds stall = testsupport::kStallBound) {
        Result r;
        if (pid <= 0) {
            ADD_FAILURE() << "hatchwell could not be started";
            r.code = -1;
            return r;
        }
        testsupport::ChildWatch& watch = watchOf(pid);
        watch.setStallBound(stall);
        std::string hang;
        r.code = testsupport::waitForExit(pid, watch, &hang);
        watches_.erase(pid);
        if (r.code == -1) ADD_FAILURE() << "hatchwell " << hang;
        platform::readFile(root + "/out.txt", r.out);
        platform::readFile(root + "/err.txt", r.err);
        followWall(r.err);
        return r;
    }
    // Where a child's wall clock ended, for the next child to start there.
    void followWall(const std::string& err) {
        if (std::isnan(childWall_)) return;
        const std::string mark = "hatchwell: the wall clock ended at ";
        const size_t at = err.rfind(mark);
        if (at == std::string::npos) {
            childWall_ = std::nan("");
            return;
        }
        childWall_ = std::max(childWall_, std::strtod(err.c_str() + at + mark.size(), nullptr));
        // Moved as the frames move it, so a fresh engine of the test goes on from there as well.
        platform::Clock& clock = platform::engine().clock;
        if (const double behind = childWall_ - clock.wallSeconds(); behind > 0) clock.advance(behind * 1000);
    }
    Result run(std::vector<std::string> args) { return finish(start(std::move(args))); }

    // A script of the root folder run from start in the development environment with the
    // developer gallery on, on the data folder "data".
    Result runInGallery(const std::string& script) {
        setenv("HW_ENV", "dev", 1);
        setenv("HW_GALLERY", "on", 1);
        Result r = run({"--headless", "--data-dir", path("data"), "--script", path(script)});
        unsetenv("HW_GALLERY");
        unsetenv("HW_ENV");
        return r;
    }
    // A display-tree dump the script wrote into the root folder (a failure, and nil, when missing).
    platform::Value readTree(const std::string& name) const {
        std::string text;
        if (!platform::readFile(path(name), text)) {
            ADD_FAILURE() << "no dump " << name;
            return {};
        }
        return platform::jsonDecode(text);
    }

    // The saved game in data-dir data, as the game reads it.
    platform::Value readBack(const std::string& data) const { return testsupport::readSave(data); }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // The files of a folder, the device's id file left out (it is the device's, not the game's).
    std::vector<std::string> names(const std::string& dir) const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename() != "deviceid") out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The first node of a display-tree dump with this name (nil when none).
inline platform::Value findNode(const platform::Value& n, const std::string& name) {
    if (!n.isTable()) return {};
    if (n["name"].toString() == name) return n;
    platform::Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
        if (platform::Value f = findNode(kids[static_cast<int>(i)], name); !f.isNil()) return f;
    return {};
}

// True when a visible text of the dump shows exactly this string.
inline bool showsText(const platform::Value& n, const std::string& text) {
    if (!n.isTable() || !n["isVisible"].toBool(true)) return false;
    if (n["text"].toString("") == text) return true;
    platform::Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
        if (showsText(kids[static_cast<int>(i)], text)) return true;
    return false;
}

}  // namespace hwrun
