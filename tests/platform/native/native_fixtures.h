#pragma once
// Small fixtures of the native services' tests: a scratch folder, a $PATH of our own, captured log.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/log.h"
#include "support/real_time.h"

namespace native_fixtures {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hw-native-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::string str() const { return path.string(); }
};

// Sets $PATH for the life of the object.
struct PathGuard {
    std::string saved;
    bool had;
    explicit PathGuard(const std::string& path) : had(std::getenv("PATH") != nullptr) {
        if (had) saved = std::getenv("PATH");
        setenv("PATH", path.c_str(), 1);
    }
    ~PathGuard() {
        if (had) setenv("PATH", saved.c_str(), 1);
        else unsetenv("PATH");
    }
};

inline std::vector<std::string>*& captured() {
    static std::vector<std::string>* lines = nullptr;
    return lines;
}
inline void captureLine(const char* line) {
    if (captured()) captured()->push_back(line);
}
// Collects the native services' log lines for the life of the object.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        captured() = &lines;
        platform::native::setLogHook(&captureLine);
    }
    ~LogCapture() {
        platform::native::setLogHook(nullptr);
        captured() = nullptr;
    }
    bool has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

inline void writeFile(const std::string& path, const std::string& text, bool executable = false) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Waits for a file that a detached program writes; the bound only keeps a broken run from hanging.
inline bool waitForFile(const std::string& path) {
    return testsupport::waitFor([&] { return std::filesystem::exists(path); });
}

}  // namespace native_fixtures
