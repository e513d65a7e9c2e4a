#pragma once
// The platform's widget set: buttons, switches, scroll views and picker wheels, built on the
// display tree and driven by its touches, the same in a window and headless. Each constructor
// takes the game's options table; null (and a log) when the options cannot make the widget.

#include "platform/widgets/button.h"
#include "platform/widgets/pickerwheel.h"
#include "platform/widgets/scrollview.h"
#include "platform/widgets/switch.h"

namespace platform::widgets {

inline ButtonPtr newButton(const Value& options) { return Button::create(options); }
inline SwitchPtr newSwitch(const Value& options) { return Switch::create(options); }
inline ScrollViewPtr newScrollView(const Value& options) { return ScrollView::create(options); }
inline PickerWheelPtr newPickerWheel(const Value& options) { return PickerWheel::create(options); }

}  // namespace platform::widgets
