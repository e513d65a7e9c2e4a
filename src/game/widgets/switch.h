#pragma once
// The game's switches: the platform's switch control with the game's touch feel. A check box
// shows its new state from the moment of the press (the control's own change at the release
// settles it), shrinks and springs back, plays "uibeep", holds the input focus ("switch") and
// dispatches "evtButtonPressed" on release. The game's own enabled flag is separate from the
// control's: a game-disabled switch shows its disabled image and keeps its state when tapped.
// Style "onOff" is the control as it is.

#include <memory>
#include <string>

#include "platform/core/transition.h"
#include "platform/widgets/switch.h"

namespace widgets {

class Switch;
using SwitchPtr = std::shared_ptr<Switch>;

class Switch : public platform::widgets::Switch {
public:
    static constexpr const char* kModulePath = "widgets.switch";

    // The control's options and: parent, style ("checkbox"), frameDisabled, label, labelAlign
    // ("center"), labelColor, labelXOffset, labelYOffset, font, fontSize, emboss, onPress,
    // onRelease, onCancel, onEvent.
    static SwitchPtr create(const platform::Value& options);

    bool enabled = true;
    std::string state = "idle";
    platform::DisplayObjectPtr _label;
    platform::DisplayObjectPtr disabledImage;

    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) override;
    // The control's change of state, then the game's enabled look again.
    void setState(const platform::Value& options);
    void setFillColor(double r, double g, double b, double a = 1);
    void handle(const platform::Value& event);

protected:
    Switch() = default;
    bool initGame(const platform::Value& options);

private:
    platform::Value onPress_, onRelease_, onCancel_, onEvent_;
    platform::TransitionHandle anim_;
    void flip() { platform::widgets::Switch::setState(!isOn()); }
};

}  // namespace widgets
