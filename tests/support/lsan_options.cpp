// Every test executable checks leaks with TLS scanning off. Many of them draw through EGL (Mesa's
// llvmpipe), and GCC 12's leak checker guesses the bounds of a dynamic TLS block from a header it
// expects glibc to put in front of it; when a block of Mesa's LLVM sits at an address that fits the
// guess, the checker reads a bogus range and crashes at exit ("Tracer caught signal 11"), depending
// only on the memory layout. Without TLS scanning, blocks that system libraries keep only in TLS look
// leaked; those are suppressed by the libraries' names, so leaks of our own still fail the tests.
// One setting for all executables: a screen test can be added to any folder without a copy of this.

#include "platform/app/leak_suppressions.h"

extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

extern "C" const char* __lsan_default_suppressions() { return platform::kLeakSuppressions; }
