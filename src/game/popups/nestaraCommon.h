#pragma once
// What the online world's popups (doctor, newspaper) share: a child description that draws a frame
// of the online world's common sheet, text places filled without reading the text as a format, and
// the darkening of a control that is off.

#include <initializer_list>
#include <string>

#include "platform/display/object.h"
#include "platform/value/value.h"

namespace popups::nestara {

constexpr const char* kCommonSheet = "art/nestara/nestara_common";

// {imagesheet {filename, options}, frames {n}} of a named frame of the common sheet; an empty
// table when the sheet or the frame is missing (the child then draws as an empty box).
platform::Value commonFrame(const std::string& frame);
// The text with its "%s" places filled in order by the values (taken as they are, never as formats).
std::string fillPlaces(const std::string& text, std::initializer_list<std::string> values);
// BUTTON_PRESS_DARKENING of `B`.
double darkening();
// A control on at full colour, or off and darkened (buttons lose their touch).
void setActive(const platform::DisplayObjectPtr& d, bool on);

}  // namespace popups::nestara
