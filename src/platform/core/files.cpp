/*
 * Resolves the game's folders from overrides, the environment and the executable's place, and
 * wraps POSIX file calls behind one way of reporting errors. folderPath finds a folder on first
 * use and keeps it in the process-wide state of folders(); pathFor joins a checked name to it. The
 * operations that take err end in ok() or failWith(), which clear or set the last error text. The
 * setters drop the cached paths they affect, so an override also works after first use. The list
 * of failed writes is separate state with its own mutex.
 */
#include "platform/core/files.h"

#include <algorithm>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/core/log.h"

namespace platform {

namespace {

// An empty optional means not found yet, so a folder that could not be made is tried again on the
// next request.
struct FolderState {
    std::string dataDir;      // --data-dir
    std::string resourceDir;  // override
    std::optional<std::string> resources, documents, caches, temporary;
};
FolderState& folders() {
    static FolderState s;
    return s;
}

std::string& lastError() {
    static std::string e;
    return e;
}

// Returns false in every case, so a caller can report and leave in one statement. With "a.txt" and
// ENOENT the text is "a.txt: No such file or directory"; an empty what leaves the system text
// alone.
bool failWith(std::string* err, const std::string& what, int code) {
    std::string text = what.empty() ? std::string(std::strerror(code)) : what + ": " + std::strerror(code);
    lastError() = text;
    if (err) *err = text;
    return false;
}

// Leaves the caller's *err as it was, so *err means something only after a false result.
bool ok() {
    lastError().clear();
    return true;
}

// A variable set to the empty string counts as unset.
std::string envOr(const char* name, const std::string& fallback = "") {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string homeDir() {
    std::string h = envOr("HOME");
    if (!h.empty()) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// XDG base folders must be absolute; a relative one is ignored as the XDG rules say.
std::string xdgDir(const char* var, const char* fallbackUnderHome) {
    std::string v = envOr(var);
    if (!v.empty() && v.front() == '/') return v;
    return homeDir() + "/" + fallbackUnderHome;
}

bool dirExists(const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Goes by the link Linux keeps to the running program, so the working directory does not matter:
// /opt/game/bin/run gives /opt/game/bin. Empty when the link cannot be read.
std::string executableDir() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    // readlink writes no terminating NUL, so the length must come from its return value.
    std::string p(buf, static_cast<size_t>(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? "" : p.substr(0, slash);
}

// The override and the last fallback are returned without checking that they exist; the two
// candidates between them must be real folders to be chosen.
std::string findResources() {
    auto& s = folders();
    if (!s.resourceDir.empty()) return s.resourceDir;
    std::string env = envOr("HW_ASSETS");
    if (!env.empty()) {
        if (dirExists(env)) return env;
        // folderPath calls this function on every request for Resources, even with the path
        // cached, so a plain log call would repeat the warning.
        logOnce("HW_ASSETS missing", LOG_WARN, "HW_ASSETS folder " + env + " does not exist; looking elsewhere");
    }
    std::string exe = executableDir();
    if (!exe.empty() && dirExists(exe + "/../../assets")) {
        std::error_code ec;
        // Resolves the ".." parts: /src/build/bin/../../assets becomes /src/assets. If that fails,
        // the unresolved path is returned instead.
        auto canon = std::filesystem::weakly_canonical(exe + "/../../assets", ec);
        return ec ? exe + "/../../assets" : canon.string();
    }
#ifdef HW_SOURCE_ASSETS
    return HW_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

std::string makeTemporary() {
    std::string base = envOr("TMPDIR", "/tmp");
    std::string templ = base + "/hatchwell-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable copy that ends in NUL.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        failWith(nullptr, "cannot make a temporary folder under " + base, errno);
        log(LOG_ERROR, lastError());
        return "";
    }
    return buf.data();
}

// Finds (and for writable folders makes) a folder once.
const std::string& ensure(std::optional<std::string>& slot, std::string path, bool make) {
    // A filled slot wins and path is ignored, so a changed setting takes effect only once its slot
    // is reset.
    if (!slot) {
        if (make && !path.empty()) {
            std::string err;
            if (!makeDir(path, &err)) {
                log(LOG_ERROR, "cannot make folder " + path + ": " + err);
                path.clear();
            }
        }
        if (!path.empty()) slot = path;
        else {
            // The result is a reference, so the empty answer needs a string that outlives this
            // call.
            static const std::string empty;
            return empty;
        }
    }
    return *slot;
}

}  // namespace

std::string folderPath(Folder folder) {
    auto& s = folders();
    switch (folder) {
        case Folder::Resources:
            return ensure(s.resources, findResources(), false);
        case Folder::Documents:
            return ensure(s.documents, s.dataDir.empty() ? xdgDir("XDG_DATA_HOME", ".local/share") + "/hatchwell" : s.dataDir, true);
        case Folder::Caches:
            return ensure(s.caches, s.dataDir.empty() ? xdgDir("XDG_CACHE_HOME", ".cache") + "/hatchwell" : s.dataDir + "/caches", true);
        case Folder::Temporary:
            // makeTemporary creates a new folder on each call, and an argument to ensure is
            // evaluated even when the slot is full, so this case tests the slot itself.
            if (!s.temporary) {
                std::string t = makeTemporary();
                if (t.empty()) return "";
                s.temporary = t;
            }
            return *s.temporary;
    }
    return "";
}

// Compares whole components: "a/../b" and "saves/.." are refused, while "a..b" passes. The empty
// name passes too, and pathFor turns it into the folder itself.
bool isSafeRelativeName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return false;
    if (!name.empty() && name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string pathFor(std::string_view name, Folder folder) {
    // The name is judged before folderPath runs, so a refused name creates no folder.
    if (!isSafeRelativeName(name)) {
        std::string shown(name.substr(0, name.find('\0')));
        log(LOG_ERROR, "refused file name \"" + shown + "\": it leaves its folder");
        // No system call failed here, so there is no error code to hand to failWith.
        lastError() = "file name leaves its folder";
        return "";
    }
    std::string dir = folderPath(folder);
    if (dir.empty()) return "";
    if (name.empty()) return dir;
    return dir + "/" + std::string(name);
}

void setDataDir(const std::string& dir) {
    auto& s = folders();
    s.dataDir = dir;
    // Strip trailing slashes so DIR/caches reads well, but keep "/" itself.
    while (s.dataDir.size() > 1 && s.dataDir.back() == '/') s.dataDir.pop_back();
    // Only these two derive from the data folder; resources and temporary keep their cached paths.
    s.documents.reset();
    s.caches.reset();
}

void setResourceDir(const std::string& dir) {
    folders().resourceDir = dir;
    folders().resources.reset();
}

// The slot is emptied even when the removal fails, so the next request makes a new folder.
void removeTemporaryFolder() {
    auto& s = folders();
    if (!s.temporary) return;
    std::error_code ec;
    std::filesystem::remove_all(*s.temporary, ec);
    if (ec) log(LOG_WARN, "cannot remove temporary folder " + *s.temporary + ": " + ec.message());
    s.temporary.reset();
}

void resetFolders() {
    // Must come first: the assignment below forgets the path, and the folder would stay on disk.
    removeTemporaryFolder();
    auto& s = folders();
    s = FolderState{};
}

// The bytes gather in a local string and reach out only after the whole file is read, so out is
// empty after a failure.
bool readFile(const std::string& path, std::string& out, std::string* err) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failWith(err, path, errno);
    struct stat st{};
    // Opening a folder read-only succeeds, so it has to be caught here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return failWith(err, path, EISDIR);
    }
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may change errno, so the code is kept first.
            int e = errno;
            ::close(fd);
            return failWith(err, path, e);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    out = std::move(data);
    return ok();
}

namespace {
// An empty data still creates the file, and with O_TRUNC empties an existing one. The mode 0644
// applies only to a new file and is reduced by the umask.
bool writeWith(const std::string& path, std::string_view data, int flags, std::string* err) {
    int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return failWith(err, path, errno);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return failWith(err, path, e);
        }
        // write may take fewer bytes than asked: if it takes 4 of 10, the next pass sends 6 from
        // offset 4.
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) return failWith(err, path, errno);
    return ok();
}
}  // namespace

bool writeFile(const std::string& path, std::string_view data, std::string* err) {
    return writeWith(path, data, O_TRUNC, err);
}

bool appendFile(const std::string& path, std::string_view data, std::string* err) {
    return writeWith(path, data, O_APPEND, err);
}

// An existing file at the target is replaced in one step; a move to another file system fails.
bool renameFile(const std::string& from, const std::string& to, std::string* err) {
    if (::rename(from.c_str(), to.c_str()) != 0) return failWith(err, from + " -> " + to, errno);
    return ok();
}

bool removeFile(const std::string& path, std::string* err) {
    if (::remove(path.c_str()) != 0) return failWith(err, path, errno);
    return ok();
}

bool makeDir(const std::string& path, std::string* err, bool parents) {
    if (path.empty()) return failWith(err, "", ENOENT);
    if (!parents) {
        // EEXIST alone is not success, since a plain file may hold the name.
        if (::mkdir(path.c_str(), 0755) != 0 && !(errno == EEXIST && dirExists(path))) return failWith(err, path, errno);
        return ok();
    }
    // Each prefix in turn, so the error names the part that failed.
    for (size_t i = 1; i <= path.size(); ++i) {
        // A prefix ends before a slash or at the end of the path: "/a/b" gives "/a", then "/a/b".
        // Starting at 1 skips the leading slash.
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0) {
            int e = errno;
            if (e == EEXIST && dirExists(part)) continue;
            if (e == EEXIST) return failWith(err, part, ENOTDIR);
            return failWith(err, part, e);
        }
    }
    return ok();
}

namespace {
// Follows links, so a link to a file counts as a file. The code comes from the first stat and
// stays set when lstat then succeeds, so it has meaning only after a false result.
bool fill(const std::string& path, DirEntry& e, int& code) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        code = errno;
        // A dangling link still is an entry: describe the link itself.
        if (::lstat(path.c_str(), &st) != 0) return false;
    }
    e.kind = S_ISREG(st.st_mode) ? EntryKind::File : (S_ISDIR(st.st_mode) ? EntryKind::Directory : EntryKind::Other);
    e.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    e.mtime = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    return true;
}
}  // namespace

