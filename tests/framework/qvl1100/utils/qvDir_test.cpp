/*
 * Checks which names the folder listing returns, using a temporary folder set as the data folder.
 * The folder holds two plain files, a dot file and a subfolder with one file and one folder, and
 * is built anew for each test.
 */
#include "framework/qvl1100/utils/qvDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/files.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Documents : ::testing::Test {
    fs::path root;
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root = fs::temp_directory_path() / ("qvdir_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "saves" / "old");
        for (auto name : {"session.dat", "a.pzd", ".hidden", "saves/one.pzd"}) std::ofstream(root / name) << "x";
        platform::setDataDir(root.string());
    }
    void TearDown() override {
        fs::remove_all(root);
        platform::resetFolders();
    }
    // A file system returns entries in no fixed order, so lists of more than one name are sorted
    // before comparing.
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(Documents, DefaultsListFilesOnly) {
    EXPECT_EQ(sorted(qvl1100::qvDir::list()), (std::vector<std::string>{"a.pzd", "session.dat"}));
    EXPECT_EQ(sorted(qvl1100::qvDir::list("", std::nullopt, tbl({{"fileonly", true}}))),
              (std::vector<std::string>{"a.pzd", "session.dat"}));
}

// Passing a table replaces the default of files only. fileonly must be true itself, so with 1 the
// folder "old" is still listed.
TEST_F(Documents, OptionsWithoutFileonlyListFolders) {
    EXPECT_EQ(sorted(qvl1100::qvDir::list("", std::nullopt, tbl({}))),
              (std::vector<std::string>{"a.pzd", "saves", "session.dat"}));
    EXPECT_EQ(sorted(qvl1100::qvDir::list("saves", root.string(), tbl({{"fileonly", 1}}))),
              (std::vector<std::string>{"old", "one.pzd"}));
}

TEST_F(Documents, SubfolderAndMissingFolder) {
    EXPECT_EQ(qvl1100::qvDir::list("saves"), (std::vector<std::string>{"one.pzd"}));
    EXPECT_TRUE(qvl1100::qvDir::list("nowhere").empty());
    EXPECT_TRUE(qvl1100::qvDir::list("../..").empty());  // never leaves the base folder
    EXPECT_TRUE(qvl1100::qvDir::list("/etc").empty());
}

}  // namespace
