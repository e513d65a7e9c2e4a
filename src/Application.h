#pragma once
// The game's application class on the qvl1100 application base: the hooks the base calls each
// frame and at suspend, resume, orientation and exit. The saved game, the audio, the trackers and
// the navigation rules of the shell join it as they are built; until the saved game loads here,
// the first view follows 10 ms after start-up.

#include <memory>

#include "qvl1100/qvApplicationBase.h"

namespace game {

class Application : public qvl1100::qvApplicationBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.Application";
    static constexpr const char* SUSPEND_EVENT = "evtSuspend";

    static std::shared_ptr<Application> create(const platform::Value& options = {}) {
        return make<Application>(options);
    }
    const char* typeName() const override { return "Application"; }

    // Sets the options' delaybegin (no view at start-up), runs the base's init, then begins.
    void init(const platform::Value& options) override;
    // Each frame after the current view (the loading overlay, when there is one).
    void update() override {}
    // Refreshes the screen metrics.
    void onOrientation(const platform::Value& event) override;
    void startApp() override {}
    // Dispatches "evtSuspend".
    void onSuspendApp() override;
    // Cancels the local notifications.
    void onResumeApp() override;
};

// The published application object (`APP`), when it is the game's.
std::shared_ptr<Application> APP();

}  // namespace game
