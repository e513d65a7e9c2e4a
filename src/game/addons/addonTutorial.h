#pragma once
// The tutorial engine (APP.tutorial) in its first form: no lessons yet, only what the rest of the
// game relies on. `_lockControls` (the back key is ignored while set); the tutorial objects layer
// `Tutorial`, a group kept in front of the scenes, holding the full-screen invisible catcher that
// dispatches the runtime event "evtTouch" {phase "began", x, y, id} for every touch that begins
// (and lets the touch go on); and `shelfGroup` (APP.shelfGroup), in front of everything every
// frame, holding the shelf menu.

#include <memory>

#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace tutorial {
class deliveryHandler;
class storeWelcome;
}

namespace addons {

class addonTutorial : public platform::Object, public platform::EventListener {
public:
    static constexpr const char* kModulePath = "addons.addonTutorial";
    static constexpr const char* EVT_TOUCH = "evtTouch";
    const char* typeName() const override { return "addonTutorial"; }

    // Makes the layer, the catcher and the shelf group and keeps them in front every frame.
    static std::shared_ptr<addonTutorial> create();
    ~addonTutorial() override;

    bool _lockControls = false;
    platform::GroupPtr layer;       // the global `Tutorial`
    platform::RectObjectPtr catcher;
    platform::GroupPtr shelfGroup;  // APP.shelfGroup
    // The stores' welcome tips (until the rule table exists).
    std::shared_ptr<tutorial::storeWelcome> welcome;
    // The shop-keeper's deliveries (until the rule table exists).
    std::shared_ptr<tutorial::deliveryHandler> delivery;

    // Locks the game's controls (the back key is ignored; the current view's pinch zoom and
    // gestures are switched off) and unlocks them (what was switched off comes back). A second
    // lock or unlock only logs.
    void lockControls();
    void unlockControls();
    bool controlsLocked() const { return _lockControls; }
    platform::Value onEvent(const std::string& name, const platform::Value& event) override;
    void destroy();

private:
    platform::ListenerId frameListener_ = 0;
    bool zoomOff_ = false, subOff_ = false;
};

}  // namespace addons
