#pragma once
// The value layer's side of the seam checks (platform/core/seams.h): while a dispatch or a factory
// watches a table, its keyed reads are reported. Only in builds with the checks.

#if !defined(HW_SEAM_CHECKS)
#if defined(NDEBUG)
#define HW_SEAM_CHECKS 0
#else
#define HW_SEAM_CHECKS 1
#endif
#endif

#if HW_SEAM_CHECKS

namespace platform {

class Table;
class Value;

namespace value_watch {
// Tables watched on this thread right now; reads cost one test of it when none is.
extern thread_local int watched;
}  // namespace value_watch

namespace seams::value_watch_impl {
void read(const Table* t, const Value& key);
}  // namespace seams::value_watch_impl

}  // namespace platform

#endif
