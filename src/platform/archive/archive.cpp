/*
 * Reads and writes zip archives through libzip. Each public call opens an Archive, from a path or
 * from bytes in memory, and hands it to a worker that turns the outcome into an ArchiveResult;
 * failures travel as text, not exceptions. Extraction runs in two passes: planEntries judges every
 * entry and builds a plan, and only then does extractFrom make folders and write files, working
 * from open folder descriptors instead of full paths. Compression likewise checks all its inputs
 * before it opens the target. The listener overloads run the plain call and pass its result on.
 */
#include "platform/archive/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <unordered_map>

namespace platform::archive {
namespace {

namespace fs = std::filesystem;

// An opened archive (it owns its source, also when that is a buffer in memory).
struct Archive {
    // Null until opening succeeds, and set back to null once zip_close has freed the handle.
    zip_t* za = nullptr;
    std::string label;  // names the archive in messages
    // Discarding frees the handle without writing pending changes, so an early return from
    // compress leaves the file at zipPath as it was.
    ~Archive() {
        if (za) zip_discard(za);
    }
};

// zip_open reports only a number, with no archive to ask for a message. The text belongs to the
// zip_error_t, so it is copied out before that is freed.
std::string zipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

ArchiveResult failure(std::string text) {
    ArchiveResult r;
    r.isError = true;
    r.error = std::move(text);
    return r;
}

// The label is set first because every message below uses it. On false, a.za is still null and the
// Archive's destructor has nothing to discard.
bool openPath(const std::string& path, Archive& a, std::string& error) {
    a.label = "archive \"" + path + "\"";
    // stat follows links, so a path that is a link to a regular file is accepted.
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot open " + a.label + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot open " + a.label + ": not a regular file";
        return false;
    }
    // libzip takes an empty file for an empty archive; here it is a failed or cut-off download.
    if (st.st_size == 0) {
        error = "cannot open " + a.label + ": the file is empty, not a zip archive";
        return false;
    }
    int code = 0;
    // No ZIP_CHECKCONS: it refuses archives of common tools whose local and central headers
    // differ harmlessly. Damaged data is still caught when it is read (sizes and CRC).
    a.za = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!a.za) {
        error = "cannot open " + a.label + ": " + zipErrorText(code);
        return false;
    }
    return true;
}

// The buffer source is created with its free flag at 0: libzip neither copies nor frees the bytes.
// They must stay valid as long as the Archive does, which holds here because each caller finishes
// its work before returning.
bool openData(std::string_view bytes, Archive& a, std::string& error) {
    a.label = "archive in memory";
    if (bytes.empty()) {
        error = "cannot open " + a.label + ": no bytes, not a zip archive";
        return false;
    }
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &e);
    if (src) {
        // A successful open takes over the source and frees it with the archive; after a failed
        // one it is still ours, hence the explicit free.
        a.za = zip_open_from_source(src, ZIP_RDONLY, &e);
        if (!a.za) zip_source_free(src);
    }
    // Covers both steps, since either leaves its reason in e. The text is built before
    // zip_error_fini releases it.
    if (!a.za) error = "cannot open " + a.label + ": " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return a.za != nullptr;
}

// One entry of an archive being extracted, checked before anything is written.
struct Planned {
    // The entry's position in the archive. extractFile opens the data by this number, so two
    // entries with the same name still each give their own data.
    zip_uint64_t index = 0;
    std::vector<std::string> parts;  // path components below the target folder
    bool isDirectory = false;
    // Has a meaning only when sizeKnown is true; folders leave both at their defaults.
    zip_uint64_t size = 0;
    bool sizeKnown = false;
    std::string name;
};

