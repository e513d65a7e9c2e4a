// A save that cannot reach the disk (full, or turned read-only) keeps the saved file as it was, tells
// the player once on screen, and the next save tries again; nothing in memory is lost.
#include <gtest/gtest.h>

#include <cerrno>

#include "framework/qvl1100/qvFileOps.h"
#include "framework/qvl1100/qvSaveWriter.h"
#include "game/care/care_fixture.h"
#include "game/util/frontPopups.h"
#include "game/util/saveNotice.h"

namespace {

// The system's file operations, failing every write of file contents while `err` is set.
struct FlakyDisk : qvl1100::qvFileOps {
    std::shared_ptr<qvFileOps> sys = qvFileOps::system();
    int err = 0;
    int open(const std::string& p, bool w, int* e) override {
        if (w && err == EROFS) return *e = err, -1;
        return sys->open(p, w, e);
    }
    long write(int fd, const char* d, size_t n, int* e) override {
        if (err) return *e = err, -1;
        return sys->write(fd, d, n, e);
    }
    long read(int fd, char* b, size_t n, int* e) override { return sys->read(fd, b, n, e); }
    bool fsync(int fd, int* e) override { return sys->fsync(fd, e); }
    bool close(int fd, int* e) override { return sys->close(fd, e); }
    bool rename(const std::string& f, const std::string& t, int* e) override { return sys->rename(f, t, e); }
    bool remove(const std::string& p, int* e) override { return sys->remove(p, e); }
    bool fsyncDir(const std::string& d, int* e) override { return sys->fsyncDir(d, e); }
    bool exists(const std::string& p) override { return sys->exists(p); }
};

struct SaveFailure : testcare::CareFixture {
    std::shared_ptr<FlakyDisk> disk = std::make_shared<FlakyDisk>();
    void SetUp() override {
        qvl1100::qvFileOps::setCurrent(disk);
        CareFixture::SetUp();
    }
    void TearDown() override {
        CareFixture::TearDown();
        qvl1100::qvFileOps::setCurrent(nullptr);
    }
    // Saves, waits for the write and lets its result reach the game.
    void save() {
        app->manager->saveLocalSession();
        qvl1100::qvSaveWriter::shared().wait();
        run(100);
    }
    // The saved game's bytes as a later start would read them first.
    std::string onDisk() const {
        std::string bytes;
        if (!platform::readFile(docs + "/session.dattmp", bytes)) platform::readFile(docs + "/session.dat", bytes);
        return bytes;
    }
};

TEST_F(SaveFailure, TheFileStaysWholeThePlayerIsToldOnceAndTheNextSaveTriesAgain) {
    for (int err : {ENOSPC, EROFS}) {
        SCOPED_TRACE(err == ENOSPC ? "a full disk" : "a folder turned read-only");
        disk->err = 0;
        save();
        ASSERT_FALSE(util::saveNotice::told());
        const std::string before = onDisk();
        ASSERT_FALSE(before.empty());
        const double coins = user()->getCoins();

        disk->err = err;
        user()->adjustCoins(platform::tbl({{"coins", 50}}));
        save();
        EXPECT_TRUE(util::saveNotice::told());
        EXPECT_TRUE(util::frontPopups::active()) << "the player sees it on screen";
        EXPECT_EQ(onDisk(), before) << "the last good save is kept whole";
        EXPECT_EQ(user()->getCoins(), coins + 50) << "nothing in memory is dropped";
        run(1000);
        backKey();  // the player closes it
        run(800);
        ASSERT_FALSE(util::frontPopups::active());
        save();
        EXPECT_FALSE(util::frontPopups::active()) << "told once, not at every save";

        disk->err = 0;
        save();
        EXPECT_FALSE(util::saveNotice::told());
        EXPECT_NE(onDisk(), before) << "the next save reaches the disk";
    }
}

}  // namespace
