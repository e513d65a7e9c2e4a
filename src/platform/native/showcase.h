#pragma once
// Every control of the widget set and of the native layer in one scene: buttons, switches of
// both styles, a scroll view with rows, a picker wheel, text fields and an alert. For a look at
// them in the window and in a headless screenshot.

#include "platform/display/display.h"
#include "platform/native/alert.h"
#include "platform/native/textfield.h"
#include "platform/widgets/widgets.h"

namespace platform::native {

struct Showcase {
    GroupPtr group;
    widgets::ButtonPtr play, cancel, plus;
    widgets::SwitchPtr checkOff, checkOn, toggleOff, toggleOn;
    widgets::ScrollViewPtr list;
    widgets::PickerWheelPtr picker;
    TextFieldPtr name, email;
    AlertPtr alert;  // when asked for
};

// Builds the scene on the stage (960 x 640 content); withAlert also opens an alert over it.
Showcase buildShowcase(bool withAlert = true);

}  // namespace platform::native