bool listDir(const std::string& path, std::vector<DirEntry>& out, std::string* err) {
    out.clear();
    DIR* d = ::opendir(path.c_str());
    if (!d) return failWith(err, path, errno);
    std::vector<DirEntry> entries;
    // readdir returns null both at the end and on failure; only errno tells them apart, so it must
    // be zero before each call.
    errno = 0;
    while (dirent* ent = ::readdir(d)) {
        std::string name = ent->d_name;
        if (name == "." || name == "..") continue;
        DirEntry e;
        e.name = name;
        int code = 0;
        fill(path + "/" + name, e, code);  // an entry that vanished meanwhile stays as "other"
        entries.push_back(std::move(e));
        // The stat in fill may have set errno for a dangling link, which would make the end of the
        // folder look like a failure.
        errno = 0;
    }
    int e = errno;
    ::closedir(d);
    if (e != 0) return failWith(err, path, e);
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    out = std::move(entries);
    return ok();
}

// Leaves out untouched on failure, unlike readFile and listDir, which clear theirs at the start.
bool statPath(const std::string& path, DirEntry& out, std::string* err) {
    DirEntry e;
    e.name = path;
    int code = 0;
    if (!fill(path, e, code)) return failWith(err, path, code);
    out = std::move(e);
    return ok();
}

