#pragma once
// The picture of a picker wheel (platform::widgets::PickerWheel) from an art table whose frames are
// named "overlay", "background" and "separator", as the online world's wheel pictures are: one
// place sets the wheel's sheet and its nine frame options, numbers and sizes as the table has them.

#include <string>

#include "platform/value/value.h"

namespace widgets {

// Sets sheet, overlayFrame, backgroundFrame, separatorFrame and their widths and heights in
// options. False, with options untouched, when the table, its image or one of the three frames is
// missing: the wheel then draws its own frame.
bool setPickerWheelSheet(platform::Value& options, const std::string& tablePath);

}  // namespace widgets
