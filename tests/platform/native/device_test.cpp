/*
 * Checks which URLs may be opened, how an accepted one reaches xdg-open, how programs are found on
 * $PATH and started detached, and the plain state that DeviceServices keeps. The OpenUrlTest cases
 * swap the spawner for a recorder, so the argument list can be compared without starting a
 * program; one later test lets the real start run and reads what a script wrote down. $PATH is
 * pointed at scratch folders, so the outcome does not depend on what the machine has installed.
 * $PATH and the log hook belong to the whole process, which is why scoped objects set them and
 * undo them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "native_fixtures.h"
#include "platform/native/device.h"
#include "platform/native/spawn.h"

using namespace platform::native;
using namespace native_fixtures;

namespace {

TEST(OpenableUrl, OnlyHttpAndHttpsWithAHost) {
    // The upper-case scheme must pass, so the scheme is compared without regard to case. Shell
    // characters pass too: the URL travels as one argument, so they have no meaning on the way.
    for (const char* ok : {"http://example.com", "HTTPS://Example.com/a?b=c#d", "https://user@host:8080/x",
                           "https://example.com/?q=a;b&c=$(id)`id`|'\"<>"}) {
        EXPECT_TRUE(isOpenableUrl(ok)) << ok;
    }
    // 20 + 9000 = 9020 characters, well formed in every other way, so its length is what gets it
    // refused.
    std::string huge = "https://example.com/" + std::string(9000, 'a');
    // The list holds std::string and not const char* because of the entry with a NUL: its length
    // of 14 keeps the NUL and the 'b' after it. As a C string it would end after 12 characters and
    // be a valid URL.
    for (const std::string& bad :
         {std::string(), std::string("file:///etc/passwd"), std::string("javascript:alert(1)"),
          std::string("ftp://example.com/"), std::string("mailto:someone@example.com"), std::string("http:/example.com"),
          std::string("http:example.com"), std::string("http://"), std::string("https://?q"), std::string("https:///path"),
          std::string("http://@"), std::string("http://:80/"), std::string("http://exa mple.com"),
          std::string("http://a.com/\nrm"), std::string("http://a.com/\x7f"), std::string(" http://a.com"),
          std::string("-http://a.com"), std::string("httpx://a.com"), std::string("http://a.com\0b", 14), huge}) {
        EXPECT_FALSE(isOpenableUrl(bad)) << bad;
    }
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file must be executable, as the search on $PATH passes over files that are not. The
        // script itself does not run in these tests.
        writeFile(bin / "xdg-open", "#!/bin/sh\nexit 0\n", true);
        d.setSpawner([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        });
    }
    TempDir bin;
    // Declared after bin because it is built from it. Members are destroyed in reverse, so $PATH
    // is put back before the folder is deleted.
    PathGuard path{bin.str()};
    DeviceServices d;
    std::vector<std::vector<std::string>> spawned;
};

TEST_F(OpenUrlTest, UrlIsOneArgumentOfXdgOpen) {
    const std::string url = "https://example.com/?q=a;b&c=$(touch${IFS}x)`id`|'\"<in>out";
    EXPECT_TRUE(d.openURL(url));
    ASSERT_EQ(spawned.size(), 1u);
    // The program is given by its full path, since spawnDetached does not search for bare names.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{bin / "xdg-open", url}));
}

TEST_F(OpenUrlTest, RefusedSchemesNeverStartAnything) {
    LogCapture log;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "", "data:text/html,x"}) {
        EXPECT_FALSE(d.openURL(url)) << url;
    }
    EXPECT_TRUE(spawned.empty());
    // Five URLs, five lines: each refusal is logged once, the empty URL included.
    EXPECT_EQ(log.lines.size(), 5u);
    EXPECT_TRUE(log.has("refused"));
}

TEST_F(OpenUrlTest, NoXdgOpenOrNoStartIsFalse) {
    LogCapture log;
    {
        TempDir empty;
        // Overrides the fixture's $PATH for this block alone. Afterwards xdg-open is found again,
        // so the false at the end comes from the spawner that reports a failed start.
        PathGuard none(empty.str());
        EXPECT_FALSE(d.openURL("https://example.com"));
        EXPECT_TRUE(log.has("no xdg-open"));
    }
    EXPECT_TRUE(spawned.empty());
    d.setSpawner([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(d.openURL("https://example.com"));
}

// The real start: a stand-in xdg-open writes down the arguments it got.
TEST(SpawnDetached, ArgumentsArriveUnchangedAndNoShellRuns) {
    TempDir dir;
    std::string out = dir / "args.txt";
    std::string marker = dir / "marker";
    // The script writes to a ".part" file and renames it when done. waitForFile looks only for
    // existence, so without the rename the test could read a half-written file.
    writeFile(dir / "xdg-open",
              "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" + out +
                  ".part\"\n/bin/mv \"" + out + ".part\" \"" + out + "\"\n",
              true);
    PathGuard path(dir.str());
    DeviceServices d;
    // Were a shell to read it, any of these would make the marker (no spaces, which a URL may not
    // hold; the tool by full path, as $PATH holds only the stand-in).
    const std::string url = "https://example.com/?a=1&b=$(/usr/bin/touch${IFS}" + marker +
                            ");/usr/bin/touch${IFS}" + marker + "|`/usr/bin/touch${IFS}" + marker + "`";
    ASSERT_TRUE(d.openURL(url));
    ASSERT_TRUE(waitForFile(out));
    // The first line is the script's argument count: 1 means that the URL was not split.
    EXPECT_EQ(readFile(out), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(SpawnDetached, RefusesWhatCannotStart) {
    EXPECT_FALSE(spawnDetached({}));
    EXPECT_FALSE(spawnDetached({"sh", "-c", "true"})) << "relative paths are not searched";
    EXPECT_FALSE(spawnDetached({"/nonexistent/program"}));
    TempDir dir;
    // This file exists but has mode 0644, so the start must be reported as failed even though the
    // path is right.
    writeFile(dir / "plain", "not a program", false);
    EXPECT_FALSE(spawnDetached({dir / "plain"}));
}

TEST(FindOnPath, SearchesOnlyExecutableFilesOfPathFolders) {
    TempDir a, b;
    writeFile(a / "tool", "x", false);  // not executable: skipped
    writeFile(b / "tool", "#!/bin/sh\n", true);
    std::filesystem::create_directory(a / "dir.d");
    // Empty entries at the start, middle and end must not disturb the search. Folder a comes
    // first, but its "tool" is not executable, so the search has to go on to b and not stop at the
    // first matching name.
    PathGuard path(":" + a.str() + "::" + b.str() + ":");
    EXPECT_EQ(findOnPath("tool"), b / "tool");
    // Folders usually carry the execute bit as well, so a check of that bit alone would not rule
    // this one out.
    EXPECT_EQ(findOnPath("dir.d"), "");
    EXPECT_EQ(findOnPath("missing"), "");
    EXPECT_EQ(findOnPath(b.str() + "/tool"), "") << "names only";
    EXPECT_EQ(findOnPath(""), "");
}

TEST(DeviceServices, KeepsItsState) {
    LogCapture log;
    DeviceServices d;
    EXPECT_TRUE(d.idleTimer());
    d.setIdleTimer(false);
    EXPECT_FALSE(d.idleTimer());
    d.setBadge(3);
    EXPECT_EQ(d.badge(), 3);
    // A negative badge is stored as 0.
    d.setBadge(-2);
    EXPECT_EQ(d.badge(), 0);
    d.setStatusBarHidden(true);
    d.setImmersive(true);
    EXPECT_TRUE(d.statusBarHidden());
    EXPECT_TRUE(d.immersive());
    EXPECT_FALSE(d.exitRequested());
    d.requestExit();
    EXPECT_TRUE(d.exitRequested());
    d.clearExitRequest();
    EXPECT_FALSE(d.exitRequested());
    d.vibrate();
    EXPECT_EQ(d.vibrations(), 1);
    EXPECT_TRUE(log.has("vibrate"));
    EXPECT_TRUE(d.appStores().empty());
}

TEST(DeviceServices, FreeDiskSpace) {
    TempDir dir;
    EXPECT_GT(DeviceServices::freeDiskSpace(dir.str()), 0);
    // -1 marks a failed query and so stays distinct from 0, a full disk.
    EXPECT_EQ(DeviceServices::freeDiskSpace(dir / "absent"), -1);
    EXPECT_EQ(DeviceServices::freeDiskSpace(""), -1);
}

}  // namespace
