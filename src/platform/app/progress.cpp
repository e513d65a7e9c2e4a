#include "platform/app/progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform::app {

namespace {
int gProgressFd = -1;
}

void openProgress() {
    closeProgress();
    const char* path = std::getenv(kProgressVariable);
    if (!path || !*path) return;
    gProgressFd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    noteProgress(0, 0);
}

void noteProgress(int64_t frames, size_t step) {
    if (gProgressFd < 0) return;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "frames %lld step %zu\n", static_cast<long long>(frames), step);
    // The counts only grow, so the line never gets shorter than the one it overwrites.
    if (n > 0 && ::pwrite(gProgressFd, line, static_cast<size_t>(n), 0) < 0) closeProgress();
}

void closeProgress() {
    if (gProgressFd >= 0) ::close(gProgressFd);
    gProgressFd = -1;
}

}  // namespace platform::app
