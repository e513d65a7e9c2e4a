#pragma once
// The game's application class on the qvl1100 application base: the hooks the base calls each
// frame and at suspend, resume, orientation and exit, and the saved game.
//
// Start-up (init) builds the game's services in a fixed order (docs/application.md lists it):
// the build line, the base's initialisation, the listeners, the egg manager and the audio service,
// the addons (sound preloader ... reference tracker), the random seed from the wall clock, the
// item database, the native library (or its stub) and analytics, then the session load. Once the
// user is loaded, the channel volumes, the user's services (badges, stickers, pig wizards,
// weather, push, replays, share button, watch, tracking, profiler) follow, and the first view
// 10 ms later. The game is saved at suspend and at exit.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/display/display.h"
#include "platform/widgets/button.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace data {
class eggmanager;
}
namespace addons {
class addonAudio;
class addonNestara;
class addonVideoAds;
class addonGameCenter;
class addonHolidayEvents;
class addonTutorial;
class addonDisplayEffects;
class addonReferenceTracker;
class addonObjectTracking;
class addonProfiler;
class addonCloudsave;
class addonAchievementTracker;
class addonStickerTracker;
class addonPigWizards;
class addonEnvironmentalEffects;
class addonWatch;
}
namespace comps {
class dialogBase;
class eggload;
class coinDisplay;
class dbmanager;
class sharesheetbutton;
class ShelfMenu;
}
namespace util {
class AssetDownloader;
class matLibrary;
class stubAdSdk;
class replays;
class push;
}
namespace platform::native {
class TextField;
}
namespace widgets {
class DownloadIcon;
}

namespace game {

class Application : public qvl1100::qvApplicationBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.Application";
    static constexpr const char* SUSPEND_EVENT = "evtSuspend";

    static std::shared_ptr<Application> create(const platform::Value& options = {}) {
        return make<Application>(options);
    }
    const char* typeName() const override { return "Application"; }

    // The build's version and the start of its build line.
    static constexpr const char* kVersion = "12556";
    // The package list the content downloader starts from (the desktop's own platform name).
    static constexpr const char* kAssetPackageList = "asset_packages_linux.lst";
    static const char* buildLine(double env);
    // HW_RANDOM_SEED when it is taken (development environment, a whole number below 2^31): the
    // generators' seed at start instead of the wall clock's second.
    static std::optional<double> namedSeed(double env);

    // The egg manager: the saved game for the whole run.
    std::shared_ptr<data::eggmanager> manager;
    std::shared_ptr<addons::addonAudio> audio;
    std::vector<std::string> sndPreload;  // interface sounds that did not load
    std::shared_ptr<addons::addonNestara> nestara;
    std::shared_ptr<addons::addonVideoAds> videoAds;
    // Platform achievements: only where the device has a game network (none on the desktop).
    std::shared_ptr<addons::addonGameCenter> gamecenter;
    std::shared_ptr<addons::addonHolidayEvents> holidays;
    std::shared_ptr<addons::addonTutorial> tutorial;
    platform::GroupPtr shelfGroup;
    // The settings shelf (comps/shelfmenu, a display group), while the current scene has one.
    std::shared_ptr<comps::ShelfMenu> shelf;
    std::shared_ptr<addons::addonDisplayEffects> displayeffects;
    std::shared_ptr<comps::coinDisplay> coind;  // the wallet display
    std::shared_ptr<addons::addonReferenceTracker> reftracker;
    std::shared_ptr<comps::dbmanager> items;
    std::shared_ptr<util::matLibrary> matLibrary;
    // When above 0: the stub library's round trip in ms in place of its usual 2 or 3 s.
    double nestaraDelayTimer = 0;
    std::function<void(const platform::Value&, const platform::Value&)> _qvNestara, _qvAdService;
    bool _anstarted = false;
    platform::Value AE;  // the game's event key to the analytics event name
    // Set once the user is loaded.
    std::shared_ptr<addons::addonAchievementTracker> achievements;
    std::shared_ptr<addons::addonStickerTracker> stickers;
    std::shared_ptr<addons::addonPigWizards> pigwizards;
    std::shared_ptr<addons::addonEnvironmentalEffects> enveffects;
    std::shared_ptr<util::push> push;
    std::shared_ptr<util::replays> replays;
    std::shared_ptr<comps::sharesheetbutton> sharesheet;
    std::shared_ptr<addons::addonWatch> watch;
    std::shared_ptr<addons::addonObjectTracking> tracking;
    std::shared_ptr<addons::addonProfiler> profiler;
    std::shared_ptr<addons::addonCloudsave> cloudsave;
    bool microdebug = false, netdebug = false;
    // The developer shelf's simulated weather day (wall-clock seconds; 0 while unset).
    double debugWeatherDate = 0;
    // The last connectivity check of a ticket meter (nil before the first).
    platform::Value lastWifiIconCheck;
    bool systemNotificationsEnabled = false;
    bool timeTraveling = false;
    // What init did, in order (the build line, then one name per step).
    std::vector<std::string> initSteps;
    // Called as each step of init ends, so a test sees what exists at that moment; unset in the game.
    static std::function<void(const Application&, const std::string& step)>& stepWatcher();
    // The session table (APP.session: user, store, visiting, ...), the saved models' appSession().
    platform::Value session;
    // Findings of the saved game's opening, for the title screen.
    bool CorruptedFileDetected = false;  // "ZaririSpecial" with corruptFile
    bool RollbackFileDetected = false;   // "DataRollback" with corruptFile
    bool Version140Award = false;        // "ZaririSpecial" with detectedFileVersion 140
    bool newHousePurchased = false;      // a house became the player's
    bool mailIconPresent = false;        // the neighbourhood's mail icon shows (other scenes' icons read it)

