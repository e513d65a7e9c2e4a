/*
 * Shows the title screen and decides what a tap on it leads to. A tap runs one of several checks
 * (content update, online refresh, or none), and none of them changes the scene itself: each that
 * succeeds fills nextView. The frame update watches nextView, waits for open popups to close, then
 * lifts the lid of the box while the screen goes black, and changeViews opens the chosen scene.
 * Answers can arrive after the view is gone, so the callbacks hold it weakly. Stored settings
 * carry the once-only marks and the time and version of the last check; the session carries what
 * lasts for one run.
 */
#include "game/views/front/loadNotice.h"
#include "game/views/front/vTitle.h"
#include "game/online/startupChain.h"
#include "game/online/client.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonGameCenter.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEnvEffects.h"
#include "game/addons/addonCloudsave.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonFonts.h"
#include "game/addons/addonL10N.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/addons/addonProgression.h"
#include "game/addons/addonReferenceTracker.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/hud/shelfServices.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/popups/downloadCommon.h"
#include "game/services/frontPopups.h"
#include "game/views/front/languageChooser.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/net/http.h"
#include "game/online/addonNestara.h"
#include "game/util/assets.h"
#include "game/widgets/downloadicon.h"
#include <cstdlib>

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/vfx/partrisingblob.h"
#include "game/vfx/sparkleEffect.h"
#include "game/widgets/button.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace {

std::shared_ptr<data::models::modelUser> user() {
    auto app = game::context();
    return app && app->manager ? app->manager->sessionUser() : nullptr;
}

// Only the string "done" counts. A missing user, a missing flag or any other value reads as not
// done.
bool flagDone(const char* flag) {
    auto u = user();
    return u && u->sess(flag) == Value("done");
}

// A stored false is treated like a missing entry and gives the fallback, so a mark that was set to
// false still compares equal to 0.
double setting(const char* key, double fallback = 0) {
    auto app = game::context();
    if (!app || !app->manager) return fallback;
    Value v = app->manager->getLSItem(key, fallback);
    return v.isBool() && !v.truthy() ? fallback : v.toNumber(fallback);
}

std::string fontAndes() {
    Value f = addons::addonFonts::fonts();
    return f["Andes"].isString() ? f["Andes"].str() : std::string("native.systemFont");
}

}  // namespace

const std::vector<std::string>& vTitle::frontEndSounds() {
    static const std::vector<std::string> names = {
        "enter_new_house", "moving_drive_in", "moving_crowd", "moving_crash", "moving_house_latch",
        "moving_house_fall", "moving_drive_reverse", "moving_drive_out", "cage_out", "cage_in",
        "backyard_amb_layer_02", "backyard_amb_layer_05", "backyard_amb_layer_08", "backyard_amb_layer_07",
        "feral_tap_03", "backyard_amb_layer_04", "backyard_shake_screen_01", "feral_dummy_poof", "confetti_blast",
        "backyard_amb_layer_01", "feral_tap_04", "feral_feral_poof", "feral_time_low", "feral_time_up.L",
        "feral_start_countdown", "backyard_amb_layer_06", "game_won", "feral_tap_05", "feral_tap_02",
        "backyard_amb_layer_03", "feral_tap_01", "backyard_shake_screen_02", "pig_enters", "invalid_action",
        "trash1", "weather_thunder", "weather_leaves_01", "weather_leaves_02", "sparkle_02", "egg_tilt_left",
        "thought_bubble_poof", "egg_tilt_right", "sparkle_01", "sparkle_03", "tantrum", "egg_preference_appears",
        "feral_feral_poof", "food_puke", "sickness_sneeze", "sickness_sniffle", "sickness_cough"};
    return names;
}

// The session mark limits the loading to once a session. It is set only after the sounds were
// requested, so a title opened without audio leaves the work to a later one.
void vTitle::loadFrontEndAudio() {
    auto app = game::context();
    if (!app || !app->audio || app->session["loadedFrontEndAudio"].truthy()) return;
    for (const auto& n : frontEndSounds()) app->audio->loadSound(n);
    app->session.set("loadedFrontEndAudio", true);
}

