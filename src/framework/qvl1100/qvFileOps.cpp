/*
 * Wraps the POSIX file calls behind the replaceable operations and builds whole-file reading,
 * atomic writing and durable renaming on them. The helpers reach the disk only through the
 * operations object they are handed, so a replacement sees each step. A write goes through a
 * sibling temporary file in a fixed order: write, flush, close, rename, flush the folder. Its
 * outcome is also noted with the platform under the target path.
 */
#include "framework/qvl1100/qvFileOps.h"

#include <cstring>

#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qvl1100 {

namespace {

class SystemFileOps final : public qvFileOps {
public:
    int open(const std::string& path, bool forWrite, int* err) override {
        int flags = forWrite ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
        int fd;
        // A signal can interrupt the call before it does anything; EINTR is therefore retried here
        // and in read and write, and never reaches callers.
        do fd = ::open(path.c_str(), flags, 0644);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) return fail(err, -1);
        if (!forWrite) {
            // POSIX lets a folder be opened read-only, so without this check the failure would
            // only show at the first read.
            struct stat st{};
            if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                ::close(fd);
                if (err) *err = EISDIR;
                return -1;
            }
        }
        return fd;
    }
    long write(int fd, const char* data, size_t n, int* err) override {
        ssize_t w;
        do w = ::write(fd, data, n);
        while (w < 0 && errno == EINTR);
        return w < 0 ? fail(err, -1L) : static_cast<long>(w);
    }
    long read(int fd, char* buf, size_t n, int* err) override {
        ssize_t r;
        do r = ::read(fd, buf, n);
        while (r < 0 && errno == EINTR);
        return r < 0 ? fail(err, -1L) : static_cast<long>(r);
    }
    bool fsync(int fd, int* err) override { return ::fsync(fd) == 0 || fail(err, false); }
    bool close(int fd, int* err) override { return ::close(fd) == 0 || fail(err, false); }
    bool rename(const std::string& from, const std::string& to, int* err) override {
        return ::rename(from.c_str(), to.c_str()) == 0 || fail(err, false);
    }
    bool remove(const std::string& path, int* err) override {
        return ::unlink(path.c_str()) == 0 || fail(err, false);
    }
    bool fsyncDir(const std::string& dir, int* err) override {
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return fail(err, false);
        bool ok = ::fsync(fd) == 0;
        // Saved before close, which may overwrite errno.
        int e = errno;
        ::close(fd);
        if (!ok && err) *err = e;
        return ok;
    }
    bool exists(const std::string& path) override {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0;
    }

private:
    // Reads errno, so it must run straight after the failed call, with nothing in between that
    // could change it.
    template <class T> static T fail(int* err, T value) {
        if (err) *err = errno;
        return value;
    }
};

// Holds the replacement set by setCurrent; while it is empty, current falls back to the system's
// operations.
std::shared_ptr<qvFileOps>& slot() {
    static std::shared_ptr<qvFileOps> ops;
    return ops;
}

}  // namespace

std::shared_ptr<qvFileOps> qvFileOps::system() {
    static std::shared_ptr<qvFileOps> ops = std::make_shared<SystemFileOps>();
    return ops;
}

std::shared_ptr<qvFileOps> qvFileOps::current() {
    auto& s = slot();
    return s ? s : system();
}

void qvFileOps::setCurrent(std::shared_ptr<qvFileOps> ops) { slot() = std::move(ops); }

namespace fileops {

std::string dirOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // The root needs its own case, as substr(0, 0) would give an empty path: "/a" gives "/", while
    // "/a/b" gives "/a".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool readAll(qvFileOps& ops, const std::string& path, std::string& out, int* err) {
    out.clear();
    int fd = ops.open(path, false, err);
    if (fd < 0) return false;
    char buf[65536];
    for (;;) {
        long n = ops.read(fd, buf, sizeof buf, err);
        if (n < 0) {
            ops.close(fd, nullptr);
            // Drops the chunks already appended, so a failed read never passes for a shorter file.
            out.clear();
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return ops.close(fd, err);
}

bool renameDurable(qvFileOps& ops, const std::string& from, const std::string& to, int* err) {
    if (!ops.rename(from, to, err)) return false;
    return ops.fsyncDir(dirOf(to), err);
}

namespace {
bool writeAtomicSteps(qvFileOps& ops, const std::string& path, const std::string& data, int* err);
}  // namespace

bool writeAtomic(qvFileOps& ops, const std::string& path, const std::string& data, int* err) {
    // A local error number keeps the reason available for the note even when the caller passes a
    // null err; on success *err becomes 0.
    int e = 0;
    const bool ok = writeAtomicSteps(ops, path, data, &e);
    // The run reports at exit a file whose last save did not reach the disk.
    platform::noteWriteResult(path, ok, ok ? std::string() : std::string(e ? std::strerror(e) : "unknown error"));
    if (err) *err = e;
    return ok;
}

namespace {
bool writeAtomicSteps(qvFileOps& ops, const std::string& path, const std::string& data, int* err) {
    const std::string temp = path + ".new";
    int fd = ops.open(temp, true, err);
    if (fd < 0) return false;
    // Closes and removes with a null err, so the caller still gets the error of the step that
    // failed first.
    auto abandon = [&] {
        ops.close(fd, nullptr);
        ops.remove(temp, nullptr);
        return false;
    };
    size_t done = 0;
    // Continues after a short write: if 4 of 10 bytes are taken, the next call starts at offset 4
    // with 6 left. Empty data skips the loop and produces an empty file.
    while (done < data.size()) {
        long n = ops.write(fd, data.data() + done, data.size() - done, err);
        if (n < 0) return abandon();
        if (n == 0) {  // a device that takes nothing would spin for ever
            if (err) *err = EIO;
            return abandon();
        }
        done += static_cast<size_t>(n);
    }
    // Must come before the rename; otherwise a crash could leave the final name pointing at
    // content that never reached the disk.
    if (!ops.fsync(fd, err)) return abandon();
    // Doesn't use abandon, which would close the same handle a second time.
    if (!ops.close(fd, err)) {
        ops.remove(temp, nullptr);
        return false;
    }
    if (!ops.rename(temp, path, err)) {
        ops.remove(temp, nullptr);
        return false;
    }
    return ops.fsyncDir(dirOf(path), err);
}
}  // namespace

}  // namespace fileops

}  // namespace qvl1100
