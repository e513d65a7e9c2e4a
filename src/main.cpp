// hatchwell: starts the runtime and runs the frame loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "platform/app/cli.h"
#include "platform/app/desktop.h"
#include "platform/app/folderlock.h"
#include "platform/app/headless.h"
#include "platform/app/placeholder.h"
#include "platform/app/rendering.h"
#include "platform/app/services.h"
#include "platform/app/signals.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/app/leak_suppressions.h"
#include "game/app/main_app.h"
#include "game/services/stepReport.h"

#ifndef HW_VERSION
#define HW_VERSION "0"
#endif

// Sanitizer builds: the system libraries' lifetime buffers are suppressed, TLS is not scanned.
extern "C" const char* __lsan_default_suppressions() { return platform::kLeakSuppressions; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0:use_tls=0"; }

namespace {

// The logger's start-up lines, shown only when it logs at debug level.
bool isBanner(const std::string& line) {
    return line == "::: lmLog started..." || line.rfind("Log initialized at level: ", 0) == 0 ||
           line.rfind("AppSize: ", 0) == 0;
}

// Debug builds: HW_KILL_AT_STEP=N ends the process with SIGKILL right after script step N, as a
// phone's system ends an app without a word, once the saves handed over by then are on the disk
// (a write cut in the middle is the file writer's own tests' case). HW_KILL_AT_STEP=N+MS ends it
// MS milliseconds of virtual time into step N, a wait (inside the dialog or animation the step
// before started). The crash tests' kill point; a release build ignores it.
void installKillPoint() {
#ifndef NDEBUG
    const char* v = std::getenv("HW_KILL_AT_STEP");
    if (!v || !*v) return;
    char* end = nullptr;
    const unsigned long long step = std::strtoull(v, &end, 10);
    unsigned long long ms = 0;
    if (*end == '+' && end[1] >= '0' && end[1] <= '9') ms = std::strtoull(end + 1, &end, 10);
    if (*end || step == 0 || (ms > 0 && step < 2)) {
        std::fprintf(stderr, "hatchwell: HW_KILL_AT_STEP \"%s\" is no step number (N or N+MS, N > 1 with MS); ignored\n", v);
        return;
    }
    auto kill = [] {
        qvl1100::qvSessionManager::waitForWrites();
        std::fflush(nullptr);
        std::raise(SIGKILL);
    };
    platform::testing::afterScriptStep() = [step, ms, kill](size_t index, const platform::Value&) {
        if (ms == 0 && index == step) kill();
        // Timers fire inside the frames of the wait that follows.
        if (ms > 0 && index + 1 == step)
            platform::engine().timers.performWithDelay(static_cast<double>(ms), [kill](const platform::Value&) { kill(); });
    };
#endif
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    app::CommandLine cl;
    std::string err;
    if (!app::parseCommandLine(argc, argv, cl, &err)) {
        std::fprintf(stderr, "hatchwell: %s\nTry 'hatchwell --help'.\n", err.c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(app::usageText().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("hatchwell %s\n", HW_VERSION);
        return 0;
    }
    // Log lines go to stderr; stdout is left to results (--help, --version).
    Log::setConsole([](const std::string& line) {
        if (isBanner(line) && Log::debugLevel < Log::LEVEL_DEBUG) return;
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
    if (!cl.dataDir.empty()) setDataDir(cl.dataDir);
    if (folderPath(Folder::Documents).empty()) {
        std::fprintf(stderr, "hatchwell: cannot use the documents folder: %s\n", lastFileError().c_str());
        return 1;
    }
    // Two copies writing one saved game would undo each other's progress.
    if (std::string why; !app::lockSaveFolder(folderPath(Folder::Documents), &why)) {
        std::fprintf(stderr, "hatchwell: %s\n", why.c_str());
        return 1;
    }
    app::installStopSignals();
    installKillPoint();
    installRenderer();

    // The window where a display exists, else headless. Until the game's views exist, an empty stage
    // shows a placeholder rather than black.
    int code = app::run(cl, [&cl] {
        // Each runner starts a fresh engine: the services' pollers go on that one.
        ServicesOptions services;
        services.silentAudio = cl.headless || app::runningHeadless();
        if (!cl.headless && services.silentAudio) log(LOG_INFO, "audio: silent (no window)");
        installServices(services);
        if (!game::startApplication(cl)) engine().fail("hatchwell: the application could not be started");
        // A streamed script (the exerciser's) reports the live record after each step.
        if (cl.script == "-") {
            util::stepReport::install();
            testing::scriptStepReport() = [] { return util::stepReport::line(); };
        }
        app::showPlaceholderIfEmpty();
    });
    shutdownServices();
    removeTemporaryFolder();
    return code;
}
