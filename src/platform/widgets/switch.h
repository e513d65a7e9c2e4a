#pragma once
// Switch: a check box ("checkbox", the default style) or a sliding on/off toggle ("onOff").
//
// options: id, x, y or left, top; style; initialSwitchState (false); onPress, onRelease, onEvent;
// isEnabled; parent. Check box: sheet, frameOff, frameOn, width, height (without them a drawn box
// with a tick). On/off: sheet, onOffBackgroundFrame, onOffBackgroundWidth, onOffBackgroundHeight,
// onOffMask (a mask file), onOffHandleDefaultFrame, onOffHandleOverFrame, onOffOverlayFrame,
// onOffOverlayWidth, onOffOverlayHeight (without them a drawn track and knob of width x height).
//
// A check box turns over when a touch that began on it ends on it. The on/off switch turns over
// when tapped, or takes the side its knob was dragged to. When the player turns it, the switch
// sends {name = "statechange", target, isOn} to its own listeners, after onRelease. Callbacks get a
// copy of the touch with target = the switch and isOn = its state after the touch.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/transition.h"
#include "platform/widgets/widget.h"

namespace platform::widgets {

class Switch;
using SwitchPtr = std::shared_ptr<Switch>;

class Switch : public Widget {
public:
    static SwitchPtr create(const Value& options);

    const std::string& style() const { return style_; }
    bool isOn() const { return isOn_; }
    bool isHeld() const { return held_; }
    // Sets the state as a program does: no "statechange", no callbacks. Animated moves the knob of
    // an on/off switch over 150 ms; onComplete runs when the knob is there (at once otherwise).
    void setState(bool on, bool animated = false, std::function<void()> onComplete = nullptr);
    // From {isOn, isAnimated, onComplete}.
    void setState(const Value& options);
    void setEnabled(bool on) override;

    // Parts, for callers that restyle them.
    const DisplayObjectPtr& offView() const { return offView_; }
    const DisplayObjectPtr& onView() const { return onView_; }
    const DisplayObjectPtr& handle() const { return handle_; }
    // Knob position from -travel (off) to +travel (on).
    double handleX() const;
    double travel() const { return travel_; }

    Value touch(const Value& event);

    // Tweenable: "handleX" moves the knob (and what slides with it).
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;

protected:
    Switch() = default;
    bool init(const Value& options) override;

private:
    void buildCheckbox(const Value& options);
    void buildOnOff(const Value& options);
    void showState();
    void setHandleX(double x);
    void pressLook(bool pressed);
    void release(int64_t id);
    void turnTo(bool on, const Value& touchEvent);
    Value event(const Value& touchEvent);

    std::string style_ = "checkbox";
    bool isOn_ = false;
    bool held_ = false, dragged_ = false, over_ = false;
    int64_t touchId_ = 0;
    double grabHandleX_ = 0, grabX_ = 0;
    Value onPress_, onRelease_, onEvent_;

    // checkbox
    DisplayObjectPtr offView_, onView_, box_;
    // onOff
    ContainerPtr track_;
    DisplayObjectPtr background_, handle_, handleOver_, overlay_;
    DisplayObjectPtr trackFill_;  // drawn look: coloured by the state the knob is on
    double travel_ = 0;
    TransitionHandle slide_;
};

}  // namespace platform::widgets
