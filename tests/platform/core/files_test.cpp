/*
 * Exercises file access, the folder lookup, the module registry and the stored device id against a
 * real scratch directory. The fixture points the data and resource folders into that directory and
 * gathers log lines, so a test can check both a call's result and whether it logged. These
 * settings are process-wide, as are the module cache and the remembered system facts, so TearDown
 * puts them back before the directory is deleted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/modules.h"
#include "platform/core/system.h"

using namespace platform;

namespace {
// A scratch data folder and resources folder; logs are collected instead of printed.
struct FilesFixture : ::testing::Test {
    std::string root, res;
    std::vector<std::string> logs;
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // created.
        char templ[] = "/tmp/hw-core-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        res = root + "/assets";
        // Creates the missing levels in between as well: assets, then data, then stats.
        ASSERT_TRUE(makeDir(res + "/data/stats"));
        setDataDir(root + "/data");
        setResourceDir(res);
        setLogSink([this](int level, const std::string& m) { logs.push_back(logPrefix(level) + m); });
    }
    void TearDown() override {
        // The sink captured this fixture, so it has to go before the fixture is destroyed.
        setLogSink(nullptr);
        resetFolders();
        resetSystemInfo();
        modules().reset(true);
        // With an error code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};
}  // namespace

TEST_F(FilesFixture, FoldersAndEscapesRefused) {
    EXPECT_EQ(folderPath(Folder::Documents), root + "/data");
    EXPECT_EQ(folderPath(Folder::Caches), root + "/data/caches");
    EXPECT_TRUE(isDirectory(folderPath(Folder::Caches)));
    EXPECT_EQ(pathFor("a/b.txt", Folder::Resources), res + "/a/b.txt");
    std::string tmp = folderPath(Folder::Temporary);
    EXPECT_TRUE(isDirectory(tmp));

    struct Case { std::string name; bool ok; };
    // A name is refused when it is absolute or has ".." as a whole component, even if it would
    // resolve inside the folder, as "a/.." does. Dots within a component are ordinary, so
    // "..hidden" and "a..b" pass. The last case gives its length of 8 explicitly, because a plain
    // literal would end at the NUL and hide the "/../x" behind it.
    const Case cases[] = {
        {"session.dat", true}, {"sub/dir/x.json", true}, {"..hidden", true}, {"a..b", true}, {"", true},
        {"/etc/passwd", false}, {"..", false}, {"../x", false}, {"a/../../x", false}, {"a/..", false},
        {std::string("ok\0/../x", 8), false},
    };
    for (const auto& c : cases) {
        logs.clear();
        std::string p = pathFor(c.name, Folder::Documents);
        EXPECT_EQ(!p.empty(), c.ok) << c.name;
        // A refusal gives an empty path and a log line; an accepted name logs nothing.
        EXPECT_EQ(logs.empty(), c.ok) << c.name;
    }
    removeTemporaryFolder();
    EXPECT_FALSE(fileExists(tmp));
}

TEST_F(FilesFixture, ErrorsCarryTheSystemText) {
    std::string err, out;
    // The parent folder is missing too, so writing fails as well as reading.
    const std::string missing = root + "/nope/file";
    struct Case { const char* what; bool result; };
    // The four calls run here, in order, while the array is filled. They share err, so after the
    // loop it holds the text of the last one, removeFile.
    const Case cases[] = {
        {"read", readFile(missing, out, &err)},
        {"write", writeFile(missing, "x", &err)},
        {"rename", renameFile(missing, root + "/b", &err)},
        {"remove", removeFile(missing, &err)},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.result) << c.what;
    EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;
    EXPECT_EQ(lastFileError(), err);

    std::vector<DirEntry> list;
    EXPECT_FALSE(listDir(missing, list, &err));
    EXPECT_NE(err.find(missing), std::string::npos);
    EXPECT_FALSE(readFile(root, out, &err));  // a folder is not a file
    EXPECT_NE(err.find("Is a directory"), std::string::npos);
    // A regular file in the place of a parent folder makes makeDir fail with a different system
    // error.
    ASSERT_TRUE(writeFile(root + "/plain", "x"));
    EXPECT_FALSE(makeDir(root + "/plain/sub", &err));
    EXPECT_NE(err.find("Not a directory"), std::string::npos) << err;
    EXPECT_TRUE(lastFileError().size() > 0);
    EXPECT_TRUE(readFile(root + "/plain", out));
    // A successful call clears the last error, so it describes the latest operation and not the
    // latest failure.
    EXPECT_TRUE(lastFileError().empty());
}

TEST_F(FilesFixture, ReadWriteAppendRenameListing) {
    std::string dir = folderPath(Folder::Documents);
    // The explicit length keeps the embedded NUL; together with the appended "!" the file has 7 +
    // 1 = 8 bytes, which the listing must report as its size.
    ASSERT_TRUE(writeFile(dir + "/b.txt", std::string("one\0two", 7)));
    ASSERT_TRUE(appendFile(dir + "/b.txt", "!"));
    std::string data;
    ASSERT_TRUE(readFile(dir + "/b.txt", data));
    EXPECT_EQ(data, std::string("one\0two!", 8));
    ASSERT_TRUE(renameFile(dir + "/b.txt", dir + "/a.txt"));
    ASSERT_TRUE(makeDir(dir + "/Zdir"));
    ASSERT_TRUE(makeDir(dir + "/Zdir"));  // again: fine
    ASSERT_TRUE(writeFile(dir + "/c", ""));
    ASSERT_EQ(symlink("/nonexistent/target", (dir + "/link").c_str()), 0);

    std::vector<DirEntry> list;
    ASSERT_TRUE(listDir(dir, list));
    std::vector<std::string> names;
    for (auto& e : list) names.push_back(e.name);
    // The listing is sorted by byte value, so the capital in "Zdir" comes before the small
    // letters, and folders are not grouped apart.
    ASSERT_EQ(names, (std::vector<std::string>{"Zdir", "a.txt", "c", "link"}));
    EXPECT_EQ(list[0].kind, EntryKind::Directory);
    EXPECT_EQ(list[1].kind, EntryKind::File);
    EXPECT_EQ(list[1].size, 8u);
    EXPECT_GT(list[1].mtime, 1.6e9);
    EXPECT_EQ(list[3].kind, EntryKind::Other);  // a dangling link
    EXPECT_TRUE(isReadable(dir + "/a.txt"));
    EXPECT_FALSE(isReadable(dir + "/missing"));
    EXPECT_TRUE(removeFile(dir + "/a.txt"));
    // removeFile also takes an empty folder.
    EXPECT_TRUE(removeFile(dir + "/Zdir"));
    EXPECT_FALSE(fileExists(dir + "/a.txt"));
}

TEST_F(FilesFixture, ModuleRegistry) {
    ASSERT_TRUE(writeFile(res + "/data/stats/bodies.json", R"({"small": 1, "big": 3})"));
    // Valid up to the point where the text stops, so the parser must report a byte position.
    ASSERT_TRUE(writeFile(res + "/data/broken.json", R"({"a": )"));
    Modules& m = modules();

    // Data module from JSON, then cached: a changed file is not read again until cleared.
    Value bodies = m.require("data.stats.bodies");
    EXPECT_EQ(bodies["big"].toInt(), 3);
    ASSERT_TRUE(writeFile(res + "/data/stats/bodies.json", R"({"big": 4})"));
    // Still equal to the first table although the file now says 4 and has lost "small".
    EXPECT_TRUE(m.require("data.stats.bodies") == bodies);
    m.clearLoaded("data.stats.bodies");
    EXPECT_EQ(m.require("data.stats.bodies")["big"].toInt(), 4);

    // Code module from a factory.
    m.registerFactory("views.vSplash", [](const Value& opts) { return tbl({{"made", opts["n"]}}); });
    // create hands the options table to the factory, which returns n as "made".
    EXPECT_EQ(m.create("views.vSplash", tbl({{"n", 7}}))["made"].toInt(), 7);

    // Failures: nil, a reason and a log line.
    struct Case { const char* path; const char* reason; };
    // Dots separate the parts of a module path. Slashes, empty parts and a trailing dot are
    // refused as invalid, while a well-formed path can still fail because its file is absent or
    // does not parse.
    const Case cases[] = {
        {"data.missing", "not found"},        {"data.broken", "at byte"},
        {"data..stats", "invalid"},           {"../../etc/passwd", "invalid"},
        {"data/stats/bodies", "invalid"},     {"data.stats.bodies.", "invalid"},
        {"", "invalid"},
    };
    for (const auto& c : cases) {
        logs.clear();
        std::string err;
        EXPECT_TRUE(m.require(c.path, &err).isNil()) << c.path;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.path << ": " << err;
        EXPECT_FALSE(logs.empty()) << c.path;
    }
    EXPECT_TRUE(m.loaded("data.missing").isNil());  // failures are not cached

    // A replacement loader overlays and falls back to the default one.
    Modules::Loader base = m.defaultLoader();
    // Holds the default loader by value, so the fallback goes to it directly and not back through
    // this replacement.
    m.setLoader([base](const std::string& path, std::string* err) -> Value {
        if (path == "data.balancing") return tbl({{"overlay", true}});
        return base(path, err);
    });
    EXPECT_TRUE(m.require("data.balancing")["overlay"].truthy());
    // Without this the cached table would answer and the fallback would go untested; the 4 comes
    // from the file on disk.
    m.clearLoaded("data.stats.bodies");
    EXPECT_EQ(m.require("data.stats.bodies")["big"].toInt(), 4);
    // Puts a table straight into the cache, where it wins over the file without a load.
    m.setLoaded("data.stats.bodies", tbl({{"big", 9}}));
    EXPECT_EQ(m.require("data.stats.bodies")["big"].toInt(), 9);
    m.setLoader(nullptr);
    EXPECT_TRUE(m.require("data.balancing")["overlay"].truthy());  // still cached
    m.clearLoaded("data.balancing");
    // A null loader brought the default one back, and there is no balancing file in the scratch
    // resources, so once the cache entry is gone the result is nil.
    EXPECT_TRUE(m.require("data.balancing").isNil());
}

TEST_F(FilesFixture, DeviceIdKeptPerInstallation) {
    std::string id = deviceId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::string stored;
    ASSERT_TRUE(readFile(pathFor("deviceid", Folder::Documents), stored));
    EXPECT_EQ(stored, id + "\n");
    // Forgets the id held in memory, so the next call must go to the file.
    resetSystemInfo();
    EXPECT_EQ(deviceId(), id);  // read back, not made again
    ASSERT_TRUE(writeFile(pathFor("deviceid", Folder::Documents), "damaged"));
    resetSystemInfo();
    // A stored id that is not well formed is replaced by a new one instead of being returned.
    EXPECT_NE(deviceId(), id);
}