bool fileExists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) { return dirExists(path); }

bool isReadable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

const std::string& lastFileError() { return lastError(); }

namespace {
struct WriteResults {
    std::mutex lock;
    std::vector<WriteFailure> failed;
};
WriteResults& writeResults() {
    static WriteResults r;
    return r;
}
}  // namespace

// Keeps at most one entry per path. A repeated failure changes the reason but not the place; a
// success removes the entry. If a and b fail, then a succeeds and fails again, the order is b, a.
void noteWriteResult(const std::string& path, bool ok, const std::string& reason) {
    auto& r = writeResults();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = std::find_if(r.failed.begin(), r.failed.end(), [&](const WriteFailure& f) { return f.path == path; });
    if (ok) {
        if (it != r.failed.end()) r.failed.erase(it);
    } else if (it != r.failed.end()) {
        it->reason = reason;
    } else {
        r.failed.push_back({path, reason});
    }
}

std::vector<WriteFailure> failedWrites() {
    auto& r = writeResults();
    std::lock_guard<std::mutex> hold(r.lock);
    // The copy is made while the lock is held, so the caller can walk it without locking.
    return r.failed;
}

void clearWriteResults() {
    auto& r = writeResults();
    std::lock_guard<std::mutex> hold(r.lock);
    r.failed.clear();
}

}  // namespace platform
