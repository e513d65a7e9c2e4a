#pragma once
// The logger, published to the game as `Log`.
//
// Five levels: FATAL and ERROR always pass; WARN, INFO and DEBUG pass only when debugLevel is at
// least their number, and a gated call returns before any formatting. "{}" placeholders are filled
// with the further arguments (lmUtil::prints), the line goes to the console behind its level's
// prefix and is announced as the runtime event "lmLogEvent" {name, message, level, key}.
// Arguments are never read as formats: a name holding "{}" or "%s" prints as itself.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/value/value.h"

namespace Lumarind {

class lmLog {
public:
    static constexpr int LEVEL_FATAL = 0;
    static constexpr int LEVEL_ERROR = 1;
    static constexpr int LEVEL_WARN = 2;
    static constexpr int LEVEL_INFO = 3;
    static constexpr int LEVEL_DEBUG = 4;
    static constexpr const char* LOG_EVENT = "lmLogEvent";
    // Key of un-keyed calls; the remote-log client forwards only lines with this key.
    static constexpr const char* LOG_KEY = "";

    // Threshold of WARN, INFO and DEBUG; any part may change it or printToTerminal at any time.
    static inline int debugLevel = LEVEL_ERROR;
    // When false, lines are no longer written to the console; the event is still announced.
    static inline bool printToTerminal = true;

    // Sets debugLevel (keeps it without a level), then writes "Log initialized at level: N", and
    // takes over the platform layer's log hook (takePlatformLog).
    static void init(std::optional<int> level = std::nullopt);

    // Makes the logger the sink of the platform layer's log hook: the platform's messages pass the
    // same gate, prefixes and event as the game's own (as finished texts, never as formats).
    static void takePlatformLog();
    // Gives the platform layer its own sink back (when the logger holds it).
    static void releasePlatformLog();

    // The level the application base sets for an environment (live 0: ERROR; staging 1 and
    // development 2: DEBUG); none for any other value, which leaves the level as it is.
    static std::optional<int> levelForEnvironment(double env);

    template <class F, class... A> static void fatal(F&& fmt, A&&... a) {
        emit(LEVEL_FATAL, LOG_KEY, std::forward<F>(fmt), std::forward<A>(a)...);
    }
    template <class F, class... A> static void error(F&& fmt, A&&... a) {
        emit(LEVEL_ERROR, LOG_KEY, std::forward<F>(fmt), std::forward<A>(a)...);
    }
    template <class F, class... A> static void warn(F&& fmt, A&&... a) {
        if (debugLevel < LEVEL_WARN) return;
        emit(LEVEL_WARN, LOG_KEY, std::forward<F>(fmt), std::forward<A>(a)...);
    }
    template <class F, class... A> static void info(F&& fmt, A&&... a) {
        if (debugLevel < LEVEL_INFO) return;
        emit(LEVEL_INFO, LOG_KEY, std::forward<F>(fmt), std::forward<A>(a)...);
    }
    template <class F, class... A> static void debug(F&& fmt, A&&... a) {
        if (debugLevel < LEVEL_DEBUG) return;
        emit(LEVEL_DEBUG, LOG_KEY, std::forward<F>(fmt), std::forward<A>(a)...);
    }

    template <class F, class... A> static void fatalk(std::string_view key, F&& fmt, A&&... a) {
        emit(LEVEL_FATAL, key, std::forward<F>(fmt), std::forward<A>(a)...);
    }
    template <class F, class... A> static void errork(std::string_view key, F&& fmt, A&&... a) {
        emit(LEVEL_ERROR, key, std::forward<F>(fmt), std::forward<A>(a)...);
    }
    template <class F, class... A> static void warnk(std::string_view key, F&& fmt, A&&... a) {
        if (debugLevel < LEVEL_WARN) return;
        emit(LEVEL_WARN, key, std::forward<F>(fmt), std::forward<A>(a)...);
    }
    template <class F, class... A> static void infok(std::string_view key, F&& fmt, A&&... a) {
        if (debugLevel < LEVEL_INFO) return;
        emit(LEVEL_INFO, key, std::forward<F>(fmt), std::forward<A>(a)...);
    }
    template <class F, class... A> static void debugk(std::string_view key, F&& fmt, A&&... a) {
        if (debugLevel < LEVEL_DEBUG) return;
        emit(LEVEL_DEBUG, key, std::forward<F>(fmt), std::forward<A>(a)...);
    }

    // A call of any level with its arguments already made into Values (applies the gate).
    static void log(int level, std::string_view key, const platform::Value& fmt, const platform::Args& args);

    // A finished message of any level (applies the gate; no placeholder is filled).
    static void message(int level, std::string_view key, std::string_view text);

    // Whether a call of this level passes the gate.
    static bool passes(int level) { return level <= LEVEL_ERROR || debugLevel >= level; }

    static const char* prefix(int level);

    // The console: where finished lines go (stdout, one line each, unless replaced).
    using Sink = std::function<void(const std::string& line)>;
    // Replaces the console; an empty sink restores stdout. Returns the previous one.
    static Sink setConsole(Sink sink);
    // Writes one line to the console as it is (the first write is preceded by "::: lmLog started...").
    static void console(std::string_view line);

    // Back to the state at load: level ERROR, printing on, stdout, the start line not yet written,
    // and the platform's log hook given back.
    static void reset();

private:
    template <class F, class... A> static void emit(int level, std::string_view key, F&& fmt, A&&... a) {
        write(level, key, platform::Value(std::forward<F>(fmt)), platform::Args{platform::Value(std::forward<A>(a))...});
    }
    static void write(int level, std::string_view key, const platform::Value& fmt, const platform::Args& args);
    static void announce(int level, std::string_view key, std::string message);
};

}  // namespace Lumarind

using Log = Lumarind::lmLog;
