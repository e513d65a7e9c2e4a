#include "game/util/l10n.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "framework/Lumarind/log_capture.h"

using namespace platform;

namespace {

struct Texts : ::testing::Test {
    void TearDown() override { util::l10n::reset(); }
};

TEST_F(Texts, BeforeLoadingItRefusesAndGivesTheKey) {
    LogCapture log;
    EXPECT_EQ(L("HELLO"), "HELLO");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ERROR: L10N: Cannot access l10n until it is initialized!"}));
}

TEST_F(Texts, LooksUpTheCurrentLanguage) {
    LogCapture log;
    util::l10n::setTable("en", tbl({{"HELLO", "Hello"}, {"N", 3}}));
    util::l10n::setTable("fr", tbl({{"HELLO", "Bonjour"}}));
    EXPECT_EQ(L("HELLO"), "Hello");
    EXPECT_EQ(L("N"), "3");
    util::l10n::setLanguage("fr");
    EXPECT_EQ(L("HELLO"), "Bonjour");
    EXPECT_TRUE(log.lines.empty());

    EXPECT_EQ(L("FDCAT_FRUIT"), "FDCAT_FRUIT");
    util::l10n::setLanguage("de");  // no table at all
    EXPECT_EQ(L("HELLO"), "HELLO");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"WARN: L10N: cannot find token \"FDCAT_FRUIT\" [fr]",
                                                   "WARN: L10N: cannot find token \"HELLO\" [de]"}));
}

TEST_F(Texts, LoadsJsonTables) {
    LogCapture log;
    std::string path = ::testing::TempDir() + "l10n_en.json";
    std::ofstream(path) << R"({"TITLE": "Hatchwell"})";
    EXPECT_TRUE(util::l10n::loadFile("en", path));
    EXPECT_EQ(L("TITLE"), "Hatchwell");
    std::ofstream(path) << "[1,";
    EXPECT_FALSE(util::l10n::loadFile("en", path));
    EXPECT_FALSE(util::l10n::loadFile("en", path + ".missing"));
    EXPECT_EQ(L("TITLE"), "Hatchwell");  // a bad file leaves the table as it was
    // The shared form of the project's text files.
    std::ofstream(path) << R"({"version": 1, "data": {"data": {"TITLE": "Shared"}}})";
    EXPECT_TRUE(util::l10n::loadFile("en", path));
    EXPECT_EQ(L("TITLE"), "Shared");
    std::remove(path.c_str());
}

TEST_F(Texts, TheGamesEnglishTableLoads) {
    LogCapture log;
    ASSERT_TRUE(util::l10n::load("en"));
    EXPECT_EQ(L("PACKAGE_ERROR_NETWORK_TITLE"), "No Connection");
}

}  // namespace

namespace {

TEST_F(Texts, LanguageNamesNeverLeaveTheResources) {
    LogCapture log;
    EXPECT_FALSE(util::l10n::load("../../etc/passwd"));
    EXPECT_FALSE(util::l10n::initialized());
}

}  // namespace
