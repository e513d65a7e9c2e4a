#pragma once
// When the developer tools start: only in the development environment and only when a developer
// names them in the process environment. The shipped game runs live, so it never starts them.
//
//   HW_REMOTE_LOG=host:port     mirror the log to a log server (lmLumarind)
//   HW_REMOTE_ACCEL=on | [host:]port
//                               listen for a sensor-feeding tool (qvRemoteAccel; 127.0.0.1:8997
//                               by default, loopback addresses only)

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Lumarind::lmDevTools {

// The application's development environment (ENV_DEV); live is 0, staging 1.
inline constexpr double ENV_DEV = 2;

inline constexpr const char* REMOTE_LOG_VARIABLE = "HW_REMOTE_LOG";
inline constexpr const char* REMOTE_ACCEL_VARIABLE = "HW_REMOTE_ACCEL";

// Reads a variable of the process environment; tests pass their own.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The value of a developer setting: set only when env is ENV_DEV or above and the variable is set
// and not empty. A setting given outside development is ignored with a warning.
std::optional<std::string> setting(const std::string& variable, double env, const EnvLookup& lookup = {});

struct Endpoint {
    std::string host;
    int port = 0;
};

// "host:port", "[v6 address]:port", "port" alone (defaultHost) or "host" alone (defaultPort, when
// it is 1..65535). Ports are 1..65535; hosts are letters, digits, '.', '-', '_' and, inside
// brackets, ':'. None for anything else.
std::optional<Endpoint> parseEndpoint(std::string_view text, const std::string& defaultHost, int defaultPort = 0);

// "localhost", "::1" and 127.0.0.0/8 in dotted decimal.
bool isLoopback(std::string_view host);

}  // namespace Lumarind::lmDevTools
