#pragma once
// hatchwell driven over its standard input (`--script -`) as the exerciser drives it: one step a
// line, each answered with a line ("ok N {the live record}", "bad N: why", "exited N {...}").

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/child_watch.h"
#include "support/spawn.h"

namespace testsupport {

class StreamedGame {
public:
    pid_t pid = -1;
    int in = -1, out = -1;
    // Its progress: its frames and steps (errFile + ".progress"), its log and its answers.
    ChildWatch watch;

    // hatchwell (`exe`) headless on the folder `data` from the wall time `startTime`, its standard
    // error appended to `errFile`; `env` ("NAME=value") is set in its environment.
    bool start(const std::string& exe, const std::string& data, const std::string& startTime, const std::string& errFile,
               const std::vector<std::string>& env = {}) {
        // The test's own ends close at the child's exec: another child started meanwhile keeps no
        // copy of them, so the game sees its input end when this side closes it.
        int toGame[2], fromGame[2];
        if (pipe2(toGame, O_CLOEXEC) != 0) return false;
        if (pipe2(fromGame, O_CLOEXEC) != 0) {
            ::close(toGame[0]);
            ::close(toGame[1]);
            return false;
        }
        buffered_.clear();
        watch = ChildWatch(errFile + ".progress", {errFile});
        Spawn child{exe, {"--headless", "--data-dir", data, "--start-time", startTime, "--script", "-"}};
        child.set = env;
        child.set.push_back(std::string(platform::app::kProgressVariable) + "=" + watch.progressFile());
        child.unset = {"DISPLAY", "WAYLAND_DISPLAY", "HW_KILL_AT_STEP"};
        child.dup(toGame[0], 0).dup(fromGame[1], 1).open(2, errFile, O_WRONLY | O_CREAT | O_APPEND);
        pid = child.start();
        ::close(toGame[0]);
        ::close(fromGame[1]);
        if (pid <= 0) {
            ::close(toGame[1]);
            ::close(fromGame[0]);
            return false;
        }
        watch.setPid(pid);
        in = toGame[1];
        out = fromGame[0];
        signal(SIGPIPE, SIG_IGN);
        return true;
    }
    // The answer to one step (a line of JSON), however long a loaded machine takes while the game
    // makes progress (frames, its log); empty when the game ended, or hung (*hang then says where:
    // at its start-up, or at which step and frame, and for how long).
    std::string send(const std::string& step, std::string* hang) {
        if (hang) hang->clear();
        const std::string line = step + "\n";
        watch.stepSent();
        if (write(in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
        for (;;) {
            if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
                std::string answer = buffered_.substr(0, nl);
                buffered_.erase(0, nl + 1);
                watch.answered();
                return answer;
            }
            if (std::string h = watch.hang(); !h.empty()) {
                if (hang) *hang = h;
                return {};
            }
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 500) <= 0) continue;
            char buf[65536];
            const ssize_t n = read(out, buf, sizeof buf);
            if (n <= 0) return {};
            buffered_.append(buf, static_cast<size_t>(n));
        }
    }
    void closePipes() {
        if (in >= 0) close(in);
        if (out >= 0) close(out);
        in = out = -1;
    }

private:
    std::string buffered_;
};

}  // namespace testsupport
