#pragma once
// What the game's folders below the application take from it: the saved game, the session, the
// services and add-ons (typed pointers to classes each user reaches through its own header), the
// run's state, and the application's own operations as virtual calls the application implements.
// Everything below app/ includes this header; only app/ sees the application class itself.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/display/display.h"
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
class Dialog;
}
namespace comps {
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

class Context : public qvl1100::qvApplicationBase {
public:
    // The build's version.
    static constexpr const char* kVersion = "12556";
    // "views.vTitle" -> the full module path, unless a view is registered under the short one;
    // other names unchanged.
    static std::string viewModule(const std::string& name);

    // The egg manager: the saved game for the whole run.
    std::shared_ptr<data::eggmanager> manager;
    // The session table (APP.session: user, store, visiting, ...), the saved models' appSession().
    platform::Value session;
    std::shared_ptr<addons::addonAudio> audio;
    std::shared_ptr<addons::addonNestara> nestara;
    std::shared_ptr<addons::addonVideoAds> videoAds;
    // Platform achievements: only where the device has a game network (none on the desktop).
    std::shared_ptr<addons::addonGameCenter> gamecenter;
    std::shared_ptr<addons::addonHolidayEvents> holidays;
    std::shared_ptr<addons::addonTutorial> tutorial;
    platform::GroupPtr shelfGroup;
    // The settings shelf (comps/shelf/shelfmenu, a display group), while the current scene has one.
    std::shared_ptr<comps::ShelfMenu> shelf;
    std::shared_ptr<addons::addonDisplayEffects> displayeffects;
    std::shared_ptr<comps::coinDisplay> coind;  // the wallet display
    std::shared_ptr<addons::addonReferenceTracker> reftracker;
    std::shared_ptr<comps::dbmanager> items;
    std::shared_ptr<util::matLibrary> matLibrary;
    // When above 0: the stub library's round trip in ms in place of its usual 2 or 3 s.
    double nestaraDelayTimer = 0;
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
    // The content packages' downloader (none on the desktop) and the background download's icon.
    std::shared_ptr<util::AssetDownloader> assets;
    std::shared_ptr<widgets::DownloadIcon> downloadIcon;
    // A directly used advertising SDK's simulator substitute (util/stubAdSdk); never set by the
    // game, so the substitute stays idle.
    std::shared_ptr<util::stubAdSdk> adSdk;

    bool microdebug = false, netdebug = false;
    // The developer shelf's simulated weather day (wall-clock seconds; 0 while unset).
    double debugWeatherDate = 0;
    // The last connectivity check of a ticket meter (nil before the first).
    platform::Value lastWifiIconCheck;
    // Findings of the saved game's opening, for the title screen.
    bool CorruptedFileDetected = false;  // "ZaririSpecial" with corruptFile
    bool RollbackFileDetected = false;   // "DataRollback" with corruptFile
    bool Version140Award = false;        // "ZaririSpecial" with detectedFileVersion 140
    bool newHousePurchased = false;      // a house became the player's
    bool mailIconPresent = false;        // the neighbourhood's mail icon shows (other scenes' icons read it)
    // Play counts per minigame since the last suspend (reported and zeroed at each suspend).
    platform::Value minigamePlays;
    bool suspendFromShareSheet = false;
    bool waitForMPEggUpdate = false;
    platform::TimerHandle waitForMPEggTimer;
    std::function<void()> finishedInitializingUpdate;
    // The open online sign-up form (online/registration); a result popup closes it first.
    std::weak_ptr<addons::Dialog> regDialog;
    // The device id whose first alphanumerics go into the ids (the platform's, by default).
    std::function<std::string()> deviceIdSource;
    bool isVisiting() const { return session["visiting"].truthy(); }

