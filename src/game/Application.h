#pragma once
// The game's application class on the qvl1100 application base: the hooks the base calls each
// frame and at suspend, resume, orientation and exit, and the saved game.
//
// Start-up: init opens the saved game (the egg manager `manager`, APP.manager, and its
// loadLocalSession); once the user is loaded the first view follows 10 ms later. The game is saved
// at suspend and at exit. The audio, the trackers and the navigation rules of the shell join it as
// they are built.

#include <memory>
#include <string>

#include "platform/core/runtime.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace data {
class eggmanager;
}

namespace game {

class Application : public qvl1100::qvApplicationBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.Application";
    static constexpr const char* SUSPEND_EVENT = "evtSuspend";
    // The content version of this build, stored as "egg_contentupdate.md5" when none is stored.
    static constexpr const char* kContentVersion = "hatchwell-content-1";

    static std::shared_ptr<Application> create(const platform::Value& options = {}) {
        return make<Application>(options);
    }
    const char* typeName() const override { return "Application"; }

    // The egg manager: the saved game for the whole run.
    std::shared_ptr<data::eggmanager> manager;
    // The session table (APP.session: user, store, visiting, ...), the saved models' appSession().
    platform::Value session;
    // Findings of the saved game's opening, for the title screen.
    bool CorruptedFileDetected = false;  // "ZaririSpecial" with corruptFile
    bool RollbackFileDetected = false;   // "DataRollback" with corruptFile
    bool Version140Award = false;        // "ZaririSpecial" with detectedFileVersion 140
    bool newHousePurchased = false;      // a house became the player's

    // Sets the options' delaybegin (no view at start-up), runs the base's init, then opens the
    // saved game; the user callback begins the entry list.
    void init(const platform::Value& options) override;
    // Each frame after the current view (the loading overlay, when there is one).
    void update() override {}
    // Refreshes the screen metrics.
    void onOrientation(const platform::Value& event) override;
    void startApp() override {}
    // Dispatches "evtSuspend", saves the game and stops the store's restock timers.
    void onSuspendApp() override;
    // Cancels the local notifications and re-arms the restock timers.
    void onResumeApp() override;

    // A new random text id: 32 characters without a kind.
    std::string generateRandomID(const std::string& kind = "") const;
    bool isVisiting() const { return session["visiting"].truthy(); }
    // The developer gallery's entry (development only; null otherwise).
    std::shared_ptr<platform::Object> galleryEntry;

protected:
    // Saves the game, destroys the egg manager, then the base's teardown.
    void teardown() override;

private:
    void onSpecialEvent(const platform::Value& event);
    // The local settings "music" and "sfx" as channel volumes.
    void applyVolumes();
    platform::ListenerId specialListener_ = 0;
    platform::ListenerId rollbackListener_ = 0;
    platform::ListenerId backListener_ = 0;
};

// The published application object (`APP`), when it is the game's.
std::shared_ptr<Application> APP();

}  // namespace game
