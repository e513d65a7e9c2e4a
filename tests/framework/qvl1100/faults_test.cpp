// Every step of a save and of the read that follows it fails, or the machine stops there (with and
// without losing what was not flushed); the next load must give the record before or the record
// after, never the default record and never an error.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "memfs.h"

using namespace platform;
using qvl1100::qvSessionManager;
using storagetest::testKeys;

namespace {

struct FaultTest : storagetest::DocsFixture {
    std::shared_ptr<testfs::MemFs> fs = std::make_shared<testfs::MemFs>();

    void SetUp() override {
        DocsFixture::SetUp();
        qvl1100::qvFileOps::setCurrent(fs);
        Log::setConsole([](const std::string&) {});
    }
    std::shared_ptr<qvSessionManager> manager(bool load, bool background = false) {
        return qvSessionManager::create(tbl({{"enckey", testKeys().toValue()},
                                             {"key", testKeys().key},
                                             {"ornew", true},
                                             {"noload", !load},
                                             {"background", background}}));
    }
    static Value record(int generation) {
        Value eggs = Table::make();
        for (int i = 1; i <= 20; ++i) eggs.set("egg" + std::to_string(i), tbl({{"food", i * generation}}));
        return tbl({{"generation", generation}, {"eggs", eggs}});
    }
    // The generation a fresh start finds; fails the test on a default record or an error.
    int loadGeneration() {
        fs->clearFaults();
        auto m = manager(true);
        EXPECT_EQ(m->errc, 0) << m->err;
        EXPECT_EQ(m->terrc, 0) << m->terr;
        EXPECT_TRUE(m->data.isTable());
        EXPECT_TRUE(m->data["version"].isNil()) << "the default record replaced the player's";
        return static_cast<int>(m->data["generation"].toNumber(-1));
    }
    // Lays the starting state down durably: generation 1 in the file, and a shadow of generation 2
    // when wanted.
    void start(bool withShadow) {
        *fs = testfs::MemFs();
        auto m = manager(false);
        ASSERT_TRUE(m->save(record(1)));
        m->load();  // promotes
        if (withShadow) {
            ASSERT_TRUE(m->save(record(2)));
        }
        fs->clearFaults();
    }
    // How many steps an undisturbed run of `action` takes.
    long countSteps(bool withShadow, const std::function<void()>& action) {
        start(withShadow);
        action();
        return fs->steps;
    }
};

enum class Fault { Fail, StopKeep, StopLose };
const char* faultName(Fault f) {
    return f == Fault::Fail ? "fails" : f == Fault::StopKeep ? "stops (process killed)" : "stops (power lost)";
}

TEST_F(FaultTest, ASaveCutAtAnyStepLeavesTheOldOrTheNewRecord) {
    // On the frame thread, or handed to the save writer (its result reported once it is done).
    for (bool background : {false, true})
    for (size_t maxWrite : {size_t(-1), size_t(97)}) {  // one write, or many partial ones
        auto save = [&](const std::shared_ptr<qvSessionManager>& m) {
            bool ok = m->save(record(2));
            qvSessionManager::waitForWrites();
            return ok && m->errc == 0;
        };
        long total = countSteps(false, [&] {
            fs->maxWrite = maxWrite;
            ASSERT_TRUE(save(manager(false, background)));
        });
        ASSERT_GE(total, 6);
        for (Fault f : {Fault::Fail, Fault::StopKeep, Fault::StopLose}) {
            for (long k = 0; k < total; ++k) {
                SCOPED_TRACE(std::string("step ") + std::to_string(k) + " " + faultName(f) +
                             (maxWrite == size_t(-1) ? "" : ", partial writes") + (background ? ", in the background" : ""));
                start(false);
                fs->maxWrite = maxWrite;
                (f == Fault::Fail ? fs->failAt : fs->stopAt) = k;
                auto m = manager(false, background);
                bool ok = save(m);
                if (f == Fault::Fail) {
                    EXPECT_FALSE(ok);
                    EXPECT_EQ(m->errc, 1001);
                } else {
                    fs->crash(f == Fault::StopLose);
                }
                int g = loadGeneration();
                EXPECT_TRUE(g == 1 || g == 2) << "found generation " << g;
                // A save that reported success survives even a power loss.
                if (f == Fault::Fail && ok) {
                    EXPECT_EQ(g, 2);
                }
            }
        }
    }
}

TEST_F(FaultTest, ALoadCutWhilePromotingTheShadowLosesNothing) {
    long total = countSteps(true, [&] { manager(true); });
    ASSERT_GE(total, 4);
    for (Fault f : {Fault::Fail, Fault::StopKeep, Fault::StopLose}) {
        for (long k = 0; k < total; ++k) {
            SCOPED_TRACE(std::string("step ") + std::to_string(k) + " " + faultName(f));
            start(true);
            (f == Fault::Fail ? fs->failAt : fs->stopAt) = k;
            auto m = manager(true);
            if (f == Fault::Fail) {
                if (m->unreadable()) {
                    // A file that is there but cannot be read this time: nothing loads, and no
                    // default (nor the older file) takes the place of the newest record.
                    EXPECT_FALSE(m->data.isTable());
                    EXPECT_FALSE(m->unreadablePath.empty());
                } else {
                    int g = static_cast<int>(m->data["generation"].toNumber(-1));
                    EXPECT_TRUE(g == 1 || g == 2) << "found generation " << g << " " << m->err;
                }
            } else {
                fs->crash(f == Fault::StopLose);
            }
            // The shadow was whole: once written, generation 2 is never lost again.
            EXPECT_EQ(loadGeneration(), 2);
        }
    }
}

TEST_F(FaultTest, SavesAfterAFailureGoOnNormally) {
    start(false);
    fs->failAt = 2;  // the flush of the first save
    auto m = manager(false);
    EXPECT_FALSE(m->save(record(2)));
    fs->clearFaults();
    EXPECT_TRUE(m->save(record(3)));
    EXPECT_EQ(loadGeneration(), 3);
}

}  // namespace
