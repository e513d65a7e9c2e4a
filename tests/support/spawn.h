#pragma once
// Starting a child program from a test process that runs threads (loopback servers, the game's
// decoders and writers). Between fork and exec only async-signal-safe calls are safe there: a
// child that allocated (setenv, freopen, a vector of arguments) hung for ever whenever another
// thread held the allocator's lock at the fork. posix_spawn does nothing else in the child, so
// the arguments, the environment and the files are all made beforehand, in the parent.

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

struct Spawn {
    Spawn(std::string program, std::vector<std::string> arguments = {}) : exe(std::move(program)), args(std::move(arguments)) {}

    std::string exe;                // a path; `searchPath` looks it up on PATH instead
    std::vector<std::string> args;  // after argv[0], which is `exe`
    std::vector<std::string> set;   // "NAME=value", over this process's environment
    std::vector<std::string> unset; // names left out of it
    bool searchPath = false;

    struct Open {
        int fd;
        std::string path;
        int flags;
    };
    std::vector<Open> opens;                // in order, before the dups
    std::vector<std::pair<int, int>> dups;  // {from, to}, after the opens

    Spawn& open(int fd, std::string path, int flags) {
        opens.push_back({fd, std::move(path), flags});
        return *this;
    }
    Spawn& dup(int from, int to) {
        dups.emplace_back(from, to);
        return *this;
    }

    // The environment the child gets: this process's, less what is set or unset, then what is set.
    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        auto named = [](const std::string& kv, const std::string& name) {
            return kv.size() > name.size() && kv.compare(0, name.size(), name) == 0 && kv[name.size()] == '=';
        };
        for (char** e = environ; e && *e; ++e) {
            const std::string kv = *e;
            bool dropped = false;
            for (const auto& s : set) dropped = dropped || named(kv, s.substr(0, s.find('=')));
            for (const auto& u : unset) dropped = dropped || named(kv, u);
            if (!dropped) env.push_back(kv);
        }
        env.insert(env.end(), set.begin(), set.end());
        return env;
    }

    // The child's pid, or -1 when it could not be started.
    pid_t start() const {
        std::vector<std::string> env = environment();
        std::vector<char*> argv{const_cast<char*>(exe.c_str())}, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        for (const auto& o : opens) posix_spawn_file_actions_addopen(&files, o.fd, o.path.c_str(), o.flags, 0644);
        for (const auto& [from, to] : dups) posix_spawn_file_actions_adddup2(&files, from, to);
        pid_t pid = -1;
        const int failed = searchPath ? posix_spawnp(&pid, exe.c_str(), &files, nullptr, argv.data(), envp.data())
                                      : posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        return failed ? -1 : pid;
    }
};

}  // namespace testsupport
