#pragma once
// For the session-write tests: the system's file operations, counting the session's shadow files
// put in place (one a write), and an egg of the session record.

#include <memory>
#include <string>

#include "framework/qvl1100/qvFileOps.h"
#include "game/data/models/modelEgg.h"
#include "platform/value/value.h"

namespace testmanager {

struct CountingOps : qvl1100::qvFileOps {
    std::shared_ptr<qvFileOps> sys = qvFileOps::system();
    int shadows = 0;
    int open(const std::string& p, bool w, int* e) override { return sys->open(p, w, e); }
    long write(int fd, const char* d, size_t n, int* e) override { return sys->write(fd, d, n, e); }
    long read(int fd, char* b, size_t n, int* e) override { return sys->read(fd, b, n, e); }
    bool fsync(int fd, int* e) override { return sys->fsync(fd, e); }
    bool close(int fd, int* e) override { return sys->close(fd, e); }
    bool rename(const std::string& f, const std::string& t, int* e) override {
        if (t.size() >= 14 && t.compare(t.size() - 14, 14, "session.dattmp") == 0) ++shadows;
        return sys->rename(f, t, e);
    }
    bool remove(const std::string& p, int* e) override { return sys->remove(p, e); }
    bool fsyncDir(const std::string& d, int* e) override { return sys->fsyncDir(d, e); }
    bool exists(const std::string& p) override { return sys->exists(p); }
};

// An idle egg's record put into the session record `sessionRecord`, and its model on it.
inline std::shared_ptr<data::models::modelEgg> idleEgg(const platform::Value& sessionRecord, const char* id) {
    platform::Value rec = data::models::modelEgg::getCopyOfDefault();
    rec.set("_id", id);
    rec.set("status", "idle");
    sessionRecord["eggs"].set(id, rec);
    auto e = data::models::modelEgg::create(platform::tbl({{"_id", id}}));
    e->loadFromTable(platform::tbl({{"data", rec}}));
    return e;
}

}  // namespace testmanager
