/*
 * Carries log lines to two outlets, the console sink and a runtime event. Calls pass the level
 * gate, get their text formatted unless it is already finished, and meet in announce, which serves
 * both outlets. One shared Console record holds the sink, whether the start line was written and
 * whether the platform's log hook is taken.
 */
#include "framework/Lumarind/lmLog.h"

#include <cstdio>

#include "framework/Lumarind/lmUtil.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace Lumarind {

using platform::Args;
using platform::Table;
using platform::Value;

namespace {

void writeStdout(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Console {
    lmLog::Sink sink;
    bool started = false;
    bool holdsPlatformLog = false;
};

// Built at first use, so logging from another file's static initialiser finds it ready.
Console& con() {
    static Console c;
    return c;
}

void sinkLine(const std::string& line) {
    Console& c = con();
    if (c.sink) c.sink(line);
    else writeStdout(line);
}

// The logger announces itself once, with its first line.
void ensureStarted() {
    Console& c = con();
    if (c.started) return;
    // Set before the line goes out, so a sink that itself logs does not come back here and repeat
    // it.
    c.started = true;
    sinkLine("::: lmLog started...");
}

}  // namespace

const char* lmLog::prefix(int level) {
    switch (level) {
        case LEVEL_FATAL: return "FATAL: ";
        case LEVEL_ERROR: return "ERROR: ";
        case LEVEL_WARN: return "WARN: ";
        case LEVEL_INFO: return "INFO: ";
        case LEVEL_DEBUG: return "DEBUG: ";
    }
    return "";
}

void lmLog::init(std::optional<int> level) {
    // Assigned first so the line below reports the new level: init(4) writes "Log initialized at
    // level: 4", whatever the gate, and announces no event.
    if (level) debugLevel = *level;
    console("Log initialized at level: " + std::to_string(debugLevel));
    takePlatformLog();
}

void lmLog::takePlatformLog() {
    if (con().holdsPlatformLog) return;
    con().holdsPlatformLog = true;
    // Passing LOG_KEY makes platform messages count as un-keyed, so the remote log clients forward
    // them too.
    platform::setLogSink([](int level, const std::string& text) { message(level, LOG_KEY, text); });
}

void lmLog::releasePlatformLog() {
    if (!con().holdsPlatformLog) return;
    con().holdsPlatformLog = false;
    platform::setLogSink(nullptr);
}

void lmLog::message(int level, std::string_view key, std::string_view text) {
    if (!passes(level)) return;
    ensureStarted();
    announce(level, key, std::string(text));
}

std::optional<int> lmLog::levelForEnvironment(double env) {
    if (env == 0) return LEVEL_ERROR;
    if (env == 1 || env == 2) return LEVEL_DEBUG;
    return std::nullopt;
}

void lmLog::log(int level, std::string_view key, const Value& fmt, const Args& args) {
    if (!passes(level)) return;
    write(level, key, fmt, args);
}

// Applies no gate itself; callers must have done so, as log and the header's templates do.
void lmLog::write(int level, std::string_view key, const Value& fmt, const Args& args) {
    ensureStarted();
    announce(level, key, lmUtil::prints(fmt, args));
}

void lmLog::announce(int level, std::string_view key, std::string message) {
    // The console gets the prefix, the event the bare message with its level beside it. This must
    // come before the message is moved into the event.
    if (printToTerminal) sinkLine(prefix(level) + message);
    platform::Runtime& rt = platform::runtime();
    // Spares building the table when nobody listens.
    if (!rt.hasEventListener(LOG_EVENT)) return;
    auto event = Table::make();
    event->set("name", Value(LOG_EVENT));
    event->set("message", Value(std::move(message)));
    event->set("level", Value(level));
    event->set("key", Value(key));
    rt.dispatchEvent(Value(event));
}

lmLog::Sink lmLog::setConsole(Sink sink) {
    Sink old = std::move(con().sink);
    con().sink = std::move(sink);
    return old;
}

void lmLog::console(std::string_view line) {
    ensureStarted();
    sinkLine(std::string(line));
}

void lmLog::reset() {
    debugLevel = LEVEL_ERROR;
    printToTerminal = true;
    con().sink = nullptr;
    con().started = false;
    releasePlatformLog();
}

}  // namespace Lumarind
