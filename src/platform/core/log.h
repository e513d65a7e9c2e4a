#pragma once
// The platform layer's logging hook. Messages go to a replaceable sink; the default one prints
// "FATAL: ", "ERROR: ", "WARN: ", "INFO: " or "DEBUG: " and the message to stderr. The game's logger
// takes the sink over once it is up.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum LogLevel : int { LOG_FATAL = 0, LOG_ERROR = 1, LOG_WARN = 2, LOG_INFO = 3, LOG_DEBUG = 4 };

using LogSink = std::function<void(int level, const std::string& message)>;

// Levels outside 0..4 are clamped.
void log(int level, std::string_view message);
// Logs a message once per key for the life of the process (or until resetLogOnce).
void logOnce(const std::string& key, int level, std::string_view message);
void resetLogOnce();

// An empty sink restores the default one. Returns the previous sink (empty for the default).
LogSink setLogSink(LogSink sink);
// Highest level the default sink prints (default LOG_INFO). Custom sinks see every message.
void setLogLevel(int level);
int logLevel();
const char* logPrefix(int level);

}  // namespace platform