    // Sets the options' delaybegin (no view at start-up), runs the base's init, then opens the
    // saved game; the user callback begins the entry list.
    void init(const platform::Value& options) override;
    // Each frame after the current view: the loading overlay, when there is one.
    void update() override;

    // The loading overlay (`APP.eggload`), made on first use; `nextEggLoadText`, when set, is shown
    // by the next showLoad instead of its own text (once). showLoad covers the screen (at once and
    // invisibly when fast) and calls back once covered, then sends "evtLoadingStarted"; hideLoad
    // uncovers it (after delay ms) and calls back once hidden.
    std::shared_ptr<comps::eggload> eggload;
    std::string nextEggLoadText;
    void showLoad(const std::string& text, bool fast, std::function<void()> callback = nullptr);
    void showLoad(std::function<void()> callback = nullptr) { showLoad("", false, std::move(callback)); }
    void showLoad(bool fast, std::function<void()> callback) { showLoad("", fast, std::move(callback)); }
    void hideLoad(std::function<void()> callback = nullptr, double delayMs = 0);
    // While true the back key is ignored.
    bool isLoading() const;
    // A switch that entered no view leaves the player where they were: the loading overlay goes.
    void enteredNothing();
    // Refreshes the screen metrics.
    void onOrientation(const platform::Value& event) override;
    void startApp() override {}
    // Suspend (Application_suspend.cpp): "evtSuspend", the recording stopped, everything saved (a
    // release flow's backyard as it was before the flow), every game timer cancelled, a pending
    // online request parked, the notifications for the time away.
    void onSuspendApp() override;
    // Resume: notifications cancelled, the timers rebuilt from their stored expiry times, a parked
    // online result delivered, the multiplayer refresh, a shared egg never left in the care scene.
    void onResumeApp() override;
    // Play counts per minigame since the last suspend (reported and zeroed at each suspend).
    platform::Value minigamePlays;
    bool suspendFromShareSheet = false;
    // The online player browser's kept search results (for the run): entries with a text `UN`,
    // each name once, copies of {UN, H, AI, HT, N}, at most kMaxSearchResults.
    static constexpr size_t kMaxSearchResults = 500;
    void clearNestaraSearchResults() { nestaraSearchResults = platform::Value(); }
    void addNestaraSearchResults(const platform::Value& page);
    platform::Value getNestaraSearchResults() const { return nestaraSearchResults; }
    platform::Value nestaraSearchResults;
    // Leaves a shared egg's care scene for the nursery: the popup closed, under an opaque scrim.
    void sharedEggExit();

    // Analytics: sends the event key's name with the record (plain values only) through the
    // native library once analytics started; an unknown key is logged and dropped.
    void AT(const std::string& event, const platform::Value& data = {});
    // Native text fields made through here are listed while they are on the display and have
    // autocorrection off; hide and show switch all of them (the dialogs cover the screen).
    std::shared_ptr<platform::native::TextField> newTextField(double x, double y, double width, double height,
                                                              const platform::GroupPtr& parent = nullptr);
    void hideNativeFields();
    void showNativeFields();
    size_t nativeFieldCount() const;

    // The guard against a clock set back behind the last save (see docs/application.md).
    void timeTravel(bool force = false);
    // The lock popup's remaining time: "1 hours 2 minutes 5 seconds" from the first unit not 0.
    static std::string remainingTimeText(double seconds);
    // The lock popup of the popup engine while it shows (its body text and OK button), null otherwise.
    platform::GroupPtr timeLockPopup;
    platform::DisplayObjectPtr timeLockBody;
    std::shared_ptr<platform::widgets::Button> timeLockOk;
    // The season of the house month: "winter", "spring", "summer" or "fall".
    std::string getSeason() const;
    // {timestamp, separator "/", stripZeros, noYear, yearDigits 2}.
    std::string getLocalizedDate(const platform::Value& options) const;
    std::string generateReferralUniqueName() const;
    // "m" and two digits of the month the houses show, for a country and a time.
    static std::string houseMonthFor(const std::string& country, double seconds);
    // The data mirrors the simulator writes: {source module, mirror name}.
    static std::vector<std::pair<std::string, std::string>> simulatorMirrors();

