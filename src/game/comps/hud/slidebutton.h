#pragma once
// The slide button: a two-position button on the framework's button base whose knob jumps between
// the left (value `left`, 0) and the right (value `right`, 1) and reports the side it lands on with
// "click" {target, x, y, value} on its `ui`. With `endclick` a press and its release by the same
// touch make the click; otherwise the press does. No "clickend", no repeat.

#include <memory>

#include "framework/qvl1000/ui/buttons/qvButtonBase.h"
#include "platform/display/display.h"

namespace comps {

class slidebutton : public qvl1000::qvButtonBase {
public:
    static constexpr const char* kModulePath = "comps.slidebutton";
    static std::shared_ptr<slidebutton> create(const platform::Value& options = {}) { return make<slidebutton>(options); }
    const char* typeName() const override { return "SlideButton"; }

    platform::DisplayObjectPtr img;
    platform::Value vleft, vright, value, state;

    // Options: the base's (enabled, endclick), img (path, display object or nothing: a 50 x 50
    // square), left, right, state.
    void init(const platform::Value& options) override;
    bool onClick(const platform::Value& event) override;

private:
    bool flip(const platform::Value& event);
};

}  // namespace comps
