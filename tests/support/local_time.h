#pragma once
// A moment of the wall clock as `hatchwell --start-time` takes it: a local ISO time.

#include <ctime>
#include <string>

namespace testsupport {

inline std::string localIso(double seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

}  // namespace testsupport
