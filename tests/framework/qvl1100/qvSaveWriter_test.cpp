// Saves handed to the save writer: the frame's snapshot is what reaches the file, a newer snapshot
// replaces one still waiting, and a failure is reported on the frame thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "fixtures.h"
#include "memfs.h"
#include "framework/qvl1100/qvSaveWriter.h"

using namespace platform;
using qvl1100::qvSessionManager;
using storagetest::testKeys;

namespace {

// The in-memory files, with the first write held until the test lets it go.
struct GateFs : testfs::MemFs {
    std::mutex mu;
    std::condition_variable cv;
    bool holding = true, entered = false;
    int shadows = 0;
    long write(int fd, const char* data, size_t n, int* err) override {
        {
            std::unique_lock<std::mutex> lock(mu);
            entered = true;
            cv.notify_all();
            cv.wait(lock, [this] { return !holding; });
        }
        return MemFs::write(fd, data, n, err);
    }
    bool rename(const std::string& from, const std::string& to, int* err) override {
        if (to.size() >= 7 && to.compare(to.size() - 7, 7, ".dattmp") == 0) ++shadows;
        return MemFs::rename(from, to, err);
    }
    void awaitWrite() {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [this] { return entered; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mu);
        holding = false;
        cv.notify_all();
    }
};

struct SaveWriterTest : storagetest::DocsFixture {
    std::shared_ptr<GateFs> fs = std::make_shared<GateFs>();
    void SetUp() override {
        DocsFixture::SetUp();
        qvl1100::qvFileOps::setCurrent(fs);
    }
    void TearDown() override {
        fs->release();
        qvSessionManager::waitForWrites();
        DocsFixture::TearDown();
    }
    static std::shared_ptr<qvSessionManager> manager(bool background) {
        return qvSessionManager::create(tbl({{"enckey", testKeys().toValue()},
                                             {"key", testKeys().key},
                                             {"noload", true},
                                             {"background", background}}));
    }
    int savedGeneration() {
        auto m = manager(false);
        return static_cast<int>(m->readfile("session.dat", Folder::Documents)["generation"].toNumber(-1));
    }
};

TEST_F(SaveWriterTest, TheFramesSnapshotIsWhatReachesTheFile) {
    fs->release();
    auto m = manager(true);
    Value rec = tbl({{"generation", 2}});
    ASSERT_TRUE(m->save(rec));
    rec.set("generation", 3);  // after the hand-over: not part of this save
    qvSessionManager::waitForWrites();
    EXPECT_EQ(m->errc, 0) << m->err;
    // The same bytes as a save on the frame thread would have stored.
    auto sync = manager(false);
    EXPECT_EQ(sync->decrypt(fs->content(path("session.dattmp")), false), std::optional<std::string>("{\"generation\":2}"));
    EXPECT_EQ(savedGeneration(), 2);
}

TEST_F(SaveWriterTest, ANewerSnapshotReplacesOneStillWaiting) {
    auto m = manager(true);
    ASSERT_TRUE(m->save(tbl({{"generation", 2}})));
    fs->awaitWrite();  // generation 2 is being written
    ASSERT_TRUE(m->save(tbl({{"generation", 3}})));
    ASSERT_TRUE(m->save(tbl({{"generation", 4}})));  // takes the place of 3
    fs->release();
    qvSessionManager::waitForWrites();
    EXPECT_EQ(fs->shadows, 2);
    EXPECT_EQ(savedGeneration(), 4);
}

TEST_F(SaveWriterTest, AFailedWriteIsReportedOnTheFrameThread) {
    fs->release();
    fs->failAt = 2;  // the flush of the temporary file
    auto m = manager(true);
    ASSERT_TRUE(m->save(tbl({{"generation", 2}})));
    while (qvl1100::qvSaveWriter::shared().busy()) std::this_thread::yield();
    EXPECT_EQ(m->errc, 0) << "reported from the writer's thread";
    platform::engine().stepFrame();
    EXPECT_EQ(m->errc, 1001);
    EXPECT_EQ(m->err.rfind(qvSessionManager::TEXT_WRITE, 0), 0u) << m->err;
    EXPECT_FALSE(fs->has(path("session.dattmp.new")));
    // The next save goes on normally.
    fs->clearFaults();
    m->clearError();
    ASSERT_TRUE(m->save(tbl({{"generation", 3}})));
    qvSessionManager::waitForWrites();
    EXPECT_EQ(m->errc, 0);
    EXPECT_EQ(savedGeneration(), 3);
}

}  // namespace
