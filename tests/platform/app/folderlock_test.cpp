// The saved game's folder lock: taken by one holder at a time, refused with the reason otherwise
// (another copy holds it, or the folder cannot be locked at all), free again once let go.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/folderlock.h"

namespace {

namespace fs = std::filesystem;

struct FolderLock : ::testing::Test {
    std::string root;
    void SetUp() override {
        char templ[] = "/tmp/hw-lock-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
    }
    void TearDown() override {
        platform::app::unlockSaveFolder();
        fs::remove_all(root);
    }
    // Another copy of the game: its own open of the folder, locked.
    static int otherCopy(const std::string& dir) {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
};

TEST_F(FolderLock, OneHolderAtATimeAndTheReasonWhenRefused) {
    ASSERT_TRUE(platform::app::lockSaveFolder(root, nullptr));
    EXPECT_EQ(otherCopy(root), -1) << "a second copy gets no lock while the first holds it";
    platform::app::unlockSaveFolder();
    const int other = otherCopy(root);
    ASSERT_GE(other, 0) << "let go, the folder is free";

    const std::string file = root + "/file";
    std::ofstream(file) << "x";
    struct Case {
        std::string dir, why;
    } cases[] = {
        {root, "another copy of the game is running on the saved game in " + root + "; close it first"},
        {root + "/missing", "cannot lock the saved game's folder " + root + "/missing: No such file or directory"},
        {file, "cannot lock the saved game's folder " + file + ": Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        std::string why;
        EXPECT_FALSE(platform::app::lockSaveFolder(c.dir, &why));
        EXPECT_EQ(why, c.why);
    }
    ::close(other);
    EXPECT_TRUE(platform::app::lockSaveFolder(root, nullptr)) << "free once the other copy has gone";
}

}  // namespace
