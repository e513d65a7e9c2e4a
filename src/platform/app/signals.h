#pragma once
// Stopping a run from outside: SIGINT (Ctrl+C) and SIGTERM (a desktop logging out) ask the runner
// to stop after the current frame, and the runner then exits the application as closing the window
// does, so the game saves. A second signal while the first is being handled ends the process at
// once (a run stuck in a long step can still be stopped).

namespace platform::app {

// Installs the handlers (and keeps SDL from installing its own). Idempotent.
void installStopSignals();
// Whether a stop was asked for, and by which signal (0 when none).
bool stopRequested();
int stopSignal();
// Tests: ask for a stop as a signal would, or forget it.
void requestStop(int signal);
void clearStopRequest();

}  // namespace platform::app