void vTitle::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto app = game::context();
    if (app && app->nestara) app->nestara->socialActionSetBuildVersion(game::Context::kVersion);
    if (app && app->reftracker) app->reftracker->keepCategories(Value(addons::categories::GLOBAL));
    // A language chosen in the developer grid stays chosen.
    addons::addonL10N::applyChosenLanguage();
    // Whatever played before is stopped first; the music is only loaded here and starts in
    // onStart.
    if (app && app->audio) {
        app->audio->stop();
        app->audio->loadStream("bgm_minigame_slow");
        app->audio->loadSound("latch_open");
    }
    loadFrontEndAudio();
    // On the title the sky events wait and no weather shows.
    if (app && app->enveffects) {
        app->enveffects->stopWeather();
        app->enveffects->pauseTime();
    }

    auto g = group();
    auto& as = AS();
    // Half of the screen's upper overhang: with screen.top at -64 everything moves up by 32.
    // setUpAnimation works out the same value, and the two must agree or the art no longer lies
    // over the touch area.
    const double shift = as.screen.top / 2;
    playArea = platform::display::newRect(g, as.content.width / 2, (as.content.height - 80) / 2 + shift, 1204, 720);
    playArea->setFillColor(0, 0, 0);
    std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
    // Only "began" starts the game, but true is returned for every phase, so the rest of the touch
    // is claimed here as well.
    playArea->addEventListener("touch", [weak](const Value& e) -> Value {
        if (e["phase"].toString() != "began") return Value(true);
        auto self = weak.lock();
        if (!self) return Value(true);
        if (auto a = game::context(); a && a->audio) a->audio->play("latch_open", tbl({{"channel", 9}}));
        self->onPlayTouch();
        return Value(true);
    });
    setUpAnimation();

    tapText = platform::display::newText(g, L("TAP_TO_PLAY"), as.content.width / 2,
                                         as.content.height * 0.81 + 40 + shift, fontAndes(), 42);
    tapText->setFillColor(0.605, 0.309, 0.176);
    if (app) app->timeTravel(false);

    const double edge = data::models::tuning("edgeBuffer", 8);
    versionText = platform::display::newText(g, std::string("v") + game::Context::kVersion, 0, 0, fontAndes(), 17);
    versionText->setFillColor(1, 1, 1);
    versionText->setAnchor(1, 1);
    versionText->setPosition(as.screen.right - edge, as.content.bottom - edge);
    noticeText = platform::display::newText(g, L("titleNotice"), 0, 0, fontAndes(), 17);
    noticeText->setFillColor(1, 1, 1);
    noticeText->setAnchor(0, 1);
    noticeText->setPosition(as.screen.left + edge, as.content.bottom - edge);

    makeSparkles();

    // Added after the art, the texts and the sparkles so that it covers them all. It stays
    // transparent until playAnimation fades it in.
    blackScreen = platform::display::newRect(g, playArea->x(), playArea->y(), 1204, 720);
    blackScreen->setFillColor(0, 0, 0);
    blackScreen->setAlpha(0);
    // Above the black cover, so its touch area never hides them.
    if (app && app->env >= qvl1100::qvApplicationBase::ENV_DEV) addDeveloperButtons();
}

void vTitle::makeSparkles() {
    gamelayer = platform::display::newGroup(group());
    gamelayer->name = "gamelayer";
    vfx::partrisingblob::Config c;
    for (int i = 0; i < 10; ++i) {
        // Upward, a whole number of points a second from -299 to -50.
        c.vel = -std::floor(util::random(50, 299));
        // The options are made anew from c on each turn, so every particle gets the speed just
        // drawn. The particles move only when update() advances them.
        risingSparkles.push_back(vfx::partrisingblob::Particle::create(gamelayer, vfx::partrisingblob::getParticleOptions(c)));
    }
}

const std::vector<std::string>& vTitle::developerLanguages() { return addons::addonL10N::languageCodes(); }

void vTitle::addDeveloperButtons() {
    auto g = group();
    auto& as = AS();
    std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
    // Offered only while the tutorial is unfinished; the language chooser below is added either
    // way.
    if (!flagDone("tutAll"))
        skipButton = makeQuickButton(g, "Skip Tutorial", as.content.width * 0.8, as.content.bottom - 50, 150, 50, 20, [weak] {
            if (auto s = weak.lock(); s && !s->destroyed()) s->skipTutorial();
        });
    // The first callback tells whether the view is still there. The other two use the pointer
    // without a check, so they may run only while the first one answers true.
    auto chooser = makeLanguageChooser(
        g, [weak] { return weak.lock() && !weak.lock()->destroyed(); },
        [weak] {
            auto s = weak.lock();
            s->langVisible = !s->langVisible;
            if (s->langGrid) s->langGrid->setVisible(s->langVisible);
        },
        [weak](const std::string& code) { weak.lock()->chooseLanguage(code); });
    langButton = chooser.button;
    langGrid = chooser.grid;
}

