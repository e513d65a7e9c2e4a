/*
 * Keeps one replaceable log handler and one replaceable clock for the network code, and falls back
 * to stderr and steady_clock while they are empty.
 */
#include "platform/net/net.h"

#include <chrono>
#include <cstdio>

#include "platform/net/net_internal.h"

namespace platform::net {

namespace {

LogHandler& handler() {
    static LogHandler h;
    return h;
}

ClockFn& clock() {
    static ClockFn c;
    return c;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    return "?";
}

}  // namespace

void setLogHandler(LogHandler h) { handler() = std::move(h); }

void setClock(ClockFn c) { clock() = std::move(c); }

double clockMs() {
    if (clock()) return clock()();
    using namespace std::chrono;
    // Set by the first call that uses the default clock, so times count from there and not from
    // process start.
    static const auto start = steady_clock::now();
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

namespace detail {

void log(LogLevel level, const std::string& text) {
    if (handler()) {
        handler()(level, text);
        return;
    }
    // Relies on the order of LogLevel: Debug and Info compare below Warning and are dropped.
    if (level >= LogLevel::Warning) std::fprintf(stderr, "%s: %s\n", levelName(level), text.c_str());
}

}  // namespace detail

}  // namespace platform::net