    // The loading overlay (`APP.eggload`), made on first use; `nextEggLoadText`, when set, is shown
    // by the next showLoad instead of its own text (once). showLoad covers the screen (at once and
    // invisibly when fast) and calls back once covered, then sends "evtLoadingStarted"; hideLoad
    // uncovers it (after delay ms) and calls back once hidden.
    std::shared_ptr<comps::eggload> eggload;
    std::string nextEggLoadText;
    virtual void showLoad(const std::string& text, bool fast, std::function<void()> callback = nullptr) = 0;
    void showLoad(std::function<void()> callback = nullptr) { showLoad("", false, std::move(callback)); }
    void showLoad(bool fast, std::function<void()> callback) { showLoad("", fast, std::move(callback)); }
    virtual void hideLoad(std::function<void()> callback = nullptr, double delayMs = 0) = 0;
    // While true the back key is ignored.
    virtual bool isLoading() const = 0;
    // The online world's train (comps/loads/trainLoad) for the trips the online client starts:
    // shown runs once it covers the screen, done once it is gone. Without the application both
    // run at once.
    virtual void showTrain(std::function<void()> shown) {
        if (shown) shown();
    }
    virtual void hideTrain(std::function<void()> done = nullptr) {
        if (done) done();
    }

    // The HUD pieces the services below the HUD hide or show around a picture of the screen:
    // the wallet's group and the share sheet (comps/hud/sharesheetbutton), null while there is none.
    struct ShareSheet {
        virtual ~ShareSheet() = default;
        virtual platform::GroupPtr sheetGroup() const = 0;
        virtual void show(const platform::Value& opts) = 0;
        virtual void hide(double ms = -1) = 0;
        virtual void position(const platform::Value& opts = {}) = 0;
    };
    virtual platform::GroupPtr walletGroup() const { return nullptr; }
    virtual ShareSheet* shareSheet() const { return nullptr; }
    // Puts the share sheet under the wallet's panels at once: a capture shows it before any slide.
    virtual void placeShareSheetNow() {}

    // Analytics: sends the event key's name with the record (plain values only) through the
    // native library once analytics started; an unknown key is logged and dropped.
    virtual void AT(const std::string& event, const platform::Value& data = {}) = 0;
    // Native text fields made through here are listed while they are on the display and have
    // autocorrection off; hide and show switch all of them (the dialogs cover the screen).
    virtual std::shared_ptr<platform::native::TextField> newTextField(double x, double y, double width, double height,
                                                                      const platform::GroupPtr& parent = nullptr) = 0;
    virtual void hideNativeFields() = 0;
    virtual void showNativeFields() = 0;
    // The local settings "music" and "sfx" as channel volumes (start, the end of a replay's preview).
    virtual void applyVolumes() = 0;
    // The guard against a clock set back behind the last save (see docs/application.md).
    virtual void timeTravel(bool force = false) = 0;
    // Awards a come-back reward that fell due; true when it opened the award popup.
    virtual bool checkForComeBackAward() = 0;

    // The season of the house month: "winter", "spring", "summer" or "fall".
    virtual std::string getSeason() const = 0;
    // {timestamp, separator "/", stripZeros, noYear, yearDigits 2}.
    virtual std::string getLocalizedDate(const platform::Value& options) const = 0;
    virtual std::string generateReferralUniqueName() const = 0;
    // A new random text id: "halfSize" 16 characters, "referralCode" 15 (three groups of three
    // and hyphens), else 32; digits and lower-case letters, the device id's first characters in the
    // middle. The random characters come from the system's random source, never the game's
    // generator (whose state stays as it was).
    virtual std::string generateRandomID(const std::string& kind = "") const = 0;

    // The online player browser's kept search results (for the run): entries with a text `UN`,
    // each name once, copies of {UN, H, AI, HT, N}, at most kMaxSearchResults.
    static constexpr size_t kMaxSearchResults = 500;
    void clearNestaraSearchResults() { nestaraSearchResults = platform::Value(); }
    virtual void addNestaraSearchResults(const platform::Value& page) = 0;
    platform::Value getNestaraSearchResults() const { return nestaraSearchResults; }
    platform::Value nestaraSearchResults;

    // Interstitial adverts: the hooks the scenes call at their moments. No interstitial is ever
    // shown: a trigger marks the moment (`interstitialTriggered`); checkShowAd and
    // checkForAdResult show nothing and leave the mark.
    bool interstitialTriggered = false;
    void triggerInterstitial() { interstitialTriggered = true; }
    void checkShowAd(bool /*force*/ = false) {}
    void checkForAdResult() {}
};

// The running game's context (the published application object, `APP`), when it is the game's.
std::shared_ptr<Context> context();
// Whether the game runs in the development environment (its developer tools are on).
bool developmentBuild();

}  // namespace game