// Splits an entry name into path components; "/" and "\" both separate (archives made on Windows
// use the latter), empty and "." components drop out. False when the name could leave the folder.
bool splitEntryName(std::string_view name, std::vector<std::string>& parts) {
    parts.clear();
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    // A NUL ends the name the file system sees: what is written would not be the entry's name.
    if (name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // Runs one step past the end so that the last component is handled like the others: in "a/b"
    // the cut at 1 gives "a" and the cut at 3 gives "b". "a\\b/./c" gives a, b, c.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\') continue;
        std::string_view part = name.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        // "C:..." is a drive path, also behind "./" ("./C:/x" is "C:/x" once the dot goes)
        if (parts.empty() && part.size() >= 2 && part[1] == ':' &&
            ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z')))
            return false;
        parts.emplace_back(part);
    }
    // Names made only of dots and separators, such as "./", leave no component and are refused as
    // well.
    return !parts.empty();
}

// Joins the first count components: of a, b, c a count of 2 gives "a/b". A count of 0 gives an
// empty string, which extractFrom uses as the key of the target folder itself.
std::string joinParts(const std::vector<std::string>& parts, size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        if (i) s += '/';
        s += parts[i];
    }
    return s;
}

// Checks every entry and fills the plan in archive order. The first bad entry fails the whole
// call, and as nothing has been written at this point, such an archive leaves the disk untouched.
bool planEntries(Archive& a, std::vector<Planned>& plan, std::string& error) {
    zip_int64_t n = zip_get_num_entries(a.za, 0);
    if (n < 0) {
        error = "cannot read " + a.label;
        return false;
    }
    plan.reserve(static_cast<size_t>(n));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(a.za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !st.name) {
            error = "cannot read entry " + std::to_string(i + 1) + " of " + a.label + ": " +
                    zip_strerror(a.za);
            return false;
        }
        Planned p;
        p.index = i;
        p.name = st.name;
        p.isDirectory = !p.name.empty() && (p.name.back() == '/' || p.name.back() == '\\');
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        // For entries made on Unix the upper 16 bits of the attributes hold the file mode.
        // 0xA1FF0000 shifted right by 16 is 0xA1FF, octal 120777, whose type bits are S_IFLNK. For
        // other systems these bits are not read, and only a trailing separator marks a folder.
        if (zip_file_get_external_attributes(a.za, i, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX) {
            mode_t type = static_cast<mode_t>(attr >> 16) & S_IFMT;
            if (type == S_IFLNK) {
                error = "entry \"" + p.name + "\" of " + a.label + " is a symbolic link; refused";
                return false;
            }
            // Other types (a pipe, as `zip -` records for its input) only describe where the data
            // came from: it is written as a plain file like any other.
            if (type == S_IFDIR) p.isDirectory = true;
        }
        if (!splitEntryName(p.name, p.parts)) {
            error = "entry \"" + p.name + "\" of " + a.label + " would land outside the folder; refused";
            return false;
        }
        // Encrypted data and unsupported methods are found here and not while reading, where
        // earlier files would already have been written.
        if (!p.isDirectory) {
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
                error = "entry \"" + p.name + "\" of " + a.label + " is encrypted";
                return false;
            }
            if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
                error = "entry \"" + p.name + "\" of " + a.label + " uses an unsupported compression method";
                return false;
            }
            // Without a stated size, extractFile skips its length checks and takes what libzip
            // delivers.
            p.sizeKnown = (st.valid & ZIP_STAT_SIZE) != 0;
            p.size = st.size;
        }
        plan.push_back(std::move(p));
    }
    return true;
}

