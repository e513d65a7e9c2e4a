/*
 * Sends each message to the installed sink, or to stderr when there is none, with one process-wide
 * state behind both.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <unordered_set>

namespace platform {

namespace {
struct LogState {
    LogSink sink;
    int level = LOG_INFO;
    std::unordered_set<std::string> once;
};
LogState& state() {
    static LogState s;
    return s;
}
int clampLevel(int level) { return level < LOG_FATAL ? LOG_FATAL : (level > LOG_DEBUG ? LOG_DEBUG : level); }
}  // namespace

const char* logPrefix(int level) {
    static const char* const prefixes[] = {"FATAL: ", "ERROR: ", "WARN: ", "INFO: ", "DEBUG: "};
    // The clamped level is the index, so the table must keep the order of the levels from
    // LOG_FATAL up.
    return prefixes[clampLevel(level)];
}

void log(int level, std::string_view message) {
    level = clampLevel(level);
    auto& s = state();
    if (s.sink) {
        // Copy: the sink may replace itself while running.
        LogSink sink = s.sink;
        sink(level, std::string(message));
        return;
    }
    // Applies to stderr only, since a sink has already received its message above: at LOG_INFO a
    // debug line is dropped here.
    if (level > s.level) return;
    std::string line = logPrefix(level);
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void logOnce(const std::string& key, int level, std::string_view message) {
    // The key is used up even when the level then hides the message.
    if (!state().once.insert(key).second) return;
    log(level, message);
}

void resetLogOnce() { state().once.clear(); }

LogSink setLogSink(LogSink sink) {
    LogSink old = std::move(state().sink);
    state().sink = std::move(sink);
    return old;
}

void setLogLevel(int level) { state().level = clampLevel(level); }
int logLevel() { return state().level; }

}  // namespace platform
