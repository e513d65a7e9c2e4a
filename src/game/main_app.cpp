#include "game/main_app.h"

#include "game/Application.h"
#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonEggtimer.h"
#include "game/config.h"
#include "game/data/sources/sourceFile.h"
#include "game/globals.h"
#include "platform/app/cli.h"
#include "platform/core/engine.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/require.h"
#include "game/views/vBoot.h"
#include "game/views/vDevGallery.h"

namespace game {

using platform::Value;

void registerGameClasses() {
    auto& reg = qvl1000::classes();
    if (!reg.has(Application::kModulePath)) reg.add<Application>(Application::kModulePath);
    if (!reg.has(views::vBoot::kModulePath)) reg.add<views::vBoot>(views::vBoot::kModulePath);
    addons::addonDialog::registerAddon();
    addons::addonEggtimer::registerAddon();
}

bool startApplication(const platform::app::CommandLine& commandLine) {
    util::installRandom();
    Log::init();
    // The overlay loader and the ciphers of the saved game (OpenSSL's providers, the RC2 check and
    // the key settings) come before anything reads a file; without them the game cannot run.
    std::string why;
    if (!util::installRequire(&why)) {
        Log::fatal("{}", why);
        platform::engine().fail(why);
        return false;
    }
    qvl1000::qvAppSize::configLoader() = [] { config::apply(); };
    config::apply();
    AS().refresh();
    // The texts exist before anything (the popup templates among them) looks one up.
    if (!util::l10n::initialized()) util::l10n::load(util::l10n::language());
    registerGameClasses();
    Value options = platform::tbl({
        {"globals", globals::startupGlobals()},
        {"addons", platform::arr({addons::addonDialog::kModulePath, addons::addonEggtimer::kModulePath})},
        {"entry", views::vBoot::kModulePath},
        {"env", views::vDevGallery::environment(qvl1100::qvApplicationBase::ENV_LIVE)},
        {"hideDebugbar", true},
        {"netdebug", false},
        {"microdebug", false},
    });
    auto app = Application::create(options);
    if (!app) return false;
    app->galleryEntry = views::vDevGallery::startFromEnvironment(app->env);
    std::weak_ptr<Application> weak = app;
    data::sources::sourceFile::isExiting = [weak] {
        auto a = weak.lock();
        return !a || a->isExiting;
    };
    return true;
}

}  // namespace game
