#include "game/app/main_app.h"

#include "game/util/downloadedFiles.h"
#include "game/widgets/personalityemblem.h"

#include "game/app/Application.h"
#include "framework/Lumarind/lmLog.h"
#include "game/comps/hud/addonCoinDisplay.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonEggtimer.h"
#include "game/addons/addonFonts.h"
#include "game/addons/addonL10N.h"
#include "game/util/l10n.h"
#include "framework/qvl1000/addons/qvAOGravity.h"
#include "framework/qvl1000/addons/qvAOParticleEngine.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/data/eggs/eggmanager.h"
#include "platform/app/headless.h"
#include "platform/app/services.h"
#include "platform/core/files.h"
#include "platform/audio/audio.h"
#include "game/util/require.h"
#include "game/data/shell.h"
#include "game/config.h"
#include "game/data/sources/sourceFile.h"
#include "game/app/globals.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/core/engine.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/addons/qvAOGravity.h"
#include "framework/qvl1000/addons/qvAOParticleEngine.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/util/displayHelpers.h"
#include "game/popups/frontPopupsEngine.h"
#include "game/services/saveNotice.h"
#include "game/util/random.h"
#include "game/util/require.h"
#include "game/data/shell.h"
#include "game/views/front/vBoot.h"
#include "game/galleries/places/hatchGallery.h"
#include "game/galleries/vDevGallery.h"
#include "game/views/front/vSplash.h"
#include "game/views/vStandIn.h"
#include "game/views/care/vGame.h"
#include "game/views/front/vTitle.h"
#include "game/views/care/vEggLab.h"
#include "game/views/nursery/vNursery.h"
#include "game/views/nursery/vAdoption.h"
#include "game/views/nursery/vAdoptionPen.h"
#include "game/views/online/vMailbox.h"
#include "game/views/online/vMailboxMessage.h"
#include "game/views/online/vMultiplayerInvite.h"
#include "game/views/online/vAvatarList.h"
#include "game/views/nhood/vRainbowLake.h"
#include "game/views/online/vNestaraProfile.h"
#include "game/galleries/places/lakeGallery.h"
#include "game/galleries/pieces/vHatchFxGallery.h"
#include "game/galleries/places/storeGallery.h"
#include "game/views/stores/vCharmPackContents.h"
#include "game/views/stores/vMrZaruStore.h"
#include "game/views/stores/vSecretShop.h"
#include "game/views/front/vTextLists.h"
#include "game/galleries/pieces/vAnimationTest.h"
#include "game/galleries/shelfmenu_dev.h"
#include "game/galleries/places/introGallery.h"
#include "game/views/front/vTutorialIntro.h"
#include "game/galleries/pieces/vWidgetGallery.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/minigames/registry.h"
#include "game/popups/downloadCommon.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/popups/codeEntry.h"
#include "game/popups/eggRenaming.h"
#include "game/popups/iteminfo.h"
#include "game/popups/storepurchase.h"
#include "game/tutorial/tBase.h"
#include "game/tutorial/tGame.h"
#include "game/galleries/places/onlineGallery.h"
#include "game/galleries/places/sharedEggsGallery.h"

