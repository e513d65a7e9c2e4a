#pragma once
// The hatchwell command line. New options go in the table in cli.cpp and as fields here.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::app {

struct CommandLine {
    bool help = false;
    bool headless = false;
    std::string dataDir;   // --data-dir DIR: documents in DIR, caches in DIR/caches
    int64_t frames = -1;   // --frames N; -1 = not given
};

// argv[0] is the program. False with a one-line reason in *err for an unknown option, a missing
// or malformed value, or a stray argument.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string* err);
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string* err);

std::string usageText();

}  // namespace platform::app