// Marks each tutorial step as done, not just the last, so that code asking for a single step also
// sees it finished. With "tutAll" done, the next tap takes the returning player's path in
// onPlayTouch, and getNextView answers with the neighbourhood.
void vTitle::skipTutorial() {
    auto app = game::context();
    auto u = user();
    if (!app || !u) return;
    for (const char* f : {"tutGame", "tutAll", "tutHood", "tutHouse", "tutNursery", "tutIntro", "tutBackyard"}) u->sess(f, "done");
    app->session.set("housetut", Value());
    app->session.set("intutorial", false);
    u->save(true);
    if (u->data.isTable()) u->data.set("totaleggs", 1);
    if (skipButton) skipButton->setLabel("Thanks!");
}

// A code that is refused changes nothing. Otherwise the game goes back through the splash, since
// the texts already on this screen were made in the old language.
void vTitle::chooseLanguage(const std::string& code) {
    auto app = game::context();
    if (!app || !addons::addonL10N::chooseLanguage(code)) return;
    app->gotoView("views.vSplash");
}

// Builds the box from back to front: its lower half, the lid, the light ray. The lid and its
// sparkle share openingGroup, so playAnimation can lift both by moving one object.
void vTitle::setUpAnimation() {
    auto g = group();
    auto& as = AS();
    const double shift = as.screen.top / 2;
    boxBottom = platform::display::newImage(g, "art/splash/box_bottom.png");
    // Images are placed by their centre, so half the height is taken off. With a content bottom of
    // 768, an image 300 high and no shift, y is 658 and the lower edge lies at 808, 40 past the
    // content. The lid overhangs the top in the same way.
    boxBottom->setPosition(as.content.width / 2, as.content.bottom + 40 - boxBottom->height() / 2 + shift);
    openingGroup = platform::display::newGroup(g);
    boxTop = platform::display::newImage(openingGroup, "art/splash/box_top.png");
    boxTop->setPosition(as.content.width / 2, as.content.top - 40 + boxTop->height() / 2 + shift);
    // Invisible: it only marks the area that the sparkle effect works in.
    sparkleZone = platform::display::newRect(openingGroup, as.content.width / 2, as.content.centerY + 40 + shift, 65, 85);
    sparkleZone->setVisible(false);
    sparkle = vfx::sparkleEffect::create(openingGroup, sparkleZone, 3, 0, 2);
    lightRay = platform::display::newImage(g, "art/splash/light_ray.png");
    lightRay->setPosition(as.content.width / 2, (as.content.height - 80) / 2 + shift);
}

bool vTitle::onStart() {
    auto app = game::context();
    if (!app) return false;
    app->AT("viewtitle");
    if (app->audio)
        app->audio->play("bgm_minigame_slow", tbl({{"channel", 4}, {"loops", -1}, {"fadein", 500}}));
    // The stored setting goes from "none" to "show" here, and to "give" once the player has
    // confirmed the message in appStartCheck. Any value other than "none" is left alone, so the
    // award is announced once.
    if (app->Version140Award && app->manager &&
        app->manager->getLSItem("Version140Award", "none") == Value("none")) {
        app->manager->setLSItem("Version140Award", "show");
        app->Version140Award = false;
    }
    std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
    // The check runs from a timer, after onStart has returned and the loading overlay has been
    // told to go.
    platform::engine().timers.performWithDelay(50, [weak](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->appStartCheck();
    });
    // Worked out once a session and then reused by every later title.
    if (!app->session["eggMeterSizes"].truthy())
        app->session.set("eggMeterSizes", data::stats::stattables::calculateMinMaxRanges());
    startDone();
    app->hideLoad();
    if (app->cloudsave) app->cloudsave->loadingTitle = false;
    return true;
}

