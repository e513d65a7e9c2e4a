#include "game/app/Application.h"

#include "game/data/nestara.h"

#include "game/declarations.h"
#include "game/uiservices/assetDownloader.h"
#include "game/comps/loads/cloudLoad.h"
#include "game/comps/loads/trainLoad.h"

#include <algorithm>
#include <random>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonAudio.h"
#include "game/views/front/loadNotice.h"
#include "game/views/care/vGame.h"
#include "game/fx/sparkles.h"
#include "game/addons/addonCloudsave.h"
#include "game/comps/hud/addonCoinDisplay.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/addons/addonGameCenter.h"
#include "game/addons/addonHolidayEvents.h"
#include "game/online/addonNestara.h"
#include "game/addons/addonObjectTracking.h"
#include "game/addons/addonProfiler.h"
#include "game/addons/addonProgression.h"
#include "game/comps/pigwizard/addonPigWizards.h"
#include "game/addons/addonReferenceTracker.h"
#include "game/addons/addonSoundPreloader.h"
#include "game/comps/actor/addonStickerTracker.h"
#include "game/addons/addonTutorial.h"
#include "game/addons/addonVideoAds.h"
#include "game/addons/addonWatch.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/effects/TrailLineVFX.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/comps/loads/eggload.h"
#include "game/addons/addonFonts.h"
#include "game/config.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/services/frontPopups.h"
#include "game/online/client.h"
#include "platform/net/http.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/util/data2json.h"
#include "platform/value/json.h"
#include "game/popups/hauntingStarted.h"
#include "game/hatch/paidHatch.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/widgets/offLook.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/data/shell.h"
#include "game/addons/push.h"
#include "game/uiservices/replays.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/system.h"
#include "platform/display/textobject.h"
#include "platform/native/alert.h"
#include "platform/native/device.h"
#include "platform/native/gamenetwork.h"
#include "platform/native/notifications.h"
#include "platform/native/textfield.h"