namespace game {

using platform::Value;

void registerGameClasses() {
    auto& reg = qvl1000::classes();
    if (!reg.has(Application::kModulePath)) reg.add<Application>(Application::kModulePath);
    if (!reg.has(views::vBoot::kModulePath)) reg.add<views::vBoot>(views::vBoot::kModulePath);
    if (!reg.has(views::vSplash::kModulePath)) reg.add<views::vSplash>(views::vSplash::kModulePath);
    if (!reg.has(views::vTitle::kModulePath)) reg.add<views::vTitle>(views::vTitle::kModulePath);
    comps::rewardicon::registerPart();
    views::vNursery::registerView();
    popups::downloads::installScreens();
    views::sharedEggsGallery::addGalleryRows();
    views::onlineGallery::addGalleryRows();
    views::vAdoption::registerView();
    views::vAdoptionPen::registerView();
    views::vMultiplayerInvite::registerView();
    views::vMailbox::registerScene();
    views::vMailboxMessage::registerScene();
    minigames::registerClasses();  // the built minigames, before the care scene's stand-ins take the rest
    views::vGame::registerAll();
    tutorial::tGame::install();  // the first care's machine behind the care scene's tutorial seam
    tutorial::installSceneTutorials();  // the backyard's, neighbourhood's, nursery's and intro's machines
    views::vMrZaruStore::registerView();
    views::vCharmPackContents::registerView();
    views::vSecretShop::registerView();
    views::storeGallery::addGalleryRows();
    views::vTutorialIntro::registerView();
    views::vAvatarList::registerScene();
    views::vRainbowLake::registerScene();
    views::vNestaraProfile::registerScene();
    views::lakeGallery::addGalleryRows();
    views::vStandIn::registerAll();
    views::registerFrontScreenViews();
    comps::shelfmenu::installDeveloperButtons();
    views::registerAnimationTestView();
    // Beside the animation viewer on the gallery's page of developer views.
    views::introGallery::addGalleryRows();
    if (!reg.has(views::vWidgetGallery::kModulePath)) reg.add<views::vWidgetGallery>(views::vWidgetGallery::kModulePath);
    views::vDevGallery::addRow("Widgets", [] {
        // Developer views stand outside the view tiers.
        if (auto app = qvl1100::APP()) app->gotoView(views::vWidgetGallery::kModulePath, platform::tbl({{"noCollapse", true}}));
    });
    if (!reg.has(views::vEggLab::kModulePath)) reg.add<views::vEggLab>(views::vEggLab::kModulePath);
    views::vDevGallery::addRow(views::vEggLab::kGalleryRow, [] {
        if (auto app = qvl1100::APP()) app->gotoView(views::vEggLab::kModulePath, platform::tbl({{"noCollapse", true}}));
    });
    views::vDevGallery::addRow(views::kCareGalleryRow, [] { views::openCareSceneWithFirstEgg(true); });
    views::registerHatchFxGallery();
    views::hatchGallery::addGalleryRows();
    views::vDevGallery::addRow("Personality", [] {
        auto app = qvl1100::APP();
        auto view = app ? app->getCurrentView() : nullptr;
        if (view) widgets::personalityemblem::showSample(views::vDevGallery::sampleEgg(), view->group());
    });
    addons::addonEggtimer::registerAddon();
    addons::addonCoinDisplay::registerAddon();
    addons::addonL10N::registerAddon();
    addons::addonDialog::registerAddon();
    addons::addonFonts::registerAddon();
}

platform::Value startupAddons(const std::string& language) {
    using platform::tbl;
    Value l10n = tbl({{"global", true}, {"prefix", std::string(util::kGameNamespace) + ".data.l10n."}});
    if (!language.empty()) l10n.set("lang", util::gameLanguage(language));
    return platform::arr({addons::addonL10N::kModulePath, l10n,
                          qvl1000::qvAOGravity::kModulePath, tbl({{"gravity", 600}}),
                          qvl1000::qvAOParticleEngine::kModulePath,
                          addons::addonDialog::kModulePath,
                          addons::addonEggtimer::kModulePath});
}

bool startApplication(const platform::app::CommandLine& commandLine) {
    // Scripts tap by text key ("tap-key"): the key's text in the loaded language, so one script
    // walks the game in every language, in the binary and in tests that start the game in-process.
    platform::testing::textOfKey() = [](const std::string& key, std::string& text) {
        auto l = util::localizer();
        if (!l || !l->loaded) return false;
        Value t = l->db.get(Value(key));
        if (!t.isString()) return false;
        text = t.str();
        return true;
    };
    // Scripts copy the saved game mid-run ("copy-save"): the newest file once every save handed
    // over is written, the shadow the writer renames into place first.
    platform::testing::copySavedGame() = [](const std::string& to, std::string* err) {
        qvl1100::qvSessionManager::waitForWrites();
        const std::string name = data::eggmanager::kFilename;
        std::string from = platform::pathFor(name + "tmp", platform::Folder::Documents), bytes, why;
        if (!platform::fileExists(from)) from = platform::pathFor(name, platform::Folder::Documents);
        if (!platform::fileExists(from)) why = "no saved game yet";
        else if (platform::readFile(from, bytes, &why) && platform::writeFile(to, bytes, &why)) return true;
        if (err) *err = "cannot copy the saved game to " + to + ": " + why;
        return false;
    };
    // With other audio playing the game's sounds mix with it.
    if (auto* audio = platform::gameAudio(); audio && audio->isOtherAudioPlaying())
        audio->setMixMode(platform::audio::MixMode::Ambient);
    // The game's generator first: every draw from here on, the options' too, comes from it.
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
    registerGameClasses();
    Value options = platform::tbl({
        {"globals", globals::startupGlobals()},
        {"addons", startupAddons(commandLine.language)},
        {"entry", views::vSplash::kModulePath},
        {"env", views::vDevGallery::environment(qvl1100::qvApplicationBase::ENV_LIVE)},
        {"hideDebugbar", true},
        {"netdebug", false},
        {"microdebug", false},
    });
    // Every group the game makes from here on destroys the game objects drawn into it.
    util::displayHelpers::installWrappedGroups();
    // Pictures, sheets, masks and sounds prefer the downloaded copy of a resource.
    util::downloadedFiles::install();
    // The shell's message popups and the back key's modal rules come from the popup engine.
    util::frontPopups::installEngine();
    // The online client's and the components' popups by name: the kit's templates and the named popups.
    popups::installTemplateHook();
    popups::storepurchase::registerNamed();
    popups::iteminfo::registerNamed();
    popups::EggRenaming::registerNamed();
    popups::codeEntry::registerNamed();
    // A save that does not reach the disk is told on screen, not only in the log.
    util::saveNotice::install();
    auto app = Application::create(options);
    if (!app) return false;
    app->galleryEntry = views::vDevGallery::startFromEnvironment(views::vDevGallery::entryEnvironment(app->env));
    std::weak_ptr<Application> weak = app;
    data::sources::sourceFile::isExiting = [weak] {
        auto a = weak.lock();
        return !a || a->isExiting;
    };
    return true;
}

}  // namespace game