// Shows at most one message at a time: the award first, then a damaged save, then a rolled-back
// one. Each OK deals with its cause and runs the check again, so several messages follow one
// another, and the chain ends when no condition holds. A handler that left its condition standing
// would bring the same message back for ever.
void vTitle::appStartCheck() {
    auto app = game::context();
    if (!app || !app->manager) return;
    std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
    // The delay lets the OK handler return before the next message is opened.
    auto again = [weak] {
        platform::engine().timers.performWithDelay(50, [weak](const Value&) {
            if (auto s = weak.lock(); s && !s->destroyed()) s->appStartCheck();
        });
    };
    util::frontPopups::Message m;
    m.kind = "Ok";
    if (app->manager->getLSItem("Version140Award", "none") == Value("show")) {
        m.title = "awardFor140UpgradeTitle";
        m.body = "awardFor140UpgradeMessage";
        m.onOk = [again] {
            if (auto a = game::context(); a && a->manager) a->manager->setLSItem("Version140Award", "give");
            again();
        };
    } else if (app->CorruptedFileDetected && !app->Version140Award) {
        m.title = "fileLoadFailedTitle";
        m.body = "fileLoadFailedMessage";
        // The player's data starts afresh (coins, charms and purchases kept) under a new current user.
        m.onOk = [again] {
            auto a = game::context();
            if (a) loadNotice::told(*a);
            if (!a || !a->manager) return again();
            // Clearing finishes through a callback, so the context is held weakly until then and
            // looked up again.
            std::weak_ptr<game::Context> weakApp = a;
            a->manager->clearUserData([weakApp, again] {
                auto a = weakApp.lock();
                if (!a || !a->manager) return;
                // The session must point to the new user; otherwise later code would go on working
                // with the data that was just cleared.
                a->session.set("user", Value(a->manager->currentuser));
                if (!a->achievements) {
                    a->achievements = std::make_shared<addons::addonAchievementTracker>();
                    a->achievements->init();
                }
                // Only now, with the new user in place, is the next message looked for.
                again();
            });
        };
    } else if (app->RollbackFileDetected) {
        m.title = "fileLoadFailedTitle";
        m.body = "fileLoadRollbackMessage";
        m.onOk = [again] {
            if (auto a = game::context()) loadNotice::told(*a);
            again();
        };
    } else {
        return;
    }
    util::frontPopups::open(m);
}

