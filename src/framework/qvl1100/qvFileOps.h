#pragma once
// The file operations the file writer stands on, as one replaceable interface, so tests can make any
// step fail or stop the world in the middle of a write (a crash) and check what a later read finds.
//
// Every operation reports failure with the system's error number in *err (never an exception).
// write may write fewer bytes than asked: callers loop.

#include <cstddef>
#include <memory>
#include <string>

namespace qvl1100 {

class qvFileOps {
public:
    virtual ~qvFileOps() = default;

    // A handle (>= 0) or -1. forWrite creates the file or empties an existing one (mode 0644).
    virtual int open(const std::string& path, bool forWrite, int* err) = 0;
    // Bytes written (possibly fewer than n), or -1.
    virtual long write(int fd, const char* data, size_t n, int* err) = 0;
    // Bytes read, 0 at the end, or -1.
    virtual long read(int fd, char* buf, size_t n, int* err) = 0;
    virtual bool fsync(int fd, int* err) = 0;
    virtual bool close(int fd, int* err) = 0;
    // Replaces `to` in one step.
    virtual bool rename(const std::string& from, const std::string& to, int* err) = 0;
    virtual bool remove(const std::string& path, int* err) = 0;
    // Makes the folder's entries (creations, renames) durable.
    virtual bool fsyncDir(const std::string& dir, int* err) = 0;
    virtual bool exists(const std::string& path) = 0;

    // The process-wide operations every writer starts with: the system's, unless replaced.
    static std::shared_ptr<qvFileOps> current();
    // An empty pointer puts the system's back.
    static void setCurrent(std::shared_ptr<qvFileOps> ops);
    static std::shared_ptr<qvFileOps> system();
};

// Helpers built on the operations, shared by the writer and the game's file helpers.
namespace fileops {

// The whole file into out; false with the error number in *err.
bool readAll(qvFileOps& ops, const std::string& path, std::string& out, int* err);

// Writes data so that a crash at any moment leaves either the old content of `path` or the new one:
// a sibling temporary file is written in full, flushed to disk, then renamed over path, and the
// folder is flushed. False with the error number in *err; the target is untouched then.
bool writeAtomic(qvFileOps& ops, const std::string& path, const std::string& data, int* err);

// Renames and flushes the folder, so the rename survives a crash.
bool renameDurable(qvFileOps& ops, const std::string& from, const std::string& to, int* err);

// The folder part of a path ("." for a bare name).
std::string dirOf(const std::string& path);

}  // namespace fileops

}  // namespace qvl1100
