#pragma once
// An in-memory file system for the writer's file operations, with a model of what survives a crash
// and switches to fail or stop at any step.
//
// Durability: a file's content survives a crash only as far as it was fsynced; creations, renames
// and removals only once their folder was fsynced. Emptying a file on open counts as done at once
// (the journal commits it), the worst case for a writer that rewrites a file in place.
//
// Steps: every operation but exists is one step, numbered from 0; each write call is one step, so
// with a small maxWrite a text takes many. failAt makes that step fail with failErrno (the program
// goes on); stopAt freezes the world at that step (it and everything after do nothing), as a crash
// does, until crash() is called.

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1100/qvFileOps.h"

namespace testfs {

class MemFs : public qvl1100::qvFileOps {
public:
    struct Inode {
        std::string data, durable;
    };

    long steps = 0;
    long failAt = -1;
    int failErrno = ENOSPC;
    long stopAt = -1;
    bool stopped = false;
    size_t maxWrite = static_cast<size_t>(-1);
    std::string failOpenPath;  // opening this path for reading fails with EACCES
    std::vector<std::string> trace;

    // A file that is there and durable.
    void put(const std::string& path, const std::string& content) {
        auto n = std::make_shared<Inode>();
        n->data = n->durable = content;
        entries_[path] = n;
        durable_[path] = n;
    }
    bool has(const std::string& path) const { return entries_.count(path) != 0; }
    std::string content(const std::string& path) const {
        auto it = entries_.find(path);
        return it == entries_.end() ? std::string() : it->second->data;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (auto& [p, n] : entries_) out.push_back(p);
        return out;
    }

    // The machine goes down: with loseUnsynced what was not made durable is gone (power loss),
    // otherwise everything written stays (the process was killed). Faults are switched off.
    void crash(bool loseUnsynced) {
        if (loseUnsynced) {
            entries_ = durable_;
            for (auto& [p, n] : entries_) n->data = n->durable;
        }
        handles_.clear();
        stopped = false;
        stopAt = failAt = -1;
        steps = 0;
    }
    void clearFaults() {
        stopAt = failAt = -1;
        stopped = false;
        steps = 0;
        maxWrite = static_cast<size_t>(-1);
        failOpenPath.clear();
    }

    int open(const std::string& path, bool forWrite, int* err) override {
        if (!step("open " + path, err)) return -1;
        if (!forWrite && path == failOpenPath) return error(err, EACCES, -1);
        auto it = entries_.find(path);
        if (!forWrite) {
            if (it == entries_.end()) return error(err, ENOENT, -1);
        } else if (it == entries_.end()) {
            it = entries_.emplace(path, std::make_shared<Inode>()).first;
        } else {
            it->second->data.clear();
            it->second->durable.clear();
        }
        int fd = next_++;
        handles_[fd] = {it->second, forWrite, 0};
        return fd;
    }
    long write(int fd, const char* data, size_t n, int* err) override {
        if (!step("write", err)) return -1;
        auto h = handles_.find(fd);
        if (h == handles_.end() || !h->second.write) return error(err, EBADF, -1L);
        size_t k = std::min(n, maxWrite);
        h->second.node->data.append(data, k);
        return static_cast<long>(k);
    }
    long read(int fd, char* buf, size_t n, int* err) override {
        if (!step("read", err)) return -1;
        auto h = handles_.find(fd);
        if (h == handles_.end()) return error(err, EBADF, -1L);
        const std::string& d = h->second.node->data;
        size_t k = h->second.pos < d.size() ? std::min(n, d.size() - h->second.pos) : 0;
        d.copy(buf, k, h->second.pos);
        h->second.pos += k;
        return static_cast<long>(k);
    }
    bool fsync(int fd, int* err) override {
        if (!step("fsync", err)) return false;
        auto h = handles_.find(fd);
        if (h == handles_.end()) return error(err, EBADF, false);
        h->second.node->durable = h->second.node->data;
        return true;
    }
    bool close(int fd, int* err) override {
        if (!step("close", err)) return false;
        return handles_.erase(fd) ? true : error(err, EBADF, false);
    }
    bool rename(const std::string& from, const std::string& to, int* err) override {
        if (!step("rename " + from + " -> " + to, err)) return false;
        auto it = entries_.find(from);
        if (it == entries_.end()) return error(err, ENOENT, false);
        entries_[to] = it->second;
        entries_.erase(from);
        return true;
    }
    bool remove(const std::string& path, int* err) override {
        if (!step("remove " + path, err)) return false;
        return entries_.erase(path) ? true : error(err, ENOENT, false);
    }
    bool fsyncDir(const std::string& dir, int* err) override {
        if (!step("fsyncdir " + dir, err)) return false;
        auto inDir = [&](const std::string& p) { return qvl1100::fileops::dirOf(p) == dir; };
        for (auto it = durable_.begin(); it != durable_.end();) it = inDir(it->first) ? durable_.erase(it) : std::next(it);
        for (auto& [p, n] : entries_)
            if (inDir(p)) durable_[p] = n;
        return true;
    }
    bool exists(const std::string& path) override { return entries_.count(path) != 0; }

private:
    struct Handle {
        std::shared_ptr<Inode> node;
        bool write = false;
        size_t pos = 0;
    };
    template <class T> static T error(int* err, int e, T v) {
        if (err) *err = e;
        return v;
    }
    bool step(const std::string& what, int* err) {
        long n = steps++;
        if (stopped || n == stopAt) {
            stopped = true;
            return error(err, EIO, false);
        }
        trace.push_back(what);
        if (n == failAt) return error(err, failErrno, false);
        return true;
    }

    std::map<std::string, std::shared_ptr<Inode>> entries_, durable_;
    std::map<int, Handle> handles_;
    int next_ = 3;
};

}  // namespace testfs
