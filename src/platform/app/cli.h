#pragma once
// The hatchwell command line. New options go in the table in cli.cpp and as fields here.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::app {

struct CommandLine {
    bool help = false;     // --help, -h
    bool version = false;  // --version
    bool headless = false;
    std::string dataDir;   // --data-dir DIR: documents in DIR, caches in DIR/caches
    int64_t frames = -1;   // --frames N; -1 = not given
    double seconds = -1;   // --seconds S of virtual time; -1 = not given
    std::string startTime;     // --start-time ISO (local time), as given
    double startSeconds = 0;   // ... and as seconds since the epoch
    std::string script;        // --script FILE ("-": steps streamed on stdin)
    std::string screenshot;    // --screenshot FILE (at exit)
    std::string dumpTree;      // --dump-tree FILE (at exit)
    std::string language;      // --language CODE: the game's texts in this language
};

// "2026-06-01T12:00:00", "2026-06-01T12:00" or "2026-06-01" as local time; false for anything else
// (fields out of range included).
bool parseLocalIsoTime(const std::string& text, double& seconds);

// argv[0] is the program. False with a one-line reason in *err for an unknown option, a missing
// or malformed value, or a stray argument.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* err);
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string* err);

std::string usageText();

// Limits of a run's length: a day of virtual time takes seconds of real time, so a week is plenty;
// the wall clock moves further with the script step "advance-clock".
inline constexpr double kMaxRunSeconds = 7 * 86400;
inline constexpr int64_t kMaxRunFrames = static_cast<int64_t>(kMaxRunSeconds) * 30;

}  // namespace platform::app
