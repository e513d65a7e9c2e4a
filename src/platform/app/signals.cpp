#include "platform/app/signals.h"

#include <SDL.h>

#include <csignal>

namespace platform::app {

namespace {

volatile std::sig_atomic_t gStop = 0;

extern "C" void onStopSignal(int sig) {
    if (gStop) {
        // Asked twice: the run is not getting there, so the default action ends it now.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    gStop = sig;
}

}  // namespace

void installStopSignals() {
    // SDL would turn these signals into a quit event only while its video runs; the runners read
    // the stop request instead, headless or not.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool stopRequested() { return gStop != 0; }
int stopSignal() { return gStop; }
void requestStop(int signal) { gStop = signal; }
void clearStopRequest() { gStop = 0; }

}  // namespace platform::app
