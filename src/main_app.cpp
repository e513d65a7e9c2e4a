/*
 * Starts the game: it loads the configuration, registers the classes the framework creates by
 * module path, and creates the application from an options table. Registration comes before
 * creation because the entry view is handed over as a path, not as an object.
 */
#include "main_app.h"

#include "Application.h"
#include "Lumarind/lmLog.h"
#include "config.h"
#include "globals.h"
#include "platform/app/cli.h"
#include "qvl1000/ClassRegistry.h"
#include "qvl1000/utils/qvAppSize.h"
#include "util/random.h"
#include "views/vBoot.h"

namespace game {

using platform::Value;

void registerGameClasses() {
    auto& reg = qvl1000::classes();
    // The has() check makes a second call harmless: a path already registered keeps its class.
    if (!reg.has(Application::kModulePath)) reg.add<Application>(Application::kModulePath);
    if (!reg.has(views::vBoot::kModulePath)) reg.add<views::vBoot>(views::vBoot::kModulePath);
}

bool startApplication(const platform::app::CommandLine& commandLine) {
    util::installRandom();
    Log::init();
    qvl1000::qvAppSize::configLoader() = [] { config::apply(); };
    config::apply();
    AS().refresh();
    registerGameClasses();
    Value options = platform::tbl({
        {"globals", globals::startupGlobals()},
        {"entry", views::vBoot::kModulePath},
        {"env", qvl1100::qvApplicationBase::ENV_LIVE},
        {"hideDebugbar", true},
        {"netdebug", false},
        {"microdebug", false},
    });
    auto app = Application::create(options);
    return app != nullptr;
}

}  // namespace game