// Sets nextView at once or leaves that to an answer that comes later. A player who finished the
// tutorial gets the content check or the online refresh; a new player gets at most a quick look
// for updates that can't hold up the tutorial.
void vTitle::onPlayTouch() {
    auto app = game::context();
    if (!app || !app->manager) return;
    auto& m = *app->manager;
    app->session.set("nestaraVisited", false);
    if (app->nestara) {
        if (app->env >= qvl1100::qvApplicationBase::ENV_DEV) app->nestara->socialActionSetUsingEmbeddedCredentials(true);
        else if (app->env == qvl1100::qvApplicationBase::ENV_STAGING) app->nestara->socialActionSetUsingStagingServer(true);
    }
    // Each mail is written once per installation, as the marks are in the stored settings and not
    // in the user's data. Without a user neither mail nor mark is written, so the mails still come
    // on a later tap.
    if (auto u = user()) {
        if (setting("transferMail") == 0) {
            u->generateTransferMail();
            m.setLSItem("transferMail", 1);
        }
        if (setting("referralMail") == 0) {
            u->generateReferralIntroMail();
            m.setLSItem("referralMail", 1);
        }
        if (setting("goldenEggReferral") == 0) {
            u->generateGoldenEggReferralMail();
            m.setLSItem("goldenEggReferral", 1);
        }
    }
    // atof stops at a second dot, so only the part of the version before it takes part in the
    // comparisons below.
    const double build = std::atof(game::Context::kVersion);
    if (flagDone("tutAll")) {
        Value cv = app->nestara ? app->nestara->socialActionSetContentVersion(m.getLSItem("egg_contentupdate.md5"))
                                : Value();
        const double now = std::floor(platform::engine().clock.wallSeconds());
        const double lastCheck = settingNumber(m.getLSItem("lastUpdateCheck", 0));
        double lastVersion = settingNumber(m.getLSItem("lastVersion", 0));
        // First tap after an upgrade: cached assets belong to the older build and are dropped. The
        // content version is then asked for again, as the stored checksum may have changed with
        // the cache. A missing lastVersion reads as 0 and also lands here.
        if (app->assets && lastVersion < build) {
            app->assets->clearCache();
            if (app->nestara) cv = app->nestara->socialActionSetContentVersion(m.getLSItem("egg_contentupdate.md5"));
            m.setLSItem("lastVersion", game::Context::kVersion);
            lastVersion = build;
        }
        // A check is due when the last one is too old, when no content version is known, or when
        // the stored version differs from this build. With the fallback of 3600 and a last check
        // at 10000, a tap at 13600 still skips it and one at 13601 does not. A check never made
        // reads as 0 and is due.
        if (app->assets && (now - lastCheck > data::models::tuning("CONTENT_UPDATE_CHECK_SECONDS", 3600) ||
                            cv.isNil() || lastVersion != build)) {
            contentCheck();
            return;
        }
        onlineRefresh();
        return;
    }
    // New players are asked nothing: the check runs only on a connection that isn't mobile, and
    // any updates load in the background.
    const auto net = platform::net::networkStatus();
    if (app->assets && net.reachable && !net.mobile) {
        std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
        app->showLoad([weak] {
            auto a = game::context();
            if (!a || !a->assets) return;
            a->assets->checkForUpdates([weak](const Value& answer) {
                auto s = weak.lock();
                auto a2 = game::context();
                if (!s || !a2) return;
                a2->hideLoad();
                if (answer["result"].toNumber(-1) == util::AssetDownloader::kAssetResultSuccess &&
                    answer["updatesAvailable"].toNumber(0) > 0)
                    s->startBackgroundDownload();
                // Set whatever the answer was, so a failed check still starts the tutorial. A
                // missing result reads as -1, a missing count as 0.
                s->nextView = s->getNextView("touch");
            });
        });
        return;
    }
    // While an online refresh is still running the tap sets nothing; the refresh fills nextView
    // when it finishes.
    if (!app->waitForMPEggUpdate) nextView = getNextView("touch");
}

// "lastVersion" is stored as the version string but defaults to the number 0, so both forms have
// to be read. Anything else counts as 0.
double vTitle::settingNumber(const Value& v) {
    if (v.isNumber()) return v.toNumber();
    if (v.isString()) return std::atof(v.str().c_str());
    return 0;
}

// Returns the slot itself by reference, so assigning through it changes the download screen for
// everyone. The slot may be empty, and the callers test it first.
vTitle::DownloadScreenFn& vTitle::downloadScreenHook() { return popups::downloads::downloadScreen(); }

void vTitle::startBackgroundDownload() {
    auto app = game::context();
    if (!app) return;
    auto icon = widgets::DownloadIcon::create(group());
    auto& as = AS();
    icon->group->setPosition(as.screen.right - icon->base->width(), as.content.height * 0.15);
    // The context keeps the icon, so it does not end with this function's local pointer.
    app->downloadIcon = icon;
}

void vTitle::contentCheck() {
    auto app = game::context();
    if (!app || !app->assets) return;
    std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
    app->showLoad([weak] {
        auto a = game::context();
        if (!a || !a->assets) return;
        a->assets->checkForUpdates([weak](const Value& answer) {
            // The overlay goes away even when the view no longer exists; only the handling of the
            // answer depends on the view.
            if (auto a2 = game::context()) a2->hideLoad();
            if (auto s = weak.lock(); s && !s->destroyed()) s->onContentAnswer(answer);
        });
    });
}

