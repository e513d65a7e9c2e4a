// A save that cannot reach the disk (full, failing, or a folder turned read-only while playing)
// keeps the saved file as it was, tells the player once on screen, and the next save tries again;
// nothing in memory is lost, and once the disk takes writes again the next save holds it all.
//
// Where the test may mount file systems (root), the documents folder is a tmpfs of 300 KB: a real
// full disk (a filler file takes the rest) and a real read-only remount. Elsewhere, and for the
// failing disk, the file writer's own seam answers with the system's error.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "framework/qvl1100/qvFileOps.h"
#include "framework/qvl1100/qvSaveWriter.h"
#include "game/care/care_fixture.h"
#include "game/services/frontPopups.h"
#include "game/services/saveNotice.h"
#include "platform/display/dump.h"
#include "platform/display/display.h"

namespace {

namespace fs = std::filesystem;

// The system's file operations; while `err` is set, the step it belongs to fails with it.
struct FlakyDisk : qvl1100::qvFileOps {
    std::shared_ptr<qvFileOps> sys = qvFileOps::system();
    int err = 0;
    int open(const std::string& p, bool w, int* e) override {
        if (w && err == EROFS) return *e = err, -1;
        return sys->open(p, w, e);
    }
    long write(int fd, const char* d, size_t n, int* e) override {
        if (err == ENOSPC) return *e = err, -1;
        return sys->write(fd, d, n, e);
    }
    long read(int fd, char* b, size_t n, int* e) override { return sys->read(fd, b, n, e); }
    bool fsync(int fd, int* e) override {
        if (err == EIO) return *e = err, false;
        return sys->fsync(fd, e);
    }
    bool close(int fd, int* e) override { return sys->close(fd, e); }
    bool rename(const std::string& f, const std::string& t, int* e) override { return sys->rename(f, t, e); }
    bool remove(const std::string& p, int* e) override { return sys->remove(p, e); }
    bool fsyncDir(const std::string& d, int* e) override { return sys->fsyncDir(d, e); }
    bool exists(const std::string& p) override { return sys->exists(p); }
};

struct DiskCase {
    const char* name;
    int err;  // what the disk answers: ENOSPC full, EIO failing, EROFS read-only
};
void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class SaveFailure : public testcare::CareFixture, public ::testing::WithParamInterface<DiskCase> {
protected:
    std::shared_ptr<FlakyDisk> disk = std::make_shared<FlakyDisk>();
    bool mounted = false;
    int written = 0, failed = 0;  // write results heard
    bool lastOk = false;          // the latest result heard (the writer may fold queued snapshots into one write)
    platform::ListenerId results = 0;

    void SetUp() override {
        qvl1100::qvFileOps::setCurrent(disk);
        CareFixture::SetUp();
        if (HasFatalFailure()) return;
        results = platform::runtime().addEventListener("evtSaveWritten", [this](const platform::Value& e) -> platform::Value {
            lastOk = e["ok"].truthy();
            ++(lastOk ? written : failed);
            return {};
        });
        // The documents folder moved onto a small file system of its own, where one can be made.
        const std::string keep = docs + "-kept";
        fs::copy(docs, keep, fs::copy_options::recursive);
        if (::mount("tmpfs", docs.c_str(), "tmpfs", 0, "size=300k,mode=0755") == 0) {
            mounted = true;
            fs::copy(keep, docs, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        fs::remove_all(keep);
    }
    void TearDown() override {
        if (results) platform::runtime().removeEventListener(results);
        if (mounted) ::umount2(docs.c_str(), MNT_DETACH);
        CareFixture::TearDown();
        qvl1100::qvFileOps::setCurrent(nullptr);
    }

    // The disk stops taking the game's writes the case's way, or takes them again.
    void breakDisk(bool broken) {
        const int err = GetParam().err;
        if (mounted && err == ENOSPC) {
            const std::string filler = docs + "/filler";
            if (!broken) {
                fs::remove(filler);
                return;
            }
            std::ofstream f(filler, std::ios::binary);
            const std::vector<char> block(4096, 'x');
            while (f.write(block.data(), static_cast<std::streamsize>(block.size())) && f.flush()) {
            }
            return;
        }
        if (mounted && err == EROFS) {
            const unsigned long flags = MS_REMOUNT | (broken ? MS_RDONLY : 0);
            ASSERT_EQ(::mount(nullptr, docs.c_str(), nullptr, flags, "size=300k"), 0) << std::strerror(errno);
            return;
        }
        disk->err = broken ? err : 0;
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
    // How many visible texts on the stage read exactly this.
    static size_t shown(const platform::Value& node, const std::string& text) {
        if (!node.isTable() || node["isVisible"] == platform::Value(false)) return 0;
        size_t n = node["text"] == platform::Value(text) ? 1 : 0;
        platform::Value kids = node["children"];
        for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) n += shown(kids[static_cast<int>(i)], text);
        return n;
    }
    static size_t popupsShown() { return shown(platform::display::describeTree(*platform::display::stage()), "Not saved!"); }
    // How many of the item an inventory list (the user record's "inv") holds.
    static double countIn(const platform::Value& inv, const char* id) {
        double n = 0;
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
            if (inv[static_cast<int>(i)][1] == platform::Value(id)) n += inv[static_cast<int>(i)][3].toNumber(0);
        return n;
    }
    double itemCount(const char* id) const { return countIn(user()->data["inv"], id); }
};

TEST_P(SaveFailure, TheFileStaysWholeThePlayerIsToldOnceAndTheNextSaveTriesAgain) {
    save();
    ASSERT_EQ(failed, 0);
    ASSERT_FALSE(util::saveNotice::told());
    ASSERT_FALSE(onDisk().empty());
    const double coins = user()->getCoins(), tangelos = itemCount("fdtangelo");
    // The needs the frames since moved are written with their frames too: every write handed over
    // before the disk breaks is done first.
    qvl1100::qvSaveWriter::shared().wait();
    run(100);
    const int good = written;
    const std::string before = onDisk();

    // Coins and an item change while the disk takes nothing: the change's own save fails.
    breakDisk(true);
    ASSERT_FALSE(HasFatalFailure());
    user()->adjustCoins(platform::tbl({{"coins", 50}}));
    user()->adjustItem(platform::tbl({{"id", "fdtangelo"}, {"count", 2}}));
    save();
    EXPECT_GE(failed, 1);
    EXPECT_EQ(written, good) << "no write reached the disk";
    EXPECT_TRUE(util::saveNotice::told());
    EXPECT_TRUE(util::frontPopups::active()) << "the player sees it on screen";
    run(1000);
    EXPECT_EQ(popupsShown(), 1u) << "one popup, however many writes failed";
    EXPECT_EQ(onDisk(), before) << "the last good save is kept whole";
    EXPECT_FALSE(fs::exists(docs + "/session.dattmp.new")) << "no half-written file is left";
    EXPECT_EQ(user()->getCoins(), coins + 50) << "nothing in memory is dropped";
    EXPECT_EQ(itemCount("fdtangelo"), tangelos + 2);

    // The player closes it; the next save tries again, fails again, and tells no one twice.
    backKey();
    run(800);
    ASSERT_FALSE(util::frontPopups::active());
    const int failures = failed;
    user()->adjustCoins(platform::tbl({{"coins", 1}}));
    save();
    EXPECT_GT(failed, failures) << "the next save tried again";
    EXPECT_FALSE(util::frontPopups::active()) << "told once, not at every save";
    EXPECT_EQ(onDisk(), before);

    // The disk takes writes again: the next save holds everything, read back by the game's reader.
    breakDisk(false);
    ASSERT_FALSE(HasFatalFailure());
    save();
    EXPECT_FALSE(util::saveNotice::told());
    EXPECT_GT(written, good) << "a write reached the disk";
    EXPECT_TRUE(lastOk) << "the latest write is the one that held";
    auto ks = util::overeasy("session.dat", platform::tbl({{"modelname", "session"}}));
    ASSERT_TRUE(ks);
    platform::Value saved = qvl1100::qvSessionManager::create(
                                platform::tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}))
                                ->readfile("session.dat", platform::Folder::Documents);
    ASSERT_TRUE(saved.isTable());
    EXPECT_EQ(saved["user"]["coins"].toNumber(), coins + 51);
    EXPECT_EQ(countIn(saved["user"]["inv"], "fdtangelo"), tangelos + 2);

    // Mended once, a later failure is told again.
    breakDisk(true);
    ASSERT_FALSE(HasFatalFailure());
    user()->adjustCoins(platform::tbl({{"coins", 1}}));
    save();
    EXPECT_TRUE(util::frontPopups::active());
    breakDisk(false);
}

INSTANTIATE_TEST_SUITE_P(Disks, SaveFailure,
                         ::testing::Values(DiskCase{"full", ENOSPC}, DiskCase{"failing", EIO}, DiskCase{"readOnly", EROFS}),
                         [](const ::testing::TestParamInfo<DiskCase>& i) { return std::string(i.param.name); });

}  // namespace
