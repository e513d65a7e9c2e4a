/*
 * Takes and drops a flock on a folder through one descriptor kept in a function-local static, so
 * the process holds at most one such lock. Taking a lock first drops the one held, even when the
 * new one then fails.
 */
#include "platform/app/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::app {

namespace {
int& heldFd() {
    static int fd = -1;
    return fd;
}
}  // namespace

bool lockSaveFolder(const std::string& dir, std::string* why) {
    unlockSaveFolder();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = "cannot lock the saved game's folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may overwrite errno, so the reason is kept before the descriptor goes.
        const int e = errno;
        ::close(fd);
        if (why)
            *why = e == EWOULDBLOCK ? "another copy of the game is running on the saved game in " + dir + "; close it first"
                                    : "cannot lock the saved game's folder " + dir + ": " + std::strerror(e);
        return false;
    }
    heldFd() = fd;
    return true;
}

void unlockSaveFolder() {
    if (heldFd() < 0) return;
    ::close(heldFd());
    heldFd() = -1;
}

}  // namespace platform::app