// Sorts the answer into four cases: up to date, everything downloaded and ready, updates still to
// fetch, and failure. Where nextView is not filled, the player stays on the title and can tap
// again.
void vTitle::onContentAnswer(const Value& answer) {
    auto app = game::context();
    if (!app || !app->manager) return;
    auto& m = *app->manager;
    std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
    const double build = std::atof(game::Context::kVersion);
    const double lastVersion = settingNumber(m.getLSItem("lastVersion", 0));
    // The one way on that records a completed check: the time starts the next interval and the
    // version marks this build as served. It may run long after this function has returned, from
    // the download screen, so it looks everything up again.
    auto stampAndGo = [weak] {
        auto s = weak.lock();
        auto a = game::context();
        if (!s || !a || !a->manager) return;
        a->manager->setLSItem("lastUpdateCheck", std::floor(platform::engine().clock.wallSeconds()));
        a->manager->setLSItem("lastVersion", game::Context::kVersion);
        s->nextView = s->getNextView("default");
    };
    const int result = static_cast<int>(answer["result"].toNumber(-1));
    util::frontPopups::Message popup;
    popup.kind = "Ok";
    if (result == util::AssetDownloader::kAssetResultSuccess) {
        const double available = answer["updatesAvailable"].toNumber(0), ready = answer["updatesReady"].toNumber(0);
        if (available == 0) {
            Log::info("*** DOWNLOADER *** : Content is up to date!");
            stampAndGo();
            return;
        }
        // With 3 updates available and 3 ready there is nothing left to ask, and the download
        // screen opens directly. With 3 available and 1 ready the player is asked first.
        if (available == ready) {
            if (auto& screen = downloadScreenHook()) screen(stampAndGo);
            return;
        }
        // The download is compulsory when this build has not been stamped yet, or when a package
        // has no stored checksum and so was never installed. The package table counts from 1.
        bool required = lastVersion != build;
        Value packages = app->assets->packages;
        if (packages.isTable())
            for (size_t i = 1; i <= packages.table()->length(); ++i) {
                const std::string name = packages[static_cast<double>(i)]["name"].toString();
                // Names ending in ".lst" are left out of the test. A package named "eggs.zip" is
                // looked up as "eggs.zip.md5"; "eggs.lst" is not looked up at all.
                const bool list = name.size() >= 4 && name.compare(name.size() - 4, 4, ".lst") == 0;
                if (!list && m.getLSItem(name + ".md5").isNil()) required = true;
            }
        popup.kind = "OkCancel";
        popup.closeOnOutsideTap = false;
        popup.icon = "art/menus/loading/icon_popup_update.png";
        // The answer for a compulsory update: nextView stays empty, so declining keeps the player
        // on the title with a second message. The optional branch below replaces it.
        popup.onCancel = [weak] {
            Log::info("*** DOWNLOADER *** : User declined to update.");
            if (!weak.lock()) return;
            util::frontPopups::Message needed;
            needed.title = "PACKAGE_DOWNLOAD_NEEDED_TITLE";
            needed.body = "PACKAGE_DOWNLOAD_NEEDED_BODY";
            needed.icon = "art/menus/loading/icon_popup_warning.png";
            util::frontPopups::open(needed);
        };
        if (required) {
            popup.title = "PACKAGE_REQUIRED_DOWNLOAD_TITLE";
            popup.body = "PACKAGE_REQUIRED_DOWNLOAD_BODY";
            popup.bodyText = online::downloadOfferBody(popup.body);  // names the size
            popup.onOk = [weak, stampAndGo] {
                Log::info("*** DOWNLOADER *** : User accepted the required update.");
                auto& screen = downloadScreenHook();
                if (!screen || !weak.lock()) return;
                // The download screen may close without having finished. The game goes on only
                // when the content checksum is stored and no update is left.
                screen([stampAndGo] {
                    auto a = game::context();
                    if (a && a->manager && a->assets && !a->manager->getLSItem("egg_contentupdate.md5").isNil() &&
                        a->assets->numUpdatesAvailable() == 0)
                        stampAndGo();
                });
            };
        } else {
            popup.title = "PACKAGE_OPTIONAL_DOWNLOAD_TITLE";
            popup.body = "PACKAGE_OPTIONAL_DOWNLOAD_BODY";
            popup.bodyText = online::downloadOfferBody(popup.body);
            // The scene is chosen before the icon appears, so play goes on while the download
            // runs. Nothing is stamped, as the content isn't up to date yet.
            popup.onOk = [weak] {
                Log::info("*** DOWNLOADER *** : User accepted the background update.");
                auto s = weak.lock();
                if (!s) return;
                s->nextView = s->getNextView("default");
                s->startBackgroundDownload();
            };
            popup.onCancel = [weak] {
                Log::info("*** DOWNLOADER *** : User declined to update.");
                auto s = weak.lock();
                auto a = game::context();
                if (!s || !a || !a->manager) return;
                // Declining counts as a check, so its age alone won't bring the offer back before
                // the interval is over. lastVersion is left as it was.
                a->manager->setLSItem("lastUpdateCheck", std::floor(platform::engine().clock.wallSeconds()));
                s->nextView = s->getNextView("default");
            };
        }
        util::frontPopups::open(popup);
        return;
    }
    Log::info("*** DOWNLOADER *** : Error ({}) when checking for updates.", result);
    // With content installed for this very build a failed check is no obstacle, and the game
    // starts without a message. The time is not stamped, so the next tap on the title tries again.
    if (!m.getLSItem("egg_contentupdate.md5").isNil() && lastVersion == build) {
        nextView = getNextView("default");
        return;
    }
    if (result == util::AssetDownloader::kAssetMismatchedDeviceTime) {
        popup.title = "nestaraMismatchedDeviceTimeTitle";
        popup.body = "nestaraMismatchedDeviceTimeBody";
        popup.icon = "art/menus/loading/icon_popup_warning.png";
    } else {
        popup.title = "PACKAGE_ERROR_NETWORK_TITLE";
        popup.body = "PACKAGE_ERROR_NETWORK_BODY";
        popup.icon = "art/menus/loading/icon_popup_wifi.png";
    }
    util::frontPopups::open(popup);
}

