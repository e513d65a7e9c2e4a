#pragma once
// A child process (hatchwell) judged by its own progress, never by how long the machine takes: a
// child that runs frames, answers its steps or writes its log is slow, not hung, however loaded
// the machine is. The child keeps its counts in a progress file ($HW_PROGRESS,
// platform/app/progress.h); its start-up (until its first frame) is counted apart from its steps,
// the processor time it uses counting as progress there. A child that reads its own pages back
// from the disk (its major page faults rise) waits on a machine short of memory: slow, not hung.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/progress.h"
#include "platform/core/files.h"

namespace testsupport {

// A child that has not run its first frame and wrote no log line for this long is hung at its
// start-up (a sanitized game reading its data beside a busy machine takes tens of seconds).
inline constexpr std::chrono::minutes kStartBound{5};
// Past its start-up, a child with no frame, answer, log line or page read back from the disk for
// this long is hung: a slow one does one of them every few seconds, even while the kernel
// reclaims memory under it.
inline constexpr std::chrono::minutes kStallBound{5};

class ChildWatch {
public:
    using Clock = std::chrono::steady_clock;  // real time: a child's progress is seen in real time

    // A watch of no file: only its bounds of stillness count from now.
    ChildWatch() : since_(Clock::now()) {}  // real time: as above
    // The progress file the child is told of (removed now, so an earlier child's line is not read
    // as this one's) and the log files it writes.
    ChildWatch(std::string progressFile, std::vector<std::string> logs, std::chrono::milliseconds startBound = kStartBound,
               std::chrono::milliseconds stallBound = kStallBound)
        : file_(std::move(progressFile)), logs_(std::move(logs)), startBound_(startBound), stallBound_(stallBound) {
        std::remove(file_.c_str());
        sizes_.assign(logs_.size(), -1);
        since_ = Clock::now();  // real time: as above
    }
    const std::string& progressFile() const { return file_; }
    // The child, once started: at its start-up, the processor time it uses is progress too (a
    // start-up reads and lays out the game's data without a log line; one that waits on nothing
    // it will get uses none), so a machine short of memory that crawls through it is not a hang.
    void setPid(pid_t pid) { pid_ = pid; }
    // What /proc/<pid>/stat says, read by `reader` instead (a test gives the machine's readings).
    void setStatReader(std::function<std::string()> reader) { statReader_ = std::move(reader); }
    // "HW_PROGRESS=<file>", for a child's environment.
    std::string environment() const { return std::string(platform::app::kProgressVariable) + "=" + file_; }

    // No progress for this long past the start-up is a hang; no first frame nor log line for this
    // long, a hang at the start-up.
    void setStallBound(std::chrono::milliseconds bound) { stallBound_ = bound; }
    void setStartBound(std::chrono::milliseconds bound) { startBound_ = bound; }
    // A step was handed to a streamed child that waited for it: its stillness until now was ours.
    void stepSent() {
        look();
        since_ = Clock::now();  // real time: as above
    }
    // A streamed child answered a step: progress.
    void answered() {
        since_ = Clock::now();  // real time: as above
        ++answers_;
    }
    // Looks at the child now: empty while it makes progress (or is within its bound), else what
    // it was doing when it stopped and for how long, for the failure message.
    std::string hang() {
        look();
        const auto still = Clock::now() - since_;  // real time: as above
        const bool starting = frames_ <= 0 && answers_ == 0;
        if (still < (starting ? startBound_ : stallBound_)) return {};
        const auto minutes = std::chrono::duration_cast<std::chrono::seconds>(still).count() / 60.0;
        char took[32];
        std::snprintf(took, sizeof took, "%.1f min", minutes);
        if (starting)
            return std::string("hung at its start-up: no first frame, no log line and no processor time used in ") + took +
                   (seen_ ? " (its progress file says frames 0)" : " (it never wrote its progress file)");
        return "hung at step " + std::to_string(step_) + ", frame " + std::to_string(frames_) + ": no frame, answer or log line for " +
               took;
    }
    // Where the child is: "start-up" or "step S, frame F".
    std::string where() {
        look();
        return frames_ <= 0 && answers_ == 0 ? std::string("start-up")
                                             : "step " + std::to_string(step_) + ", frame " + std::to_string(frames_);
    }

private:
    std::string file_;
    std::vector<std::string> logs_;
    std::vector<long long> sizes_;
    std::chrono::milliseconds startBound_{kStartBound}, stallBound_{kStallBound};
    Clock::time_point since_;  // the last progress seen
    long long frames_ = 0, step_ = 0, answers_ = 0, cpu_ = -1, majflt_ = -1;
    bool seen_ = false;
    pid_t pid_ = -1;
    std::function<std::string()> statReader_;

    // The child's processor time so far (user and system, in clock ticks) and its major page
    // faults; false when unknown.
    bool readStat(long long& cpu, long long& majflt) const {
        std::string stat;
        if (statReader_) stat = statReader_();
        else if (pid_ <= 0 || !platform::readFile("/proc/" + std::to_string(pid_) + "/stat", stat)) return false;
        const size_t paren = stat.rfind(')');
        if (paren == std::string::npos) return false;
        // After the name: state (field 3) ... majflt (12), cmajflt (13), utime (14), stime (15).
        const char* p = stat.c_str() + paren + 1;
        long long fault = 0, utime = 0, stime = 0;
        if (std::sscanf(p, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %lld %*u %lld %lld", &fault, &utime, &stime) != 3) return false;
        cpu = utime + stime;
        majflt = fault;
        return true;
    }

    void look() {
        bool moved = false;
        std::string line;
        if (!file_.empty() && platform::readFile(file_, line)) {
            long long f = 0, s = 0;
            if (std::sscanf(line.c_str(), "frames %lld step %lld", &f, &s) == 2) {
                moved = !seen_ || f != frames_ || s != step_;
                seen_ = true;
                frames_ = f;
                step_ = s;
            }
        }
        for (size_t i = 0; i < logs_.size(); ++i) {
            struct stat st{};
            const long long size = ::stat(logs_[i].c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
            moved = moved || size != sizes_[i];
            sizes_[i] = size;
        }
        if (long long cpu = 0, majflt = 0; readStat(cpu, majflt)) {
            // Processor time counts at the start-up only: past it, a child spinning in a loop
            // uses it too. Pages read back from the disk count always: a stuck child reads none.
            if (frames_ <= 0 && answers_ == 0) moved = moved || cpu != cpu_;
            moved = moved || (majflt_ >= 0 && majflt != majflt_);
            cpu_ = cpu;
            majflt_ = majflt;
        }
        if (moved) since_ = Clock::now();  // real time: as above
    }
};

// Waits for the child's end, however long a slow machine takes, while it makes progress; one that
// makes none for the watch's bound is killed with SIGKILL: -1 then, and *hang says where it stopped.
// Else its exit code, or 128 + the signal that ended it.
inline int waitForExit(pid_t pid, ChildWatch& watch, std::string* hang = nullptr) {
    int status = 0;
    pid_t done = 0;
    std::string why;
    for (int n = 0; (done = waitpid(pid, &status, WNOHANG)) == 0; ++n) {
        // A look at the files now and then; the end is seen within 20 ms.
        if (n % 25 == 0 && !(why = watch.hang()).empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: a child's end
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        if (hang) *hang = why;
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testsupport
