#pragma once
// The built hatchwell run as a child process, as a user would start it: its output in files, its
// exit code, and the saved game it leaves read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/read_save.h"
#include "game/util/require.h"
#include "platform/core/files.h"
#include "platform/value/json.h"
#include "platform/value/value.h"

namespace hwrun {

struct Result {
    int code = -1;  // the exit code, 128 + the signal when killed, -1 when it had to be stopped
    std::string out, err;
};

// Waits for the child's end: its exit code, 128 + the signal that ended it, or -1 when it outlasted
// the time (it is killed then).
inline int waitForExit(pid_t pid, std::chrono::seconds limit) {
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + limit;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class HatchwellProcess : public ::testing::Test {
protected:
    std::string exe = std::string(HW_BUILD_DIR) + "/hatchwell";
    std::string root;

    void SetUp() override {
        if (!std::filesystem::exists(exe)) GTEST_SKIP() << "hatchwell is not built";
        char templ[] = "/tmp/hw-cli-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        std::string why;
        ASSERT_TRUE(util::installRequire(&why)) << why;
    }
    void TearDown() override {
        util::uninstallRequire();
        // HW_KEEP_RUNS keeps the run's folder (screenshots, dumps, the save) for a look afterwards.
        if (!root.empty() && !std::getenv("HW_KEEP_RUNS")) {
            std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
            std::filesystem::remove_all(root);
        }
    }
    std::string path(const std::string& name) const { return root + "/" + name; }

    // Starts hatchwell on the given X display (none: no display at all), stdout and stderr into files.
    pid_t start(std::vector<std::string> args, const std::string& display = "") {
        pid_t pid = fork();
        if (pid == 0) {
            if (display.empty()) unsetenv("DISPLAY");
            else setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            if (!freopen((root + "/out.txt").c_str(), "w", stdout) || !freopen((root + "/err.txt").c_str(), "w", stderr))
                _exit(126);
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }
    // Waits for the end of the run; one that outlasts the time is killed and fails.
    Result finish(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(120)) {
        Result r;
        r.code = waitForExit(pid, limit);
        if (r.code == -1) ADD_FAILURE() << "hatchwell did not end in time";
        platform::readFile(root + "/out.txt", r.out);
        platform::readFile(root + "/err.txt", r.err);
        return r;
    }
    Result run(std::vector<std::string> args) { return finish(start(std::move(args))); }

    // A script of the root folder run from start in the development environment with the
    // developer gallery on, on the data folder "data".
    Result runInGallery(const std::string& script) {
        setenv("HW_ENV", "dev", 1);
        setenv("HW_GALLERY", "on", 1);
        Result r = run({"--headless", "--data-dir", path("data"), "--script", path(script)});
        unsetenv("HW_GALLERY");
        unsetenv("HW_ENV");
        return r;
    }
    // A display-tree dump the script wrote into the root folder (a failure, and nil, when missing).
    platform::Value readTree(const std::string& name) const {
        std::string text;
        if (!platform::readFile(path(name), text)) {
            ADD_FAILURE() << "no dump " << name;
            return {};
        }
        return platform::jsonDecode(text);
    }

    // The saved game in data-dir data, as the game reads it.
    platform::Value readBack(const std::string& data) const { return testsupport::readSave(data); }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // The files of a folder, the device's id file left out (it is the device's, not the game's).
    std::vector<std::string> names(const std::string& dir) const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename() != "deviceid") out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The first node of a display-tree dump with this name (nil when none).
inline platform::Value findNode(const platform::Value& n, const std::string& name) {
    if (!n.isTable()) return {};
    if (n["name"].toString() == name) return n;
    platform::Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
        if (platform::Value f = findNode(kids[static_cast<int>(i)], name); !f.isNil()) return f;
    return {};
}

// True when a visible text of the dump shows exactly this string.
inline bool showsText(const platform::Value& n, const std::string& text) {
    if (!n.isTable() || !n["isVisible"].toBool(true)) return false;
    if (n["text"].toString("") == text) return true;
    platform::Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
        if (showsText(kids[static_cast<int>(i)], text)) return true;
    return false;
}

}  // namespace hwrun
