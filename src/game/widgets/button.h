#pragma once
// The game's buttons: the platform's button control with the game's touch feel on top. A press
// plays its sound, shrinks the button (its hit rectangle counter-scaled, so the hit area keeps its
// size), takes the game's one input focus and switches the current view's pinch gestures off; a
// release springs it back, re-arms it after BUTTON_DELAY_TIME and dispatches "evtButtonPressed".
// The phase "forcecancelled", written by a caller, lets a held button go without onRelease.
//
// A touch the system cancels ("cancelled") lets go as a cancel too: no onRelease, no
// "evtButtonPressed", no lockout. A press lifted anywhere else still acts.
//
// Three makers: `create` (the platform control, images or sheet frames and a label), `MakeButton`
// (any group becomes a button) and `MakeSimpleButton` (a light handler on any object that fires
// once on release unless the finger moved too far; no animation and no focus).

#include <functional>
#include <memory>
#include <string>

#include "game/gestureView.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/widgets/button.h"

namespace widgets {

// The press-and-pinch bookkeeping shared by the button makers.
struct PinchGuard {
    bool suspended = false;
    // "began" switches the current view's gestures off; other phases but "moved" switch them on
    // again when this press switched one off (never with keepOff).
    void onTouch(const std::string& phase, bool keepOff = false);
};

// Base name of a path: after the last "/" and before the last "."; empty without a "/".
std::string baseName(const std::string& path);
// The press sound of new(options): options.sound, else by the base name of defaultFile, else
// "uibeep". "none" is silent.
std::string pressSound(const platform::Value& options);
// A colour on the 0-255 scale (a component of 2 or more among the first three) divided by 255
// in place.
void normaliseColor(const platform::Value& color);
// Plays a press sound through the game's audio service ("none": nothing).
void playSound(const std::string& name);
// Dispatches "evtButtonPressed" {x, y}.
void dispatchPressed(double x, double y);
// Lays the word of a buy button into its options: the button art carries only the currency's icon,
// so the word stands right of it, in the ink the popups' buy buttons use.
void addBuyLabel(platform::Value& options, const std::string& text);

class Button;
using ButtonPtr = std::shared_ptr<Button>;

class Button : public platform::widgets::Button {
public:
    static constexpr const char* kModulePath = "widgets.button";
    static constexpr const char* EVT_PRESSED = "evtButtonPressed";

    // Options as the platform control's, and: sound, onPress, onRelease, onCancel, onEvent,
    // rapidPress, ignorePinch, hitBoxScaleX, hitBoxScaleY, parent.
    static ButtonPtr create(const platform::Value& options);

    std::string state = "idle";
    bool lockout = false;
    bool _hasFocus = false;
    double visibleWidth = 0, visibleHeight = 0;
    std::string sound;
    platform::DisplayObjectPtr hitRect;

    bool isEnabled() const { return platform::widgets::Button::isEnabled(); }
    // false lets go of the input focus first.
    void setEnabled(bool on) override;
    // 1 ms later: a "began" and an "ended" touch at the centre of the button.
    void trigger();
    // The game's handling of one phase (what the control reports).
    void handle(const platform::Value& event);

protected:
    Button() = default;
    bool initGame(const platform::Value& options);

private:
    platform::Value onPress_, onRelease_, onCancel_, onEvent_;
    bool rapidPress_ = false, ignorePinch_ = false;
    PinchGuard pinch_;
    platform::TransitionHandle anim_, rectAnim_;
    platform::TimerHandle lockTimer_;
    void cancelAnims();
    void letGo(const platform::Value& event, bool released);
};

// A group made a button by MakeButton: its handler, state and operations.
class MadeButton : public platform::Object {
public:
    std::weak_ptr<platform::Group> group;
    platform::DisplayObjectPtr _boundingRect;
    bool enabled = true;
    bool _hasFocus = false;
    std::string state = "idle";
    bool lockout = false;

    void forceCancel();
    void disable();
    void enable();
    platform::Value touch(const platform::Value& event);

private:
    friend std::shared_ptr<MadeButton> MakeButton(const platform::GroupPtr&, const platform::Value&);
    platform::Value options_;
    std::string sound_ = "uibeep";
    bool useCircle_ = false;
    double deadzone_ = -1;
    PinchGuard pinch_;
    platform::TransitionHandle anim_, rectAnim_;
    platform::TimerHandle lockTimer_;
    platform::ListenerId listener_ = 0;
    void cancelAnims();
    void attach();
};

// Options: boundingWidth, boundingHeight, useCircle, deadzone, sound, onBegan, onMoved, onRelease.
// The handle lives with the group (its userData "_button").
std::shared_ptr<MadeButton> MakeButton(const platform::GroupPtr& group, const platform::Value& options);

class SimpleButton : public platform::Object {
public:
    std::weak_ptr<platform::DisplayObject> object;
    bool armed = false;
    // Calls onRelease with an "ended" touch at the object's centre (no sound, no event).
    void release();
    platform::Value touch(const platform::Value& event);

private:
    friend std::shared_ptr<SimpleButton> MakeSimpleButton(const platform::DisplayObjectPtr&, const platform::Value&);
    platform::Value options_;
    double deadzone_ = 10;
    std::string sound_ = "uibeep";
};

// Options: onRelease (required: without it the game stops, a programming error), onBegan,
// onMoved, blockFunction, deadzone (SCROLL_DEADZONE), sound. The object's userData "isEnabled"
// (true) switches it. Null without onRelease.
std::shared_ptr<SimpleButton> MakeSimpleButton(const platform::DisplayObjectPtr& object, const platform::Value& options);

}  // namespace widgets
