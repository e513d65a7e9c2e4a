#pragma once
// The transition base: stops the old view, builds the new one from its module path (through the
// class registry) and starts it, and reports "transition:done" on its own group 10 ms after the old
// view has reported "OFF" and the new one "ON". The old view is destroyed as soon as it is off.
//
// Arguments: vout (the old view or none), vin (the new view's module path, or a view), vinargs
// (the new view's options), parent (the application's view group, where its own empty group goes).
// The done report carries `view` (the new view) and `transition`; its target is the transition's
// group, whose owner is the transition.

#include <memory>
#include <string>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "framework/qvl1000/ui/qvViewBase.h"

namespace qvl1000 {

class qvTransitionBase : public qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.transitions.qvTransitionBase";
    static constexpr const char* DONE_EVENT = "transition:done";
    static constexpr double kDoneDelayMs = 10;

    static std::shared_ptr<qvTransitionBase> create(const platform::Value& args = {}) {
        return make<qvTransitionBase>(args);
    }
    const char* typeName() const override { return "qvTransitionBase"; }

    bool started = false;
    std::shared_ptr<qvViewBase> vout;  // the old view while it exists
    std::string vinPath;               // the new view's module path
    std::shared_ptr<qvViewBase> vin;   // the new view once built
    platform::Value vinargs;
    bool vinready = false;  // the new view is built
    bool vindone = false;   // the new view reported "ON"
    bool buildFailed = false;  // the new view could not be made (the view left is to come back)
    bool voutdone = false;  // the old view reported "OFF", or there was none

    void init(const platform::Value& args) override;

    // Stops the old view, builds and starts the new one; returns the new view. Does nothing (null)
    // when already started. A view path the registry cannot build is logged and counts as entered
    // (the report then carries no view), so the transition still ends.
    virtual std::shared_ptr<qvViewBase> run();
    // Updates the new view once built and the old view while it exists.
    void update() override;

    bool isComplete() const { return voutdone && vindone; }
    // terminate when complete.
    void complete();
    // Stops listening to view changes and sends the done report after the delay. Once.
    virtual void terminate();

protected:
    virtual void onNewViewState(const std::string& state);
    virtual void onOldViewState(const std::string& state);
    // The new view from vinPath (when it is not built yet); false, logged, when it cannot be made.
    bool buildNewView();
    // Dispatches the done report now.
    void report();
    void teardown() override;

    bool terminated_ = false;
    platform::ListenerId stateListener_ = 0;
    platform::TimerHandle doneTimer_;
};

// Starts the new view only once the old one is off, and reports done at once. Nothing in the game
// uses it; it is kept beside the base for views that must not overlap.
class qvBreakTransition : public qvTransitionBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.transitions.qvBreakTransition";
    static std::shared_ptr<qvBreakTransition> create(const platform::Value& args = {}) {
        return make<qvBreakTransition>(args);
    }
    const char* typeName() const override { return "qvBreakTransition"; }

    std::shared_ptr<qvViewBase> run() override;
    void terminate() override;

protected:
    void onOldViewState(const std::string& state) override;
    void enterNewView();
};

}  // namespace qvl1000
