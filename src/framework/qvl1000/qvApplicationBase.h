#pragma once
// The older application base of library qvl1000. The game reads only its environment constants;
// it stays beside the qvl1100 base and differs from it in these points: it stands on the qvl1000
// sprite base; it has no updaters and no suspend, resume, system or orientation handling; init
// registers the frame listener itself and enters the entry list at once; its debug bar (whenever
// env is development) sits inside ui; each applied addon is logged; unpauseGame only clears
// gpause; every entered view is pushed to the history, and "PREV" enters the entry below the top
// without skipping repeats (silently nothing when there is none); the old view handed to a
// transition is `view`, and there is no currentView.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/transitions/qvTransitionBase.h"
#include "framework/qvl1000/ui/debug/qvDebugTextBar.h"
#include "framework/qvl1000/ui/qvSpriteBase.h"

namespace qvl1000 {

class qvApplicationBase : public qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.qvApplicationBase";
    static constexpr int ENV_LIVE = 0;
    static constexpr int ENV_STAGING = 1;
    static constexpr int ENV_DEV = 2;
    static constexpr const char* kDefaultTransition = qvTransitionBase::kModulePath;

    static std::shared_ptr<qvApplicationBase> create(const platform::Value& options = {}) {
        return make<qvApplicationBase>(options);
    }
    const char* typeName() const override { return "qvApplicationBase"; }

    struct HistoryEntry {
        std::string path;
        platform::Value options;
        platform::Value transition;
    };

    std::string stateName = "boot";
    platform::Value addons;
    double env = ENV_LIVE;
    std::shared_ptr<qvUpdater> view;
    std::string defaultTransition = kDefaultTransition;
    platform::Value defaultTransitionArgs;
    double idiff = 0, fdiff = 0, time = 0, gtime = 0;
    bool gpause = false;
    platform::GroupPtr uui;
    std::shared_ptr<qvDebugTextBar> dbgt;
    std::vector<double> fpst;
    platform::Value entry;
    std::vector<HistoryEntry> history;
    std::string lastView;

    // A second init returns at once.
    void init(const platform::Value& options) override;
    void startEntry();
    void nextSplash();
    void onUpdate(const platform::Value& frameEvent);
    void frameStep(double frameTimeMs);
    void pauseGame() { gpause = true; }
    void unpauseGame() { gpause = false; }
    void resetGTimer() { gtime = 1; }
    void error(const platform::Value& message, const platform::Args& args = {});
    void gotoView(const std::string& name, platform::Value options = {}, platform::Value transition = {},
                  bool nohistory = false);
    void onTransitionDone(const platform::Value& report);

protected:
    void teardown() override;

    struct Running {
        std::shared_ptr<qvTransitionBase> transition;
        platform::ListenerId doneListener = 0;
    };
    std::vector<Running> running_;
    platform::ListenerId frameListener_ = 0;
};

}  // namespace qvl1000