namespace game {

using platform::tbl;
using platform::Value;

std::shared_ptr<Application> APP() { return qvl1000::global("APP").as<Application>(); }
std::shared_ptr<Context> context() { return qvl1000::global("APP").as<Context>(); }

bool developmentBuild() {
    auto app = APP();
    return app && app->env >= qvl1100::qvApplicationBase::ENV_DEV;
}

namespace {

std::shared_ptr<qvl1000::qvAppConsts> flags() { return qvl1000::global("CONST").as<qvl1000::qvAppConsts>(); }

}  // namespace

std::optional<double> Application::namedSeed(double env) {
    const char* named = std::getenv("HW_RANDOM_SEED");
    if (!named || !*named) return std::nullopt;
    char* end = nullptr;
    const long long seed = std::strtoll(named, &end, 10);
    // A development build takes it in every environment: the exerciser and the journeys play the
    // live one, and a seed they report must replay there. A release build takes it only where it
    // runs as a development one (which a release build never does: it ignores HW_ENV).
#ifdef NDEBUG
    const bool taken = env >= ENV_DEV;
#else
    (void)env;
    const bool taken = true;
#endif
    if (!taken || *end || seed < 0 || seed >= (1LL << 31)) {
        Log::warn(std::string("HW_RANDOM_SEED ignored: ") + named);
        return std::nullopt;
    }
    return static_cast<double>(seed);
}

const char* Application::buildLine(double env) {
    if (env >= ENV_DEV) return "DEV BUILD v";
    if (env >= ENV_STAGING) return "STAGING BUILD v";
    return "LIVE BUILD v";
}

std::function<void(const Application&, const std::string&)>& Application::stepWatcher() {
    static std::function<void(const Application&, const std::string&)> watcher;
    return watcher;
}

void Application::init(const Value& options) {
    game::declareSeams();
    // 1. The build line.
    double envOption = options["env"].toNumber(ENV_LIVE);
    std::string line = std::string(buildLine(envOption)) + kVersion;
    // A log line, not output: stdout carries only what a run was asked for.
    Log::debug("{}", line);
    initSteps.push_back(line);

    // 2. The base's initialisation, without a first view.
    Value opts = asRecord(options);
    opts.set("delaybegin", true);
    session = data::models::appSession();
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    auto& events = platform::runtime();
    // The saved game reports what it found as it opens, so these listen before anything opens it.
    specialListener_ = events.addEventListener(data::eggmanager::kSpecialEvent, [weak](const Value& e) -> Value {
        if (auto app = weak.lock()) app->onSpecialEvent(e);
        return {};
    });
    rollbackListener_ = events.addEventListener(data::eggmanager::kRollbackEvent, [weak](const Value& e) -> Value {
        auto app = weak.lock();
        if (app && e["corruptFile"].truthy()) app->RollbackFileDetected = true;
        return {};
    });
    qvl1100::qvApplicationBase::init(opts);
    step("base");

    // 3. SD and HouseData are native modules here: callers reach them directly.
    // 4. The session record (the saved models share it).
    step("session");

    // 5. Error events and the back key (one entry: gotoView("BACK") asks the modal layer first).
    errorListener_ = events.addEventListener("pzError", [weak](const Value& e) -> Value {
        if (auto app = weak.lock()) app->onErrorEvent(e);
        return {};
    });
    keyListener_ = events.addEventListener("key", [weak](const Value& e) -> Value {
        auto app = weak.lock();
        return app && app->key(e) ? Value(true) : Value();
    });
    exitApp = [] { platform::engine().exit(); };
    step("listeners");

    // 6. No notification survives a start; the badge is cleared.
    if (auto* n = platform::notifications()) n->cancelAll();
    platform::native::device().setBadge(0);
    step("notifications");

    // 7. The simulator writes the JSON mirrors of the data tables.
    if (platform::isSimulator()) {
        for (const auto& [source, mirror] : simulatorMirrors()) util::data2json(Value(source), mirror);
        step("mirrors");
    }

    // 8. Android's immersive mode.
    auto consts = flags();
    if (consts && consts->ANDROID) platform::native::device().setImmersive(true);

    // 9. The egg manager and the audio service.
    data::eggmanager::requestEngineInstaller() = [](const std::shared_ptr<data::eggmanager>& m) {
        addons::addonEggPrefs::apply(m);
    };
    manager = data::eggmanager::create();
    manager->backgroundSaves = true;  // the frame only takes the record's text
    manager->appsession = session;
    manager->generateRandomID = [weak] {
        auto app = weak.lock();
        return app ? app->generateRandomID() : std::string();
    };
    // The needs simulation asks the shell for the clock lock when the game resumes.
    util::shell::timeTravelHook() = [weak, previous = util::shell::timeTravelHook()](bool force) {
        if (auto app = weak.lock()) app->timeTravel(force);
        else if (previous) previous(force);
    };
    // The player's friend code comes from the same generator (kind "referralCode").
    data::models::modelUser::generateRandomID = [weak](const std::string& kind) {
        auto app = weak.lock();
        return app ? app->generateRandomID(kind) : std::string();
    };
    manager->newHousePurchased = [weak] {
        if (auto app = weak.lock()) app->newHousePurchased = true;
    };
    // The models' analytics (purchases, growth, ...) go out through the application's table.
    manager->analytics = [weak](const std::string& name, const Value& fields) {
        if (auto app = weak.lock()) app->AT(name, fields);
    };
    audio = std::make_shared<addons::addonAudio>(
        platform::gameAudio(),
        [weak](const std::string& key) -> Value {
            auto app = weak.lock();
            return app && app->manager ? app->manager->getLSItem(key) : Value();
        },
        consts ? consts->AUDIOEXT : std::string(".ogg"));
    audio->development = env >= ENV_DEV;
    addons::addonAudio::service() = audio;
    step("manager");
    step("audio");

    // 10. The addons, in this order.
    auto self = std::static_pointer_cast<qvl1000::qvClassBase>(shared_from_this());
    addons::addonSoundPreloader::apply(*audio, sndPreload);
    if (platform::isSimulator()) addons::addonSoundPreloader::simulatorCheck();
    step("addonSoundPreloader");
    addons::addonFonts::apply(self);  // APP.fonts, with the desktop's check of the faces
    step("addonFonts");
    nestara = std::make_shared<addons::addonNestara>();
    // The connection from the start, not only after a resume: one probe (nobody waits for it), and
    // the repeating check that watches a shared egg's care.
    nestara->checkInternetConnection(addons::addonNestara::ConnectedFn());
    nestara->createInternetConnectionCheckTimer();
    step("addonNestara");
    videoAds = std::make_shared<addons::addonVideoAds>();
    step("addonVideoAds");
    holidays = std::make_shared<addons::addonHolidayEvents>();
    step("addonHolidayEvents");
    tutorial = addons::addonTutorial::create();
    shelfGroup = tutorial->shelfGroup;
    popups::hauntingStarted::install();
    hatch::paidHatch::install();  // a paid hatch a kill cut short ends on the first scene reached
    step("addonTutorial");
    comps::TrailLineVFX::registerMaker();  // the trails' ribbons, drawn by the effect kit
    displayeffects = addons::applyDisplayEffects(self);
    step("addonDisplayEffects");
    coind = addons::addonCoinDisplay::apply(self);
    step("addonCoinDisplay");
    // The platform achievements service exists on iOS only.
    step("addonGameCenter");
    reftracker = addons::applyReferenceTracker(self);
    step("addonReferenceTracker");

    // 11. Native text fields go through newTextField.
    step("textfields");

    // 12. The game's generator from the wall clock; a development build's run may name its seed
    // (HW_RANDOM_SEED), so scripted play meets the same draws every time.
    // The platform's generator takes the same seed (the particles' spread and lifetimes draw from
    // it): a run from the same second plays the same particles, named seed or not, and the snow's
    // pace cannot shift the game's draws from one run of a script to the next.
    const double seed = namedSeed(env).value_or(std::floor(platform::engine().clock.wallSeconds()));
    util::randomseed(seed);
    platform::platformRandomSeed(static_cast<uint64_t>(seed));
    // In the log, so a run that went wrong can be played again with its seed.
    Log::info("random seed {}", seed);
    step("randomseed");

    // 13. The item database: the process-wide one, which the saved models and the shelves read too.
    items = comps::dbmanager::instance();
    step("items");

    // 14. The native library, or its stub.
    matLibrary = util::loadNativeLibrary();
    if (!matLibrary) {
        Log::info("plugin.library not loaded; the stub stands in where allowed");
        matLibrary = util::loadStubLibrary(static_cast<int>(env));
    }
    if (matLibrary) {
        matLibrary->init([](const std::string& name, const std::string& message) {
            platform::native::showAlert(name, message, platform::arr({"OK"}));
        });
        qvl1000::setGlobal("matLibrary", Value(std::static_pointer_cast<platform::Object>(matLibrary)));
        if (videoAds) {
            _qvAdService = [weak](const Value& result, const Value& listener) {
                if (auto app = weak.lock(); app && app->videoAds) app->videoAds->handleAdServiceResult(result, listener);
            };
            videoAds->adServiceSetCallback(_qvAdService);
        }
    } else {
        // Live without an online-world address: no stub either (it would report sign-ups and
        // shares as done); online requests answer "not initialised".
        Log::warn("plugin.library not loaded and no stub in this environment");
    }
    // The result handler even without a library: its requests then answer "not initialised".
    _qvNestara = [weak](const Value& result, const Value& listener) {
        if (auto app = weak.lock(); app && app->nestara) app->nestara->handleNestaraResult(result, listener);
    };
    nestara->socialSetCallback(_qvNestara);
    nestara->socialActionSetClientVersion();
    step("matLibrary");

    // 15. Analytics: on iOS with a key from the configuration, and on Android.
    _anstarted = false;
    Value key = options["akeyAWS"];
    if (matLibrary && consts && ((consts->IOS && key.isString()) || consts->ANDROID)) {
        matLibrary->initializeAnalytics(key.toString());
        _anstarted = true;
    }
    step("analytics");

    // 16. The analytics event table.
    std::string err;
    Value table = platform::modules().require("data.analyticevents", &err);
    AE = table.isTable() && table["data"].isTable() ? table["data"] : tbl();
    step("AE");

    friendListener_ = events.addEventListener("evtFriendAdded", [weak](const Value& e) -> Value {
        if (auto app = weak.lock()) app->onFriendAdded(e);
        return {};
    });
    step("evtFriendAdded");

    // 18. The session load; the user callback begins the entry.
    data::eggmanager::SessionCallbacks callbacks;
    callbacks.usercallback = [weak] {
        if (auto app = weak.lock()) app->onUserLoaded();
    };
    callbacks.storecallback = [weak] {
        auto app = weak.lock();
        if (app && app->manager) app->session.set("store", Value(app->manager->currentstore));
    };
    step("loadLocalSession");
    manager->loadLocalSession(callbacks);

    // 19, 20.
    microdebug = options["microdebug"] == Value(true);
    netdebug = options["netdebug"] == Value(true);
    systemNotificationsEnabled = false;
    step("debug");

    cloudsave = std::make_shared<addons::addonCloudsave>();
    // The cloud service of the device's app store (none on the desktop).
    {
        const auto stores = platform::native::device().appStores();
        auto has = [&stores](const char* s) { return std::find(stores.begin(), stores.end(), s) != stores.end(); };
        cloudsave->platform = has("amazon") ? "amazon" : has("apple") ? "apple" : has("google") ? "googleplay" : "";
    }
    step("addonCloudsave");

    // 22. The month whose art the houses show.
    session.set("houseMonth", houseMonthFor(platform::localeCountry(), platform::engine().clock.wallSeconds()));
    step("houseMonth");

    gamecenter = addons::addonGameCenter::create(platform::native::gameNetwork());

    // 23. The asset downloader, where the settings name a content host for this build.
    {
        const auto& cs = util::contentSettings();
        const std::string address = env >= ENV_STAGING ? cs.stagingAddress : cs.liveAddress;
        if (util::isUsableContentAddress(address)) {
            util::NetAssetDownloader::Options o;
            o.address = address;
            o.keyPairId = cs.keyPairId;
            o.development = env >= ENV_DEV;
            std::weak_ptr<util::matLibrary> lib = matLibrary;
            o.signPolicy = [lib](const std::string& policy) -> std::optional<std::string> {
                auto l = lib.lock();
                return l ? l->cloudfrontEncryptPolicy(policy) : std::nullopt;
            };
            assets = util::NetAssetDownloader::create({kAssetPackageList}, o);
            Log::info("content packages from {}", address);
        } else if (!address.empty()) {
            Log::warn("content host {} is not usable (https, or http to 127.0.0.1); no downloads", address);
        }
    }
    step("assets");
}

void Application::onUserLoaded() {
    if (!manager) return;
    auto& m = *manager;
    step("user");
    session.set("user", Value(m.currentuser));
    views::loadNotice::keep(*this);  // a damaged save is told once the player sees a screen
    if (m.getLSItem("egg_contentupdate.md5").isNil()) m.setLSItem("egg_contentupdate.md5", config::contentVersion());
    if (nestara) nestara->socialActionSetContentVersion(m.getLSItem("egg_contentupdate.md5"));
    m.checkForHauntingWindow();
    applyVolumes();
    step("volumes");
    // The egg's shines are heard in the care scene's bathroom, through the audio service.
    data::sparkles::soundsOn() = [] {
        auto a = APP();
        auto v = a ? std::dynamic_pointer_cast<views::vGame>(a->currentView) : nullptr;
        return v && v->curroom == "bathroom";
    };
    data::sparkles::playSound() = [](const std::string& sound) { addons::playSound(sound); };
    if (m.currentuser) {
        achievements = std::make_shared<addons::addonAchievementTracker>();
        achievements->init();
        stickers = addons::addonStickerTracker::create();
        addons::addonStickerTracker::setInstance(stickers);
        pigwizards = std::make_shared<addons::addonPigWizards>();
        pigwizards->setUp();
        comps::weatherVFX::registerMaker();  // the weather layer, drawn by the weather kit
        enveffects = addons::addonEnvironmentalEffects::create();
        push = std::make_shared<util::push>();
        push->listen();
        // replays publishes the tutorial objects layer the share button lives on.
        replays = util::replays::create(tutorial ? tutorial->layer : nullptr);
        sharesheet = comps::sharesheetbutton::create(tbl({{"parent", qvl1000::global("Tutorial")}}));
        // The wallet (made earlier) pushes the share button down under its panels.
        if (coind && sharesheet) {
            coind->sharesheet = sharesheet->group;
            coind->sharebutton = sharesheet->button;
        }
        watch = addons::addonWatch::instance();
        if (watch) watch->load();
        tracking = addons::addonObjectTracking::instance();
        profiler = std::make_shared<addons::addonProfiler>();
        step("userServices");
    }
    if (videoAds) {
        auto consts = flags();
        bool amazon = false;
        if (consts && consts->ANDROID) {
            for (const auto& s : platform::native::device().appStores()) amazon = amazon || s == "amazon";
        }
        videoAds->adServiceInitialize(tbl({{"UID", m.getLSItem("deviceid")}, {"SID", amazon ? "amazon" : "google"}}),
                                      [](const Value& r) {
                                          Log::debug("Ad services initialization completed with resultcode: {}",
                                                     r["resultcode"].toNumber());
                                      });
    }
    step("begin");
    begin(10);
}

void Application::update() {
    if (eggload) eggload->update();
}

void Application::showLoad(const std::string& text, bool fast, std::function<void()> callback) {
    // The train or cloud loader covers the screen already: the overlay stays away, the caller goes on.
    if (nestara && nestara->isTrainAnimActive) {
        if (callback) platform::engine().timers.performWithDelay(10, [callback](const Value&) { callback(); });
        platform::runtime().dispatchEvent(tbl({{"name", "evtLoadingStarted"}}));
        return;
    }
    if (!eggload) {
        eggload = comps::eggload::create(tbl({{"dev", env >= ENV_DEV}}));
        // A load nothing ends (a world that never answers, a caller that forgot) says so and goes.
        eggload->timeoutMs = data::models::tuning("LOADING_TIMEOUT", 30000);
        eggload->onTimedOut = [] {
            util::frontPopups::Message m;
            m.kind = "Ok";
            m.title = "LOADING_NO_ANSWER_TITLE";
            m.body = "LOADING_NO_ANSWER_BODY";
            util::frontPopups::open(m);
        };
        // A request out to the online world (or a probe someone waits on) ends by its own time-out.
        eggload->stillWaiting = [] { return platform::net::http().pacedPending() > 0 || online::socialActionIsPending(); };
    }
    eggload->road = viewSwitches;
    std::string shown = text;
    if (!nextEggLoadText.empty()) {
        shown = nextEggLoadText;
        nextEggLoadText.clear();
    }
    eggload->setText(shown);
    eggload->startLoading(fast, shown, std::move(callback));
    platform::runtime().dispatchEvent(tbl({{"name", "evtLoadingStarted"}}));
}

void Application::hideLoad(std::function<void()> callback, double delayMs) {
    // The cloud wipe of the trip to the online world ends through here too.
    if (comps::cloudLoad::visible()) {
        comps::cloudLoad::hide(eggload ? std::function<void()>() : callback);
        if (!eggload) return;
    } else if (comps::trainLoad::running()) {
        comps::trainLoad::stop(eggload ? std::function<void()>() : callback);
        if (!eggload) return;
    }
    if (!eggload) {
        if (callback) callback();
        return;
    }
    eggload->endLoading(delayMs, std::move(callback));
}

bool Application::isLoading() const { return eggload && eggload->getLoading(); }

void Application::showTrain(std::function<void()> shown) { comps::trainLoad::start(std::move(shown)); }
void Application::hideTrain(std::function<void()> done) { comps::trainLoad::stop(std::move(done)); }
platform::GroupPtr Application::walletGroup() const { return coind ? coind->group() : nullptr; }
Context::ShareSheet* Application::shareSheet() const { return sharesheet.get(); }

void Application::placeShareSheetNow() {
    if (coind) coind->placeShareSheetNow();
}

void Application::onSpecialEvent(const Value& event) {
    Log::debug("APP: Received SPECIAL EVENT");
    if (event["detectedFileVersion"] == Value(140)) Version140Award = true;
    if (event["corruptFile"].truthy()) CorruptedFileDetected = true;
}

void Application::applyVolumes() {
    if (!audio || !manager) return;
    auto volume = [&](const char* key) {
        double v = manager->getLSItem(key, 1).toNumber(1);
        return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
    };
    audio->setVolumes(volume("music"), 1, addons::addonAudio::kMusicLast);
    audio->setVolumes(volume("sfx"), addons::addonAudio::kGlobalFirst, audio->totalChannels);
}

// ---- Analytics ----

void Application::AT(const std::string& event, const Value& data) {
    Value name = AE.isTable() ? AE[event.c_str()] : Value();
    if (!name.isString()) {
        Log::debug("Analytic event key {} is missing from the analytics event table", event);
        return;
    }
    Log::debug("***** Analytic event logged: {}", event);
    Value record = data.isTable() ? Value(data.table()->shallowCopy()) : tbl();
    std::string sent = (env >= ENV_STAGING ? "debug_" : "") + name.str();
    if (manager) record.set("deviceID", manager->getLSItem("deviceid"));
    if (auto user = manager ? manager->currentuser : nullptr; user && user->data.isTable())
        record.set("matDeviceID", user->data["matDeviceID"]);
    bool plain = true;
    record.table()->forEach([&](const Value&, const Value& v) {
        if (v.isTable() || v.isFunction() || v.isObject()) plain = false;
    });
    if (!plain) {
        // A programming error; the event is dropped rather than the game stopped.
        Log::error("Tables not allowed in analytics data ({})", event);
        return;
    }
    if (_anstarted && matLibrary) {
        matLibrary->logEvent(sent, record);
        return;
    }
    // No analytics service here (the desktop): the event is only logged, without what names the
    // player.
    Value shown = Value(record.table()->shallowCopy());
    for (const char* personal : {"emailAddress", "email", "birthday", "E", "BDM", "BDD"}) shown.set(personal, Value());
    Log::info("Analytic event {} {}", sent, platform::jsonEncode(shown));
}

void Application::onFriendAdded(const Value& event) {
    Value source = event["source"];
    if (source.isNil()) {
        std::string mode = session["visitMode"].toString();
        static const std::pair<const char*, const char*> modes[] = {{"friend", "friends"},   {"topuser", "top players"},
                                                                   {"topegg", "top eggs"},   {"random", "random"},
                                                                   {"referral", "referral"}, {"trickortreat", "trickortreat"}};
        source = "unknown";
        for (const auto& [m, s] : modes)
            if (mode == m) source = s;
        // The house browser stores the online world's visit mode numbers.
        static const std::pair<int, const char*> numbers[] = {{data::nestara::kNestaraVisitModeFriend, "friends"},
                                                              {data::nestara::kNestaraVisitModeTopUser, "top players"},
                                                              {data::nestara::kNestaraVisitModeTopEgg, "top eggs"},
                                                              {data::nestara::kNestaraVisitModeRandomUser, "random"},
                                                              {data::nestara::kNestaraVisitModeReferral, "referral"},
                                                              {data::nestara::kNestaraVisitModeTrickOrTreat, "trickortreat"},
                                                              {data::nestara::kNestaraVisitModeSearch, "search"}};
        if (session["visitMode"].isNumber())
            for (const auto& [m, s] : numbers)
                if (session["visitMode"].toNumber() == m) source = s;
        if (source == Value("unknown") && platform::isSimulator()) Log::error("Unknown friend source");
    }
    AT("friendadded", tbl({{"friendUsername", event["username"]}, {"source", source}}));
}

// ---- Native text fields ----

std::shared_ptr<platform::native::TextField> Application::newTextField(double x, double y, double width, double height,
                                                                       const platform::GroupPtr& parent) {
    auto field = platform::native::newTextField(x, y, width, height, parent);
    if (!field) return field;
    field->userData().set("autocorrectionType", "UITextAutocorrectionTypeNo");
    std::erase_if(textFields_, [](const auto& w) { return w.expired() || w.lock()->isRemoved(); });
    textFields_.push_back(field);
    return field;
}

void Application::hideNativeFields() {
    for (const auto& w : textFields_)
        if (auto f = w.lock(); f && !f->isRemoved()) f->setVisible(false);
}

void Application::showNativeFields() {
    for (const auto& w : textFields_)
        if (auto f = w.lock(); f && !f->isRemoved()) f->setVisible(true);
}

size_t Application::nativeFieldCount() const {
    return std::count_if(textFields_.begin(), textFields_.end(),
                         [](const auto& w) { return !w.expired() && !w.lock()->isRemoved(); });
}

// ---- Small operations ----

std::string Application::houseMonthFor(const std::string& country, double seconds) {
    Value settings = data::models::tuningValue("COUNTRY_CODE_SETTINGS");
    Value entry = settings.isTable() ? settings[country.c_str()] : Value();
    if (!entry.isTable()) entry = settings["DEFAULT"];
    if (entry["ALT_SEASONS"].truthy()) seconds += 15724800;
    char buf[8];
    std::snprintf(buf, sizeof buf, "m%02d", platform::localDate(seconds).month);
    return buf;
}

std::string Application::getSeason() const {
    std::string hm = session["houseMonth"].toString();
    int month = hm.size() >= 2 ? std::atoi(hm.c_str() + 1) : 0;
    static const char* names[] = {"winter", "spring", "summer", "fall"};
    return names[(month % 12) / 3];
}

std::string Application::getLocalizedDate(const Value& options) const {
    double ts = options["timestamp"].toNumber(platform::engine().clock.wallSeconds());
    std::string sep = options["separator"].isString() ? options["separator"].str() : "/";
    bool strip = options["stripZeros"] == Value(true), noYear = options["noYear"] == Value(true);
    int digits = static_cast<int>(std::clamp(options["yearDigits"].toNumber(2), 0.0, 4.0));
    // The locale's date form: month first in the United States and a few others, else day first.
    std::string country = platform::localeCountry();
    bool monthFirst = country == "US" || country == "PH" || country == "CA" || country == "FM";
    auto d = platform::localDate(ts);
    auto field = [&](int n) {
        char buf[8];
        std::snprintf(buf, sizeof buf, strip ? "%d" : "%02d", n);
        return std::string(buf);
    };
    std::string out = monthFirst ? field(d.month) + sep + field(d.day) : field(d.day) + sep + field(d.month);
    if (!noYear) {
        char year[8];
        std::snprintf(year, sizeof year, "%04d", d.year);
        out += sep + std::string(year).substr(4 - static_cast<size_t>(digits));
    }
    return out;
}

std::string Application::generateReferralUniqueName() const {
    // Always 18 characters ending in at least six digits from the system's random source: the
    // name part gives up its end to make room, so a long name never yields a code the code entry
    // cannot take, nor one without digits to guess.
    constexpr size_t kLength = 18, kDigits = 6;
    std::string name = data::models::currentUserName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    name += name.size() <= 5 ? "_egg_share_" : name.size() <= 12 ? "_egg_" : "_";
    if (name.size() > kLength - kDigits) name.resize(kLength - kDigits);
    std::random_device rd;
    std::uniform_int_distribution<int> digit(0, 9);
    while (name.size() < kLength) name += static_cast<char>('0' + digit(rd));
    return name;
}

std::string Application::remainingTimeText(double seconds) {
    auto s = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    long long parts[4] = {s / 86400, (s % 86400) / 3600, (s % 3600) / 60, s % 60};
    static const char* units[4] = {"days", "hours", "minutes", "seconds"};
    std::string out;
    bool started = false;
    for (int i = 0; i < 4; ++i) {
        if (!started && parts[i] == 0 && i < 3) continue;
        started = true;
        if (!out.empty()) out += " ";
        out += std::to_string(parts[i]) + " " + L(units[i]);
    }
    return out;
}

void Application::timeTravel(bool force) {
    auto user = manager ? manager->currentuser : nullptr;
    if (!user || !user->data.isTable()) return;
    double lead = user->data["updated"].toNumber(0) - platform::engine().clock.wallSeconds();
    if (!(lead > 0)) return;
    if (force) {
        timeTraveling = true;
        session.set("qvNestaraListener", Value(platform::NativeFunction([](const platform::Args&) { return Value(); })));
        session.set("qvNestaraListenerQueued", Value());
        Log::debug("multiplayer timers: none running");
        if (getCurrentViewName() != std::optional<std::string>("vTitle")) gotoView("com.vantorel.zariri.views.vTitle");
        return;
    }
    // The lock notice is an Ok popup of the popup engine: no tap outside closes it, and its OK (the
    // back key presses it too) stays off until the lead has run out.
    if (auto old = std::dynamic_pointer_cast<popups::Popup>(timeLockPopup); old && old->close)
        old->close(tbl({{"force", true}}));
    if (timeLockTimer_) platform::engine().timers.cancel(timeLockTimer_);
    auto remaining = std::make_shared<double>(std::ceil(lead));
    auto bodyText = [remaining] { return L("eggLockedDesc") + " " + remainingTimeText(*remaining); };
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    auto popup = popups::openTemplate(
        "Ok", tbl({{"title", tbl({{"text", L("eggLockedTitle")}})},
                   {"body", tbl({{"text", bodyText()}})},
                   {"closeOnOutsideTap", false},
                   {"buttons", tbl({{"ok", tbl({{"startDisabled", true}})}})},
                   {"onClose", Value(platform::NativeFunction([weak](const platform::Args&) -> Value {
                        if (auto app = weak.lock()) {
                            app->timeLockPopup = nullptr;
                            app->timeLockBody = nullptr;
                            app->timeLockOk = nullptr;
                        }
                        return {};
                    }))}}));
    timeTraveling = true;
    // Without the popup (its template failed to build, logged) the lock still runs out.
    timeLockPopup = popup;
    timeLockBody = popup ? popup->childNamed("body") : nullptr;
    timeLockOk = popup ? std::dynamic_pointer_cast<platform::widgets::Button>(popup->button("ok")) : nullptr;
    if (timeLockOk) {
        timeLockOk->setEnabled(false);
        widgets::showOff(*timeLockOk, true);
    }
    timeLockTimer_ = platform::engine().timers.performWithDelay(
        1000,
        [weak, remaining, bodyText](const Value&) {
            auto app = weak.lock();
            if (!app) return;
            *remaining -= 1;
            if (app->timeLockBody) app->timeLockBody = popups::kit::setText(*app->timeLockBody, bodyText());
            if (*remaining > 0) return;
            app->timeTraveling = false;
            if (app->timeLockOk) {
                popups::setStartDisabled(*app->timeLockOk, false);
                widgets::showOff(*app->timeLockOk, false);
                app->timeLockOk->setEnabled(true);
            }
        },
        static_cast<int64_t>(*remaining));
}

std::vector<std::pair<std::string, std::string>> Application::simulatorMirrors() {
    std::vector<std::pair<std::string, std::string>> out = {
        {"data.stats.bodies", "data.eggs"}, {"data.db.db_store", "data.store"}};
    // The creature table and its animation tables ship as mirror documents themselves
    // (data/critters.json, data/critters/*.json): there is no separate module to export.
    auto folder = [&](const std::string& dir, const std::string& prefix, const std::string& mirrorPrefix, bool skipPush) {
        std::vector<platform::DirEntry> entries;
        std::string path = platform::pathFor(dir, platform::Folder::Resources);
        if (path.empty() || !platform::listDir(path, entries)) return;
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (const auto& e : entries) {
            if (e.name == ".DS_Store" || e.name.size() <= 4) continue;
            if (!prefix.empty() && e.name.rfind(prefix, 0) != 0) continue;
            if (skipPush && e.name.find("pushNotifications") != std::string::npos) continue;
            // A file's module name is its name less its last four characters.
            std::string module = e.name.substr(0, e.name.size() - 4);
            if (e.name.size() > 5 && e.name.compare(e.name.size() - 5, 5, ".json") == 0)
                module = e.name.substr(0, e.name.size() - 5);
            std::string source = "data." + [&] {
                std::string d = dir.substr(5);
                std::replace(d.begin(), d.end(), '/', '.');
                return d;
            }() + "." + module;
            out.emplace_back(source, mirrorPrefix + module);
        }
    };
    folder("data/db", "db_", "data.", false);
    folder("data/props", "", "data.props.", false);
    folder("data/l10n", "", "data.l10n.", true);
    folder("data/l10g", "", "data.l10g.", true);
    return out;
}


void Application::onOrientation(const Value& event) {
    qvl1100::qvApplicationBase::onOrientation(event);
    AS().refresh();
}

void Application::teardown() {
    isExiting = true;  // storage sources answer at once from here on
    auto& events = platform::runtime();
    for (auto* id : {&specialListener_, &rollbackListener_, &errorListener_, &keyListener_, &friendListener_}) {
        if (*id) events.removeEventListener(*id);
        *id = 0;
    }
    if (timeLockTimer_) platform::engine().timers.cancel(timeLockTimer_);
    data::models::modelUser::generateRandomID = nullptr;
    if (eggload) eggload->destroy();
    eggload = nullptr;
    galleryEntry = nullptr;
    // A dialog open at the exit ends as a close ends it: a hatch left mid-way lets go of its scene.
    addons::addonDialog::destroyAllDialogs();
    if (manager) {
        // Leaving without a suspend (a desktop window closed, the end of a headless run) saves too.
        if (session["user"].truthy()) {
            if (currentView) currentView->settleBeforeExit();
            // A release flow cut short keeps the yards as they were before it.
            if (session["originalBackYardData"].truthy())
                if (auto user = manager->sessionUser()) user->data.set("backyard", session["originalBackYardData"]);
            // Stamped with the moment the game closed, changed or not (the next start counts from it).
            if (auto user = manager->sessionUser()) user->dirty = true;
            manager->saveAll();
            manager->waitForSaves();
            manager->settleSessionFile();
        }
        manager->destroy();
    }
    if (displayeffects) displayeffects->destroy();
    if (reftracker) reftracker->destroy();
    if (tutorial) tutorial->destroy();
    if (tracking) addons::addonObjectTracking::resetInstance();
    if (addons::addonAudio::service() == audio) addons::addonAudio::service().reset();
    // Its request is cancelled now, while the network service still stands.
    assets = nullptr;
    qvl1100::qvApplicationBase::teardown();
}

}  // namespace game
