// hatchwell: starts the runtime and runs the frame loop.
#include <cstdio>
#include <string>

#include "platform/app/cli.h"
#include "platform/app/desktop.h"
#include "platform/app/headless.h"
#include "platform/app/placeholder.h"
#include "platform/app/rendering.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "game/main_app.h"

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
    if (!cl.dataDir.empty()) setDataDir(cl.dataDir);
    if (folderPath(Folder::Documents).empty()) {
        std::fprintf(stderr, "hatchwell: cannot use the documents folder: %s\n", lastFileError().c_str());
        return 1;
    }
    installRenderer();

    // The window where a display exists, else headless. Until the game's views exist, an empty stage
    // shows a placeholder rather than black.
    int code = app::run(cl, [&cl] {
        // Each runner starts a fresh engine: the services' pollers go on that one.
        ServicesOptions services;
        services.silentAudio = cl.headless;
        installServices(services);
        if (!game::startApplication(cl)) engine().fail("hatchwell: the application could not be started");
        app::showPlaceholderIfEmpty();
    });
    shutdownServices();
    removeTemporaryFolder();
    return code;
}
