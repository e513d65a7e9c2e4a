#pragma once
// A run watched from outside keeps one line in the file $HW_PROGRESS says: the frames and script
// step it is at so far, "frames F step S" (S: the steps begun), rewritten as they move. A watcher (a test, the
// exerciser) tells a slow run from a hung one by whether the line moves, not by how long it takes.

#include <cstdint>
#include <cstddef>

namespace platform::app {

// The process environment variable naming the progress file (created, or emptied, at the run's start).
constexpr const char* kProgressVariable = "HW_PROGRESS";

// Opens the file $HW_PROGRESS names and writes "frames 0 step 0" (nothing without the variable).
void openProgress();
// The counts now; cheap (one write of a short line), called after each frame and step.
void noteProgress(int64_t frames, size_t step);
void closeProgress();

}  // namespace platform::app
