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

#include "game/context.h"
#include "platform/widgets/button.h"

namespace game {

class Application : public Context {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.Application";
    static constexpr const char* SUSPEND_EVENT = "evtSuspend";

    static std::shared_ptr<Application> create(const platform::Value& options = {}) {
        return make<Application>(options);
    }
    const char* typeName() const override { return "Application"; }

    // The package list the content downloader starts from (the desktop's own platform name).
    static constexpr const char* kAssetPackageList = "asset_packages_linux.lst";
    // The start of the build's line.
    static const char* buildLine(double env);
    // HW_RANDOM_SEED when it is taken (a whole number below 2^31; a development build in every
    // environment, a release build never): the generators' seed at start instead of the wall
    // clock's second.
    static std::optional<double> namedSeed(double env);

    std::vector<std::string> sndPreload;  // interface sounds that did not load
    std::function<void(const platform::Value&, const platform::Value&)> _qvNestara, _qvAdService;
    bool _anstarted = false;
    platform::Value AE;  // the game's event key to the analytics event name
    bool systemNotificationsEnabled = false;
    bool timeTraveling = false;
    // What init did, in order (the build line, then one name per step).
    std::vector<std::string> initSteps;
    // Called as each step of init ends, so a test sees what exists at that moment; unset in the game.
    static std::function<void(const Application&, const std::string& step)>& stepWatcher();

    // Sets the options' delaybegin (no view at start-up), runs the base's init, then opens the
    // saved game; the user callback begins the entry list.
    void init(const platform::Value& options) override;
    // Each frame after the current view: the loading overlay, when there is one.
    void update() override;

    // The loading overlay (the context's showLoad, hideLoad, isLoading).
    using Context::showLoad;
    void showLoad(const std::string& text, bool fast, std::function<void()> callback = nullptr) override;
    void hideLoad(std::function<void()> callback = nullptr, double delayMs = 0) override;
    bool isLoading() const override;
    void showTrain(std::function<void()> shown) override;
    void hideTrain(std::function<void()> done = nullptr) override;
    platform::GroupPtr walletGroup() const override;
    ShareSheet* shareSheet() const override;
    void placeShareSheetNow() override;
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
    void addNestaraSearchResults(const platform::Value& page) override;
    // Leaves a shared egg's care scene for the nursery: the popup closed, under an opaque scrim.
    void sharedEggExit();

    void AT(const std::string& event, const platform::Value& data = {}) override;
    std::shared_ptr<platform::native::TextField> newTextField(double x, double y, double width, double height,
                                                              const platform::GroupPtr& parent = nullptr) override;
    void hideNativeFields() override;
    void showNativeFields() override;
    size_t nativeFieldCount() const;

    void timeTravel(bool force = false) override;
    // The lock popup's remaining time: "1 hours 2 minutes 5 seconds" from the first unit not 0.
    static std::string remainingTimeText(double seconds);
    // The lock popup of the popup engine while it shows (its body text and OK button), null otherwise.
    platform::GroupPtr timeLockPopup;
    platform::DisplayObjectPtr timeLockBody;
    std::shared_ptr<platform::widgets::Button> timeLockOk;
    std::string getSeason() const override;
    std::string getLocalizedDate(const platform::Value& options) const override;
    std::string generateReferralUniqueName() const override;
    // "m" and two digits of the month the houses show, for a country and a time.
    static std::string houseMonthFor(const std::string& country, double seconds);
    // The data mirrors the simulator writes: {source module, mirror name}.
    static std::vector<std::pair<std::string, std::string>> simulatorMirrors();

    std::string generateRandomID(const std::string& kind = "") const override;

    // ---- Notices (Application_notices.cpp) ----
    // The come-back notification for the first reward not yet given ("comeBack1", then "comeBack2").
    void scheduleComeBackNotifications();
    bool checkForComeBackAward() override;
    // {title, text, reward, lsitem, lsvalue}: the award popup; the reward is given once however
    // the popup closes.
    void awardDialog(const platform::Value& options);
    // "pzError" {title, text}: logged and shown in an Ok popup.
    void onErrorEvent(const platform::Value& event);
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
    // Switches that went on (the first skips the audio clean-up).
    int viewSwitches = 0;
    void applyVolumes() override;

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

}  // namespace game
