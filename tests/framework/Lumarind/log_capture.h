#pragma once
// Captures the logger's console lines (the platform layer's messages included) for one test and
// puts the logger back as it was loaded.

#include <string>
#include <vector>

#include "framework/Lumarind/lmLog.h"

struct LogCapture {
    std::vector<std::string> lines;
    int startLines = 0;  // "::: lmLog started..." lines, kept out of `lines`

    LogCapture() {
        Log::reset();
        Log::setConsole([this](const std::string& line) {
            if (line == "::: lmLog started...") ++startLines;
            else lines.push_back(line);
        });
        Log::takePlatformLog();  // the platform layer's messages land here too
    }
    ~LogCapture() { Log::reset(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};
