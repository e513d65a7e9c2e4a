// The hatchwell executable tried as a new user would: refused flags and scripts, a saved game that
// cannot be read, a save that cannot be written, and a run stopped by a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "game/run/hatchwell_process.h"

using platform::Value;

namespace {

class HatchwellCli : public hwrun::HatchwellProcess {
protected:
    using Result = hwrun::Result;
    Value readBack() const { return HatchwellProcess::readBack(root + "/data"); }
};

}  // namespace

TEST_F(HatchwellCli, RefusedFlagsAndScriptsNameTheirFaultAndRunNothing) {
    ASSERT_TRUE(platform::writeFile(path("spin.json"), R"([{"wait": 1e300}])"));
    ASSERT_TRUE(platform::writeFile(path("far.json"), R"([{"wait": 5}, {"advance-clock": 1e300}])"));
    ASSERT_TRUE(platform::writeFile(path("nowhere.json"), R"([{"screenshot": "missing/shot.png"}])"));
    const std::string data = path("data");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;  // on stderr
    } cases[] = {
        {{"--seconds", "1e9"}, 2, "--seconds is at most 604800 (a week); to move the wall clock further"},
        {{"--frames", "many"}, 2, "--frames needs a whole number"},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--headless", "--script", path("spin.json")}, 2, "step 1 {\"wait\":1e+300}: \"wait\" is at most"},
        {{"--headless", "--script", path("far.json")}, 2, "step 2"},
        {{"--headless", "--script", path("nowhere.json")}, 2, "missing/shot.png: its folder does not exist"},
        {{"--headless", "--screenshot", path("no/dir/s.png")}, 2, "its folder does not exist"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--data-dir", data});
        Result r = run(args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(std::filesystem::exists(data + "/session.dat")) << "nothing ran";
    }
    // Each message names its path once: the script's relative output with the script's folder.
    Result r = run({"--headless", "--data-dir", data, "--script", path("nowhere.json")});
    EXPECT_EQ(count(r.err, root + "/missing"), 1u) << r.err;
    r = run({"--headless", "--data-dir", data, "--script", path("none.json")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(count(r.err, path("none.json")), 1u) << r.err;
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

TEST_F(HatchwellCli, ResultsOnStdoutLogsOnStderr) {
    Result v = run({"--version"});
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out.rfind("hatchwell ", 0), 0u) << v.out;
    Result h = run({"-h"});
    EXPECT_EQ(h.code, 0);
    EXPECT_NE(h.out.find("Usage: hatchwell"), std::string::npos);
    // A quiet run says nothing at all: the start-up banner shows only at a debug log level.
    Result q = run({"--headless", "--data-dir", path("data"), "--frames", "3"});
    EXPECT_EQ(q.code, 0) << q.err;
    EXPECT_TRUE(q.out.empty()) << q.out;
    EXPECT_EQ(q.err.find("lmLog started"), std::string::npos) << q.err;
    EXPECT_EQ(q.err.find("AppSize"), std::string::npos) << q.err;
}

TEST_F(HatchwellCli, ASaveThatCannotBeReadIsLeftAlone) {
    struct Case {
        const char* name;
        const char* blocked;  // made unreadable
        bool folder;          // a folder in its place, else a file of mode 000
    } cases[] = {
        {"a folder in place of the file", "session.dat", true},
        {"a folder in place of the shadow", "session.dattmp", true},
        {"a file of mode 000", "session.dat", false},
    };
    // A good save made first, so the shadow case has a file beside it.
    ASSERT_EQ(run({"--headless", "--data-dir", path("good"), "--frames", "3"}).code, 0);
    std::string good;
    ASSERT_TRUE(platform::readFile(path("good/session.dat"), good));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.folder && geteuid() == 0) continue;  // root reads any file
        const std::string data = path(std::string("data-") + (c.folder ? "d" : "f") + c.blocked);
        std::filesystem::create_directories(data);
        ASSERT_TRUE(platform::writeFile(data + "/session.dat", good));
        const std::string blocked = data + "/" + c.blocked;
        if (c.folder) {
            std::filesystem::remove(blocked);
            std::filesystem::create_directory(blocked);
        } else {
            ASSERT_EQ(chmod(blocked.c_str(), 0), 0);
        }
        const auto before = names(data);
        Result r = run({"--headless", "--data-dir", data, "--frames", "3"});
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(count(r.err, blocked), 1u) << r.err;  // the path, once, with the system's reason
        EXPECT_NE(r.err.find(c.folder ? "Is a directory" : "Permission denied"), std::string::npos) << r.err;
        EXPECT_EQ(names(data), before) << "nothing set aside, nothing new";
        if (c.folder) {
            EXPECT_TRUE(std::filesystem::is_directory(blocked));
        } else {
            struct stat st {};
            ASSERT_EQ(stat(blocked.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0u);
        }
        if (std::string(c.blocked) != "session.dat" || !c.folder) {
            chmod((data + "/session.dat").c_str(), 0600);
            std::string after;
            ASSERT_TRUE(platform::readFile(data + "/session.dat", after));
            EXPECT_EQ(after, good) << "the file's bytes are untouched";
        }
    }
}

TEST_F(HatchwellCli, ASaveThatFailsFailsTheRunOnce) {
    const std::string data = path("data");
    std::filesystem::create_directories(data + "/session.dattmp.new");  // every write of the shadow fails
    Result r = run({"--headless", "--data-dir", data, "--frames", "3"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(count(r.err, "the game could not be saved: cannot write " + data + "/session.dattmp: Is a directory"), 1u)
        << r.err;
}

// A running game's first save (or its write under way): the game is up. However long a loaded
// machine takes to start it, while it makes progress.
void waitForFirstSave(const std::string& data, testsupport::ChildWatch& watch) {
    std::string hang;
    testsupport::waitFor([&] {
        if (std::filesystem::exists(data + "/session.dattmp") || std::filesystem::exists(data + "/session.dat")) return true;
        hang = watch.hang();
        return !hang.empty();
    }, {}, std::chrono::hours(24), std::chrono::milliseconds(20));
    EXPECT_EQ(hang, "") << "the game never saved";
}

// A second copy on the same saved game says so and leaves, touching nothing; once the first has
// gone (even killed), the folder is free again.
TEST_F(HatchwellCli, ASecondCopyOnOneSavedGameLeaves) {
    const std::string data = path("data");
    pid_t first = start({"--headless", "--data-dir", data, "--seconds", "600000"});
    ASSERT_GT(first, 0);
    waitForFirstSave(data, watchOf(first));
    const auto before = names(data);
    Result second = run({"--headless", "--data-dir", data, "--frames", "3"});
    EXPECT_EQ(second.code, 1) << second.err;
    EXPECT_EQ(count(second.err, "another copy of the game is running on the saved game in " + data), 1u) << second.err;
    EXPECT_EQ(names(data), before) << "the second copy wrote nothing";
    ASSERT_EQ(kill(first, SIGKILL), 0);
    finish(first);
    Result third = run({"--headless", "--data-dir", data, "--frames", "3"});
    EXPECT_EQ(third.code, 0) << third.err;
}

TEST_F(HatchwellCli, SigtermSavesAndExitsCleanly) {
    const std::string data = path("data");
    pid_t pid = start({"--headless", "--data-dir", data, "--seconds", "600000"});
    ASSERT_GT(pid, 0);
    // The game is running once the first save is there.
    waitForFirstSave(data, watchOf(pid));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    Result r = finish(pid);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(data + "/session.dattmp")) << "the exit settled the last save";
    Value saved = readBack();
    ASSERT_TRUE(saved.isTable());
    EXPECT_TRUE(saved["user"].isTable());
    // And the next run loads it as it is.
    Result again = run({"--headless", "--data-dir", data, "--frames", "3"});
    EXPECT_EQ(again.code, 0) << again.err;
    for (const auto& n : names(data)) EXPECT_EQ(n.find("damaged"), std::string::npos) << n;
    EXPECT_EQ(readBack()["user"]["_id"], saved["user"]["_id"]);
}

// A script taps the game's own texts by key: the first run's story is passed by its "Enter" in any
// language, where the English word is not on the screen; a key the tables lack fails the run at its
// step.
TEST_F(HatchwellCli, ScriptsTapTheGamesTextsByKeyInEveryLanguage) {
    const std::string story = R"([{"wait": 1200}, {"dump-tree": "story.json"}, )";
    const std::string intro = R"({"wait": 1500}, {"dump-tree": "intro.json"}])";
    ASSERT_TRUE(platform::writeFile(path("by_key.json"), story + R"({"tap-key": "DOWNLOAD_ENTER"}, )" + intro));
    ASSERT_TRUE(platform::writeFile(path("by_word.json"), story + R"({"tap-text": "Enter"}, )" + intro));
    ASSERT_TRUE(platform::writeFile(path("no_key.json"), story + R"({"tap-key": "NO_SUCH_KEY"}, )" + intro));
    struct Case {
        const char* language;
        const char* script;
        int code;
        const char* message;  // on stderr when the run fails
    } cases[] = {
        {"en", "by_key.json", 0, ""},
        {"de", "by_key.json", 0, ""},
        {"ja", "by_key.json", 0, ""},
        {"zh_Hant", "by_key.json", 0, ""},
        {"en", "by_word.json", 0, ""},
        {"de", "by_word.json", 1, "step 3 {\"tap-text\":\"Enter\"}: no visible text \"Enter\""},
        {"de", "no_key.json", 1, "step 3 {\"tap-key\":\"NO_SUCH_KEY\"}: no text key \"NO_SUCH_KEY\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.script);
        std::filesystem::remove_all(path("data"));
        std::filesystem::remove(path("intro.json"));
        std::string table;
        ASSERT_TRUE(platform::readFile(std::string(HW_SOURCE_ASSETS) + "/data/l10n/" + c.language + ".json", table));
        const std::string enter = platform::jsonDecode(table)["data"]["data"]["DOWNLOAD_ENTER"].str();
        Result r = run({"--headless", "--language", c.language, "--data-dir", path("data"), "--script", path(c.script)});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        std::string shown;
        ASSERT_TRUE(platform::readFile(path("story.json"), shown));
        EXPECT_NE(shown.find("\"text\": \"" + enter + "\""), std::string::npos) << "the story shows " << enter;
        // The tap left the story for the intro.
        if (c.code == 0) {
            ASSERT_TRUE(platform::readFile(path("intro.json"), shown));
            EXPECT_EQ(shown.find("\"text\": \"" + enter + "\""), std::string::npos) << "still on the story";
        } else {
            EXPECT_FALSE(std::filesystem::exists(path("intro.json")));
        }
    }
}
