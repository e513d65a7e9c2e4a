// A cold start of the game with the atlases of the front screens loaded against one without them.
// Each start runs in a fresh child process (nothing decoded, no texture, no GL context yet) as
// `hatchwell --headless --frames 1 --screenshot` does: services, the application, one frame drawn
// into a screenshot. The measured starts also make a sheet and an image of every front-screen
// atlas in the start hook, so that frame decodes each PNG once and uploads it.
// Counters: "with_vs_without" (start with the atlases / start without), "without_ms", "with_ms".

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/art/sheets.h"
#include "game/app/main_app.h"
#include "platform/app/cli.h"
#include "platform/app/desktop.h"
#include "platform/app/headless.h"
#include "platform/app/placeholder.h"
#include "platform/app/rendering.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

// What the splash, title, loading, nursery and their popups and shelf draw from atlases.
const char* const kFrontAtlases[] = {
    "art/splash/btn_toggle_splash",           "art/menus/loading/intro_images",
    "art/menus/loading/progress_meter_dd",    "art/menus/loading/btn_pause_resume",
    "art/menus/shelf/shelfmenu",              "art/menus/mailbox/icon_mail",
    "art/menus/multiplayer/goldegg_sparkles", "art/iap/iapeggs",
    "art/global_assets/buttons/btn_recording", "art/global_assets/fonts/currency_green",
    "art/global_assets/animation/vfx_thought_bubble", "art/global_assets/tutorial/tutorial",
    "art/global_assets/tutorial/vfx_tap",     "art/store/store",
};

int runStart(const std::string& dir, bool withAtlases) {
    app::CommandLine cl;
    std::string err;
    std::string shot = dir + "/shot.png";
    if (!app::parseCommandLine({"--headless", "--data-dir", dir, "--frames", "1", "--screenshot", shot},
                               cl, &err))
        return 3;
    setDataDir(cl.dataDir);
    installRenderer();
    return app::runHeadless(cl, [&] {
        ServicesOptions services;
        services.silentAudio = true;
        installServices(services);
        if (!game::startApplication(cl)) engine().fail("the application could not be started");
        if (withAtlases) {
            double x = 30;
            for (const char* path : kFrontAtlases) {
                auto img = display::newImageRect(nullptr, art::newSheet(path), 1, 40, 40);
                if (img) img->setPosition(x, 610);
                x += 60;
            }
        }
        app::showPlaceholderIfEmpty();
    });
}

// Wall time of one start in a child process; negative when it failed.
double coldStart(const std::string& dir, bool withAtlases) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) _exit(runStart(dir, withAtlases));
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "start failed: status %d\n", status);  // 3: bad arguments
        return -1;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void ArtColdStart(benchmark::State& state) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("hw_bench_art_" + std::to_string(::getpid()))).string();
    double without = 0, with = 0;
    coldStart(dir, false);  // the files in the system's cache, as on a second launch
    for (auto _ : state) {
        double a = coldStart(dir, false), b = coldStart(dir, true);
        if (a < 0 || b < 0) {
            state.SkipWithError("a start failed");
            break;
        }
        without += a;
        with += b;
    }
    std::filesystem::remove_all(dir);
    const double n = static_cast<double>(state.iterations());
    state.counters["with_vs_without"] = with / without;
    state.counters["without_ms"] = without / n;
    state.counters["with_ms"] = with / n;
}
BENCHMARK(ArtColdStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace
