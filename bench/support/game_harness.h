#pragma once
// How the game's benchmarks set the engine up: the whole game started headless, or the display
// alone for effects that need no application.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/main_app.h"
#include "game/util/random.h"
#include "platform/app/cli.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"

namespace harness {

// The game started on the virtual clock (as the headless runner and the tests run it: each stepped
// frame carries its 1/60 s) in a new folder /tmp/hw-bench-NAME-XXXXXX, then `frames` frames on.
// False when it cannot start, the run skipped with the reason when a state is given.
inline bool startGame(const std::string& name, int frames, benchmark::State* state = nullptr) {
    std::string templ = "/tmp/hw-bench-" + name + "-XXXXXX";
    if (!mkdtemp(templ.data())) {
        if (state) state->SkipWithError("no temporary folder");
        return false;
    }
    platform::setDataDir(templ);
    platform::engine().reset();
    platform::app::CommandLine cl;
    if (!game::startApplication(cl)) {
        if (state) state->SkipWithError("the game did not start");
        return false;
    }
    platform::engine().start();
    platform::engine().stepFrames(frames);
    return true;
}

// The engine and the display from scratch at `fps`, quiet, with the game's random generator.
inline void startDisplay(double fps) {
    Log::debugLevel = Log::LEVEL_ERROR;
    Log::printToTerminal = false;
    platform::engine().reset();
    platform::engine().frames.setFps(static_cast<int>(fps));
    platform::display::attachToEngine();
    qvl1000::resetGlobals();
    AS().refresh();
    util::installRandom();
}

// Leaves the engine and the display empty for the next run.
inline void stopDisplay() {
    platform::engine().reset();
    platform::display::reset();
    qvl1000::resetGlobals();
}

}  // namespace harness