// Sole owner of a file descriptor, with -1 meaning none. The move operations suppress copying, so
// no two objects close the same number; a moved-from Fd is empty.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        // Without this test a self-move would close the descriptor and lose it.
        if (this != &o) {
            reset();
            fd = o.fd;
            o.fd = -1;
        }
        return *this;
    }
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Opens (making when missing) the folder made of the first `count` components below root. Each step
// refuses to follow a symbolic link, so a link already in the target folder cannot redirect writes.
bool openFolder(int root, const std::vector<std::string>& parts, size_t count, Fd& out, std::string& error) {
    // Works on a duplicate, so that cur can be closed on the way down while root stays open for
    // the next entry. With a count of 0 the duplicate itself is the result.
    Fd cur(::dup(root));
    if (cur.fd < 0) {
        error = std::string("cannot open the target folder: ") + std::strerror(errno);
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const char* part = parts[i].c_str();
        // EEXIST is accepted whatever the existing thing is; the openat below then rejects a plain
        // file or a link through O_DIRECTORY and O_NOFOLLOW.
        if (::mkdirat(cur.fd, part, 0755) != 0 && errno != EEXIST) {
            error = "cannot make folder \"" + joinParts(parts, i + 1) + "\": " + std::strerror(errno);
            return false;
        }
        Fd next(::openat(cur.fd, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            error = "cannot enter folder \"" + joinParts(parts, i + 1) + "\": " +
                    (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
            return false;
        }
        // Closes the parent and goes one level down. The next mkdirat and openat are relative to
        // this descriptor, so renaming a parent meanwhile does not change where they land.
        cur = std::move(next);
    }
    out = std::move(cur);
    return true;
}

// write may take fewer bytes than asked, so the rest is offered again until nothing is left. A
// call interrupted by a signal is repeated; other errors return false with errno set for the
// caller's message.
bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Writes one entry's data into a fresh temporary file beside its final name, then renames it into
// place: an entry that fails leaves nothing behind, and an existing link at the final name is
// replaced rather than followed.
bool extractFile(Archive& a, const Planned& p, int dir, std::string& error) {
    // Gives each temporary name its own number across threads; the process id in the name keeps
    // separate processes apart.
    static std::atomic<unsigned> counter{0};
    const std::string& base = p.parts.back();
    std::string tmp;
    Fd out;
    // O_EXCL makes openat fail if the name is taken, and only that case is worth another number.
    // Other errors, such as a full disk or missing permission, end the loop at once.
    for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
        tmp.assign(1, '.');
        // Cutting the base at 200 bytes leaves room for the dot, ".part", the process id and the
        // counter within the usual limit of 255 bytes for a name. "a.txt" becomes something like
        // ".a.txt.part812-0".
        tmp.append(base, 0, 200);
        tmp += ".part";
        tmp += std::to_string(::getpid());
        tmp += '-';
        tmp += std::to_string(counter.fetch_add(1));
        out = Fd(::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.fd < 0 && errno != EEXIST) break;
    }
    std::string rel = joinParts(p.parts, p.parts.size());
    if (out.fd < 0) {
        error = "cannot write \"" + rel + "\": " + std::strerror(errno);
        return false;
    }
    // Shared way out once the temporary file exists: closes it, removes it and returns false. The
    // argument is built before the body runs, so errno and libzip's text still belong to the call
    // that failed.
    auto fail = [&](std::string why) {
        out.reset();
        ::unlinkat(dir, tmp.c_str(), 0);
        error = std::move(why);
        return false;
    };

    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> zf(zip_fopen_index(a.za, p.index, 0), &zip_fclose);
    if (!zf) return fail("cannot read entry \"" + p.name + "\" of " + a.label + ": " + zip_strerror(a.za));
    // One 64 KiB buffer per thread, kept between entries so that many small files do not each
    // allocate it.
    static thread_local std::string buf(1 << 16, '\0');
    zip_uint64_t total = 0;
    for (;;) {
        zip_int64_t n = zip_fread(zf.get(), buf.data(), buf.size());
        if (n < 0)
            return fail("entry \"" + p.name + "\" of " + a.label + " is damaged: " +
                        zip_error_strerror(zip_file_get_error(zf.get())));
        if (n == 0) break;
        total += static_cast<zip_uint64_t>(n);
        // Tested before the chunk is written, so an entry that unpacks to more than its stated
        // size is stopped without putting the surplus on disk.
        if (p.sizeKnown && total > p.size)
            return fail("entry \"" + p.name + "\" of " + a.label + " is longer than it says");
        if (!writeAll(out.fd, buf.data(), static_cast<size_t>(n)))
            return fail("cannot write \"" + rel + "\": " + std::strerror(errno));
    }
    // The loop has already caught data that is too long, so a difference here means it ended
    // early.
    if (p.sizeKnown && total != p.size)
        return fail("entry \"" + p.name + "\" of " + a.label + " is truncated");
    // Some file systems report a failed write only on close, so the result is checked before the
    // rename. The descriptor is set to -1 either way, since closing it again could hit a number
    // that has been reused.
    if (::close(out.fd) != 0) {
        out.fd = -1;
        return fail("cannot write \"" + rel + "\": " + std::strerror(errno));
    }
    out.fd = -1;
    if (::renameat(dir, tmp.c_str(), dir, base.c_str()) != 0)
        return fail("cannot write \"" + rel + "\": " + std::strerror(errno));
    return true;
}

// Plans first and creates destFolder only when the whole plan has passed. A failure after that
// returns the result with the files finished so far still in it.
ArchiveResult extractFrom(Archive& a, const std::string& destFolder) {
    std::vector<Planned> plan;
    std::string error;
    if (!planEntries(a, plan, error)) return failure(error);

    std::error_code ec;
    // The error code is not examined: if the folder could not be made, the open below fails and
    // supplies the message.
    fs::create_directories(destFolder, ec);
    Fd root(::open(destFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0) return failure("cannot open folder \"" + destFolder + "\": " + std::strerror(errno));

    ArchiveResult r;
    // Folders stay open for the run (up to a bound), so each is made and checked once.
    std::unordered_map<std::string, Fd> folders;
    for (const Planned& p : plan) {
        // The number of leading components that are folders: "a/b.txt" gives 1 and key "a", while
        // the folder entry "a/b/" gives 2 and key "a/b".
        size_t depth = p.isDirectory ? p.parts.size() : p.parts.size() - 1;
        std::string key = joinParts(p.parts, depth);
        auto it = folders.find(key);
        if (it == folders.end()) {
            // Keeps the number of open descriptors bounded. Dropping an Fd closes it, and a folder
            // needed again is simply reopened by openFolder.
            if (folders.size() >= 256) folders.clear();
            Fd dir;
            if (!openFolder(root.fd, p.parts, depth, dir, error)) {
                r.isError = true;
                r.error = error;
                return r;
            }
            it = folders.emplace(std::move(key), std::move(dir)).first;
        }
        // Borrowed from the map, which keeps ownership; it stays valid for this entry because the
        // map changes only when a later one is looked up.
        const int folderFd = it->second.fd;
        if (p.isDirectory) continue;
        if (!extractFile(a, p, folderFd, error)) {
            r.isError = true;
            r.error = error;
            return r;
        }
        r.files.push_back(joinParts(p.parts, p.parts.size()));
    }
    return r;
}

// Reports names as stored, without the checks of planEntries, so a listing can show entries that
// extraction would refuse.
ArchiveResult listFrom(Archive& a) {
    zip_int64_t n = zip_get_num_entries(a.za, 0);
    if (n < 0) return failure("cannot read " + a.label);
    ArchiveResult r;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(a.za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !st.name)
            return failure("cannot read entry " + std::to_string(i + 1) + " of " + a.label + ": " +
                           zip_strerror(a.za));
        Entry e;
        e.name = st.name;
        // An unknown size is given as 0, which looks the same as an empty file.
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.isDirectory = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(a.za, i, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX &&
            (static_cast<mode_t>(attr >> 16) & S_IFMT) == S_IFDIR)
            e.isDirectory = true;
        // The name is copied before e is moved from; files and entries stay parallel, index for
        // index.
        r.files.push_back(e.name);
        r.entries.push_back(std::move(e));
    }
    return r;
}

}  // namespace