void vTitle::onlineRefresh() {
    auto app = game::context();
    auto u = user();
    const bool account = u && u->data["nestara"]["userName"].isString() && !u->data["nestara"]["userName"].str().empty();
    std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
    if (!account) {
        // Nothing to wait for: the chain still syncs the referral code with the device id.
        app->finishedInitializingUpdate = nullptr;
        if (!app->waitForMPEggUpdate) nextView = getNextView("touch");
        if (app->nestara) app->nestara->sendSharedData();
        return;
    }
    // Must be in place before the chain can finish: nothing else in this function ends the wait,
    // hides the overlay or fills nextView on this path.
    app->finishedInitializingUpdate = [weak] {
        Log::info("FINISHED YO: finishedInitializingUpdate");
        if (auto a = game::context()) {
            a->waitForMPEggUpdate = false;
            a->hideLoad();
        }
        if (auto s = weak.lock(); s && !s->destroyed()) s->nextView = s->getNextView("touch");
    };
    app->waitForMPEggUpdate = true;
    // A scene chosen earlier is dropped, or update() would move on while the refresh is still
    // running.
    nextView.reset();
    app->showLoad(L("CIC_REDEEM_CONNECTING"), false);
    if (!app->nestara) {
        online::StartupChain::finish();
        return;
    }
    // Connected: the invitations first, then the chain from its referral step (the neighbourhood
    // shares the house once it has brought the shared eggs up to date). Offline: straight on.
    std::weak_ptr<addons::addonNestara> nweak = app->nestara;
    app->nestara->checkInternetConnection([nweak](bool connected) {
        auto n = nweak.lock();
        if (!n || !connected) {
            // Every branch that can't go through the chain ends it explicitly; otherwise the
            // overlay would stay and the wait would never end.
            online::StartupChain::finish();
            return;
        }
        n->updateGetMultiplayerInvites([](const Value&) {
            if (auto chain = online::startupChain()) chain->startFromTitle();
            else online::StartupChain::finish();
        });
    });
}

// The argument is not used: "touch" and "default" give the same result. The call has side effects
// as long as the tutorial runs, as it pauses the egg requests and marks the session, so it is not
// a plain query.
std::string vTitle::getNextView(const std::string&) {
    auto app = game::context();
    auto u = user();
    if (!app || !u) return "views.vNhood";
    // Any stored value ends the tutorial here, not just "done". Below, the first unfinished step
    // decides: with "tutIntro" done and "tutNursery" unset the answer is the nursery. A player at
    // the "tutGame" step who has no egg goes to the backyard.
    if (u->sess("tutAll").isNil()) {
        if (app->manager && app->manager->eggPrefs) app->manager->eggPrefs->pauseRequests();
        app->session.set("intutorial", true);
        if (!flagDone("tutIntro")) return "views.vTutorialIntro";
        if (u->sess("tutNursery").isNil()) return "views.vNursery";
        if (!flagDone("tutGame")) {
            auto eggs = u->getEggs();
            if (!eggs.empty()) {
                // The game view is opened for the first egg, passed on through the session.
                app->session.set("egg", Value(eggs.front()));
                return "views.vGame";
            }
        }
        return "views.vBackyard";
    }
    return "views.vNhood";
}

