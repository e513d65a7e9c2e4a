/*
 * Sends each line through an atomic function pointer, so the hook can be swapped while another
 * thread is logging.
 */
#include "platform/native/log.h"

#include <atomic>
#include <cstdio>

namespace platform::native {
namespace {
void stderrLog(const char* line) { std::fprintf(stderr, "%s\n", line); }
std::atomic<LogHook> g_log{&stderrLog};
}  // namespace

void setLogHook(LogHook hook) { g_log.store(hook ? hook : &stderrLog); }
void log(const std::string& line) { g_log.load()(line.c_str()); }

}  // namespace platform::native
