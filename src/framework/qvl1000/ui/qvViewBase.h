#pragma once
// The view base: a sprite (of library qvl1100) with a four-state life cycle, "OFF" -> "START" ->
// "ON" -> "STOP" -> "OFF", each change announced as the global event "viewStateChange"
// {target = the view, old, new}. A transition starts the view it enters and stops the one it leaves.
//
// A view with an entry or exit animation overrides onStart / onStop, returns true and calls
// startDone / stopDone when the animation ends; without one the state moves on at once.

#include <string>

#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace qvl1000 {

class qvViewBase : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.qvViewBase";
    static constexpr const char* OFF = "OFF";
    static constexpr const char* START = "START";
    static constexpr const char* ON = "ON";
    static constexpr const char* STOP = "STOP";
    static constexpr const char* STATE_EVENT = "viewStateChange";
    static constexpr const char* INIT_EVENT = "evtViewInitialization";

    static std::shared_ptr<qvViewBase> create(const platform::Value& options = {}) {
        return make<qvViewBase>(options);
    }
    const char* typeName() const override { return "qvViewBase"; }

    std::string viewState = OFF;
    // The view's short name ("vSplash"); every view class sets its own.
    std::string name = "qvViewBase";

    // The sprite's init, then "evtViewInitialization" {view}: a derived init calls this first, so
    // listeners see the view before the derived init goes on.
    void init(const platform::Value& options) override;

    // Stores the state and dispatches "viewStateChange" with the old and the new one.
    void setState(const std::string& state);

    // The state machine; a call in any other state is ignored and dispatches nothing.
    void start();      // "OFF" -> "START", then onStart or startDone
    void startDone();  // "START" -> "ON"
    void stop();       // "ON" -> "STOP", then onStop or stopDone
    void stopDone();   // "STOP" -> "OFF"

    // Called by the application as it exits, before it saves the game: what the view still owes
    // the player (coins in the air, an edit under way) goes into the models now.
    virtual void settleBeforeExit() {}

protected:
    // True when the view runs an entry (exit) of its own and will call startDone (stopDone).
    virtual bool onStart() { return false; }
    virtual bool onStop() { return false; }
};

}  // namespace qvl1000