void vTitle::update() {
    qvl1000::qvViewBase::update();
    // The particles' speeds are in points a second, so the frame time is turned into seconds: 20
    // ms gives 0.02.
    const double seconds = platform::engine().frames.frameMs() / 1000.0;
    for (auto& p : risingSparkles) p->update(seconds);
    // A scene that was chosen while a popup is open waits here until the popup has closed.
    if (!nextView || util::frontPopups::active()) return;
    // A returning player signs in to the game network as the title moves on (once a run: the
    // addon keeps the mark, so the repeated frames cost nothing).
    if (auto app = game::context(); app && app->gamecenter && flagDone("tutAll")) app->gamecenter->signIn();
    // nextView stays filled until changeViews takes it, so without this flag the animation would
    // start again on every frame.
    if (!playingAnimation) playAnimation();
}

// Two transitions run side by side. The black cover waits 400 ms and fades for 500, so it is
// opaque at 900 ms, before the lid's 1000 ms are over and the views change. Lengthening the cover
// past that would let the change show.
void vTitle::playAnimation() {
    playingAnimation = true;
    auto& tr = platform::engine().transitions;
    platform::TransitionOptions cover;
    cover.time = 500;
    cover.delay = 400;
    tr.to(blackScreen, {{"alpha", 1}}, cover);
    platform::TransitionOptions lift;
    lift.time = 1000;
    lift.easing = "outCirc";
    std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
    lift.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->changeViews();
    };
    tr.to(openingGroup, {{"y", openingGroup->y() - 275}}, lift);
}

void vTitle::changeViews() {
    auto app = game::context();
    if (!app) return;
    if (flagDone("tutAll") && app->manager) {
        auto& m = *app->manager;
        // The run is counted first, so the thresholds below see a total that includes the present
        // one.
        m.updateRun();
        const double runs = setting("runs");
        auto& events = platform::runtime();
        // With the fallback thresholds, 5 runs can bring only the rating request, while 8 runs
        // with no mark set send all three events in one pass. Each stops once its own mark is
        // stored.
        if (!m.getLSItem("reviewed", false).truthy() && runs >= data::models::tuning("startsUntilRateUs", 4)) {
            // A store build for Google Play has its own rating visit.
            if (data::shelfmenu::services().isGooglePlay && data::shelfmenu::services().isGooglePlay()) {
                Log::info("Launch Rate us for GooglePlay!");
                events.dispatchEvent(tbl({{"name", "evtRateUsGoogle"}}));
            } else {
                Log::info("Launch rate us with incentive!");
                events.dispatchEvent(tbl({{"name", "evtRateUs"}}));
            }
        }
        if (!m.getLSItem("liked", false).truthy() && runs >= data::models::tuning("startsUntilLikeUs", 6))
            events.dispatchEvent(tbl({{"name", "evtLikeUs"}}));
        if (!m.getLSItem("shared", false).truthy() && runs >= data::models::tuning("startsUntilShareUs", 8))
            events.dispatchEvent(tbl({{"name", "evtShareUs"}}));
    }
    std::weak_ptr<vTitle> weak = std::static_pointer_cast<vTitle>(shared_from_this());
    app->showLoad([weak] {
        auto s = weak.lock();
        auto a = game::context();
        if (!s || !a || !s->nextView) return;
        std::string next = *s->nextView;
        // Taken before the switch, so a further frame of this view no longer finds a scene to
        // open. The copy above is needed because the reset destroys the string.
        s->nextView.reset();
        a->gotoView(next);
    });
}

// Also copes with a view that was only partly built, as each part is tested first. The lid and the
// cover may still be moving, so their transitions are cancelled before the base class takes the
// view down.
void vTitle::teardown() {
    if (sparkle) sparkle->destroy();
    sparkle = nullptr;
    risingSparkles.clear();
    auto app = game::context();
    if (app && app->displayeffects) app->displayeffects->CancelGroup("ksw");
    if (app && app->coind) app->coind->enable();
    if (openingGroup) platform::engine().transitions.cancel(platform::TweenablePtr(openingGroup));
    if (blackScreen) platform::engine().transitions.cancel(platform::TweenablePtr(blackScreen));
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views