    // A new random text id: "halfSize" 16 characters, "referralCode" 15 (three groups of three
    // and hyphens), else 32; digits and lower-case letters, the device id's first characters in the
    // middle. The random characters come from the system's random source, never the game's
    // generator (whose state stays as it was).
    std::string generateRandomID(const std::string& kind = "") const;
    // The device id whose first alphanumerics go into the ids (the platform's, by default).
    std::function<std::string()> deviceIdSource;

    // ---- Notices (Application_notices.cpp) ----
    // The come-back notification for the first reward not yet given ("comeBack1", then "comeBack2").
    void scheduleComeBackNotifications();
    // Awards a come-back reward that fell due; true when it opened the award popup.
    bool checkForComeBackAward();
    // {title, text, reward, lsitem, lsvalue}: the award popup; the reward is given once however
    // the popup closes.
    void awardDialog(const platform::Value& options);
    // "pzError" {title, text}: logged and shown in an Ok popup.
    void onErrorEvent(const platform::Value& event);
    bool isVisiting() const { return session["visiting"].truthy(); }
    // Interstitial adverts: the hooks the scenes call at their moments. No interstitial is ever
    // shown: a trigger marks the moment (`interstitialTriggered`); checkShowAd and
    // checkForAdResult show nothing and leave the mark.
    bool interstitialTriggered = false;
    void triggerInterstitial() { interstitialTriggered = true; }
    void checkShowAd(bool /*force*/ = false) {}
    void checkForAdResult() {}
    // A directly used advertising SDK's simulator substitute (util/stubAdSdk); never set by the
    // game, so the substitute stays idle.
    std::shared_ptr<util::stubAdSdk> adSdk;
    // The open online sign-up form (online/registration); a result popup closes it first.
    std::weak_ptr<comps::dialogBase> regDialog;
    // The developer gallery's entry (development only; null otherwise).
    std::shared_ptr<platform::Object> galleryEntry;

    // ---- Navigation (Application_nav.cpp) ----
    enum TierKind { TIER_EXIT = 0, TIER_CONFIRM_EXIT = 1, TIER_BACK = 2 };
    struct ViewTier {
        int kind;
        std::vector<std::string> views;  // short module names: "views.vTitle"
    };
    // The tier table, in its order (a view's group is the first that lists it).
    static const std::vector<ViewTier>& viewTiers();
    // The group of a view ("views.vTitle" or the full module path), or null.
    static const ViewTier* findTier(const std::string& module);
    // "views.vTitle" -> the full module path, unless a view is registered under the short one;
    // other names unchanged.
    static std::string viewModule(const std::string& name);
    // The game's rules around the base's switch: "BACK" (modal layer, the view's handleABK, tiers),
    // "PREV" (tier check), history collapse, the view events and the per-switch clean-up.
    void gotoView(const std::string& name, platform::Value options = {}, platform::Value transition = {},
                  bool nohistory = false) override;
    // The key handler: the back key's "up" goes to gotoView("BACK"). True when consumed.
    bool key(const platform::Value& event);
    void gotoViewAfterUpdate(const std::string& name, platform::Value options = {},
                             platform::Value transition = {}, bool nohistory = false);
    // Dispatches {name, ...deep copy of data} after ms, only when data has a msgID.
    void dispatchEventWithDelay(double ms, const std::string& eventName, const platform::Value& data);
    // Asks the platform to end the program (the game saves on exit).
    std::function<void()> exitApp;
    // The content packages' downloader (none on the desktop) and the background download's icon.
    std::shared_ptr<util::AssetDownloader> assets;
    std::shared_ptr<widgets::DownloadIcon> downloadIcon;
    bool waitForMPEggUpdate = false;
    platform::TimerHandle waitForMPEggTimer;
    std::function<void()> finishedInitializingUpdate;
    // Switches that went on (the first skips the audio clean-up).
    int viewSwitches = 0;
    // The local settings "music" and "sfx" as channel volumes (start, the end of a replay's preview).
    void applyVolumes();

protected:
    // Saves the game, destroys the egg manager, then the base's teardown.
    void teardown() override;

private:
    void onSpecialEvent(const platform::Value& event);
    void onFriendAdded(const platform::Value& event);
    void onUserLoaded();
    void step(const std::string& name) {
        initSteps.push_back(name);
        if (stepWatcher()) stepWatcher()(*this, name);
    }
    platform::ListenerId specialListener_ = 0;
    platform::ListenerId rollbackListener_ = 0;
    platform::ListenerId errorListener_ = 0, keyListener_ = 0, friendListener_ = 0;
    std::vector<std::weak_ptr<platform::native::TextField>> textFields_;
    platform::TimerHandle timeLockTimer_;
};

// The published application object (`APP`), when it is the game's.
std::shared_ptr<Application> APP();
// Whether the game runs in the development environment (its developer tools are on).
bool developmentBuild();

}  // namespace game
