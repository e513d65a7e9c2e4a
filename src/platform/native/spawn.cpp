/*
 * Finds helper programs on $PATH and starts them detached from the game. spawnDetached() forks
 * twice, so the caller waits only for a short-lived middle process, and learns through a pipe
 * whether exec worked. It takes a full path, which findOnPath() supplies when $PATH holds absolute
 * folders.
 */
#include "platform/native/spawn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace platform::native {

std::string findOnPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    const char* env = std::getenv("PATH");
    if (!env) return {};
    std::string path = env;
    size_t start = 0;
    // With "/a:/b" start goes 0, 3, 6 and stops past the size of 5.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        std::string full = dir + "/" + name;
        struct stat st {};
        // Folders can pass the X_OK test as well, hence the check for a regular file.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return false;
    // Everything the children need is made before fork: after it only async-signal-safe calls.
    std::vector<char*> args;
    // The pointers lead into argv, which must stay unchanged until exec.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int report[2];  // the grandchild writes errno here when exec fails; exec closes it otherwise
    if (::pipe2(report, O_CLOEXEC) != 0) {
        if (devnull >= 0) ::close(devnull);
        return false;
    }
    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        if (devnull >= 0) ::close(devnull);
        return false;
    }
    if (child == 0) {
        // Fork twice so the program is adopted by init and never becomes our zombie.
        pid_t grandchild = ::fork();
        // The middle process exits at once; its status says whether the second fork worked.
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        ::setsid();
        if (devnull >= 0) {
            ::dup2(devnull, STDIN_FILENO);
            ::dup2(devnull, STDOUT_FILENO);
        }
        // None of the game's files go with it.
        ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv(args[0], args.data());
        // Saved first, since write may change errno.
        int err = errno;
        ssize_t w = ::write(report[1], &err, sizeof err);
        (void)w;
        ::_exit(127);
    }
    ::close(report[1]);
    if (devnull >= 0) ::close(devnull);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    int err = 0;
    ssize_t n;
    // End of file (n == 0) means exec closed the last write end, so the program runs; an errno
    // arriving means it failed. The parent must have closed its own write end, or this read would
    // never end.
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return forked && n == 0;
}

}  // namespace platform::native