// Uses the same split as extraction, so both agree on every name. It judges the name alone:
// whether the entry is a link or encrypted is checked in planEntries.
bool isSafeEntryName(std::string_view name) {
    std::vector<std::string> parts;
    return splitEntryName(name, parts);
}

ArchiveResult list(const std::string& zipPath) {
    Archive a;
    std::string error;
    if (!openPath(zipPath, a, error)) return failure(error);
    return listFrom(a);
}

ArchiveResult listData(std::string_view zipBytes) {
    Archive a;
    std::string error;
    if (!openData(zipBytes, a, error)) return failure(error);
    return listFrom(a);
}

ArchiveResult extract(const std::string& zipPath, const std::string& destFolder) {
    Archive a;
    std::string error;
    if (!openPath(zipPath, a, error)) return failure(error);
    return extractFrom(a, destFolder);
}

ArchiveResult extractData(std::string_view zipBytes, const std::string& destFolder) {
    Archive a;
    std::string error;
    if (!openData(zipBytes, a, error)) return failure(error);
    return extractFrom(a, destFolder);
}

// Two passes: the first checks every input and settles the entry names, the second fills the
// archive. A missing file or a name clash thus fails before libzip is called.
ArchiveResult compress(const std::string& zipPath, const std::vector<std::string>& files) {
    if (files.empty()) return failure("no files to compress into \"" + zipPath + "\"");
    std::set<std::string> names;
    std::vector<std::string> entryNames;
    for (const std::string& f : files) {
        struct stat st{};
        if (::stat(f.c_str(), &st) != 0)
            return failure("cannot compress \"" + f + "\": " + std::strerror(errno));
        if (!S_ISREG(st.st_mode)) return failure("cannot compress \"" + f + "\": not a regular file");
        std::string base = fs::path(f).filename().string();
        if (base.empty() || base == "." || base == "..")
            return failure("cannot compress \"" + f + "\": no file name");
        // Entries carry no folder, so "a/x.png" and "b/x.png" would both become "x.png"; the
        // second one is an error.
        if (!names.insert(base).second)
            return failure("cannot compress \"" + f + "\": another file is also named \"" + base + "\"");
        entryNames.push_back(base);
    }

    int code = 0;
    Archive a;
    a.label = "archive \"" + zipPath + "\"";
    // ZIP_TRUNCATE starts from an empty archive whatever zipPath holds, so entries of an older
    // file do not survive into the new one.
    a.za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!a.za) return failure("cannot create " + a.label + ": " + zipErrorText(code));
    for (size_t i = 0; i < files.size(); ++i) {
        // Only describes the file, from offset 0 to its end; the data is read during zip_close, so
        // the inputs must still be there at that time.
        zip_source_t* src = zip_source_file_create(files[i].c_str(), 0, -1, nullptr);
        if (!src) return failure("cannot compress \"" + files[i] + "\"");
        // On success the archive owns src. On failure it does not, so src is freed here.
        if (zip_file_add(a.za, entryNames[i].c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            return failure("cannot add \"" + entryNames[i] + "\" to " + a.label + ": " + zip_strerror(a.za));
        }
    }
    // libzip writes a temporary file and renames it over zipPath only when everything succeeded.
    if (zip_close(a.za) != 0) {
        std::string why = zip_strerror(a.za);
        return failure("cannot write " + a.label + ": " + why);  // a's destructor discards it
    }
    // zip_close has freed the handle; left in place, the destructor would discard it a second
    // time.
    a.za = nullptr;
    ArchiveResult r;
    r.files = std::move(entryNames);
    return r;
}

// Runs the work on the calling thread. With an empty listener the work is still done and its
// result, errors included, is dropped.
void list(const std::string& zipPath, const Listener& listener) {
    ArchiveResult r = list(zipPath);
    if (listener) listener(r);
}

void extract(const std::string& zipPath, const std::string& destFolder, const Listener& listener) {
    ArchiveResult r = extract(zipPath, destFolder);
    if (listener) listener(r);
}

void compress(const std::string& zipPath, const std::vector<std::string>& files, const Listener& listener) {
    ArchiveResult r = compress(zipPath, files);
    if (listener) listener(r);
}

}  // namespace platform::archive
